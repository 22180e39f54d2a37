// Document text bytes to line characters: the typestyle marks.
#include "text/mark_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

struct Decoded {
    std::string text;  // every character given, LF and TAB included
    Typestyle typestyle;
    int runs_begun;
};

// Feeds the input and ends the data; checks the rules every output keeps.
Decoded decode(const std::string& input, Typestyle typestyle)
{
    MarkDecoder d;
    mark_decoder_reset(&d, typestyle);
    Decoded out{"", typestyle, 0};
    auto take = [&](const MarkOutput& o) {
        EXPECT_GE(o.count, 0);
        EXPECT_LE(o.count, 2);
        for (int i = 0; i < o.count; ++i) {
            const unsigned char c = o.text[i];
            // Blanks and line structure never carry the typestyle bit (no
            // input below holds them with bit 7 set already).
            EXPECT_NE(c, ' ' | 0x80);
            EXPECT_NE(c, '\t' | 0x80);
            EXPECT_NE(c, '\n' | 0x80);
            out.text += static_cast<char>(c);
        }
        if (o.run_begun) {
            ++out.runs_begun;
            EXPECT_TRUE(d.styled);
        }
        // Once the document has a typestyle, it keeps it.
        if (out.typestyle != Typestyle::none) {
            EXPECT_EQ(d.typestyle, out.typestyle);
        }
        out.typestyle = d.typestyle;
    };
    for (unsigned char b : input)
        take(mark_decoder_feed(&d, b));
    take(mark_decoder_finish(&d));
    EXPECT_FALSE(d.backslash);
    return out;
}

// A styled character.
std::string s(const std::string& text)
{
    std::string out;
    for (unsigned char c : text)
        out += static_cast<char>(c | 0x80);
    return out;
}

struct MarkCase {
    const char* name;
    std::string input;
    Typestyle typestyle;  // the document's before
    std::string want;
    Typestyle want_typestyle;
    int want_runs;
};

TEST(MarkDecoder, MarksOpenAndCloseRuns)
{
    const Typestyle none = Typestyle::none, bold = Typestyle::bold, under = Typestyle::underline;
    const MarkCase cases[] = {
        {"plain text", "ab c", none, "ab c", none, 0},
        {"bold run", "a\\<bc\\>d", none, "a" + s("bc") + "d", bold, 1},
        {"underline run", "a\\{bc\\}d", none, "a" + s("bc") + "d", under, 1},
        {"blanks in a run stay plain", "\\<a b\\>", none, s("a") + " " + s("b"), bold, 1},
        {"tab and line end stay plain", "\\<a\tb\nc", none, s("a") + "\t" + s("b") + "\n" + s("c"), bold, 1},
        {"run left open at the end", "\\{ab", none, s("ab"), under, 1},
        {"second begin mark of the same kind", "\\<a\\<b\\>", none, s("a") + s("b"), bold, 2},
        {"underline marks in a bold document are text", "\\{a\\}", bold, "\\{a\\}", bold, 0},
        {"bold marks in an underline document are text", "\\<a\\>", under, "\\<a\\>", under, 0},
        {"first begin mark decides", "\\<a\\>\\{b\\}", none, s("a") + "\\{b\\}", bold, 1},
        {"end mark with no typestyle is text", "a\\>b\\}", none, "a\\>b\\}", none, 0},
        {"end mark outside a run does nothing", "a\\>b", bold, "ab", bold, 0},
        {"text pair inside a run is styled", "\\<a\\}b\\>", none, s("a\\}b"), bold, 1},
        {"other byte after a backslash", "a\\b", none, "a\\b", none, 0},
        {"backslash before a line end", "a\\\nb", none, "a\\\nb", none, 0},
        {"backslash before a blank in a run", "\\<\\ a", none, s("\\") + " " + s("a"), bold, 1},
        {"double backslash then a mark", "\\\\<a", none, "\\" + s("a"), bold, 1},
        {"backslash at the end of the data", "ab\\", none, "ab\\", none, 0},
        {"styled backslash at the end", "\\<a\\", none, s("a\\"), bold, 1},
        {"only a backslash", "\\", none, "\\", none, 0},
        {"empty data", "", under, "", under, 0},
        // A byte with bit 7 set is a styled character already, in a run or not.
        {"legacy bytes with bit 7", "\xC1\xE2", none, "\xC1\xE2", none, 0},
        {"legacy bytes with bit 7 in a run", "\\{\xC1\\}", none, "\xC1", under, 1},
        {"NUL stays NUL outside a run", std::string("a\0b", 3), none, std::string("a\0b", 3), none, 0},
        {"NUL in a run is a styled character", std::string("\\<\0", 3), none, "\x80", bold, 1},
        {"CR is a character here (the stream drops it)", "a\rb", none, "a\rb", none, 0},
    };
    for (const MarkCase& c : cases) {
        SCOPED_TRACE(c.name);
        Decoded got = decode(c.input, c.typestyle);
        EXPECT_EQ(got.text, c.want);
        EXPECT_EQ(got.typestyle, c.want_typestyle);
        EXPECT_EQ(got.runs_begun, c.want_runs);
    }
}

TEST(MarkDecoder, ResetClosesTheRunAndForgetsAWaitingBackslash)
{
    MarkDecoder d;
    mark_decoder_reset(&d, Typestyle::none);
    mark_decoder_feed(&d, '\\');
    mark_decoder_feed(&d, '<');
    mark_decoder_feed(&d, '\\');
    mark_decoder_reset(&d, Typestyle::bold);
    EXPECT_FALSE(d.styled);
    EXPECT_FALSE(d.backslash);
    EXPECT_EQ(mark_decoder_finish(&d).count, 0);
    MarkOutput o = mark_decoder_feed(&d, 'x');
    ASSERT_EQ(o.count, 1);
    EXPECT_EQ(o.text[0], 'x');
}

// Before a character the reader decodes itself (beyond ASCII, in a UTF-8
// file) a waiting backslash is text, styled in a run, and the run stays.
TEST(MarkDecoder, PassSettlesAWaitingBackslash)
{
    MarkDecoder d;
    mark_decoder_reset(&d, Typestyle::none);
    EXPECT_EQ(mark_decoder_pass(&d).count, 0);
    for (uint8_t b : {'\\', '<', 'a', '\\'})
        mark_decoder_feed(&d, b);
    MarkOutput o = mark_decoder_pass(&d);
    ASSERT_EQ(o.count, 1);
    EXPECT_EQ(o.text[0], '\\' | 0x80);
    EXPECT_FALSE(d.backslash);
    EXPECT_TRUE(d.styled);
    EXPECT_EQ(mark_decoder_pass(&d).count, 0);
}

}  // namespace
