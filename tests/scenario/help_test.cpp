// Help pages from QL.OVL with the HELP menu, the `?` hooks that open them,
// and the listing of the macros currently defined.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "commands/help.h"
#include "commands/menu.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"

namespace {

bool row_has(const ScenarioResult& r, int row, const std::string& text)
{
    return r.rows[row - 1].find(text) != std::string::npos;
}

// Runs show_help on the queued keys; when they run out inside help, the
// screen is taken as it is then.
ScenarioResult help_screen(int page, const std::string& keys)
{
    scenario_queue(keys);
    try {
        show_help(page);
    } catch (const HeadlessInputExhausted&) {
    }
    return scenario_snapshot();
}

// An overlay file holding the given pages (each ended by 0x01), both
// offset tables pointing at them (page i of either table at page i % n),
// and the default settings record.
std::string overlay_with_pages(const std::vector<std::string>& pages)
{
    std::string image;
    std::vector<uint16_t> offsets;
    for (const std::string& p : pages) {
        offsets.push_back(static_cast<uint16_t>(image.size()));
        image += p;
        image.push_back('\x01');
    }
    for (int table = 0; table < 2; table++)
        for (int i = 0; i < 60; i++) {
            uint16_t o = offsets[static_cast<size_t>(i) % offsets.size()];
            image.push_back(static_cast<char>(o & 0xFF));
            image.push_back(static_cast<char>(o >> 8));
        }
    SetupRecord r = default_setup_record();
    r.menu_delay = 0;
    image.append(reinterpret_cast<const char*>(&r), sizeof r);
    return image;
}

ScenarioOptions options_with_pages(const std::vector<std::string>& pages, int columns = 80)
{
    ScenarioOptions o;
    o.columns = columns;
    o.directory = scenario_temp_dir();
    o.no_overlay_file = true;  // the run keeps the file written here
    write_file(o.directory + "/QL.OVL", overlay_with_pages(pages));
    return o;
}

ScenarioOptions built_overlay()
{
    ScenarioOptions o;
    o.with_overlay = true;
    return o;
}

}  // namespace

TEST(Help, QuestionMarkAfterTheBannerShowsTheIndex)
{
    ScenarioResult r = run_scenario(built_overlay(), "?");
    EXPECT_TRUE(row_has(r, 1, "QUILLET HELP INDEX")) << r.rows[0];
    EXPECT_TRUE(row_has(r, 1, "page 0"));
    EXPECT_EQ(r.rows[24].substr(0, 47), "HELP: ExitHelp Index Keyboard Macros Next Prev ");
    EXPECT_EQ(reversed(r, 25), "ExitHelp");
    // The ? was used up, not typed.
    EXPECT_EQ(document_lines(), std::vector<std::string>{""});
}

TEST(Help, MenuMovesBetweenPagesAndLeaves)
{
    ScenarioResult r = run_scenario(built_overlay(), "?k");
    EXPECT_TRUE(row_has(r, 1, "KEYBOARD")) << r.rows[0];
    EXPECT_TRUE(row_has(r, 1, "page 1"));

    r = run_scenario(built_overlay(), "?kn");
    EXPECT_TRUE(row_has(r, 1, "page 2")) << r.rows[0];

    r = run_scenario(built_overlay(), "?nnpi");
    EXPECT_TRUE(row_has(r, 1, "page 0")) << r.rows[0];

    // Leaving help redraws the window; the next key is a command again.
    r = run_scenario(built_overlay(), "?nex");
    EXPECT_FALSE(row_has(r, 1, "page"));
    EXPECT_EQ(document_lines(), std::vector<std::string>{"x"});
    EXPECT_EQ(r.rows[24].find("HELP"), std::string::npos);
}

TEST(Help, NextOnTheLastPageStaysThere)
{
    scenario_start(built_overlay());
    ScenarioResult r = help_screen(59, "n");
    EXPECT_TRUE(row_has(r, 1, "page 59")) << r.rows[0];
    EXPECT_TRUE(row_has(r, 25, "HELP: "));
}

