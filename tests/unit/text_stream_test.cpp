// Buffered streams: text and binary mode, buffers from the memory pool (and
// the stand-in buffer when the pool is full), replacing a file on close,
// and write errors that come back to the writer.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include <string>

#include "files/text_stream.h"
#include "tests/support/temp_files.h"
#include "text/memory_pool.h"

namespace {

// Resets the pool before each test, so that byte counts taken from it start afresh, and gives the
// test a directory for its files.
class Stream : public ::testing::Test {
protected:
    std::string dir;
    void SetUp() override
    {
        pool_reset();
        dir = scenario_temp_dir();
    }
    std::string path(const char* name) const
    {
        return dir + "/" + name;
    }

    // Reads to the end through stream_get and expects a clean close; mode is 0 for text or
    // stream_binary.
    std::string read_all(const std::string& file, int mode)
    {
        TextStream* s = stream_open(file.c_str(), O_RDONLY, 0, stream_read | mode);
        EXPECT_NE(s, nullptr);
        if (s == nullptr)
            return "";
        std::string out;
        // The result is kept in an int so that byte 0xFF stays distinct from the negative end
        // mark.
        for (int c; (c = stream_get(s)) >= 0;)
            out.push_back(static_cast<char>(c));
        EXPECT_EQ(stream_close(s), 0);
        return out;
    }

    // Returns the bytes that reached the disk. The file "out" stays behind, so a test can read it
    // back with read_all.
    std::string write_all(const std::string& data, int mode)
    {
        std::string file = path("out");
        TextStream* s = stream_open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644, stream_write | mode);
        EXPECT_NE(s, nullptr);
        if (s == nullptr)
            return "";
        // Without the cast a byte above 0x7F could arrive as a negative number where char is
        // signed.
        for (char c : data)
            stream_put(s, static_cast<unsigned char>(c));
        EXPECT_EQ(stream_close(s), 0);
        // Read after the close, because bytes may wait in the buffer until then.
        return read_file(file);
    }
};

// Bytes that cross several buffer fills, with CRs and LFs on the edges.
std::string long_data()
{
    std::string data;
    // Every fifth piece is CR LF and the others are runs of 1 to 13 letters: "\r\n", "bb", "ccc"
    // and so on. The uneven lengths shift the line ends against the buffer size, and two calls
    // give the same data.
    for (uint32_t i = 0; data.size() < 3 * stream_buffer_size + 7; i++)
        data += i % 5 == 0 ? std::string("\r\n") : std::string(1 + i % 13, static_cast<char>('a' + i % 26));
    return data;
}

std::string without_cr(std::string s)
{
    std::erase(s, '\r');
    return s;
}

}  // namespace

TEST_F(Stream, TextModeReading)
{
    // Text mode drops a CR even with no LF after it and ends at 0x1A, whereas binary mode returns
    // the file as it is. The third literal is split because c and d are hex digits.
    struct Case {
        std::string file;
        std::string text;
    } cases[] = {
        {"a\r\nb\r\n", "a\nb\n"},
        {"a\rb", "ab"},
        {"ab\x1a"
         "cd",
         "ab"},
        {"\x1a", ""},
        {"", ""},
        {long_data(), without_cr(long_data())},
    };
    for (const Case& c : cases) {
        write_file(path("in"), c.file);
        EXPECT_EQ(read_all(path("in"), 0), c.text);
        EXPECT_EQ(read_all(path("in"), stream_binary), c.file) << "binary mode passes every byte";
    }
}

TEST_F(Stream, TextModeWriting)
{
    // Writing turns LF into CR LF but passes 0x1A through; binary mode adds nothing.
    EXPECT_EQ(write_all("a\nb\n\x1a", 0), "a\r\nb\r\n\x1a");
    EXPECT_EQ(write_all("a\nb\r", stream_binary), "a\nb\r");
    std::string data = without_cr(long_data());
    std::string expected;
    for (char c : data)
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(write_all(data, 0), expected);
}

