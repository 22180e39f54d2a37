// The Typestyle command: Normal, Bold and Underline over marked blocks and
// over lines from the repeat count, the question when switching styles,
// and the highlight attribute on the screen.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/typestyle.h"
#include "platform/headless_backend.h"
#include "screen/text_window.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/line_store.h"
#include "text/memory_pool.h"

namespace {

// The text with bit 7 set on the characters marked '*' in `pattern`.
std::string marked(const std::string& text, const std::string& pattern)
{
    std::string s = text;
    for (size_t i = 0; i < s.size() && i < pattern.size(); i++)
        if (pattern[i] == '*')
            s[i] = static_cast<char>(s[i] | 0x80);
    return s;
}

// Attributes of a row's first n cells as one character each: 'r' reverse,
// 'h' bright, 'u' underline, '.' normal.
std::string attribute_map(const ScenarioResult& r, int row, size_t n)
{
    std::string s;
    for (size_t c = 0; c < n; c++) {
        uint8_t a = r.attributes[row - 1][c];
        s += a == 0x70 ? 'r' : a == 0x0F ? 'h' : a == 0x01 ? 'u' : a == 0x07 ? '.' : '?';
    }
    return s;
}

}  // namespace

TEST(Typestyle, BoldWithoutABlockTakesTheCursorLine)
{
    ScenarioResult r = run_scenario({}, typing_script({"ab cd", "ef gh"}) + "<Esc>tb");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{marked("ab cd", "** **"), "ef gh"}));
    EXPECT_EQ(document_typestyle, Typestyle::bold);
    EXPECT_EQ(highlight_attribute, 0x0F00);
    // The cursor is at the start of the line after the block.
    EXPECT_EQ(cursor_line, first_line->next);
    EXPECT_EQ(cursor_column, 0);
    EXPECT_EQ(r.rows[0].substr(0, 5), "ab cd");
    EXPECT_EQ(attribute_map(r, 1, 6), "hh.hh.");
    EXPECT_EQ(attribute_map(r, 2, 5), ".....");
    EXPECT_EQ(r.rows[24].find("TYPESTYLE"), std::string::npos);
}

TEST(Typestyle, RepeatCountStylesThatManyLines)
{
    const std::vector<std::string> four = {"one", "two 2", "three", "four"};
    ScenarioResult r = run_scenario({}, typing_script(four) + "<Esc>3tb");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{marked("one", "***"), marked("two 2", "*** *"),
                                                          marked("three", "*****"), "four"}));
    EXPECT_EQ(line_number(cursor_line), 4);
    EXPECT_EQ(cursor_column, 0);
    EXPECT_EQ(attribute_map(r, 2, 5), "hhh.h");
    EXPECT_EQ(attribute_map(r, 4, 4), "....");

    // A count beyond the end of the document stops at its end.
    run_scenario({}, typing_script({"one", "two"}) + "<Esc>9tb");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{marked("one", "***"), marked("two", "***")}));
    EXPECT_EQ(line_number(cursor_line), 2);
    EXPECT_EQ(cursor_column, 3);
}

TEST(Typestyle, UnderlineOverAMarkedBlockAcrossThreeLines)
{
    struct Case {
        bool colour;
        uint16_t highlight;
        char shown;
    } cases[] = {{false, 0x0100, 'u'}, {true, 0x0F00, 'h'}};
    for (auto& c : cases) {
        ScenarioOptions o;
        o.colour = c.colour;
        ScenarioResult r = run_scenario(o, typing_script({"alpha", "bravo", "charlie", "delta"}) +
                                               "<Right><Right><Esc><Down><Down>tu");
        EXPECT_EQ(document_lines(), (std::vector<std::string>{marked("alpha", "  ***"), marked("bravo", "*****"),
                                                              marked("charlie", "**"), "delta"}));
        EXPECT_EQ(document_typestyle, Typestyle::underline);
        EXPECT_EQ(highlight_attribute, c.highlight);
        std::string h(5, c.shown);
        EXPECT_EQ(attribute_map(r, 1, 5), ".." + h.substr(0, 3));
        EXPECT_EQ(attribute_map(r, 2, 5), h);
        EXPECT_EQ(attribute_map(r, 3, 4), h.substr(0, 2) + "..");
        EXPECT_FALSE(window_has_reverse_video(r));
        EXPECT_EQ(mark_line, nullptr);
    }
}

TEST(Typestyle, MarkedUpwardsGivesTheSameBlock)
{
    run_scenario({}, typing_script({"alpha", "bravo", "charlie"}) + "<Down><Down><Right><Right><Esc><Up><Up>tb");
    EXPECT_EQ(document_lines(),
              (std::vector<std::string>{marked("alpha", "  ***"), marked("bravo", "*****"), marked("charlie", "**")}));
}