TEST(Help, PrevOnTheIndexLeavesHelp)
{
    ScenarioResult r = run_scenario(built_overlay(), "?py");
    EXPECT_FALSE(row_has(r, 1, "page 0"));
    EXPECT_EQ(document_lines(), std::vector<std::string>{"y"});
}

TEST(Help, EscLeavesHelp)
{
    scenario_start(built_overlay());
    scenario_queue("<Esc>");
    show_help(3);
    ScenarioResult r = scenario_snapshot();
    EXPECT_FALSE(row_has(r, 1, "page 3"));
    EXPECT_EQ(r.rows[24].find("HELP"), std::string::npos);
}

TEST(Help, QuestionMarkInAMenuShowsTheKeywordsPageAndCancelsIt)
{
    // Space moves the APPEAR menu's highlight to Fill.
    ScenarioResult r = run_scenario(built_overlay(), "<Esc>A ?");
    EXPECT_TRUE(row_has(r, 1, "FILL")) << r.rows[0];
    EXPECT_TRUE(row_has(r, 1, "page 4"));

    // Leaving help leaves the APPEAR menu too: the next key is a command.
    r = run_scenario(built_overlay(), "<Esc>A ?ex");
    EXPECT_EQ(document_lines(), std::vector<std::string>{"x"});
    EXPECT_EQ(r.rows[24].find("APPEAR"), std::string::npos);
    EXPECT_EQ(r.rows[24].find("HELP"), std::string::npos);
}

TEST(Help, QuestionMarkShowsThePageOfTheHighlightedKeyword)
{
    scenario_start(built_overlay());
    scenario_queue("<Right>?e");  // a cursor key only beeps outside COMMAND
    EXPECT_EQ(run_menu(setup_menu_table), 0);
    scenario_queue("   ?");
    try {
        run_menu(setup_menu_table);
    } catch (const HeadlessInputExhausted&) {
    }
    ScenarioResult r = scenario_snapshot();
    EXPECT_TRUE(row_has(r, 1, "page 30")) << r.rows[0];  // Menu_delay
}

TEST(Help, QuestionMarkInTheCommandMenu)
{
    // COMMAND's first keyword, Appear, has page 2.
    ScenarioResult r = run_scenario(built_overlay(), "<Esc>?");
    EXPECT_TRUE(row_has(r, 1, "page 2")) << r.rows[0];
}

TEST(Help, MissingOverlayFile)
{
    ScenarioOptions o;
    o.no_overlay_file = true;
    ScenarioResult r = run_scenario(o, "?");
    EXPECT_EQ(r.rows[24].substr(0, 44), " Overlay file missing -- no help available! ");
    EXPECT_EQ(document_lines(), std::vector<std::string>{""});
}

TEST(Help, NarrowScreenUsesTheSecondSet)
{
    ScenarioOptions o = built_overlay();
    o.columns = 40;
    ScenarioResult r = run_scenario(o, "?");
    EXPECT_TRUE(row_has(r, 1, "QUILLET HELP INDEX")) << r.rows[0];
    EXPECT_TRUE(row_has(r, 24, "HELP: "));
}

// Center's page was a 40-column page on both screens, its number at
// columns 35 to 40 of an 80-column screen.
TEST(Help, EachScreenShowsThePageWrittenForItsWidth)
{
    for (int columns : {80, 40}) {
        ScenarioOptions o = built_overlay();
        o.columns = columns;
        ScenarioResult r = run_scenario(o, "<Esc>A?");
        EXPECT_EQ(r.rows[0].substr(0, 6), "CENTER") << r.rows[0];
        EXPECT_EQ(r.rows[0].substr(static_cast<size_t>(columns) - 6), "page 3") << columns << ": " << r.rows[0];
    }
}