TEST_F(Stream, BinaryBlocksPassUnchangedInTextMode)
{
    TextStream* s = stream_open(path("mixed").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644, stream_write);
    ASSERT_NE(s, nullptr);
    stream_put(s, '\n');
    // A hundred bytes more than the buffer holds, so the block cannot fit in it whole. Its LFs
    // must stay single, and the CR LF put before it must come first in the file.
    std::string block(stream_buffer_size + 100, '\n');
    EXPECT_EQ(stream_write_binary(s, block.data(), block.size()), 0);
    EXPECT_EQ(stream_close(s), 0);
    EXPECT_EQ(read_file(path("mixed")), "\r\n" + block);
}

TEST_F(Stream, BufferComesFromThePoolAndGoesBack)
{
    write_file(path("in"), "x");
    TextStream* s = stream_open(path("in").c_str(), O_RDONLY, 0, stream_read);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(pool_other_bytes(), stream_buffer_size);
    stream_close(s);
    EXPECT_EQ(pool_other_bytes(), 0u);

    // With the pool full a small buffer of the stream's own stands in.
    pool_set_capacity(100);
    std::string data = without_cr(long_data());
    std::string expected;
    for (char c : data)
        expected += c == '\n' ? std::string("\r\n") : std::string(1, c);
    EXPECT_EQ(write_all(data, 0), expected);
    EXPECT_EQ(read_all(path("out"), 0), data);
    EXPECT_EQ(pool_other_bytes(), 0u);
}

TEST_F(Stream, ReplacingOnCloseAndDiscarding)
{
    write_file(path("target"), "old");
    // The order matters: discarding comes first, while the target still holds "old"; the second
    // pass then replaces it with "n".
    for (bool keep : {false, true}) {
        std::string temp = path("temp");
        TextStream* s = stream_open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644, stream_write);
        ASSERT_NE(s, nullptr);
        stream_replace_on_close(s, temp.c_str(), path("target").c_str());
        stream_put(s, 'n');
        if (keep) {
            EXPECT_EQ(stream_close(s), 0);
            EXPECT_EQ(read_file(path("target")), "n");
        } else {
            stream_discard(s);
            EXPECT_EQ(read_file(path("target")), "old");
        }
        EXPECT_NE(access(temp.c_str(), F_OK), 0) << "temporary file gone";
    }
}

TEST_F(Stream, WriteErrorsReachTheWriter)
{
    // On Linux, writes to /dev/full fail with ENOSPC.
    TextStream* s = stream_open("/dev/full", O_WRONLY, 0, stream_write);
    ASSERT_NE(s, nullptr);
    int result = 0;
    // A put just fills the buffer until it has to be flushed, so the error may come late; two
    // buffers' worth is enough to force it.
    for (uint32_t i = 0; i < 2 * stream_buffer_size && result == 0; i++)
        result = stream_put(s, 'x');
    EXPECT_EQ(result, -1);
    EXPECT_TRUE(s->failed);
    EXPECT_EQ(s->error, ENOSPC);
    EXPECT_EQ(stream_close(s), -1);

    // Waiting bytes that fail only on close are reported by close.
    s = stream_open("/dev/full", O_WRONLY, 0, stream_write);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(stream_put(s, 'x'), 0);
    EXPECT_EQ(stream_close(s), -1);
    // A close that fails must still give its slot back.
    EXPECT_EQ(streams_open(), 0);
}

TEST_F(Stream, SlotsRunOutAndComeBack)
{
    write_file(path("in"), "x");
    std::vector<TextStream*> open_streams;
    for (int i = 0; i < stream_slot_count; i++) {
        TextStream* s = stream_open(path("in").c_str(), O_RDONLY, 0, stream_read);
        ASSERT_NE(s, nullptr);
        open_streams.push_back(s);
    }
    EXPECT_EQ(stream_open(path("in").c_str(), O_RDONLY, 0, stream_read), nullptr);
    stream_close(open_streams.back());
    // The closed pointer leaves the list so that the loop at the end does not close it a second
    // time.
    open_streams.pop_back();
    TextStream* again = stream_open(path("in").c_str(), O_RDONLY, 0, stream_read);
    ASSERT_NE(again, nullptr);
    // A reused slot must start clean: the file's one byte, then the end.
    EXPECT_EQ(stream_get(again), 'x');
    EXPECT_EQ(stream_get(again), -1);
    open_streams.push_back(again);
    for (TextStream* s : open_streams)
        stream_close(s);
    EXPECT_EQ(streams_open(), 0);
}