TEST(Typestyle, SwitchingStylesAsksWithNoAsTheDefault)
{
    // Line 1 bold, then Underline chosen for line 2.
    std::string start = typing_script({"ab", "cd", "ef"}) + "<Esc>tb<Esc>tu";
    ScenarioResult r = run_scenario({}, start);
    EXPECT_EQ(r.rows[24].substr(0, 57), "Bold already used.  Underline instead everywhere? No Yes ");
    std::string rev;
    for (size_t i = 0; i < r.rows[24].size(); i++)
        if (r.attributes[24][i] == 0x70)
            rev += r.rows[24][i];
    EXPECT_EQ(rev, "No");

    // Enter answers No: nothing changes.
    r = run_scenario({}, start + "<Enter>");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{marked("ab", "**"), "cd", "ef"}));
    EXPECT_EQ(document_typestyle, Typestyle::bold);
    EXPECT_EQ(r.rows[24].find("Bold already"), std::string::npos);

    // Yes: the new block is marked and all marked text is underlined.
    r = run_scenario({}, start + "y");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{marked("ab", "**"), marked("cd", "**"), "ef"}));
    EXPECT_EQ(document_typestyle, Typestyle::underline);
    EXPECT_EQ(highlight_attribute, 0x0100);
    EXPECT_EQ(attribute_map(r, 1, 2), "uu");
    EXPECT_EQ(attribute_map(r, 2, 2), "uu");

    // And back: Bold while Underline is in use.
    r = run_scenario({}, typing_script({"ab", "cd"}) + "<Esc>tu<Esc>tb");
    EXPECT_EQ(r.rows[24].substr(0, 57), "Underline already used.  Bold instead everywhere? No Yes ");
    r = run_scenario({}, typing_script({"ab", "cd"}) + "<Esc>tu<Esc>tbY");
    EXPECT_EQ(document_typestyle, Typestyle::bold);
    EXPECT_EQ(highlight_attribute, 0x0F00);
    EXPECT_EQ(attribute_map(r, 1, 2), "hh");
}

TEST(Typestyle, AnsweringNoOnAMarkedBlockTakesItsReverseVideoAway)
{
    ScenarioResult r = run_scenario({}, typing_script({"ab", "cd"}) + "<Esc>tb<Esc><Right><Right>tun");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{marked("ab", "**"), "cd"}));
    EXPECT_FALSE(window_has_reverse_video(r));
    EXPECT_EQ(attribute_map(r, 2, 2), "..");
}

TEST(Typestyle, NormalClearsEveryMarkBlanksIncluded)
{
    scenario_start();
    scenario_queue("a b c<Home>");
    scenario_run_loop();
    document_typestyle = Typestyle::underline;
    load_line(first_line);
    for (int i = 0; edit_buffer[i]; i++)
        edit_buffer[i] |= char_typestyle_mark;
    buffer_dirty = 1;
    write_back(first_line, nullptr);
    scenario_queue("<Esc>tn");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(document_lines(), std::vector<std::string>{"a b c"});
    EXPECT_EQ(document_typestyle, Typestyle::underline);  // the style stays as it was
    EXPECT_EQ(attribute_map(r, 1, 5), ".....");
}

TEST(Typestyle, NothingInBlock)
{
    // Mark and cursor at the same place.
    ScenarioResult r = run_scenario({}, "ab<C-Home><Esc><Right><Left>t");
    EXPECT_EQ(r.rows[24].substr(0, 19), " Nothing in block! ");
    EXPECT_EQ(document_lines(), std::vector<std::string>{"ab"});
    EXPECT_EQ(document_typestyle, Typestyle::none);
    EXPECT_FALSE(window_has_reverse_video(r));

    // An empty document has no text to style.
    r = run_scenario({}, "<Esc>t");
    EXPECT_EQ(r.rows[24].substr(0, 19), " Nothing in block! ");
    EXPECT_EQ(document_typestyle, Typestyle::none);
}

TEST(Typestyle, CancellingTheMenuChangesNothing)
{
    ScenarioResult r = run_scenario({}, typing_script({"ab", "cd"}) + "<Esc><Down>t<Esc>");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{"ab", "cd"}));
    EXPECT_EQ(document_typestyle, Typestyle::none);
    EXPECT_FALSE(window_has_reverse_video(r));
}

TEST(Typestyle, OutOfMemoryLeavesTheLineThatCannotBeRewritten)
{
    scenario_start();
    scenario_queue(typing_script({"a", "bbbbbbbbbbbb", "c"}));
    scenario_run_loop();
    // Room for a new record of line 1, not of line 2.
    pool_set_capacity(pool_total_bytes() - pool_free_bytes() + 12);
    scenario_queue("<Esc>3tb");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(document_lines(), (std::vector<std::string>{marked("a", "*"), "bbbbbbbbbbbb", "c"}));
    EXPECT_EQ(r.rows[24].substr(0, 16), " Out of Memory! ");
    EXPECT_EQ(r.rows[1].substr(0, 12), "bbbbbbbbbbbb");
    EXPECT_EQ(attribute_map(r, 2, 2), "..");
    EXPECT_TRUE(line_store_consistent());
}

