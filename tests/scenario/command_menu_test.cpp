// The COMMAND menu: dispatch, block marking with cursor keys (the BLOCK
// menu and its reverse video) and repeat counts typed in menus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/menu.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "screen/message_line.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/line_store.h"
#include "text/repeat_count.h"

namespace {

const std::vector<std::string> five = {"alpha", "bravo", "charlie", "delta", "echo"};

std::vector<std::string> paste_lines()
{
    std::vector<std::string> v;
    for (LineRecord* l = paste_buffer; l; l = l->next)
        v.emplace_back(reinterpret_cast<const char*>(l->text));
    return v;
}

}  // namespace

TEST(BlockMarking, CursorKeysTurnTheCommandMenuIntoTheBlockMenu)
{
    ScenarioResult r = run_scenario({}, typing_script(five) + "<Right><Right><Esc><Down><Down>");
    EXPECT_EQ(r.rows[24].substr(0, 25), "BLOCK: Cut Dup Typestyle ");
    EXPECT_EQ(r.rows[24].find("Appear"), std::string::npos);
    EXPECT_EQ(reversed(r, 25), "Cut");
    // From column 2 of line 1 to column 2 of line 3, the later end excluded.
    EXPECT_EQ(reversed(r, 1), "pha");
    EXPECT_EQ(r.attributes[0][1], 0x07);
    EXPECT_EQ(reversed(r, 2), "bravo");
    EXPECT_EQ(reversed(r, 3), "ch");
    EXPECT_EQ(r.attributes[2][2], 0x07);
    EXPECT_EQ(reversed(r, 4), "");
    // While the menu waits, the cursor stands at the block's end.
    EXPECT_EQ(r.cursor_row, 3);
    EXPECT_EQ(r.cursor_column, 3);
}

TEST(BlockMarking, MovingBackShrinksTheBlock)
{
    ScenarioResult r = run_scenario({}, typing_script(five) + "<Esc><Down><Down><Up><Right>");
    EXPECT_EQ(reversed(r, 1), "alpha");
    EXPECT_EQ(reversed(r, 2), "b");
    EXPECT_EQ(reversed(r, 3), "");
}

TEST(BlockMarking, ScrollingWhileMarkingRedrawsTheLineLeft)
{
    std::vector<std::string> lines;
    for (int i = 1; i <= 30; i++)
        lines.push_back("line" + std::to_string(i));
    std::string keys = typing_script(lines);
    for (int i = 0; i < 23; i++)
        keys += "<Down>";
    // The document is typed first and the window finished, so that the
    // screen is up to date when the marking starts.
    scenario_start();
    scenario_queue(keys);
    scenario_run_loop();
    ASSERT_EQ(line_number(cursor_line), 24);
    scenario_queue("<Esc><Down>");
    ScenarioResult r = scenario_run_loop();
    // The window moved down one row: line 24 is on row 23, wholly marked.
    EXPECT_EQ(r.rows[0].substr(0, 6), "line2 ");
    EXPECT_EQ(reversed(r, 23), "line24");
    EXPECT_EQ(reversed(r, 24), "");
    EXPECT_EQ(r.rows[23].substr(0, 6), "line25");
}

TEST(BlockMarking, EscCancelsAndTheReverseVideoGoes)
{
    ScenarioResult r = run_scenario({}, typing_script(five) + "<Esc><Down><Right><Esc>");
    EXPECT_EQ(document_lines(), five);
    EXPECT_FALSE(window_has_reverse_video(r));
    EXPECT_EQ(mark_line, nullptr);
    EXPECT_EQ(r.rows[24].substr(0, 60), std::string(60, ' '));
}

TEST(BlockMarking, CancelledCountInTheBlockMenuDropsTheBlock)
{
    ScenarioResult r = run_scenario({}, typing_script(five) + "<Esc><Down>0<Enter>");
    EXPECT_EQ(document_lines(), five);
    EXPECT_FALSE(window_has_reverse_video(r));
}

TEST(BlockMarking, CutTakesExactlyTheMarkedText)
{
    run_scenario({}, typing_script(five) + "<Right><Right><Esc><Down><Down><Down>c");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{"allta", "echo"}));
    EXPECT_EQ(paste_lines(), (std::vector<std::string>{"pha", "bravo", "charlie", "de"}));
    EXPECT_EQ(cursor_column, 2);
    EXPECT_EQ(cursor_line, first_line);
}

TEST(RepeatCount, LetterAfterTheCountChoosesAtOnce)
{
    // Esc 3 C cuts three whole lines.
    run_scenario({}, typing_script(five) + "<Esc>3c");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{"delta", "echo"}));
    EXPECT_EQ(paste_lines(), (std::vector<std::string>{"alpha", "bravo", "charlie", ""}));
}

