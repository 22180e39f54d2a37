// The document file format (file bytes in, lines out; lines in, file bytes
// out), the settings trailer, inserting a file, and writing that never
// leaves a damaged file behind.
#include <gtest/gtest.h>

#include <dirent.h>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commands/settings_file.h"
#include "files/device_names.h"
#include "files/document_file.h"
#include "files/text_stream.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "tests/support/document_file_fixture.h"
#include "tests/support/scenario.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/view.h"

namespace {

constexpr Typestyle none = Typestyle::none, bold = Typestyle::bold, underline = Typestyle::underline;

// The text with every non-blank character carrying the typestyle bit.
std::string styled(const std::string& text)
{
    std::string s = text;
    for (char& c : s)
        if (c != ' ')
            c = static_cast<char>(c | 0x80);
    return s;
}

std::string bytes(const char* data, size_t n)
{
    return std::string(data, n);
}

// Makes the document hold exactly these lines, cursor on the first.
void set_document(const std::vector<std::string>& lines)
{
    reset_document(DocumentReset::erase);
    LineRecord* head = nullptr;
    LineRecord* tail = nullptr;
    for (const std::string& s : lines) {
        unsigned char text[256] = {};
        std::memcpy(text, s.data(), s.size() < 255 ? s.size() : 255);
        LineRecord* line = make_line_of_bytes(text);
        ASSERT_NE(line, nullptr);
        if (head == nullptr)
            head = line;
        else
            tail->next = line;
        tail = line;
    }
    LineRecord* old = first_line;
    edited_line = nullptr;
    first_line = top_line = cursor_line = head;
    release_line(old);
    cursor_column = 0;
    load_line(cursor_line);
}

std::vector<std::string> directory_entries(const std::string& dir)
{
    std::vector<std::string> names;
    DIR* d = opendir(dir.c_str());
    if (d == nullptr)
        return names;
    while (dirent* e = readdir(d))
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.push_back(e->d_name);
    closedir(d);
    return names;
}

class DocumentFile : public DocumentFileFixture {
protected:
    std::vector<std::string> read_bytes(const std::string& data, const char* name = "in.txt")
    {
        if (!read_file_as_document(data, name))
            return {};
        return document_lines();
    }

    std::string write_lines(const std::vector<std::string>& lines, Typestyle typestyle)
    {
        set_document(lines);
        document_typestyle = typestyle;
        return write_document_as();
    }
};

}  // namespace

TEST_F(DocumentFile, BytesInLinesOut)
{
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::string> lines;
        Typestyle typestyle;
    } cases[] = {
        {"two lines with line ends", "a\r\nb\r\n", {"a", "b", ""}, none},
        {"no line end, no end mark", "abc", {"abc"}, none},
        {"empty file", "", {""}, none},
        {"lone CR dropped", "a\rb\r\n", {"ab", ""}, none},
        {"LF alone ends a line", "a\nb", {"a", "b"}, none},
        {"bytes after the end mark",
         "ab\x1a"
         "cd\r\nef",
         {"ab"},
         none},
        {"bold run", "x\\<bold\\> y", {"x" + styled("bold") + " y"}, bold},
        {"underline run", "\\{under\\}", {styled("under")}, underline},
        {"underline marks in a bold document stay text", "\\<b\\> \\{u\\}", {styled("b") + " \\{u\\}"}, bold},
        {"bold marks in an underline document stay text", "\\{u\\}\\<b\\>", {styled("u") + "\\<b\\>"}, underline},
        {"end mark before any begin is text", "a\\>b\\}", {"a\\>b\\}"}, none},
        {"style runs across line ends", "\\<a\nb\\>c", {styled("a"), styled("b") + "c"}, bold},
        {"blanks in a run stay plain", "\\<a b\\>", {styled("a") + " " + styled("b")}, bold},
        {"backslash before another byte", "a\\xb", {"a\\xb"}, none},
        {"backslash pair that starts a mark", "\\\\<b", {"\\" + styled("b")}, bold},
        {"styled backslash", "\\<a\\x\\>", {styled("a\\x")}, bold},
        {"backslash before a line end", "a\\\nb", {"a\\", "b"}, none},
        {"backslash as the last byte", "a\\", {"a\\"}, none},
        {"tab at column 5", "abcde\tf", {"abcde   f"}, none},
        {"leading tab", "\tx", {"        x"}, none},
        {"two tabs", "\t\tx", {std::string(16, ' ') + "x"}, none},
        {"trailing blanks cut", "ab   \r\n", {"ab", ""}, none},
        {"page break line", "\x0c        x", {"\x0c        x"}, none},
        {"byte 0xE9 is a styled i", "\xe9", {"\xe9"}, none},
        {"NUL ends the line's text", bytes("ab\0cd\r\nef", 9), {"ab", "ef"}, none},
        {"marks after a NUL still count", bytes("a\0\\<b\nc", 7), {"a", styled("c")}, bold},
        {"empty lines", "\r\n\r\n", {"", "", ""}, none},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(read_bytes(c.file), c.lines) << c.what;
        EXPECT_EQ(document_typestyle, c.typestyle) << c.what;
        EXPECT_FALSE(document_modified) << c.what;
        EXPECT_TRUE(line_store_consistent()) << c.what;
    }
}

TEST_F(DocumentFile, OverlongLinesKeep254CharactersAndTheLast)
{
    std::string line;
    for (int i = 0; i < 300; i++)
        line.push_back(static_cast<char>('a' + i % 26));
    std::vector<std::string> lines = read_bytes(line + "\r\n" + std::string(250, 'x') + "\tz");
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], line.substr(0, 254) + line[299]);
    // The tab's spaces stop at column 254 too; z takes the last place.
    EXPECT_EQ(lines[1], std::string(250, 'x') + "    z");
}

