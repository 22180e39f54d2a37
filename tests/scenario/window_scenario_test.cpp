// The window, the status line and posted messages with the real program
// running on the headless screen.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "platform/device.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

// Puts "line 1" .. "line count" in place of the empty document.
std::vector<LineRecord*> fill_document(int count)
{
    std::vector<LineRecord*> lines;
    for (int i = 1; i <= count; ++i) {
        unsigned char text[32] = {};
        std::snprintf(reinterpret_cast<char*>(text), sizeof text, "line %d", i);
        LineRecord* line = make_line_of_bytes(text);
        if (!lines.empty())
            lines.back()->next = line;
        lines.push_back(line);
    }
    // All three pointers move together, because each must point into the new list and not at the
    // document it replaces. lines.front() needs a count of at least 1.
    first_line = top_line = cursor_line = lines.front();
    edited_line = nullptr;
    buffer_dirty = 0;
    cursor_column = 0;
    return lines;
}

void expect_window_from(const ScenarioResult& r, long first_number, int rows)
{
    for (int row = 1; row <= rows; ++row)
        EXPECT_EQ(trimmed(r.rows[row - 1]), "line " + std::to_string(first_number + row - 1)) << "row " << row;
}

}  // namespace

TEST(WindowScenario, GeometryAndHighlightFollowTheDisplay)
{
    struct Case {
        int columns;
        bool colour;
        int rows;
        uint16_t highlight;
    };
    for (Case c : std::vector<Case>{{80, false, 24, 0x0100}, {80, true, 24, 0x0F00}, {40, false, 23, 0x0100}}) {
        ScenarioOptions o;
        o.columns = c.columns;
        o.colour = c.colour;
        scenario_start(o);
        EXPECT_EQ(window_rows, c.rows) << c.columns;
        EXPECT_EQ(highlight_attribute, c.highlight) << c.columns;
        // At 40 columns the window gives up one row: text ends at row 23 and row 24 becomes the
        // message row.
        EXPECT_EQ(message_row(), c.columns >= 80 ? 25 : 24);
    }
}

TEST(WindowScenario, StatusLineFollowsTheInsertSwitch)
{
    for (int columns : {80, 40}) {
        ScenarioOptions o;
        o.columns = columns;
        // The status field keeps its distance from the right edge. At 40 columns shift is 40, so
        // the text expected at index 69 is looked for at index 29.
        const int shift = 80 - columns;
        ScenarioResult r = run_scenario(o, "<Ins>");
        EXPECT_EQ(r.rows[24].substr(69 - shift, 10), " Ins 100% ") << columns;
        for (int col = 70 - shift; col <= 79 - shift; ++col)
            EXPECT_EQ(r.attributes[24][col - 1], 0x70) << columns << " col " << col;
        // Index 68 lies just left of the ten reversed cells, so the highlight must not spill over.
        EXPECT_EQ(r.attributes[24][68 - shift], 0x07) << columns;

        r = run_scenario(o, "<Ins><Ins>");
        EXPECT_EQ(r.rows[24].substr(69 - shift, 10), "     100% ") << columns;
        EXPECT_EQ(r.attributes[24][69 - shift], 0x07) << columns;
    }
}

TEST(WindowScenario, PostedMessageOnANarrowScreenCoversOnlyTheLeftOfRowTwentyFive)
{
    ScenarioOptions o;
    o.columns = 40;
    ScenarioResult r = run_scenario(o, "<Alt-A>");
    EXPECT_EQ(r.rows[24].substr(0, 18), " Not implemented! ");
    // This is the tail of the ten-character status field: index 69 + 4 - 40 = 33.
    EXPECT_EQ(r.rows[24].substr(33, 6), " 100% ");
    // The message row of a narrow screen stays blank, since the posted message went to row 25.
    EXPECT_EQ(trimmed(r.rows[23]), "");
    EXPECT_EQ(r.bells, 1);
    EXPECT_EQ(r.cursor_row, 1);
    EXPECT_EQ(r.cursor_column, 1);

    r = run_scenario(o, "<Alt-A><Alt-B>");
    EXPECT_EQ(r.bells, 2);
    r = run_scenario(o, "<Alt-A>x");  // any next command removes it
    EXPECT_EQ(r.rows[24].substr(0, 18), std::string(18, ' '));
    EXPECT_EQ(r.rows[24].substr(33, 6), " 100% ");
}

TEST(WindowScenario, RedrawInterruptedByATypedAheadKeyIsFinishedByTheMainLoop)
{
    scenario_start();
    auto lines = fill_document(100);
    set_cursor_line(lines[59]);
    // The key has to be queued before update_screen, or nothing would interrupt the drawing.
    scenario_queue("<Alt-A>");
    update_screen();  // the jump redraws, but a key is waiting
    ScenarioResult r = scenario_snapshot();
    EXPECT_EQ(top_line, lines[48]);
    EXPECT_EQ(pending_redraw, lines[49]);
    EXPECT_EQ(trimmed(r.rows[0]), "line 49");
    EXPECT_EQ(trimmed(r.rows[1]), "");

    r = scenario_run_loop();
    EXPECT_EQ(pending_redraw, nullptr);
    expect_window_from(r, 49, 24);
    EXPECT_EQ(r.rows[24].substr(0, 18), " Not implemented! ");
    EXPECT_EQ(r.cursor_row, 12);
    EXPECT_EQ(r.cursor_column, 1);
}

TEST(WindowScenario, PagingAheadOfTheScreenEndsWithTheWholeWindowDrawn)
{
    scenario_start();
    fill_document(300);
    redraw_from(top_line);
    scenario_queue("<PgDn><PgDn><PgDn><PgDn><PgUp>");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(pending_redraw, nullptr);
    const long top = line_number(top_line);
    EXPECT_GT(top, 1);
    expect_window_from(r, top, 24);
}

// A block that no command used is dropped by the screen update: its
// reverse video goes with it. Here a repeat count in the BLOCK menu ends
// with a cursor key, which leaves the menu and moves the cursor.
TEST(WindowScenario, ABlockLeftByTheMenuLosesItsReverseVideo)
{
    scenario_start();
    fill_document(5);
    scenario_queue("<Esc><Down>3<Down>");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(mark_line, nullptr);
    // Row 25 is left out, because the status line may use 0x70 itself.
    for (int row = 0; row < 24; ++row)
        for (uint8_t a : r.attributes[row])
            ASSERT_NE(a, 0x70) << "row " << row + 1;
    EXPECT_EQ(trimmed(r.rows[0]), "line 1");
    EXPECT_EQ(r.cursor_row, 3);
}