TEST(StyleRange, SetsAndClearsBetweenColumns)
{
    scenario_start();
    scenario_queue("ab cdef<Home>");
    scenario_run_loop();
    LineRecord* line = style_range(1, first_line, 1, 5);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line, first_line);
    EXPECT_EQ(document_lines()[0], marked("ab cdef", " * ** "));
    style_range(0, first_line, 0, 2);
    EXPECT_EQ(document_lines()[0], marked("ab cdef", "   ** "));
    // Columns beyond the text change nothing.
    style_range(1, first_line, 40, 255);
    EXPECT_EQ(document_lines()[0], marked("ab cdef", "   ** "));
}

// Cursor keys in the TYPESTYLE menu go on moving the block's end; when it
// moves back past the mark, the block is still the text between the two.
TEST(Typestyle, BlockEndMovedAboveTheMarkInTheMenu)
{
    ScenarioResult r = run_scenario({}, typing_script({"aaaa aaaa", "bbbb bbbb", "cccc cccc", "dddd dddd", "eeee"}) +
                                            "<Down><Down><Right><Right><Esc><Down>t<Up><Up><Up>b");
    EXPECT_EQ(document_lines(),
              (std::vector<std::string>{marked("aaaa aaaa", "  ** ****"), marked("bbbb bbbb", "**** ****"),
                                        marked("cccc cccc", "**"), "dddd dddd", "eeee"}));
    EXPECT_FALSE(window_has_reverse_video(r));
}

TEST(Typestyle, BlockEndMovedBeforeTheMarkWithinALine)
{
    ScenarioResult r = run_scenario({}, typing_script({"abcdefgh"}) + "<Right><Right><Right><Right><Esc><Right>t"
                                                                      "<Left><Left><Left>b");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{marked("abcdefgh", "  **")}));
    EXPECT_FALSE(window_has_reverse_video(r));
    EXPECT_EQ(attribute_map(r, 1, 8), "..hh....");
}

// Bold or Underline used to set bit 7 on the form feed of a page-break
// line, which quietly took the break away; Normal clearing a marked form
// feed put first would make a break of it. The form feed first in a line
// is never touched.
namespace {

struct BreakLineStyling {
    const char* name;
    const char* keys;  // after the break is put first in line 2 of three
    Typestyle style;
};

void PrintTo(const BreakLineStyling& c, std::ostream* out)
{
    *out << c.keys;
}

class TypestyleOverABreakLine : public testing::TestWithParam<BreakLineStyling> {};

}  // namespace

TEST_P(TypestyleOverABreakLine, KeepsTheFormFeedOfThePageBreak)
{
    const BreakLineStyling& c = GetParam();
    const std::string brk = "\x0c";
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    ScenarioResult r = run_scenario(o, typing_script({"ab", "cd", "ef"}) + "<Down><Esc>apb<Home>" + c.keys);
    ASSERT_EQ(document_lines().size(), 3u);
    EXPECT_EQ(document_lines()[1], brk + marked("cd", "**"));
    EXPECT_TRUE(is_page_break(first_line->next));
    EXPECT_EQ(document_typestyle, c.style);
    EXPECT_EQ(static_cast<unsigned char>(r.rows[1][0]), 0x15) << "the section sign stays";

    // Written, the form feed stands first, outside the marks.
    const std::string open = c.style == Typestyle::bold ? "\\<" : "\\{";
    const std::string close = c.style == Typestyle::bold ? "\\>" : "\\}";
    scenario_queue("<Esc>fwbreak<Enter>");
    scenario_run_loop();
    std::string file = read_file(o.directory + "/break.txt");
    EXPECT_NE(file.find("\r\n" + brk + open + "cd" + close + "\r\n"), std::string::npos) << file;
}

INSTANTIATE_TEST_SUITE_P(
    Blocks, TypestyleOverABreakLine,
    testing::Values(BreakLineStyling{"BoldFromTheRepeatCount", "<Esc>3tb", Typestyle::bold},
                    BreakLineStyling{"UnderlineFromTheRepeatCount", "<Esc>3tu", Typestyle::underline},
                    BreakLineStyling{"BoldOverAMarkedBlock", "<Esc><Down><Down><C-End>tb", Typestyle::bold},
                    BreakLineStyling{"BoldFromTheFormFeed", "<Down><Esc><Down>tb", Typestyle::bold},
                    BreakLineStyling{"UnderlineInsteadEverywhere", "<Esc>3tb<Home><Esc>3tuy", Typestyle::underline}),
    [](const testing::TestParamInfo<BreakLineStyling>& styling) { return std::string(styling.param.name); });

TEST(Typestyle, NormalDoesNotMakeABreakOfAMarkedFormFeed)
{
    // A marked form feed put first is an ordinary character; clearing its
    // mark would make the line a page break.
    scenario_start();
    scenario_queue("ab<Home>");
    scenario_run_loop();
    document_typestyle = Typestyle::bold;
    load_line(first_line);
    std::memmove(edit_buffer + 1, edit_buffer, 3 * sizeof(Char));
    edit_buffer[0] = byte_char(0x8C);
    edit_buffer[1] |= char_typestyle_mark;
    buffer_dirty = 1;
    write_back(first_line, nullptr);
    scenario_queue("<Esc>tn");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), std::vector<std::string>{"\x8c"
                                                         "ab"});
    EXPECT_FALSE(is_page_break(first_line));
}