TEST(HelpPage, RowsAreFilledToTheScreenWidth)
{
    std::string thirty(30, 'w');
    ScenarioResult r = run_scenario(options_with_pages({thirty + "\n" + "ab\tc\n"}), "?");
    EXPECT_EQ(r.rows[0].substr(0, 30), thirty);
    for (int c = 30; c < 80; c++) {
        EXPECT_EQ(r.rows[0][c], '\0') << c;
        EXPECT_EQ(r.attributes[0][c], 0x07) << c;
    }
    EXPECT_EQ(r.attributes[0][0], 0x07);
    // The tab after two characters: blanks to cell 8.
    EXPECT_EQ(r.rows[1].substr(0, 9), "ab      c");
}

TEST(HelpPage, TabsCountCellsFromZero)
{
    struct Case {
        std::string row;
        std::string shown;
    } cases[] = {
        {"abc\tX", "abc     X"},
        {"\tX", "        X"},
        {"abcdefgh\tX", "abcdefgh        X"},
        {"abcdefg\tX", "abcdefg X"},
    };
    for (const Case& c : cases) {
        ScenarioResult r = run_scenario(options_with_pages({c.row}), "?");
        EXPECT_EQ(r.rows[0].substr(0, c.shown.size()), c.shown) << c.row;
    }
}

TEST(HelpPage, WhatIsNotShown)
{
    // 85 characters on a row, 30 rows, a CR byte, and text after the
    // terminator.
    std::string page = std::string(80, 'L') + "RIGHT\n";
    page += "cr\r!\n";
    for (int i = 3; i <= 30; i++)
        page += "row " + std::to_string(i) + "\n";
    ScenarioResult r = run_scenario(options_with_pages({page + std::string("\x01 after")}), "?");
    EXPECT_EQ(r.rows[0], std::string(80, 'L'));
    EXPECT_EQ(r.rows[1].substr(0, 4), "cr\r!");
    EXPECT_EQ(r.rows[23].substr(0, 6), "row 24");
    EXPECT_TRUE(row_has(r, 25, "HELP: "));
    for (const std::string& row : r.rows)
        EXPECT_EQ(row.find("after"), std::string::npos);
}

TEST(HelpPage, ZeroByteAndEndOfFileEndThePage)
{
    ScenarioResult r = run_scenario(options_with_pages({std::string("one\ntwo\0three", 13)}), "?");
    EXPECT_EQ(r.rows[1].substr(0, 3), "two");
    EXPECT_EQ(r.rows[1].find("three"), std::string::npos);
    EXPECT_EQ(r.rows[2].substr(0, 5), std::string(5, ' '));

    // A table entry beyond the end of the file gives an empty page.
    ScenarioOptions o = options_with_pages({"short"});
    std::string image = read_file(o.directory + "/QL.OVL");
    size_t table = image.size() - 850;
    image[table] = static_cast<char>(0xFF);
    image[table + 1] = static_cast<char>(0xFF);
    write_file(o.directory + "/QL.OVL", image);
    r = run_scenario(o, "?");
    EXPECT_EQ(r.rows[0].find("short"), std::string::npos);
    EXPECT_TRUE(row_has(r, 25, "HELP: "));
}

TEST(HelpPage, NarrowScreenShowsFortyCellsAndTwentyThreeRows)
{
    std::string page = std::string(45, 'n') + "\n";
    for (int i = 2; i <= 24; i++)
        page += "row " + std::to_string(i) + "\n";
    ScenarioResult r = run_scenario(options_with_pages({page}, 40), "?");
    EXPECT_EQ(r.rows[0], std::string(40, 'n'));
    EXPECT_EQ(r.rows[22].substr(0, 6), "row 23");
    EXPECT_TRUE(row_has(r, 24, "HELP: "));
    EXPECT_FALSE(row_has(r, 24, "row 24"));
}

