// Where the marks go: before each questionable word as the word processor's
// correction mode will find it, and nowhere else; no byte of the text lost.

#include "spell/word_marking.h"
#include "spell_test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <ostream>

#include <set>
#include <string>
#include <vector>

namespace {

// Words the fake checker questions, spelt as the marking code passes them: apostrophes included,
// typestyle marks and CRs taken out. In a text that is not UTF-8, bit 7 is the style, so the bytes
// F4 E5 E8 arrive as 74 65 68, teh, and caf followed by E9 arrives as cafi.
const std::set<std::string> misspelt = {"teh",
                                        "wrold",
                                        "recieve",
                                        "'teh'",
                                        "teh's",
                                        "cafi",
                                        "K\xC3\xA4se",
                                        "t\xC3\xA9h",
                                        "\xE6\x97\xA5\xE6\x9C\xAC",
                                        "teh\xE2\x80\x99s"};

// Filled by fake_check in the order of its calls and emptied by mark, so after a call of mark it
// holds the words of that one text.
std::vector<std::string> words_checked;

bool fake_check(std::string_view word)
{
    words_checked.emplace_back(word);
    return misspelt.count(std::string(word)) != 0;
}

MarkingResult mark(const std::string& text)
{
    words_checked.clear();
    return mark_questionable_words(text, 0x10, fake_check);
}

// The output with the added marks taken out again.
std::string without_added_marks(const std::string& out)
{
    std::string s;
    // Both forms of the mark go, plain and with bit 7 set; the comparison with the input holds as
    // long as the input has no such bytes of its own.
    for (char c : out)
        if (c != '\x10' && c != '\x90')
            s.push_back(c);
    return s;
}

// One row of the table. unmarked counts questionable words that got no mark, and what also becomes
// the test's name, so two rows may not share it.
struct MarkingCase {
    const char* what;
    std::string input;
    std::string expected;  // '@' = 0x10, '~' = 0x90
    unsigned marked;
    unsigned unmarked;
};

void PrintTo(const MarkingCase& c, std::ostream* os)
{
    *os << c.what;
}

// Test names and printed values from the case's description.
std::string case_name(const char* what)
{
    std::string name;
    // GoogleTest allows only letters, digits and underscores in names, so "UTF-8 words" becomes
    // UTF_8_words. The cast is there because isalnum is undefined for negative values other than
    // EOF.
    for (const char* p = what; *p != '\0'; ++p)
        name.push_back(std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
    return name;
}

class MarkingTable : public ::testing::TestWithParam<MarkingCase> {};

TEST_P(MarkingTable, MarksExactlyTheQuestionableWords)
{
    const MarkingCase& c = GetParam();
    MarkingResult result = mark(c.input);
    EXPECT_EQ(result.text, with_marks(c.expected)) << c.what;
    EXPECT_EQ(result.marked_words, c.marked) << c.what;
    EXPECT_EQ(result.unmarked_words, c.unmarked) << c.what;
    // No input byte may be lost or changed, CRs and NULs included: taking the marks out has to
    // restore the input.
    EXPECT_EQ(without_added_marks(result.text), c.input) << c.what;
}

const std::string s = "\\";  // one backslash, to keep the typestyle marks readable

// A mark takes the style of its word: bit 7 set before styled bytes, plain within a run. The word
// caf with E9 mixes styles, so it counts as unmarked, as does a word with a tab after it on its
// line. The strings with a NUL give their length, 10 and 11, as they would end at the NUL
// otherwise. In the last row FF makes the text legacy; C3 A4 then reads as C and $, so the listed
// word never forms.
INSTANTIATE_TEST_SUITE_P(
    Cases, MarkingTable,
    ::testing::Values(
        MarkingCase{"plain words", "the teh cat wrold", "the @teh cat @wrold", 2, 0},
        MarkingCase{"no questionable word", "the cat\r\n", "the cat\r\n", 0, 0},
        MarkingCase{"empty text", "", "", 0, 0},
        MarkingCase{"CR LF line ends kept", "teh\r\nok\r\nwrold\r\n\r\n", "@teh\r\nok\r\n@wrold\r\n\r\n", 2, 0},
        MarkingCase{"punctuation ends a word", "(teh), wrold. teh!", "(@teh), @wrold. @teh!", 3, 0},
        MarkingCase{"apostrophes belong to the word", "'teh' teh's don't", "@'teh' @teh's don't", 2, 0},
        MarkingCase{"digits belong to the word", "teh2 teh", "teh2 @teh", 1, 0},
        MarkingCase{"inside a bold run", s + "<teh" + s + "> x", s + "<@teh" + s + "> x", 1, 0},
        MarkingCase{"second word of an underline run", s + "{a teh" + s + "}", s + "{a @teh" + s + "}", 1, 0},
        MarkingCase{"style run carried over a line end", s + "<a\r\nteh" + s + ">", s + "<a\r\n@teh" + s + ">", 1, 0},
        MarkingCase{"marks split no word", s + "<te" + s + ">" + s + "<h" + s + ">",
                    s + "<@te" + s + ">" + s + "<h" + s + ">", 1, 0},
        MarkingCase{"underline pair is text in a bold document", s + "<x" + s + "> " + s + "{teh" + s + "}",
                    s + "<x" + s + "> " + s + "{@teh" + s + "}", 1, 0},
        MarkingCase{"end pair without a run is text", s + ">teh", s + ">@teh", 1, 0},
        MarkingCase{"backslash before a word", s + "teh " + s + s + "wrold", s + "@teh " + s + s + "@wrold", 2, 0},
        MarkingCase{"backslash as last byte", "teh" + s, "@teh" + s, 1, 0},
        MarkingCase{"CR inside a mark is dropped", s + "\r<teh" + s + ">", s + "\r<@teh" + s + ">", 1, 0},
        MarkingCase{"CR inside a word is dropped", "te\rh", "@te\rh", 1, 0},
        MarkingCase{"high bytes are styled letters", "\xF4\xE5\xE8 x", "~\xF4\xE5\xE8 x", 1, 0},
        MarkingCase{"high byte inside a run",
                    s +
                        "<\xF4"
                        "eh" +
                        s + ">",
                    s +
                        "<@\xF4"
                        "eh" +
                        s + ">",
                    1, 0},
        MarkingCase{"word of mixed style left unmarked", "caf\xE9 t" + s + "<eh" + s + ">",
                    "caf\xE9 t" + s + "<eh" + s + ">", 0, 2},
        MarkingCase{"NUL ends the line's text", std::string("ok\0teh\nteh", 10), std::string("ok\0teh\n@teh", 11), 1,
                    0},
        MarkingCase{"NUL in a run is a styled character", s + "<a" + std::string(1, '\0') + "teh" + s + ">",
                    s + "<a" + std::string(1, '\0') + "@teh" + s + ">", 1, 0},
        MarkingCase{"leading tab", "\tteh", "\t@teh", 1, 0},
        MarkingCase{"tab before the word", "ok\tteh", "ok\t@teh", 1, 0},
        MarkingCase{"tab after the word", "teh\tok teh", "teh\tok @teh", 1, 1},
        MarkingCase{"page break", "\fteh", "\f@teh", 1, 0},
        // A UTF-8 text: each sequence is one character, letters of every
        // script make words, and the marks go before the sequence.
        MarkingCase{"UTF-8 words", "der K\xC3\xA4se t\xC3\xA9h", "der @K\xC3\xA4se @t\xC3\xA9h", 2, 0},
        MarkingCase{"a word of CJK", "\xE6\x97\xA5\xE6\x9C\xAC \xE8\xAA\x9E", "@\xE6\x97\xA5\xE6\x9C\xAC \xE8\xAA\x9E",
                    1, 0},
        MarkingCase{"the typographic apostrophe belongs to the word", "teh\xE2\x80\x99s teh", "@teh\xE2\x80\x99s @teh",
                    2, 0},
        MarkingCase{"a dash ends a word", "teh\xE2\x80\x94wrold", "@teh\xE2\x80\x94@wrold", 2, 0},
        MarkingCase{"a UTF-8 word in a bold run", s + "<K\xC3\xA4se" + s + ">", s + "<@K\xC3\xA4se" + s + ">", 1, 0},
        MarkingCase{"a backslash before a UTF-8 word", s + "K\xC3\xA4se", s + "@K\xC3\xA4se", 1, 0},
        MarkingCase{"one bad byte makes the text legacy", "K\xC3\xA4se \xFF", "K\xC3\xA4se \xFF", 0, 0}),
    [](const ::testing::TestParamInfo<MarkingCase>& param) { return case_name(param.param.what); });

TEST(WordMarking, PassesTheWordsTheCorrectionModeTakes)
{
    // The hyphen splits x-ray, the quotes stay outside teh, and the run codes inside bold do not
    // split it. Accepted words and the number are passed too.
    mark("It's \"teh\"; x-ray 1990 " + s + "<bo" + s + ">ld\r\nend");
    std::vector<std::string> expected = {"It's", "teh", "x", "ray", "1990", "bold", "end"};
    EXPECT_EQ(words_checked, expected);
}

TEST(WordMarking, LineWithMarksNeverPassesTheLineLength)
{
    // 63 words of 4 characters: 252 characters, room for three marks.
    std::string line;
    for (int k = 0; k < 63; ++k)
        line += "teh ";
    MarkingResult result = mark(line + "\r\nteh");
    // The first line has 252 characters and a limit of 255, so three of its words are marked and
    // 60 are not; the fourth mark is on the second line.
    EXPECT_EQ(result.marked_words, 4u);
    EXPECT_EQ(result.unmarked_words, 60u);
    std::string first_line = result.text.substr(0, result.text.find('\r'));
    EXPECT_EQ(first_line.size(), 255u);
    EXPECT_EQ(first_line.substr(0, 12), with_marks("@teh @teh @t"));
    EXPECT_EQ(result.text.substr(result.text.find('\n') + 1), with_marks("@teh"));
}

TEST(WordMarking, PassesUtf8WordsWhole)
{
    // The literal is split after 9C because the d of don would otherwise be read as another hex
    // digit. CC 81 is a combining accent and stays in the word with its e.
    mark("na\xC3\xAFve \xE2\x80\x9C"
         "don\xE2\x80\x99t\xE2\x80\x9D e\xCC\x81t\xC3\xA9 \xD0\xBC\xD0\xB8\xD1\x80");
    std::vector<std::string> expected = {"na\xC3\xAFve", "don\xE2\x80\x99t", "e\xCC\x81t\xC3\xA9",
                                         "\xD0\xBC\xD0\xB8\xD1\x80"};
    EXPECT_EQ(words_checked, expected);
}

// The line length counts characters: 250 two-byte characters, a blank and a
// word of three leave room for its mark; one more blank leaves none.
TEST(WordMarking, LineLengthCountsUtf8Characters)
{
    std::string line;
    for (int k = 0; k < 250; ++k)
        line += "\xC3\xA9";
    // 250 + 1 + 3 characters make 254 and the mark 255; with the second blank the line has 255 and
    // the mark would be the 256th. Counted in bytes, both lines would be far over.
    MarkingResult result = mark(line + " teh");
    EXPECT_EQ(result.marked_words, 1u);
    MarkingResult longer = mark(line + "  teh");
    EXPECT_EQ(longer.marked_words, 0u);
    EXPECT_EQ(longer.unmarked_words, 1u);
}

TEST(WordMarking, OverlongLineGetsNoMark)
{
    std::string line = "teh " + std::string(296, 'x');
    MarkingResult result = mark(line);
    EXPECT_EQ(result.text, line);
    EXPECT_EQ(result.unmarked_words, 1u);
}

TEST(WordMarking, TabsCountTowardsTheLineLength)
{
    // 31 tabs fill 248 columns; "teh teh" brings the line to 255.
    std::string line = std::string(31, '\t') + "teh teh";
    MarkingResult result = mark(line);
    EXPECT_EQ(result.marked_words, 0u);
    EXPECT_EQ(result.unmarked_words, 2u);
    // One tab less gives 240 + 7 = 247 columns, and both marks bring the line to 249.
    MarkingResult shorter = mark(std::string(30, '\t') + "teh teh");
    EXPECT_EQ(shorter.text, std::string(30, '\t') + with_marks("@teh @teh"));
}

TEST(WordMarking, UsesTheMarkItIsGiven)
{
    // Called without mark, which fixes the mark byte at 0x10. The styled word gets 0x01 with bit 7
    // set, 0x81.
    MarkingResult result = mark_questionable_words("a teh \xF4\xE5\xE8", 0x01, fake_check);
    EXPECT_EQ(result.text, "a \x01teh \x81\xF4\xE5\xE8");
}

}  // namespace
