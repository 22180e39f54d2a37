// The screen at the terminal's size: the layouts at several sizes, and the
// screen following a resize while the program edits, shows a menu or a
// prompt, or finds the terminal too small.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "tests/support/scenario.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

// Without the blanks (and a help page's filler cells, character 0) at the end.
std::string trimmed(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == 0))
        s.pop_back();
    return s;
}

// Puts "line 1" .. "line count" in place of the empty document.
void fill_document(int count)
{
    LineRecord* last = nullptr;
    for (int i = 1; i <= count; ++i) {
        unsigned char text[32] = {};
        std::snprintf(reinterpret_cast<char*>(text), sizeof text, "line %d", i);
        LineRecord* line = make_line_of_bytes(text);
        if (last != nullptr)
            last->next = line;
        else
            first_line = line;
        last = line;
    }
    top_line = cursor_line = first_line;
    edited_line = nullptr;
    buffer_dirty = 0;
    cursor_column = 0;
}

// Starts the program at the size with a document of 300 lines in view.
ScenarioResult start_with_lines(int columns, int rows, const std::string& keys)
{
    ScenarioOptions o;
    o.columns = columns;
    o.rows = rows;
    scenario_start(o);
    fill_document(300);
    redraw_from(top_line);
    scenario_queue(keys);
    return scenario_run_loop();
}

// The window shows line first, first + 1, ... in its rows 1 to rows, and
// the row below it is no window row.
void expect_window(const ScenarioResult& r, int first, int rows)
{
    for (int row = 1; row <= rows; ++row)
        EXPECT_EQ(trimmed(r.rows[row - 1]), "line " + std::to_string(first + row - 1)) << "row " << row;
    EXPECT_EQ(r.rows[rows].find("line "), std::string::npos) << "row " << rows + 1;
}

// The text of the message rows, the second (narrow screens) run on.
std::string message_text(const ScenarioResult& r, int columns, int rows)
{
    if (columns >= 80)
        return r.rows[rows - 1];
    return r.rows[rows - 2] + r.rows[rows - 1];
}

struct Size {
    int columns;
    int rows;
    int window;       // rows of the window
    int centred_row;  // where a jump from outside the window puts the cursor
};

const Size sizes[] = {
    {80, 24, 23, 11}, {80, 25, 24, 12}, {132, 43, 42, 21}, {40, 24, 22, 11}, {40, 25, 23, 11}, {60, 30, 28, 14},
};

}  // namespace

TEST(TerminalSize, LayoutsFollowTheSize)
{
    for (const Size& s : sizes) {
        SCOPED_TRACE(std::to_string(s.columns) + "x" + std::to_string(s.rows));
        ScenarioResult r = start_with_lines(s.columns, s.rows, "");
        ASSERT_EQ(static_cast<int>(r.rows.size()), s.rows);
        ASSERT_EQ(static_cast<int>(r.rows[0].size()), s.columns);
        EXPECT_EQ(window_rows, s.window);
        EXPECT_EQ(message_row(), s.columns >= 80 ? s.rows : s.rows - 1);
        expect_window(r, 1, s.window);

        // PgDn moves a whole window on; a jump centres the cursor line.
        r = start_with_lines(s.columns, s.rows, "<PgDn>");
        expect_window(r, s.window + 1, s.window);
        EXPECT_EQ(r.cursor_row, 1);
        r = start_with_lines(s.columns, s.rows, "<PgDn><PgDn><PgUp>");
        expect_window(r, s.window + 1, s.window);
        r = start_with_lines(s.columns, s.rows, "<Esc>SL200<Enter>");
        EXPECT_EQ(line_number(cursor_line), 200);
        EXPECT_EQ(r.cursor_row, s.centred_row);
        EXPECT_EQ(trimmed(r.rows[s.centred_row - 1]), "line 200");

        // The status line right-aligned to W on the bottom row; the right
        // margin of the built-in settings.
        ScenarioOptions o;
        o.columns = s.columns;
        o.rows = s.rows;
        o.no_overlay_file = true;
        r = run_scenario(o, "<Ins>");
        EXPECT_EQ(static_cast<int>(setup.right_margin), s.columns >= 80 ? 64 : 34);
        o.no_overlay_file = false;
        const std::string& bottom = r.rows[s.rows - 1];
        EXPECT_EQ(bottom.substr(s.columns - 11, 10), " Ins 100% ");
        for (int col = s.columns - 10; col <= s.columns - 1; ++col)
            EXPECT_EQ(r.attributes[s.rows - 1][col - 1], 0x70) << "column " << col;

        // The COMMAND menu on the message line, whole.
        r = run_scenario(o, "<Esc>");
        const std::string menu = message_text(r, s.columns, s.rows);
        EXPECT_EQ(menu.find("COMMAND: Appear"), 0u) << menu;
        EXPECT_NE(menu.find("Typestyle"), std::string::npos) << menu;
        EXPECT_EQ(r.cursor_row, message_row());

        // The help index from the banner, its menu on the message line.
        o.with_overlay = true;
        r = run_scenario(o, "?");
        EXPECT_EQ(r.rows[0].find("QUILLET HELP INDEX"), 0u);
        EXPECT_EQ(message_text(r, s.columns, s.rows).find("HELP: ExitHelp"), 0u);
    }
}