TEST_F(DocumentFile, LinesInBytesOut)
{
    struct Case {
        const char* what;
        std::vector<std::string> lines;
        Typestyle typestyle;
        std::string file;
    } cases[] = {
        {"lines and a final empty line", {"a", "b", ""}, none, "a\r\nb\r\n\x1a"},
        {"one line", {"abc"}, none, "abc\r\n\x1a"},
        {"empty document", {""}, none, "\x1a"},
        {"bold run", {"x" + styled("bold") + " y"}, bold, "x\\<bold\\> y\r\n\x1a"},
        {"underline run", {styled("u")}, underline, "\\{u\\}\r\n\x1a"},
        {"styled words across blanks are one run",
         {styled("ab") + "  " + styled("cd") + " e"},
         bold,
         "\\<ab  cd\\> e\r\n\x1a"},
        {"run ends before blanks that lead to plain text", {styled("a") + "  b"}, underline, "\\{a\\}  b\r\n\x1a"},
        {"styled word at the line end", {"a " + styled("end")}, bold, "a \\<end\\>\r\n\x1a"},
        {"typestyle none writes underline marks", {"\xe9"}, none, "\\{i\\}\r\n\x1a"},
        {"eight leading spaces", {"        x"}, none, "\tx\r\n\x1a"},
        {"twelve leading spaces", {"            x"}, none, "\t    x\r\n\x1a"},
        {"seven leading spaces", {"       x"}, none, "       x\r\n\x1a"},
        {"sixteen leading spaces", {std::string(16, ' ') + "x"}, none, "\t\tx\r\n\x1a"},
        {"page break then spaces", {"\x0c        x"}, none, "\x0c        x\r\n\x1a"},
        {"empty lines between text", {"a", "", "", "", "b"}, none, "a\r\n\r\n\r\n\r\nb\r\n\x1a"},
        {"empty lines at the end", {"a", "", "", ""}, none, "a\r\n\x1a"},
        {"literal mark text is not escaped", {"\\<x"}, none, "\\<x\r\n\x1a"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(write_lines(c.lines, c.typestyle), c.file) << c.what;
}

TEST_F(DocumentFile, WrittenDocumentsReadBackTheSame)
{
    std::mt19937 random(12345);
    const char* words[] = {"alpha", "beta", "gamma", "delta", "x", "Quillet", "1.09", "(note)", "a-b"};
    for (Typestyle typestyle : {bold, underline}) {
        std::vector<std::string> lines;
        for (int i = 0; i < 300; i++) {
            std::string line(random() % 20, ' ');
            if (random() % 9 == 0)
                line = "\x0c";
            int count = static_cast<int>(random() % 12);
            for (int w = 0; w < count; w++) {
                std::string word = words[random() % 9];
                if (random() % 3 == 0)
                    word = styled(word);
                line += word;
                if (w + 1 < count)
                    line += std::string(1 + random() % 3, ' ');
            }
            while (!line.empty() && line.back() == ' ')
                line.pop_back();
            lines.push_back(line.substr(0, 255));
        }
        lines.push_back("last");
        write_lines(lines, typestyle);
        std::vector<std::string> back = read_bytes(read_file(path("out.txt")));
        lines.push_back("");
        EXPECT_EQ(back, lines);
        EXPECT_EQ(document_typestyle, typestyle);
    }
}

// Found by fuzzing: a styled character whose low 7 bits are a line feed, a
// carriage return or the end mark (CP437 0x8A, 0x8D, 0x9A) was written as
// that control byte, so reading the file back split the line, dropped the
// character or lost everything after it.
TEST_F(DocumentFile, StyledControlBytesSurviveWriteAndRead)
{
    std::vector<std::string> lines = {"abc\x9a"
                                      "def",
                                      "x\x8ay\x8dz", "more"};
    write_lines(lines, bold);
    std::vector<std::string> back = read_bytes(read_file(path("out.txt")));
    lines.push_back("");
    EXPECT_EQ(back, lines);
}

// A plain Ctrl-Z put into the text with Quote was written as the end mark,
// so reading the file back ended the document there: everything after it
// was lost, and the next Write made the loss final.
TEST_F(DocumentFile, PlainCtrlZKeepsTheTextAfterIt)
{
    std::string written = write_lines({"\x1a"
                                       "first",
                                       "mid\x1a"
                                       "dle",
                                       "last"},
                                      none);
    EXPECT_EQ(written, "\x9a"
                       "first\r\nmid\x9a"
                       "dle\r\nlast\r\n\x1a");
    std::vector<std::string> back = read_bytes(written);
    EXPECT_EQ(back, (std::vector<std::string>{"\x9a"
                                              "first",
                                              "mid\x9a"
                                              "dle",
                                              "last", ""}));
    EXPECT_EQ(document_typestyle, none);
}

TEST_F(DocumentFile, TrailerIsTheSameRecordSaveSettingsAppends)
{
    set_document({"one", "two", "three"});
    LineRecord* third = first_line->next->next;
    set_cursor_line(third);
    cursor_column = 2;
    setup.remember_setup = 1;
    setup.right_margin = 40;
    std::strcpy(setup.print_device, "COM2:");
    std::string mine = write_document_as("mine.txt");

    // The same document without a trailer, then the record appended by
    // save_settings.
    setup.remember_setup = 0;
    std::string text = write_document_as("theirs.txt");
    setup.remember_setup = 1;
    ASSERT_EQ(save_settings("theirs.txt", 0), 1);
    EXPECT_EQ(mine, read_file(path("theirs.txt")));
    ASSERT_EQ(mine.size(), text.size() + 610);
    EXPECT_EQ(mine.substr(text.size(), 7), std::string("QL1.04\0", 7));
    EXPECT_EQ(int{setup.saved_line}, 3);
    EXPECT_EQ(int{setup.saved_column}, 2);
}

TEST_F(DocumentFile, TrailerRestoresSettingsAndCursor)
{
    set_document({"one", "two", "three", "four"});
    set_cursor_line(first_line->next->next);
    cursor_column = 3;
    setup.remember_setup = 1;
    setup.right_margin = 50;
    setup.tab_stops[0] = 10;
    std::strcpy(setup.print_device, "out.prn");
    write_document_as("doc.txt");

    setup = default_setup_record();
    reset_document(DocumentReset::erase);
    TextStream* s = open_document_stream("doc.txt", "r");
    ASSERT_NE(s, nullptr);
    // A print device of the document's own is asked about first.
    scenario_queue("Y");
    read_document("doc.txt", s, 0);
    EXPECT_EQ(int{setup.right_margin}, 50);
    EXPECT_EQ(setup.tab_stops[0], 10);
    EXPECT_STREQ(setup.print_device, "out.prn");
    EXPECT_EQ(line_number(cursor_line), 3);
    EXPECT_EQ(cursor_column, 3);
    EXPECT_EQ(document_lines(), (std::vector<std::string>{"one", "two", "three", "four", ""}));
}

TEST_F(DocumentFile, NoTrailerLeavesSettingsAlone)
{
    setup.right_margin = 33;
    // Shorter than a record, and a long file whose end is not a record.
    for (std::string data : {std::string("short\r\n\x1a"), std::string(2000, 'q')}) {
        read_bytes(data);
        EXPECT_EQ(int{setup.right_margin}, 33);
        EXPECT_EQ(cursor_line, first_line);
        EXPECT_EQ(cursor_column, 0);
    }
}

TEST_F(DocumentFile, InsertGoesBeforeTheCursorLine)
{
    write_file(path("pq.txt"), "p\r\nq\r\n");
    struct Case {
        int cursor_line_number;
        std::vector<std::string> result;
    } cases[] = {
        {5, {"1", "2", "3", "4", "p", "q", "", "5", "6"}},
        {1, {"p", "q", "", "1", "2", "3", "4", "5", "6"}},
    };
    for (const Case& c : cases) {
        set_document({"1", "2", "3", "4", "5", "6"});
        set_cursor_line(move_lines(first_line, c.cursor_line_number - 1));
        TextStream* s = open_document_stream("pq.txt", "r");
        ASSERT_NE(s, nullptr);
        read_document("pq.txt", s, 1);
        EXPECT_EQ(document_lines(), c.result);
        EXPECT_EQ(line_number(cursor_line), c.cursor_line_number + 2);
        EXPECT_EQ(line_string(cursor_line), "");
        EXPECT_TRUE(line_store_consistent());
    }
}

TEST_F(DocumentFile, InsertKeepsTypestyleAndIgnoresTrailer)
{
    set_document({"a"});
    setup.remember_setup = 1;
    setup.right_margin = 20;
    document_typestyle = bold;
    write_document_as("with.txt");
    setup.right_margin = 60;

    write_file(path("marks.txt"), "\\{u\\} \\<b\\>\r\n");
    set_document({"x"});
    document_typestyle = bold;
    for (const char* name : {"with.txt", "marks.txt"}) {
        TextStream* s = open_document_stream(name, "r");
        ASSERT_NE(s, nullptr);
        read_document(name, s, 1);
    }
    EXPECT_EQ(int{setup.right_margin}, 60);
    EXPECT_EQ(document_typestyle, bold);
    EXPECT_EQ(document_lines(), (std::vector<std::string>{"a", "\\{u\\} " + styled("b"), "", "", "x"}));
}

TEST_F(DocumentFile, BigFileFillsThePoolAndKeepsWhatWasRead)
{
    // 50 MB of 60-character lines: far more than a 16 MiB pool holds.
    std::string line = std::string(58, 'm') + "\r\n";
    std::string chunk;
    for (int i = 0; i < 16384; i++)
        chunk += line;
    {
        int fd = open(path("big.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        for (size_t written = 0; written < 50u * 1024 * 1024; written += chunk.size())
            ASSERT_EQ(write(fd, chunk.data(), chunk.size()), static_cast<ssize_t>(chunk.size()));
        close(fd);
    }
    reset_document(DocumentReset::erase);
    pool_set_capacity(16u << 20);
    TextStream* s = open_document_stream("big.txt", "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(read_document("big.txt", s, 0), 0);
    EXPECT_STREQ(pending_message, "Out of Memory!");
    EXPECT_TRUE(line_store_consistent());
    EXPECT_EQ(reinterpret_cast<const char*>(first_line->text), std::string(58, 'm'));
    EXPECT_GT(count_lines(first_line, nullptr), 100000);
    EXPECT_EQ(streams_open(), 0);
    EXPECT_EQ(pool_other_bytes(), 0u);
}

TEST_F(DocumentFile, DocumentCutShortByMemoryDoesNotCountAsChanged)
{
    // Far more lines than a 16 MiB pool holds: the line that found no room must
    // not stay behind as an unsaved change (Quit would offer to overwrite
    // the file with the shortened document).
    std::string line = "abcdefghijklmnopqrstuvwxyz0123456789 ABCDEFGHIJ\r\n";
    std::string text;
    for (int i = 0; i < 400000; i++)
        text += line;
    {
        int fd = open(path("long.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, text.data(), text.size()), static_cast<ssize_t>(text.size()));
        close(fd);
    }
    reset_document(DocumentReset::erase);
    pool_set_capacity(16u << 20);
    TextStream* s = open_document_stream("long.txt", "r");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(read_document("long.txt", s, 0), 0);
    EXPECT_STREQ(pending_message, "Out of Memory!");
    EXPECT_FALSE(document_modified);
    EXPECT_EQ(buffer_dirty, 0);
    EXPECT_EQ(cursor_line, first_line);
    EXPECT_TRUE(line_store_consistent());
    for (LineRecord* p = first_line; p != nullptr; p = p->next)
        ASSERT_TRUE(p->text[0] == 0 || std::string(reinterpret_cast<const char*>(p->text)) + "\r\n" == line);
}

TEST_F(DocumentFile, DirectoriesCannotBeOpened)
{
    ASSERT_EQ(mkdir(path("folder.txt").c_str(), 0755), 0);
    EXPECT_EQ(open_document_stream("folder.txt", "r"), nullptr);
    EXPECT_EQ(open_document_stream("folder.txt", "w"), nullptr);
    EXPECT_EQ(streams_open(), 0);
}

TEST_F(DocumentFile, ForbiddenFilesCannotBeOpened)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "permissions do not bind the super-user";
    write_file(path("secret.txt"), "x");
    ASSERT_EQ(chmod(path("secret.txt").c_str(), 0), 0);
    EXPECT_EQ(open_document_stream("secret.txt", "r"), nullptr);
    EXPECT_EQ(open_document_stream("secret.txt", "w"), nullptr);
    // A new file in a folder that cannot take it.
    ASSERT_EQ(mkdir(path("locked").c_str(), 0755), 0);
    ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);
    EXPECT_EQ(open_document_stream("locked/new.txt", "w"), nullptr);
    chmod(path("locked").c_str(), 0755);
}

TEST_F(DocumentFile, DeviceNames)
{
    struct Case {
        const char* name;
        const char* path;
    } cases[] = {
        {"PRN:", "/dev/lp0"},    {"LPT1:", "/dev/lp0"}, {"lpt3:", "/dev/lp2"}, {"COM1:", "/dev/ttyS0"},
        {"Com4:", "/dev/ttyS3"}, {"NUL:", "/dev/null"}, {"A:", nullptr},       {"NUL", nullptr},
        {"LPT4:", nullptr},      {"COM:", nullptr},
    };
    for (const Case& c : cases) {
        const char* p = device_path(c.name);
        EXPECT_EQ(p == nullptr ? std::string("none") : std::string(p),
                  c.path == nullptr ? std::string("none") : std::string(c.path))
            << c.name;
    }
    // NUL: takes a whole document and gives back an empty one.
    set_document({"text"});
    std::strcpy(document_name, "NUL:");
    TextStream* s = open_document_stream("NUL:", "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(write_document(s), 1);
    s = open_document_stream("nul:", "r");
    ASSERT_NE(s, nullptr);
    reset_document(DocumentReset::erase);
    read_document("nul:", s, 0);
    EXPECT_EQ(document_lines(), std::vector<std::string>{""});
    // A drive name is no file.
    EXPECT_EQ(open_document_stream("A:", "w"), nullptr);
}

TEST_F(DocumentFile, WritingReplacesTheFileAndKeepsItsPermissions)
{
    write_file(path("keep.txt"), "old\r\n");
    ASSERT_EQ(chmod(path("keep.txt").c_str(), 0640), 0);
    struct stat before;
    ASSERT_EQ(stat(path("keep.txt").c_str(), &before), 0);
    set_document({"new"});
    EXPECT_EQ(write_document_as("keep.txt"), "new\r\n\x1a");
    struct stat after;
    ASSERT_EQ(stat(path("keep.txt").c_str(), &after), 0);
    EXPECT_EQ(after.st_mode & 07777, 0640u);
    EXPECT_NE(after.st_ino, before.st_ino);  // a new file took the old one's place
    EXPECT_EQ(directory_entries(dir).size(), 2u) << "QL.OVL and keep.txt, no temporary file";

    // A new file gets the usual permissions.
    mode_t mask = umask(022);
    write_document_as("fresh.txt");
    umask(mask);
    struct stat fresh;
    ASSERT_EQ(stat(path("fresh.txt").c_str(), &fresh), 0);
    EXPECT_EQ(fresh.st_mode & 07777, 0644u);
}

TEST_F(DocumentFile, WritingThroughASymbolicLinkKeepsTheLink)
{
    ASSERT_EQ(mkdir(path("real").c_str(), 0755), 0);
    write_file(path("real/target.txt"), "old\r\n");
    ASSERT_EQ(symlink("real/target.txt", path("link.txt").c_str()), 0);
    set_document({"through the link"});
    write_document_as("link.txt");
    struct stat st;
    ASSERT_EQ(lstat(path("link.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file(path("real/target.txt")), "through the link\r\n\x1a");
    EXPECT_EQ(directory_entries(path("real")), std::vector<std::string>{"target.txt"});

    // A link to a file not yet there: the file is made where it points.
    ASSERT_EQ(symlink("real/later.txt", path("ahead.txt").c_str()), 0);
    write_document_as("ahead.txt");
    ASSERT_EQ(lstat(path("ahead.txt").c_str(), &st), 0);
    EXPECT_TRUE(S_ISLNK(st.st_mode));
    EXPECT_EQ(read_file(path("real/later.txt")), "through the link\r\n\x1a");
}

TEST_F(DocumentFile, BackupKeepsTheOldFile)
{
    write_file(path("NOTES.txt"), "first\r\n\x1a");
    set_document({"second"});
    std::strcpy(document_name, "NOTES.txt");
    make_backup_copy(document_name);
    EXPECT_EQ(read_file(path("NOTES.txt")), "first\r\n\x1a") << "old file stays until the new one is written";
    write_document_as("NOTES.txt");
    EXPECT_EQ(read_file(path("NOTES.BAK")), "first\r\n\x1a");
    EXPECT_EQ(read_file(path("NOTES.txt")), "second\r\n\x1a");

    set_document({"third"});
    make_backup_copy(document_name);
    write_document_as("NOTES.txt");
    EXPECT_EQ(read_file(path("NOTES.BAK")), "second\r\n\x1a");

    // A name without an extension, and a file that is its own backup name.
    write_file(path("PLAIN"), "p");
    make_backup_copy("PLAIN");
    EXPECT_EQ(read_file(path("PLAIN.BAK")), "p");
    write_file(path("SELF.BAK"), "s");
    make_backup_copy("SELF.BAK");
    EXPECT_EQ(read_file(path("SELF.BAK")), "s");
    // Devices and missing files get none.
    make_backup_copy("NUL:");
    make_backup_copy("missing.txt");
    EXPECT_NE(access(path("missing.BAK").c_str(), F_OK), 0);
}

TEST_F(DocumentFile, FullDeviceFailsAndKeepsTheDocumentChanged)
{
    set_document({"some text", "more"});
    document_modified = true;
    std::strcpy(document_name, "/dev/full");
    TextStream* s = open_document_stream(document_name, "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(write_document(s), 0);
    EXPECT_STREQ(pending_message, "File write error!");
    EXPECT_TRUE(document_modified);
    EXPECT_EQ(document_lines(), (std::vector<std::string>{"some text", "more"}));
    EXPECT_EQ(streams_open(), 0);
}

TEST_F(DocumentFile, FileSizeLimitLeavesTheOldFileUntouched)
{
    const std::string old = "the old text\r\n\x1a";
    write_file(path("limited.txt"), old);
    std::vector<std::string> lines(200, std::string(60, 'z'));
    set_document(lines);
    document_modified = true;
    for (int remember : {0, 1}) {
        // The text fits and only the trailer goes past the limit, or not even the text fits.
        setup.remember_setup = static_cast<int16_t>(remember);
        rlimit limit = {remember ? 200u * 63 + 300 : 4000u, RLIM_INFINITY};
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
        std::strcpy(document_name, "limited.txt");
        TextStream* s = open_document_stream(document_name, "w");
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(write_document(s), 0);
        limit.rlim_cur = RLIM_INFINITY;
        setrlimit(RLIMIT_FSIZE, &limit);
        EXPECT_STREQ(pending_message, "File write error!");
        EXPECT_TRUE(document_modified);
        EXPECT_EQ(read_file(path("limited.txt")), old);
        EXPECT_EQ(directory_entries(dir).size(), 2u) << "no temporary file left";
    }
}

TEST_F(DocumentFile, FullDiskLeavesTheOldFileUntouched)
{
    std::string disk = path("disk");
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=32k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    struct Unmount {
        std::string where;
        ~Unmount()
        {
            umount2(where.c_str(), MNT_DETACH);
        }
    } unmount{disk};
    const std::string old = "old\r\n\x1a";
    write_file(disk + "/doc.txt", old);
    std::vector<std::string> lines(2000, std::string(60, 'f'));
    set_document(lines);
    document_modified = true;
    std::strcpy(document_name, "disk/doc.txt");
    TextStream* s = open_document_stream(document_name, "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(write_document(s), 0);
    EXPECT_STREQ(pending_message, "File write error!");
    EXPECT_TRUE(document_modified);
    EXPECT_EQ(read_file(disk + "/doc.txt"), old);
    EXPECT_EQ(directory_entries(disk), std::vector<std::string>{"doc.txt"});
}

// Found in use: after Justify the edit buffer still held the paragraph's
// last line, changed, while the cursor stood on the line after it. Write
// flushed only the cursor line, so the document counted as changed again
// at once and Quit asked to save what had just been saved.
TEST_F(DocumentFile, WriteLeavesNoChangeWaitingInTheEditBuffer)
{
    set_document({"first", "second", "third"});
    edit_buffer[0] = 'F';
    buffer_dirty = 1;
    cursor_line = first_line->next->next;
    ASSERT_NE(edited_line, cursor_line);
    EXPECT_EQ(write_document_as(), "First\r\nsecond\r\nthird\r\n\x1a");
    EXPECT_EQ(buffer_dirty, 0);
    EXPECT_FALSE(document_modified);
}

// ---------------------------------------------------------------------------
// Text lost in reading

namespace {

std::string record_of(const SetupRecord& r)
{
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

const char* const cut_message = "Lines longer than 255 characters were cut";
const char* const nul_message = "NUL bytes were dropped with the rest of their lines";
const char* const end_mark_message = "Text after an end-of-file mark (Ctrl-Z) was not read";

}  // namespace

// A document cut short when read used to be written over its own file
// after any edit, with no word: each loss is told now, and the document
// is remembered as part of that file.
TEST_F(DocumentFile, TextLostInReadingIsToldAndRemembered)
{
    const std::string record = record_of(setup);  // the settings in force: no question
    struct Case {
        const char* what;
        std::string file;
        const char* message;  // "" when nothing is lost
    } cases[] = {
        {"whole", "a\r\nb\r\n", ""},
        {"end mark padding", "a\r\n\x1a\x1a\x1a", ""},
        {"the settings record after the end mark", "a\r\n\x1a" + record, ""},
        {"padding, then the record", "a\r\n\x1a\x1a" + record, ""},
        {"a line of 255 characters", std::string(255, 'x') + "\r\n", ""},
        {"blanks past the last column", std::string(250, 'x') + std::string(20, ' ') + "\r\n", ""},
        {"a line of 256 characters", std::string(256, 'x') + "\r\nnext", cut_message},
        {"a tab that pushes a character past the end", std::string(250, 'x') + "\t\ty", cut_message},
        {"a NUL", bytes("ab\0cd\r\nef", 9), nul_message},
        {"a NUL at the line's end", bytes("ab\0\r\n", 5), nul_message},
        {"text after the end mark",
         "a\r\n\x1a"
         "more",
         end_mark_message},
        {"text after the end mark, then the record",
         "a\x1a"
         "more" +
             record,
         end_mark_message},
        {"a long line and a NUL: the cut is told", std::string(300, 'x') + bytes("\n\0", 2), cut_message},
    };
    for (const Case& c : cases) {
        pending_message = "";
        read_bytes(c.file);
        const bool lost = c.message[0] != 0;
        EXPECT_STREQ(pending_message, c.message) << c.what;
        EXPECT_EQ(is_incomplete_source("in.txt"), lost) << c.what;
        EXPECT_EQ(is_incomplete_source("./in.txt"), lost) << c.what << ": the same file by another name";
        EXPECT_FALSE(is_incomplete_source("other.txt")) << c.what;
        EXPECT_FALSE(document_modified) << c.what;
    }
}

TEST_F(DocumentFile, DocumentCutShortByMemoryIsRemembered)
{
    std::string text;
    for (int i = 0; i < 4000; i++)
        text += "a line of text to fill the little memory there is\r\n";
    pool_set_capacity(64 * 1024);
    read_bytes(text, "big.txt");
    EXPECT_STREQ(pending_message, "Out of Memory!");
    EXPECT_TRUE(is_incomplete_source("big.txt"));

    // Reading another file whole is a fresh start.
    pool_set_capacity(pool_capacity());
    read_bytes("small\r\n", "small.txt");
    EXPECT_FALSE(is_incomplete_source("big.txt"));
    EXPECT_FALSE(is_incomplete_source("small.txt"));
}

// An inserted file's losses are told, but the document does not stand for
// that file: writing the document does not overwrite it.
TEST_F(DocumentFile, InsertTellsWhatItLostButLeavesTheDocumentWhole)
{
    write_file(path("long.txt"), std::string(300, 'y') + "\r\n");
    set_document({"1", "2"});
    pending_message = "";
    TextStream* s = open_document_stream("long.txt", "r");
    ASSERT_NE(s, nullptr);
    read_document("long.txt", s, read_insert);
    EXPECT_STREQ(pending_message, cut_message);
    EXPECT_FALSE(is_incomplete_source("long.txt"));
}

// ---------------------------------------------------------------------------
// What is not a regular file

// A FIFO or an endless device given as the document hung the program with
// a blank screen. Whatever is not a regular file is refused at once.
TEST_F(DocumentFile, PipesAndDevicesAreRefusedForReadingAtOnce)
{
    alarm(20);  // the old opening waited for a writer for ever
    ASSERT_EQ(mkfifo(path("fifo.txt").c_str(), 0644), 0);
    ASSERT_EQ(symlink("/dev/zero", path("zero.txt").c_str()), 0);
    ASSERT_EQ(symlink("/dev/null", path("null.txt").c_str()), 0);
    ASSERT_EQ(mkdir(path("folder.txt").c_str(), 0755), 0);
    write_file(path("plain.txt"), "x");
    struct Case {
        const char* name;
        bool opens;
        bool refused;
    } cases[] = {
        {"fifo.txt", false, true},  {"zero.txt", false, true},   {"null.txt", false, true},
        {"/dev/zero", false, true}, {"folder.txt", false, true}, {"missing.txt", false, false},
        {"plain.txt", true, false}, {"NUL:", true, false},       {"COM1:", false, true},
        {"LPT1:", false, true},
    };
    for (const Case& c : cases) {
        TextStream* s = open_document_stream(c.name, "r");
        EXPECT_EQ(s != nullptr, c.opens) << c.name;
        EXPECT_EQ(open_refused_not_regular(), c.refused) << c.name;
        if (s != nullptr) {
            reset_document(DocumentReset::erase);
            read_document(c.name, s, read_whole);
        }
    }
    EXPECT_EQ(streams_open(), 0);
    alarm(0);
}

// A pipe that nobody reads is refused for writing instead of waited for.
TEST_F(DocumentFile, PipeWithoutAReaderIsNotWaitedFor)
{
    alarm(20);
    ASSERT_EQ(mkfifo(path("fifo.txt").c_str(), 0644), 0);
    EXPECT_EQ(open_document_stream("fifo.txt", "w"), nullptr);
    EXPECT_EQ(document_write_method("fifo.txt"), write_directly);
    alarm(0);
}

// ---------------------------------------------------------------------------
// Temporaries of killed writes

// A Write killed before it finished left its ".quillet-XXXXXX" temporary
// behind, known to nobody. The temporary carries the document's name now,
// and the next Write of that document removes what is left: regular files
// of the user's own under exactly that name, nothing else.
TEST_F(DocumentFile, NextWriteRemovesTheTemporariesOfAKilledOne)
{
    write_file(path("doc.txt"), "old\r\n");
    write_file(path("elsewhere.txt"), "keep me");
    const std::vector<std::string> leftovers = {".doc.txt.quillet-AbC123", ".doc.txt.quillet-000000"};
    for (const std::string& name : leftovers)
        write_file(path(name), std::string(1000, 'z'));
    const std::vector<std::string> others = {
        ".doc.txt.quillet-AbC12",  // not the length of the pattern
        ".doc.txt.quillet-AbC1234",
        ".doc.txt.quillet-AbC-12",    // not a character mkostemp makes
        ".other.txt.quillet-AbC123",  // another document's
        "doc.txt.quillet-AbC123",
        ".doc.txt.quillet-Lnk123",  // a link, not a file
        ".doc.txt.quillet-Dir123",  // a folder
        ".doc.txt.quillet-Oth123",  // somebody else's
    };
    for (const std::string& name : others)
        if (name.find("Lnk") == std::string::npos && name.find("Dir") == std::string::npos)
            write_file(path(name), "someone's");
    if (geteuid() == 0) {
        ASSERT_EQ(chown(path(".doc.txt.quillet-Oth123").c_str(), 4321, static_cast<gid_t>(-1)), 0);
    }
    ASSERT_EQ(symlink("elsewhere.txt", path(".doc.txt.quillet-Lnk123").c_str()), 0);
    ASSERT_EQ(mkdir(path(".doc.txt.quillet-Dir123").c_str(), 0755), 0);

    set_document({"new"});
    EXPECT_EQ(write_document_as("doc.txt"), "new\r\n\x1a");
    for (const std::string& name : leftovers)
        EXPECT_NE(access(path(name).c_str(), F_OK), 0) << name << " is left";
    for (const std::string& name : others) {
        if (name.find("Oth") != std::string::npos && geteuid() != 0)
            continue;  // only the super-user can make a file somebody else's
        struct stat st;
        EXPECT_EQ(lstat(path(name).c_str(), &st), 0) << name << " was removed";
    }
    EXPECT_EQ(read_file(path("elsewhere.txt")), "keep me");
}

// The temporary of a write sits beside the file it replaces, named after it.
TEST_F(DocumentFile, TemporaryIsNamedAfterTheDocument)
{
    write_file(path("named.txt"), "old\r\n");
    set_document({"new"});
    std::strcpy(document_name, "named.txt");
    TextStream* s = open_document_stream(document_name, "w");
    ASSERT_NE(s, nullptr);
    std::vector<std::string> temporaries;
    for (const std::string& name : directory_entries(dir))
        if (name.rfind(".named.txt.quillet-", 0) == 0)
            temporaries.push_back(name);
    ASSERT_EQ(temporaries.size(), 1u);
    EXPECT_EQ(temporaries[0].size(), std::strlen(".named.txt.quillet-") + 6);
    EXPECT_EQ(write_document(s), 1);
    EXPECT_EQ(directory_entries(dir).size(), 2u) << "QL.OVL and named.txt";
}

// ---------------------------------------------------------------------------
// Writing over a file that a new file in its place would change

namespace {

ino_t inode_of(const std::string& file)
{
    struct stat st;
    return stat(file.c_str(), &st) == 0 ? st.st_ino : 0;
}

}  // namespace

TEST_F(DocumentFile, WriteMethodKeepsWhatARenameWouldChange)
{
    write_file(path("own.txt"), "x");
    ASSERT_EQ(symlink("own.txt", path("to-own.txt").c_str()), 0);
    write_file(path("linked.txt"), "x");
    ASSERT_EQ(link(path("linked.txt").c_str(), path("second-name.txt").c_str()), 0);
    write_file(path("backed.txt"), "x");
    ASSERT_EQ(link(path("backed.txt").c_str(), path("backed.BAK").c_str()), 0);
    ASSERT_EQ(mkfifo(path("fifo.txt").c_str(), 0644), 0);
    ASSERT_EQ(mkdir(path("folder.txt").c_str(), 0755), 0);
    struct Case {
        const char* name;
        int method;
    } cases
        [] =
            {
                {"own.txt", write_by_rename},
                {"to-own.txt", write_by_rename},
                {"missing.txt", write_by_rename},
                {"linked.txt", write_in_place},
                {"backed.txt", write_by_rename},  // the backup's second name is meant to keep the old text
                {"fifo.txt", write_directly},
                {"NUL:", write_directly},
                {"folder.txt", write_refused},
                {"no/such/folder.txt", write_refused},
                {"A:", write_refused},
            };
    for (const Case& c : cases)
        EXPECT_EQ(document_write_method(c.name), c.method) << c.name;

    if (geteuid() == 0) {
        write_file(path("theirs.txt"), "x");
        ASSERT_EQ(chown(path("theirs.txt").c_str(), 4321, 4321), 0);
        EXPECT_EQ(document_write_method("theirs.txt"), write_in_place);
    }
}

// A file with other names lost them: the new file took this name only and
// the other names kept the old text.
TEST_F(DocumentFile, WritingAFileWithOtherNamesKeepsThemOneFile)
{
    write_file(path("a.txt"), std::string(5000, 'o') + "\r\n\x1a");
    ASSERT_EQ(link(path("a.txt").c_str(), path("b.txt").c_str()), 0);
    ASSERT_EQ(chmod(path("a.txt").c_str(), 0640), 0);
    const ino_t before = inode_of(path("a.txt"));
    set_document({"new"});
    EXPECT_EQ(write_document_as("a.txt"), "new\r\n\x1a");
    EXPECT_EQ(read_file(path("b.txt")), "new\r\n\x1a") << "the longer old text is cut to the new length";
    EXPECT_EQ(inode_of(path("a.txt")), before);
    EXPECT_EQ(inode_of(path("b.txt")), before);
    struct stat st;
    ASSERT_EQ(stat(path("a.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(directory_entries(dir).size(), 3u) << "QL.OVL, a.txt and b.txt";
}

// A shared file owned by someone else became the writer's.
TEST_F(DocumentFile, WritingSomebodyElsesFileKeepsItsOwner)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "only the super-user can give a file away for the test";
    write_file(path("shared.txt"), "old\r\n");
    ASSERT_EQ(chown(path("shared.txt").c_str(), 4321, 4322), 0);
    ASSERT_EQ(chmod(path("shared.txt").c_str(), 0666), 0);
    const ino_t before = inode_of(path("shared.txt"));
    set_document({"new"});
    EXPECT_EQ(write_document_as("shared.txt"), "new\r\n\x1a");
    struct stat st;
    ASSERT_EQ(stat(path("shared.txt").c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, 4321u);
    EXPECT_EQ(st.st_gid, 4322u);
    EXPECT_EQ(st.st_ino, before);
}

// In a folder the user may not write, writing a file the user may write
// failed with "Cannot write to". (The super-user may write any folder: the
// write runs as nobody then.)
TEST_F(DocumentFile, FileInAFolderThatTakesNoNewFilesIsWrittenInPlace)
{
    const uid_t nobody = 65534;
    ASSERT_EQ(mkdir(path("locked").c_str(), 0755), 0);
    write_file(path("locked/doc.txt"), "old text\r\n");
    const bool as_root = geteuid() == 0;
    if (as_root) {
        ASSERT_EQ(chmod(dir.c_str(), 0755), 0);
        ASSERT_EQ(chown(path("locked/doc.txt").c_str(), nobody, nobody), 0);
    } else {
        ASSERT_EQ(chmod(path("locked").c_str(), 0555), 0);
    }
    const ino_t before = inode_of(path("locked/doc.txt"));
    set_document({"new text"});
    std::strcpy(document_name, "locked/doc.txt");
    std::fflush(nullptr);
    pid_t child = as_root ? fork() : 0;
    ASSERT_GE(child, 0);
    if (child == 0) {
        int failures = 0;
        if (as_root && (setgid(nobody) != 0 || setuid(nobody) != 0))
            _exit(64);
        if (document_write_method(document_name) != write_in_place)
            failures |= 1;
        TextStream* s = open_document_stream(document_name, "w");
        if (s == nullptr || write_document(s) != 1)
            failures |= 2;
        if (as_root)
            _exit(failures);
        EXPECT_EQ(failures, 0);
    } else {
        int status = 0;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: not written in place, 2: not written, 64: cannot become nobody";
    }
    EXPECT_EQ(read_file(path("locked/doc.txt")), "new text\r\n\x1a");
    EXPECT_EQ(inode_of(path("locked/doc.txt")), before);
    chmod(path("locked").c_str(), 0755);
}

// With backups on, a file written over in place gets a copy as its
// backup: a second name would show the new text too.
TEST_F(DocumentFile, BackupOfAFileWrittenInPlaceIsACopy)
{
    write_file(path("a.txt"), "first\r\n\x1a");
    ASSERT_EQ(link(path("a.txt").c_str(), path("b.txt").c_str()), 0);
    set_document({"second"});
    make_backup_copy("a.txt");
    EXPECT_NE(inode_of(path("a.BAK")), inode_of(path("a.txt")));
    write_document_as("a.txt");
    EXPECT_EQ(read_file(path("a.BAK")), "first\r\n\x1a");
    EXPECT_EQ(read_file(path("a.txt")), "second\r\n\x1a");
    EXPECT_EQ(read_file(path("b.txt")), "second\r\n\x1a");
}

// Written over in place, the old file is still never left half-written by
// a full disk or a size limit: the room is reserved before anything is
// overwritten.
TEST_F(DocumentFile, FullDiskLeavesAFileWrittenInPlaceUntouched)
{
    std::string disk = path("disk");
    ASSERT_EQ(mkdir(disk.c_str(), 0755), 0);
    if (mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=32k") != 0)
        GTEST_SKIP() << "cannot mount a small tmpfs here";
    struct Unmount {
        std::string where;
        ~Unmount()
        {
            umount2(where.c_str(), MNT_DETACH);
        }
    } unmount{disk};
    const std::string old = std::string(2000, 'o') + "\r\n\x1a";
    write_file(disk + "/doc.txt", old);
    ASSERT_EQ(link((disk + "/doc.txt").c_str(), (disk + "/other.txt").c_str()), 0);
    std::vector<std::string> lines(2000, std::string(60, 'f'));
    set_document(lines);
    document_modified = true;
    std::strcpy(document_name, "disk/doc.txt");
    ASSERT_EQ(document_write_method(document_name), write_in_place);
    TextStream* s = open_document_stream(document_name, "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(write_document(s), 0);
    EXPECT_STREQ(pending_message, "File write error!");
    EXPECT_TRUE(document_modified);
    EXPECT_EQ(read_file(disk + "/doc.txt"), old);
    EXPECT_EQ(streams_open(), 0);
}

TEST_F(DocumentFile, FileSizeLimitLeavesAFileWrittenInPlaceUntouched)
{
    const std::string old = "the old text\r\n\x1a";
    write_file(path("limited.txt"), old);
    ASSERT_EQ(link(path("limited.txt").c_str(), path("other.txt").c_str()), 0);
    set_document(std::vector<std::string>(200, std::string(60, 'z')));
    document_modified = true;
    rlimit limit = {4000u, RLIM_INFINITY};
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    std::strcpy(document_name, "limited.txt");
    TextStream* s = open_document_stream(document_name, "w");
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(write_document(s), 0);
    limit.rlim_cur = RLIM_INFINITY;
    setrlimit(RLIMIT_FSIZE, &limit);
    EXPECT_STREQ(pending_message, "File write error!");
    EXPECT_EQ(read_file(path("limited.txt")), old);
}