TEST(RepeatCount, EnterRedrawsTheMenuAndTheChoiceRunsWithTheCount)
{
    ScenarioResult r = run_scenario({}, "ab<C-Home><Esc><Right><Right>d<Esc>12<Enter>");
    EXPECT_EQ(r.rows[24].substr(0, 16), "COMMAND: Appear ");
    EXPECT_EQ(repeat_count, 12);

    run_scenario({}, "ab<C-Home><Esc><Right><Right>d<Esc>12<Enter>p");
    std::string thirteen;
    for (int i = 0; i < 13; i++)
        thirteen += "ab";
    EXPECT_EQ(document_lines(), std::vector<std::string>{thirteen});
    EXPECT_EQ(cursor_column, 26);
}

TEST(RepeatCount, ZeroCancelsTheMenuAndNothingHappens)
{
    // The Enter that ends the count is not carried out as a command.
    ScenarioResult r = run_scenario({}, "ab<Esc>0<Enter>");
    EXPECT_EQ(document_lines(), std::vector<std::string>{"ab"});
    EXPECT_EQ(cursor_column, 2);
    EXPECT_EQ(r.rows[24].find("COMMAND"), std::string::npos);
    EXPECT_EQ(r.rows[24].find("Repeat"), std::string::npos);
}

TEST(RepeatCount, CommandKeyEndingTheCountRunsWithItFromTheCommandMenu)
{
    run_scenario({}, "a b c d e f g h<C-Home><Esc>5<C-Right>");
    EXPECT_EQ(cursor_column, 10);
}

TEST(RepeatCount, CommandKeyEndingTheCountInAnotherMenuLosesIt)
{
    // As Esc A 5 C-Right: the APPEAR menu hands the key back, and the main
    // loop runs it after the count went back to 1.
    scenario_start();
    scenario_queue("a b c d e f g h<C-Home>");
    scenario_run_loop();
    scenario_queue("5<C-Right>");
    EXPECT_EQ(run_menu(appear_menu_table), key::ctrl_right);
    EXPECT_TRUE(key_pending);
    EXPECT_EQ(repeat_count, 5);
    EXPECT_EQ(scenario_snapshot().rows[24].find("REPEAT"), std::string::npos);
    scenario_run_loop();
    EXPECT_EQ(cursor_column, 2);
}

TEST(RepeatCount, PromptShowsTheValueAndTakesAtMostFourDigits)
{
    struct Case {
        const char* keys;
        int result;
        unsigned count;
        const char* shown;
        int bells;
    } cases[] = {
        {"2<Enter>", 1, 12, "REPEAT 12: ", 0}, {"2345<Enter>", 1, 1234, "REPEAT 1234: ", 1},  // the fifth digit beeps
        {"<Enter>", 1, 1, "REPEAT 1: ", 0},    {"<Bksp><Bksp>", 0, 1, nullptr, 0},
        {"<Esc>", 0, 1, nullptr, 0},
    };
    for (auto& c : cases) {
        scenario_start();
        scenario_queue(c.keys);
        last_key = '1';  // the digit that opened the count
        int bells = headless_bell_count();
        EXPECT_EQ(ask_repeat_count(), c.result) << c.keys;
        EXPECT_EQ(repeat_count, c.count) << c.keys;
        EXPECT_TRUE(menu_shown);
        EXPECT_EQ(headless_bell_count() - bells, c.bells) << c.keys;
        if (c.shown) {
            std::string row = scenario_snapshot().rows[24];
            EXPECT_EQ(row.substr(0, std::string(c.shown).size() + 1), std::string(c.shown) + " ") << c.keys;
        }
    }
    // Zero is no count at all.
    scenario_start();
    scenario_queue("<Enter>");
    last_key = '0';
    EXPECT_EQ(ask_repeat_count(), 0);
    EXPECT_EQ(repeat_count, 1);
}

TEST(CommandMenu, KeywordsReachTheirHandlers)
{
    // Typestyle through the menu letter and through Enter on the last
    // keyword: the line becomes bold.
    for (const char* keys : {"ab<C-Home><Esc>tb", "ab<C-Home><Esc><Bksp><Enter>b"}) {
        run_scenario({}, keys);
        EXPECT_EQ(document_lines(), std::vector<std::string>{"\xE1\xE2"}) << keys;
    }
    // Dup with no block: the cursor line goes to the paste buffer.
    run_scenario({}, "ab<Enter>cd<Home><Esc>d");
    EXPECT_EQ(paste_lines(), (std::vector<std::string>{"ab", ""}));
}
