// Documents with characters beyond ASCII: read from their bytes, edited
// through the line store, written back to bytes; the rule that makes a
// whole file UTF-8 or legacy text; and the bad input that must never split
// a character or change a byte it did not have to.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "files/document_file.h"
#include "files/text_stream.h"
#include "platform/document_text.h"
#include "platform/setup_record.h"
#include "platform/unicode.h"
#include "screen/message_line.h"
#include "tests/support/document_file_fixture.h"
#include "tests/support/scenario.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

constexpr Typestyle none = Typestyle::none, bold = Typestyle::bold, underline = Typestyle::underline;

// The characters of UTF-8 text, each with `mark` unless it is a blank.
std::u32string chars_of(const std::string& utf8, Char mark = 0)
{
    std::u32string out;
    const auto* p = reinterpret_cast<const uint8_t*>(utf8.data());
    size_t at = 0;
    while (at < utf8.size()) {
        const Utf8Char u = utf8_decode(p + at, utf8.size() - at);
        EXPECT_EQ(u.status, Utf8Status::valid) << "test text must be UTF-8";
        if (u.status != Utf8Status::valid)
            break;
        out.push_back(u.code_point == ' ' ? u.code_point : u.code_point | mark);
        at += static_cast<size_t>(u.length);
    }
    return out;
}

std::u32string plain(const std::string& utf8)
{
    return chars_of(utf8);
}

std::u32string styled(const std::string& utf8)
{
    return chars_of(utf8, char_typestyle_mark);
}

// A character of a legacy document: the low seven bits of a byte, styled.
std::u32string legacy(unsigned char byte)
{
    return std::u32string(1, byte_char(byte));
}

std::vector<std::u32string> document_chars()
{
    std::vector<std::u32string> lines;
    for (LineRecord* line = first_line; line != nullptr; line = line->next) {
        const LineView view = line_view(line);
        std::u32string s;
        for (int i = 0; i < view.length; i++)
            s.push_back(view[i]);
        lines.push_back(s);
    }
    return lines;
}

// ASCII lines keep the byte form, and cost the pool what they always have.
void expect_compact_ascii_lines()
{
    for (LineRecord* line = first_line; line != nullptr; line = line->next) {
        const LineView view = line_view(line);
        bool ascii = true;
        for (int i = 0; i < view.length; i++)
            ascii = ascii && plain_char(view[i]) < 0x80;
        if (ascii) {
            EXPECT_FALSE(line->wide);
            EXPECT_EQ(line->size, line_header_size + view.length + 1);
        }
    }
}

class UnicodeDocuments : public DocumentFileFixture {
protected:
    void read_bytes(const std::string& data, const char* name = "in.txt")
    {
        pending_message = "";
        read_file_as_document(data, name);
    }
};

}  // namespace

