// The RULER menu: the margin and the tab stops set at the cursor column,
// their messages and limits, and the ruler line on row 25 at both screen
// widths and after the view is shifted sideways.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/ruler.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "tests/support/scenario.h"
#include "text/cursor_movement.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

// A ruler row without stops or margin: a bar at every tenth column as the
// user counts them, dots elsewhere.
std::string plain_ruler(int width)
{
    std::string row;
    while (static_cast<int>(row.size()) < width)
        row += ".........\xb3";
    return row.substr(0, static_cast<size_t>(width));
}

std::string with(const std::string& row, size_t index, char ch)
{
    return row.substr(0, index) + ch + row.substr(index + 1);
}

const char tab_mark = '\x10';

bool all_reverse(const ScenarioResult& r, int row)
{
    for (uint8_t a : r.attributes[row - 1])
        if (a != 0x70)
            return false;
    return true;
}

std::vector<int> stops()
{
    std::vector<int> v;
    for (int i = 0; i < 26; i++)
        v.push_back(setup.tab_stops[i]);
    return v;
}

std::string message_text(const ScenarioResult& r)
{
    std::string s = r.rows[24];
    while (!s.empty() && s.back() == ' ')
        s.pop_back();
    return s;
}

}  // namespace

TEST(Ruler, RowAt80ColumnsAndAfterShiftingTheView)
{
    // Tabs at (0-based) columns 12 and 30, the margin at the default 64.
    scenario_start();
    scenario_queue("abcdefghijkl<Esc>art" + std::string(18, 'x') + "<Esc>art<Esc>aro");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(r.rows[24], with(with(with(plain_ruler(80), 12, tab_mark), 30, tab_mark), 64, 'M'));
    EXPECT_TRUE(all_reverse(r, 25));
    EXPECT_EQ(int{setup.ruler_on}, 1);

    scenario_queue("<C-PgDn>");
    r = scenario_run_loop();
    ASSERT_EQ(first_column, 20);
    // Screen column 1 now shows text column 20.
    EXPECT_EQ(r.rows[24], with(with(plain_ruler(80), 10, tab_mark), 44, 'M'));
    EXPECT_TRUE(all_reverse(r, 25));
}

TEST(Ruler, RowAt40Columns)
{
    ScenarioOptions narrow;
    narrow.columns = 40;
    scenario_start(narrow);
    // A tab at 12 and the margin at 34.
    scenario_queue("abcdefghijkl<Esc>art" + std::string(22, 'x') + "<Esc>arm<Esc>aro");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(r.rows[24], with(with(plain_ruler(40), 12, tab_mark), 34, 'M'));
    EXPECT_TRUE(all_reverse(r, 25));

    scenario_queue("<C-PgDn>");
    r = scenario_run_loop();
    ASSERT_EQ(first_column, 20);
    EXPECT_EQ(r.rows[24], with(plain_ruler(40), 14, 'M'));

    scenario_queue("<Esc>aro");
    r = scenario_run_loop();
    EXPECT_EQ(int{setup.ruler_on}, 0);
    EXPECT_EQ(r.rows[24].find('\xb3'), std::string::npos);
}

TEST(Ruler, MarginAtTheCursorColumn)
{
    scenario_start();
    cursor_column = 5;
    set_margin();
    EXPECT_EQ(int{setup.right_margin}, 5);
    EXPECT_TRUE(document_modified);
    EXPECT_EQ(message_text(scenario_snapshot()).substr(0, 22), "Margin set at column 6");

    document_modified = false;
    cursor_column = 4;
    set_margin();
    EXPECT_EQ(int{setup.right_margin}, 5);
    EXPECT_FALSE(document_modified);
    EXPECT_STREQ(pending_message, "Can't set margin there!");

    // With the ruler on, the ruler shows the new margin instead of a message.
    setup.ruler_on = 1;
    cursor_column = 40;
    set_margin();
    EXPECT_EQ(int{setup.right_margin}, 40);
    EXPECT_EQ(scenario_snapshot().rows[24], with(plain_ruler(80), 40, 'M'));
}

