// The document reader and the settings trailer, fed any bytes as a file.
//
// Input: one byte of options, then the file.
//   bit 0    40-column screen      bit 1    colour
//   bit 2    the file is inserted (File Insert) into a document read first
//            from the same bytes
//   bits 3-4 memory pool of 16 MiB, 64 KiB, 8 KiB or 1 KiB, so that
//            memory runs out part way
//   bit 5    Yes to a trailer that brings its own print device and
//            macros (else they stay as they are)
//
// After reading, the line store must be consistent, the print device and
// the macros must be those in force unless bit 5 took the trailer's, the
// window must draw
// whatever the trailer's settings say, and the document must write out.
// With memory to spare, the document written and read again must come
// back line for line, apart from what the file format cannot tell apart
// (see comparable()). A UTF-8 file read whole (nothing cut, nothing lost)
// is written as UTF-8 with its characters beyond ASCII the same, in the
// same order, and its text part written once more from what was written
// is the same bytes.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "files/document_file.h"
#include "files/text_stream.h"
#include "platform/document_text.h"
#include "platform/setup_record.h"
#include "platform/unicode.h"
#include "screen/text_window.h"
#include "tests/fuzz/fuzz_program.h"
#include "text/memory_pool.h"

namespace {

constexpr uint32_t capacities[4] = {0, 64 * 1024, 8 * 1024, 1024};

void start(int columns, bool colour, uint32_t capacity)
{
    fuzz_reset_program(columns, colour, capacity);
    startup_prepare();
    fuzz_require(fuzz_line_store_consistent(), "start-up leaves a consistent line store");
}

// Writes the document into memory; the bytes written, or false when the
// write failed.
bool write_to_memory(std::vector<uint8_t>* bytes)
{
    int fd = memfd_create("written", MFD_CLOEXEC);
    fuzz_require(fd >= 0, "a memory file can be made");
    int keep = dup(fd);
    TextStream* stream = stream_attach(fd, stream_write);
    fuzz_require(stream != nullptr, "a stream is free for writing");
    int ok = write_document(stream);
    fuzz_require(streams_open() == 0, "writing leaves no stream open");
    bytes->clear();
    if (ok) {
        lseek(keep, 0, SEEK_SET);
        unsigned char chunk[4096];
        ssize_t n;
        while ((n = read(keep, chunk, sizeof chunk)) > 0)
            bytes->insert(bytes->end(), chunk, chunk + n);
    }
    close(keep);
    return ok != 0;
}

// Bytes whose meaning the file format cannot keep: a backslash may read
// back as a typestyle mark; a typestyled line feed, carriage return, tab
// or end mark is written as the plain control byte.
bool comparable(const std::vector<std::string>& lines)
{
    for (const std::string& line : lines)
        for (unsigned char c : line) {
            unsigned char low = c & 0x7F;
            // Marks typed as text, and tabs, read back otherwise; a plain
            // line feed, carriage return or end mark cannot be stored.
            if (low == '\\' || low == 0x09 || c == 0x0A || c == 0x0D || c == 0x1A)
                return false;
        }
    return true;
}

// White space carries no typestyle in the file (a blank, vertical tab or
// form feed is written inside or outside a run as the runs around it
// need); blanks at a line's end and empty lines at the document's end are
// not written at all.
std::vector<std::string> normalised(std::vector<std::string> lines)
{
    for (std::string& line : lines) {
        for (char& c : line) {
            unsigned char low = static_cast<unsigned char>(c) & 0x7F;
            if (low == ' ' || low == 0x0B || low == 0x0C)
                c = static_cast<char>(low);
        }
        while (!line.empty() && line.back() == ' ')
            line.pop_back();
    }
    while (!lines.empty() && lines.back().empty())
        lines.pop_back();
    return lines;
}

// The text part of a file: what comes before its first end mark.
std::vector<uint8_t> text_part(const uint8_t* data, size_t size)
{
    if (size == 0)
        return {};
    const void* mark = std::memchr(data, 0x1A, size);
    const size_t n = mark == nullptr ? size : static_cast<size_t>(static_cast<const uint8_t*>(mark) - data);
    return std::vector<uint8_t>(data, data + n);
}

// The characters beyond ASCII of a UTF-8 text, in order.
std::vector<uint32_t> beyond_ascii(const std::vector<uint8_t>& text)
{
    std::vector<uint32_t> out;
    for (size_t at = 0; at < text.size();) {
        const Utf8Char u = utf8_decode(text.data() + at, text.size() - at);
        fuzz_require(u.status == Utf8Status::valid, "the text is UTF-8 throughout");
        if (u.code_point >= 0x80)
            out.push_back(u.code_point);
        at += static_cast<size_t>(u.length);
    }
    return out;
}

void print_lines(const char* what, const std::vector<std::string>& lines)
{
    std::fprintf(stderr, "%s:\n", what);
    for (const std::string& line : lines) {
        std::fprintf(stderr, "  |");
        for (unsigned char c : line)
            std::fprintf(stderr, c >= 0x20 && c < 0x7F ? "%c" : "<%02x>", c);
        std::fprintf(stderr, "|\n");
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const uint8_t options = data[0];
    const int columns = options & 1 ? 40 : 80;
    const bool colour = options & 2;
    const bool insert = options & 4;
    const uint32_t capacity = capacities[(options >> 3) & 3];
    const bool take_settings = options & 0x20;
    data++;
    size--;

    fuzz_enter_scratch();
    std::vector<uint8_t> overlay = fuzz_bare_overlay(fuzz_setup_record());
    fuzz_write_file("QL.OVL", overlay.data(), overlay.size());
    start(columns, colour, capacity);

    int complete = fuzz_read_document(data, size, 0, take_settings);
    fuzz_require(fuzz_line_store_consistent(), "reading leaves a consistent line store");
    fuzz_require(streams_open() == 0, "reading leaves no stream open");
    if (insert) {
        complete = fuzz_read_document(data, size, 1) && complete;
        fuzz_require(fuzz_line_store_consistent(), "inserting leaves a consistent line store");
        fuzz_require(streams_open() == 0, "inserting leaves no stream open");
    }
    if (!take_settings) {
        std::vector<uint8_t> own = fuzz_setup_record();
        const SetupRecord& in_force = *reinterpret_cast<const SetupRecord*>(own.data());
        // The device is a name: what follows its NUL in the field is no part of it.
        fuzz_require(std::strncmp(setup.print_device, in_force.print_device, sizeof setup.print_device) == 0 &&
                         std::memcmp(setup.macro_starts, in_force.macro_starts, sizeof setup.macro_starts) == 0 &&
                         std::memcmp(setup.macro_pool, in_force.macro_pool, sizeof setup.macro_pool) == 0,
                     "a document changes the print device and macros only when the user says Yes");
    }
    update_screen();
    fuzz_require(fuzz_line_store_consistent(), "drawing leaves a consistent line store");

    std::vector<std::string> read_lines = fuzz_document_lines();
    std::vector<uint8_t> written;
    bool wrote = write_to_memory(&written);
    fuzz_require(fuzz_line_store_consistent(), "writing leaves a consistent line store");
    const std::vector<uint8_t> text = text_part(data, size);
    const bool whole_utf8 = text_encoding_of(text.data(), text.size()) == TextEncoding::utf8 && wrote && complete &&
                            !insert && capacity == 0 && !is_incomplete_source("FUZZ.TXT");
    if (whole_utf8) {
        const std::vector<uint8_t> out = text_part(written.data(), written.size());
        fuzz_require(text_encoding_of(out.data(), out.size()) == TextEncoding::utf8,
                     "a UTF-8 document is written as UTF-8");
        fuzz_require(beyond_ascii(out) == beyond_ascii(text),
                     "a UTF-8 document keeps its characters beyond ASCII when written");
    }
    if (wrote && complete && capacity == 0 && comparable(read_lines)) {
        start(columns, colour, 0);
        int again = fuzz_read_document(written.data(), written.size(), 0);
        fuzz_require(again == 1, "a written document reads back whole");
        std::vector<std::string> before = normalised(read_lines);
        std::vector<std::string> after = normalised(fuzz_document_lines());
        if (after != before) {
            print_lines("read", before);
            print_lines("written and read again", after);
        }
        fuzz_require(after == before, "a written document reads back as it was");
        if (whole_utf8) {
            std::vector<uint8_t> again_written;
            fuzz_require(write_to_memory(&again_written), "a document read back writes out");
            fuzz_require(text_part(again_written.data(), again_written.size()) ==
                             text_part(written.data(), written.size()),
                         "a written UTF-8 document is written again byte for byte");
        }
    }
    fuzz_leave_scratch();
    return 0;
}