TEST(MacroListing, NamesInReverseVideoAndControlLetters)
{
    scenario_start();
    // F1: a, Enter, Ctrl-B, Down, Esc; Shift-F1: Tab, Bksp, Ctrl-J (C-Enter).
    const uint8_t f1[] = {'a', 0x0D, 0x02, 0xD0, 0x1B, 0};
    const uint8_t f11[] = {0x09, 0x08, 0x0A, 0x07, 0};
    std::memcpy(setup.macro_pool + 1, f1, sizeof f1);
    std::memcpy(setup.macro_pool + 7, f11, sizeof f11);
    setup.macro_starts[0] = 1;
    setup.macro_starts[10] = 7;
    ScenarioResult r = help_screen(0, "m");
    EXPECT_TRUE(row_has(r, 1, "MACROS CURRENTLY DEFINED"));
    EXPECT_TRUE(row_has(r, 2, "\"C-\" means Control was pressed with key"));
    EXPECT_EQ(r.rows[3].substr(0, 4), "F1: ");
    EXPECT_TRUE(row_has(r, 4, "a Enter C-B Down Esc ")) << r.rows[3];
    EXPECT_EQ(reversed(r, 4), "EnterC-BDownEsc");
    EXPECT_EQ(r.rows[4].substr(0, 4), "F11:");
    EXPECT_TRUE(row_has(r, 5, "Tab Bksp C-Enter C-G ")) << r.rows[4];
    EXPECT_EQ(reversed(r, 5), "TabBkspC-EnterC-G");
    EXPECT_FALSE(row_has(r, 6, "F"));
    // The listing stays on the screen under the HELP menu.
    EXPECT_TRUE(row_has(r, 25, "HELP: "));
}

// A character beyond ASCII in a macro is listed as one key, shown as the
// character; the bytes of a record made before such keys existed are
// listed one key each, as they always were.
TEST(MacroListing, CharactersBeyondAsciiAreOneKeyEach)
{
    scenario_start();
    const uint8_t f1[] = {'a', 0x7F, 0xC3, 0xA9, 0x7F, 0xE4, 0xB8, 0xAD, 'b', 0};
    const uint8_t f2[] = {0xC3, 0xA9, 'c', 0};
    std::memcpy(setup.macro_pool + 1, f1, sizeof f1);
    std::memcpy(setup.macro_pool + 11, f2, sizeof f2);
    setup.macro_starts[0] = 1;
    setup.macro_starts[1] = 11;
    list_macros();
    ScenarioResult r = scenario_snapshot();
    EXPECT_EQ(r.rows[3].substr(7, 11), "a \xC3\xA9 \xE4\xB8\xAD b ") << r.rows[3];
    EXPECT_EQ(reversed(r, 4), "");
    // Two keys of their own (F9 and Alt-`, whose codes are the UTF-8 of e
    // acute), shown as every code above 0x7F is, and c.
    EXPECT_EQ(r.rows[4].substr(0, 4), "F2: ");
    EXPECT_EQ(r.rows[4].substr(7, 6), "C ) c ") << r.rows[4];
}

TEST(MacroListing, LeavesNoKeyPending)
{
    scenario_start();
    setup.macro_starts[2] = 1;
    setup.macro_pool[1] = 'z';
    key_pending = true;
    last_key = 'q';
    list_macros();
    EXPECT_EQ(last_key, 0);
    EXPECT_FALSE(key_pending);
    ScenarioResult r = scenario_snapshot();
    EXPECT_EQ(r.rows[3].substr(0, 3), "F3:");
}

TEST(MacroListing, DamagedPoolIsReadOnlyInsideIt)
{
    scenario_start();
    std::memset(setup.macro_pool, 'k', sizeof setup.macro_pool);
    setup.macro_starts[0] = 250;   // unterminated up to the pool's end
    setup.macro_starts[1] = 400;   // outside the pool: no macro
    setup.macro_pool[253] = 0xFE;  // the reverse-video switch as a key code
    setup.record_size = 0x5858;    // "XX" right behind the pool
    list_macros();
    ScenarioResult r = scenario_snapshot();
    EXPECT_TRUE(row_has(r, 4, "k k k ")) << r.rows[3];
    EXPECT_EQ(r.rows[3].find('X'), std::string::npos);
    EXPECT_EQ(reversed(r, 4), "");
    EXPECT_FALSE(row_has(r, 5, "F2"));
}