// The narrow index page has 23 rows: a window of 22 shows it in two parts,
// Next showing the rest before it turns the page, Prev going back.
TEST(TerminalSize, HelpPageTallerThanTheWindowIsShownInParts)
{
    ScenarioOptions o;
    o.columns = 40;
    o.rows = 24;
    o.with_overlay = true;
    ScenarioResult r = run_scenario(o, "?");
    EXPECT_EQ(r.rows[0].find("QUILLET HELP INDEX"), 0u);
    EXPECT_EQ(r.rows[21].find("Normal 57"), std::string::npos);

    r = run_scenario(o, "?N");
    EXPECT_EQ(trimmed(r.rows[0]), " Normal 57  Bold 58  Underline 59");
    EXPECT_EQ(trimmed(r.rows[1]), "");
    r = run_scenario(o, "?NN");
    EXPECT_NE(r.rows[0].find("page 1"), std::string::npos) << r.rows[0];
    r = run_scenario(o, "?NP");
    EXPECT_EQ(r.rows[0].find("QUILLET HELP INDEX"), 0u);

    // The same page at 40 x 25 fits whole: Next turns the page.
    o.rows = 25;
    r = run_scenario(o, "?N");
    EXPECT_NE(r.rows[0].find("page 1"), std::string::npos) << r.rows[0];
}

TEST(TerminalSize, ResizeWhileEditingFollowsAndCrossesTheLayouts)
{
    // Overtyping, the default.
    ScenarioResult r = start_with_lines(80, 24, "<Down><Down>ab<Size 120x40>cd");
    EXPECT_EQ(document_lines()[2], "abcd 3");
    ASSERT_EQ(static_cast<int>(r.rows.size()), 40);
    ASSERT_EQ(static_cast<int>(r.rows[0].size()), 120);
    EXPECT_EQ(window_rows, 39);
    EXPECT_EQ(trimmed(r.rows[2]), "abcd 3");
    EXPECT_EQ(trimmed(r.rows[38]), "line 39");
    EXPECT_EQ(r.rows[39].substr(0, 100), std::string(100, ' '));
    EXPECT_NE(r.rows[39].find('%'), std::string::npos);
    EXPECT_EQ(r.cursor_row, 3);
    EXPECT_EQ(r.cursor_column, 5);

    // Down to a narrow screen: two message rows, the status on the last.
    r = start_with_lines(120, 40, "<Size 60x30>");
    EXPECT_EQ(window_rows, 28);
    EXPECT_EQ(message_row(), 29);
    EXPECT_EQ(trimmed(r.rows[27]), "line 28");
    EXPECT_EQ(trimmed(r.rows[28]), "");
    EXPECT_NE(r.rows[29].find('%'), std::string::npos);
    // The margin chosen at start-up stays.
    ScenarioOptions o;
    o.no_overlay_file = true;
    scenario_start(o);
    scenario_queue("<Size 40x25>");
    scenario_run_loop();
    EXPECT_EQ(window_rows, 23);
    EXPECT_EQ(static_cast<int>(setup.right_margin), 64);

    // A cursor line below the smaller window comes back into sight.
    r = start_with_lines(132, 43, "<Esc>SL35<Enter><Size 40x24>");
    EXPECT_EQ(line_number(cursor_line), 35);
    EXPECT_EQ(r.cursor_row, 11);
    EXPECT_EQ(trimmed(r.rows[10]), "line 35");
    EXPECT_EQ(trimmed(r.rows[0]), "line 25");
}