TEST(Ruler, MarginThroughTheMenu)
{
    ScenarioResult r = run_scenario({}, std::string(20, 'a') + "<Esc>arm");
    EXPECT_EQ(int{setup.right_margin}, 20);
    EXPECT_EQ(message_text(r).substr(0, 23), "Margin set at column 21");
}

TEST(Ruler, TabsAreKeptInOrderAndToggle)
{
    scenario_start();
    for (int k : {30, 10, 20}) {
        cursor_column = k;
        set_or_clear_tab();
    }
    EXPECT_EQ(message_text(scenario_snapshot()).substr(0, 20), "Tab set at column 21");
    EXPECT_EQ(stops(),
              (std::vector<int>{10, 20, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // Tab visits them in that order.
    cursor_column = 0;
    std::vector<int> visited;
    for (int i = 0; i < 3; i++) {
        tab_right();
        visited.push_back(cursor_column);
    }
    EXPECT_EQ(visited, (std::vector<int>{10, 20, 30}));

    cursor_column = 20;
    set_or_clear_tab();
    EXPECT_EQ(message_text(scenario_snapshot()).substr(0, 24), "Tab at column 21 cleared");
    EXPECT_EQ(stops()[0], 10);
    EXPECT_EQ(stops()[1], 30);
    EXPECT_EQ(stops()[2], 0);
    set_or_clear_tab();
    EXPECT_EQ(stops()[1], 20);
    EXPECT_EQ(stops()[2], 30);
    EXPECT_TRUE(document_modified);
}

TEST(Ruler, TwentyFourStopsAtMost)
{
    scenario_start();
    for (int i = 1; i <= 24; i++)
        setup.tab_stops[i - 1] = static_cast<uint8_t>(i * 10);
    const std::vector<int> full = stops();
    for (int k : {5, 245, 15}) {
        pending_message = "";
        cursor_column = k;
        set_or_clear_tab();
        EXPECT_STREQ(pending_message, "Too many tabs") << k;
        EXPECT_EQ(stops(), full);
    }
    EXPECT_FALSE(document_modified);

    cursor_column = 100;
    set_or_clear_tab();
    EXPECT_EQ(setting_tab_count(), 23);
    EXPECT_EQ(setup.tab_stops[9], 110);
    EXPECT_EQ(setup.tab_stops[22], 240);
    EXPECT_EQ(setup.tab_stops[23], 0);
    EXPECT_EQ(setup.tab_stops[24], 0);
}

TEST(Ruler, NoStopInTheFirstColumn)
{
    scenario_start();
    show_text("old text");
    cursor_column = 0;
    set_or_clear_tab();
    EXPECT_EQ(setup.tab_stops[0], 0);
    EXPECT_TRUE(document_modified);
    EXPECT_EQ(message_text(scenario_snapshot()).find("old text"), std::string::npos);
}

TEST(Ruler, DamagedSettingsAreReadSafelyAndLeftAlone)
{
    scenario_start();
    // Stops out of order after the first, a margin beyond any line.
    const uint8_t damaged[26] = {30, 10, 50, 0};
    std::memcpy(setup.tab_stops, damaged, sizeof damaged);
    setup.right_margin = 400;
    setup.ruler_on = 5;
    draw_ruler();
    EXPECT_EQ(scenario_snapshot().rows[24], with(plain_ruler(80), 30, tab_mark));
    EXPECT_EQ(int{setup.right_margin}, 400);
    EXPECT_EQ(std::memcmp(setup.tab_stops, damaged, sizeof damaged), 0);

    // A change rewrites the list from the stops in order.
    cursor_column = 20;
    set_or_clear_tab();
    EXPECT_EQ(setup.tab_stops[0], 20);
    EXPECT_EQ(setup.tab_stops[1], 30);
    EXPECT_EQ(setup.tab_stops[2], 0);

    // Any value but 0 counts as on; switching goes to off.
    toggle_ruler();
    EXPECT_EQ(int{setup.ruler_on}, 0);
}