// Each document is read, written back unchanged (byte for byte the same),
// then edited through the line store (one character put in at a column of
// its first line) and written again.
TEST_F(UnicodeDocuments, ReadEditedAndWritten)
{
    struct Case {
        const char* what;
        std::string file;
        std::vector<std::u32string> lines;
        Typestyle typestyle;
        int column;  // where the character goes on the first line
        Char typed;
        std::string edited;  // the file written after the edit
    } cases[] = {
        {"ASCII", "plain text\r\n\x1a", {plain("plain text"), U""}, none, 0, 0xE9, "\xC3\xA9plain text\r\n\x1a"},
        {"accents",
         "Caf\xC3\xA9 cr\xC3\xA8me\r\n\x1a",
         {plain("Café crème"), U""},
         none,
         4,
         'X',
         "Caf\xC3\xA9X cr\xC3\xA8me\r\n\x1a"},
        {"curly quotes",
         "\xE2\x80\x9CHi\xE2\x80\x9D it\xE2\x80\x99s\r\n\x1a",
         {plain("“Hi” it’s"), U""},
         none,
         9,
         '!',
         "\xE2\x80\x9CHi\xE2\x80\x9D it\xE2\x80\x99s!\r\n\x1a"},
        {"dashes",
         "a \xE2\x80\x93 b \xE2\x80\x94 c\r\n\x1a",
         {plain("a – b — c"), U""},
         none,
         2,
         0x2014,
         "a \xE2\x80\x94\xE2\x80\x93 b \xE2\x80\x94 c\r\n\x1a"},
        {"CJK",
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\r\n\x1a",
         {plain("日本語"), U""},
         none,
         3,
         0x3002,
         "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E\xE3\x80\x82\r\n\x1a"},
        {"emoji",
         "ok \xF0\x9F\x98\x80!\r\n\x1a",
         {plain("ok 😀!"), U""},
         none,
         4,
         0x1F389,
         "ok \xF0\x9F\x98\x80\xF0\x9F\x8E\x89!\r\n\x1a"},
        {"combining marks",
         "e\xCC\x81 n\xCC\x83\r\n\x1a",
         {plain("e\u0301 n\u0303"), U""},
         none,
         2,
         'x',
         "e\xCC\x81x n\xCC\x83\r\n\x1a"},
        {"legacy high-bit bytes",
         "Caf\xE9\r\n\x1a",
         {plain("Caf") + legacy(0xE9), U""},
         none,
         0,
         'X',
         "XCaf\\{i\\}\r\n\x1a"},
        {"one bad byte makes the whole file legacy",
         "\xC3\xA9 \xFF\r\n\x1a",
         {legacy(0xC3) + legacy(0xA9) + U" " + legacy(0xFF), U""},
         none,
         0,
         'X',
         "X\\{C) \x7F\\}\r\n\x1a"},
        {"underline run of accents",
         "\\{Caf\xC3\xA9\\} \xE2\x80\x9Cx\xE2\x80\x9D\r\n\x1a",
         {styled("Café") + plain(" “x”"), U""},
         underline,
         0,
         'X',
         "X\\{Caf\xC3\xA9\\} \xE2\x80\x9Cx\xE2\x80\x9D\r\n\x1a"},
        {"bold run of CJK across a blank",
         "\\<\xE6\x97\xA5 \xE6\x9C\xAC\\>\xE8\xAA\x9E\r\n\x1a",
         {styled("日 本") + plain("語"), U""},
         bold,
         3,
         0x00C5 | char_typestyle_mark,
         "\\<\xE6\x97\xA5 \xE6\x9C\xAC\xC3\x85\\>\xE8\xAA\x9E\r\n\x1a"},
        {"a leading tab and two lines",
         "\t\xC3\x84pfel\r\n\xC3\x96l\r\n\x1a",
         {std::u32string(8, ' ') + plain("Äpfel"), plain("Öl"), U""},
         none,
         13,
         's',
         "\t\xC3\x84pfels\r\n\xC3\x96l\r\n\x1a"},
        {"a backslash before a character beyond ASCII",
         "\\<a\\\xC3\xA9\\>\r\n\x1a",
         {styled("a\\é"), U""},
         bold,
         0,
         'X',
         "X\\<a\\\xC3\xA9\\>\r\n\x1a"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        read_bytes(c.file);
        EXPECT_EQ(document_chars(), c.lines);
        EXPECT_EQ(document_typestyle, c.typestyle);
        EXPECT_STREQ(pending_message, "");
        EXPECT_TRUE(line_store_consistent());
        expect_compact_ascii_lines();
        const bool is_legacy =
            text_encoding_of(reinterpret_cast<const uint8_t*>(c.file.data()), c.file.size()) == TextEncoding::legacy;
        if (!is_legacy) {
            EXPECT_EQ(write_document_as(), c.file) << "read and written unchanged";
        }

        ASSERT_EQ(load_line(first_line), 1);
        ASSERT_EQ(buffer_insert(c.typed, c.column), 1);
        ASSERT_NE(write_back(first_line, nullptr), nullptr);
        EXPECT_EQ(write_document_as(), c.edited);
        EXPECT_TRUE(line_store_consistent());
    }
}

TEST_F(UnicodeDocuments, TheWholeTextDecidesAndTheEndMarkEndsIt)
{
    struct Case {
        const char* what;
        std::string text;
        TextEncoding encoding;
    } cases[] = {
        {"empty", "", TextEncoding::ascii},
        {"ASCII with controls and NUL", std::string("a\0\t\r\n\x7F", 6), TextEncoding::ascii},
        {"two-, three- and four-byte characters", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80", TextEncoding::utf8},
        {"the largest code point", "\xF4\x8F\xBF\xBF", TextEncoding::utf8},
        {"overlong slash", "\xC3\xA9\xC0\xAF", TextEncoding::legacy},
        {"overlong three-byte form", "\xE0\x80\xAF", TextEncoding::legacy},
        {"a surrogate", "\xC3\xA9\xED\xA0\x80", TextEncoding::legacy},
        {"above 10FFFF", "\xF4\x90\x80\x80", TextEncoding::legacy},
        {"a stray continuation byte", "\xA9", TextEncoding::legacy},
        {"cut by the end of the file", "\xC3\xA9\xC3", TextEncoding::legacy},
        {"cut by the end mark", "\xC3\xA9\xE2\x82\x1A\xAC", TextEncoding::legacy},
        {"cut by a CR", "\xC3\r\xA9", TextEncoding::legacy},
        {"binary after the end mark is no text", "\xC3\xA9\x1A\xFF\xFE", TextEncoding::utf8},
        {"ASCII text before binary", "abc\x1A\xFF", TextEncoding::ascii},
    };
    for (const Case& c : cases) {
        const auto* p = reinterpret_cast<const uint8_t*>(c.text.data());
        EXPECT_EQ(text_encoding_of(p, c.text.size()), c.encoding) << c.what;
        // In chunks of one byte, the same answer.
        TextEncodingCheck check;
        text_encoding_start(&check);
        for (size_t i = 0; i < c.text.size(); i++)
            if (!text_encoding_chunk(&check, p + i, 1))
                break;
        EXPECT_EQ(text_encoding_end(&check), c.encoding) << c.what << ", a byte at a time";
    }
}

// The 255-character limit counts characters: a line is cut between two of
// them, never inside one, and told as any long line is.
TEST_F(UnicodeDocuments, LongLinesAreCutBetweenCharacters)
{
    const std::string e_acute = "\xC3\xA9", grin = "\xF0\x9F\x98\x80";
    const char* const cut_message = "Lines longer than 255 characters were cut";
    struct Case {
        const char* what;
        std::string file;
        std::u32string line;
        const char* message;
    } cases[] = {
        {"255 two-byte characters fit",
         [&] {
             std::string s;
             for (int i = 0; i < 255; i++)
                 s += e_acute;
             return s;
         }(),
         std::u32string(255, 0xE9), ""},
        {"300 two-byte characters keep 254 and the last",
         [&] {
             std::string s;
             for (int i = 0; i < 299; i++)
                 s += e_acute;
             return s + "\xC3\xA8";
         }(),
         std::u32string(254, 0xE9) + U"\u00E8", cut_message},
        {"a four-byte character at column 254", std::string(254, 'a') + grin, std::u32string(254, 'a') + U"😀", ""},
        {"a four-byte character at column 254, then one more", std::string(254, 'a') + grin + "b",
         std::u32string(254, 'a') + U"b", cut_message},
        {"a four-byte character past the end", std::string(255, 'a') + grin, std::u32string(254, 'a') + U"😀",
         cut_message},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        read_bytes(c.file + "\r\n\x1a");
        ASSERT_FALSE(document_chars().empty());
        EXPECT_EQ(document_chars()[0], c.line);
        EXPECT_STREQ(pending_message, c.message);
        EXPECT_TRUE(line_store_consistent());
    }
}

TEST_F(UnicodeDocuments, NulInAUtf8LineIsToldAndTheOtherLinesStay)
{
    read_bytes(std::string("\xC3\xA9\0x\r\n\xC3\xBC\r\n\x1a", 11));
    EXPECT_EQ(document_chars(), (std::vector<std::u32string>{U"é", U"ü", U""}));
    EXPECT_STREQ(pending_message, "NUL bytes were dropped with the rest of their lines");
}

// The reader takes the file through a buffer of its own size: characters
// that its refills cut in two come out whole.
TEST_F(UnicodeDocuments, CharactersAcrossTheReadersBufferComeOutWhole)
{
    std::string line;
    for (int i = 0; i < 99; i++)
        line += "\xE2\x82\xAC";  // the euro sign, three bytes
    line += "\xF0\x9F\x98\x80\r\n";
    std::string file;
    while (file.size() < 3 * stream_buffer_size)
        file += line;
    file += "\x1a";
    read_bytes(file);
    const std::u32string want = std::u32string(99, 0x20AC) + U"😀";
    long lines = 0;
    for (const std::u32string& got : document_chars()) {
        if (got.empty())
            continue;
        ASSERT_EQ(got, want) << "line " << lines;
        lines++;
    }
    EXPECT_EQ(static_cast<size_t>(lines), (file.size() - 1) / line.size());
    EXPECT_EQ(write_document_as(), file);
}

// A styled line feed, carriage return or end mark, or a plain end mark,
// cannot stand in a file as itself. A legacy document keeps its styled
// byte; in a document with characters beyond ASCII that byte would make
// the text invalid UTF-8 and the whole file read back as legacy text, so
// the character goes out as its code page 437 picture instead.
TEST_F(UnicodeDocuments, ControlCharactersTheFileCannotHoldKeepAUtf8DocumentUtf8)
{
    struct Case {
        const char* what;
        Char control;
        std::string legacy_bytes;
        std::string utf8_bytes;
    } cases[] = {
        {"styled line feed", 0x0A | char_typestyle_mark, "\\{\x8A\\}", "\\{\xE2\x97\x99\\}"},
        {"styled carriage return", 0x0D | char_typestyle_mark, "\\{\x8D\\}", "\\{\xE2\x99\xAA\\}"},
        {"styled end mark", 0x1A | char_typestyle_mark, "\\{\x9A\\}", "\\{\xE2\x86\x92\\}"},
        {"plain end mark", 0x1A, "\x9A", "\xE2\x86\x92"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        read_bytes("ab\r\n\x1a");
        ASSERT_EQ(load_line(first_line), 1);
        ASSERT_EQ(buffer_insert(c.control, 1), 1);
        ASSERT_NE(write_back(first_line, nullptr), nullptr);
        EXPECT_EQ(write_document_as(), "a" + c.legacy_bytes + "b\r\n\x1a")
            << "an ASCII document stays as it was written";

        read_bytes("ab\r\n\xC3\xA9\r\n\x1a");
        ASSERT_EQ(load_line(first_line), 1);
        ASSERT_EQ(buffer_insert(c.control, 1), 1);
        ASSERT_NE(write_back(first_line, nullptr), nullptr);
        const std::string file = write_document_as();
        EXPECT_EQ(file, "a" + c.utf8_bytes + "b\r\n\xC3\xA9\r\n\x1a");
        read_bytes(file);
        ASSERT_EQ(document_chars().size(), 3u);
        EXPECT_EQ(document_chars()[1], U"é") << "the rest reads back as UTF-8";
    }
}

// Inserting a file decides on that file alone: a legacy file inserted into
// a UTF-8 document, and the other way round, each read as itself.
TEST_F(UnicodeDocuments, AnInsertedFileIsJudgedByItself)
{
    write_file(path("legacy.txt"), "x\xE9\x1a");
    read_bytes("\xC3\xA9\r\n\x1a");
    TextStream* s = open_document_stream("legacy.txt", "r");
    ASSERT_NE(s, nullptr);
    read_document("legacy.txt", s, read_insert);
    const std::vector<std::u32string> lines = document_chars();
    ASSERT_GE(lines.size(), 2u);
    EXPECT_EQ(lines[0], U"x" + legacy(0xE9));
    EXPECT_EQ(lines[1], U"é");
    EXPECT_TRUE(line_store_consistent());
}

// The writer looked past blanks to see whether a styled run goes on by the
// low seven bits of a character: U+0120 (G with a dot) counted as a blank,
// and a plain one between two styled characters was written inside the run
// and read back styled.
TEST_F(UnicodeDocuments, ACharacterWhoseLowBitsAreABlankEndsAStyledRun)
{
    read_bytes("x\r\n\x1a");
    const Char line[] = {'a' | char_typestyle_mark, 0x0120, 'b' | char_typestyle_mark, 0x0A09, 0};
    Char text[max_line_length + 1];
    std::memcpy(text, line, sizeof line);
    ASSERT_EQ(load_line(first_line), 1);
    std::memcpy(edit_buffer, text, sizeof line);
    buffer_dirty++;
    ASSERT_NE(write_back(first_line, nullptr), nullptr);
    const std::string file = write_document_as();
    EXPECT_EQ(file, "\\{a\\}\xC4\xA0\\{b\\}\xE0\xA8\x89\r\n\x1a");
    read_bytes(file);
    EXPECT_EQ(document_chars()[0], std::u32string(line, line + 4));
}