TEST(TerminalSize, ResizeInsideAMenuDrawsTheMenuAgainAndTheNextKeyCounts)
{
    ScenarioResult r = start_with_lines(80, 25, "<Esc><Size 40x24>");
    EXPECT_EQ(trimmed(r.rows[22]).find("COMMAND: Appear"), 0u);
    EXPECT_NE(r.rows[23].find("Typestyle"), std::string::npos);
    EXPECT_EQ(trimmed(r.rows[21]), "line 22");

    r = start_with_lines(80, 25, "<Esc><Size 132x43>A");
    EXPECT_EQ(r.rows[42].find("APPEAR: Center"), 0u);
    EXPECT_EQ(trimmed(r.rows[41]), "line 42");
}

TEST(TerminalSize, ResizeInsideAPromptKeepsThePromptAndTheInput)
{
    ScenarioResult r = start_with_lines(80, 25, "<Esc>SFne<Size 40x24> 5");
    EXPECT_EQ(trimmed(r.rows[22]), "String to Find: ne 5");
    EXPECT_EQ(r.cursor_row, 23);
    EXPECT_EQ(r.cursor_column, 21);

    r = start_with_lines(80, 25, "<Esc>SFne<Size 40x24> 57<Enter>");
    EXPECT_EQ(line_number(cursor_line), 57);

    // A prompt run on to the bottom row of a narrow screen reads whole on
    // a wide one.
    r = start_with_lines(40, 25, "<Esc>SFabcdefghijklmnopqrstuvwxyz<Size 80x25>");
    EXPECT_EQ(trimmed(r.rows[24]), "String to Find: abcdefghijklmnopqrstuvwxyz");
}

TEST(TerminalSize, TooSmallShowsOneLineAndKeepsTheKeysUntilItGrows)
{
    ScenarioResult r = start_with_lines(80, 24, "ab<Size 30x10>cd");
    ASSERT_EQ(static_cast<int>(r.rows.size()), 10);
    EXPECT_EQ(trimmed(r.rows[0]), "Terminal too small");
    for (int row = 2; row <= 10; ++row)
        EXPECT_EQ(trimmed(r.rows[row - 1]), "") << row;
    EXPECT_EQ(document_lines()[0], "abne 1");

    r = start_with_lines(80, 24, "ab<Size 79x23>cd<Size 80x24>ef");
    EXPECT_EQ(document_lines()[0], "abcdef");
    EXPECT_EQ(trimmed(r.rows[0]), "abcdef");
    EXPECT_EQ(trimmed(r.rows[22]), "line 23");
    EXPECT_NE(r.rows[23].find('%'), std::string::npos);
    EXPECT_EQ(r.cursor_column, 7);
}

TEST(TerminalSize, ResizeInsideHelpAndTheSetupInformationDrawsThemAgain)
{
    ScenarioOptions o;
    o.with_overlay = true;
    // Help turns to the pages written for the narrow layout, in parts.
    ScenarioResult r = run_scenario(o, "?<Size 40x24>");
    ASSERT_EQ(static_cast<int>(r.rows[0].size()), 40);
    EXPECT_EQ(trimmed(r.rows[0]), "QUILLET HELP INDEX                page 0");
    EXPECT_EQ(message_text(r, 40, 24).find("HELP: ExitHelp"), 0u);
    r = run_scenario(o, "?<Size 40x24>N");
    EXPECT_EQ(trimmed(r.rows[0]), " Normal 57  Bold 58  Underline 59");

    r = run_scenario(o, "x<Esc>ASD<Size 132x43>");
    EXPECT_EQ(r.rows[0].find("SETUP INFORMATION"), 20u);
    EXPECT_EQ(r.rows[2].find("Current filename:"), 16u);
    EXPECT_EQ(r.rows[42].find("Type any key to continue..."), 0u);
    r = run_scenario(o, "x<Esc>ASD<Size 132x43>y");
    EXPECT_EQ(trimmed(r.rows[0]), "x");
    EXPECT_EQ(document_lines()[0], "x");
}
