// Cursor movement through the main loop on the headless screen: the free
// cursor, tabs, word steps, pages, sideways view shifts, lines appended at
// the end of the document, row scrolling, and memory running out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/cursor_movement.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/repeat_count.h"
#include "text/view.h"

namespace {

// Trailing blanks are cut, as when the lines are typed.
void use_lines(const Lines& lines, long line, int column, long top = 0)
{
    use_document(lines, line, column, top, false);
}

// The table is cleared first, so no stop from an earlier case survives behind a shorter list.
// Nothing checks bounds here: the list must fit setup.tab_stops, and each stop must fit in one
// byte.
void set_tab_stops(const std::vector<int>& stops)
{
    std::memset(setup.tab_stops, 0, sizeof setup.tab_stops);
    int i = 0;
    for (int s : stops)
        setup.tab_stops[i++] = static_cast<uint8_t>(s);
}

struct MoveCase {
    const char* what;
    Lines lines;
    int line, column;
    bool insert;
    const char* keys;
    int expect_line, expect_column;
    size_t expect_count;  // lines in the document afterwards
};

// Needs scenario_start() first. Each case loads its own document, so no text carries over from one
// to the next, but insert mode stays as the last case set it. The cursor is checked both in the
// document and on the screen.
void run_move_cases(const std::vector<MoveCase>& cases)
{
    for (const MoveCase& c : cases) {
        SCOPED_TRACE(c.what);
        setup.insert_mode = c.insert ? 1 : 0;
        use_lines(c.lines, c.line, c.column);
        ScenarioResult r = run_keys(c.keys);
        EXPECT_EQ(line_index(cursor_line), c.expect_line);
        EXPECT_EQ(cursor_column, c.expect_column);
        EXPECT_EQ(document_lines().size(), c.expect_count);
        EXPECT_EQ(r.cursor_row, window_row(cursor_line));
        // Document columns count from 0 and screen columns from 1. With first_column 0, cursor
        // column 39 must appear at screen column 40.
        EXPECT_EQ(r.cursor_column, cursor_column + 1 - first_column);
        EXPECT_TRUE(line_store_consistent());
        expect_window_shows_document(r);
    }
}

}  // namespace

TEST(CursorMovement, ArrowKeysAndTheFreeCursor)
{
    scenario_start();
    const Lines two = {"abc", "defgh"};
    run_move_cases({
        {"Right past the end in overtype mode", two, 0, 2, false, "<Right><Right><Right>", 0, 5, 2},
        {"Right inside the text in insert mode", two, 0, 1, true, "<Right>", 0, 2, 2},
        {"Right at the end in insert mode", two, 0, 3, true, "<Right>", 1, 0, 2},
        {"Right beyond the end in insert mode", two, 0, 5, true, "<Right>", 0, 6, 2},
        {"Right at the end of the last line appends", two, 1, 5, true, "<Right>", 2, 0, 3},
        {"Left at column 0 in insert mode", two, 1, 0, true, "<Left>", 0, 3, 2},
        {"Left at column 0 of the first line", two, 0, 0, true, "<Left>", 0, 0, 2},
        {"Left at column 0 in overtype mode stays", two, 1, 0, false, "<Left>", 1, 0, 2},
        {"Left far right of the text", two, 0, 40, true, "<Left>", 0, 39, 2},
        {"Down keeps the column", two, 0, 7, true, "<Down>", 1, 7, 2},
        {"Up keeps the column", two, 1, 4, true, "<Up>", 0, 4, 2},
        {"Up on the first line", two, 0, 2, true, "<Up>", 0, 2, 2},
        {"Down on the last line appends", two, 1, 2, true, "<Down>", 2, 2, 3},
        {"ten Downs on the last line add ten lines", two, 1, 0, true,
         "<Down><Down><Down><Down><Down><Down><Down><Down><Down><Down>", 11, 0, 12},
        {"Ctrl-Enter goes to column 0 of the next line", two, 0, 2, true, "<C-Enter>", 1, 0, 2},
        {"Ctrl-Enter on the last line appends", two, 1, 2, false, "<C-Enter>", 2, 0, 3},
        {"C-End and C-Home", two, 1, 1, true, "<C-End>", 1, 5, 2},
        {"C-Home", two, 1, 4, true, "<C-Home>", 1, 0, 2},
        {"Home", two, 1, 4, true, "<Home>", 0, 0, 2},
        {"End", two, 0, 2, true, "<End>", 1, 0, 2},
    });
}

// Each of the three keys finds no next line and adds an empty one, so one line becomes four. These
// lines alone must not count as a change to the document.
TEST(CursorMovement, AppendedLinesDoNotMarkTheDocumentChanged)
{
    scenario_start();
    use_lines({"only"}, 0, 0);
    run_keys("<Down><Down><C-Enter>");
    EXPECT_EQ(document_lines(), (Lines{"only", "", "", ""}));
    EXPECT_FALSE(document_modified);
}

TEST(CursorMovement, TypingAfterRightPastTheEndFillsTheGap)
{
    scenario_start();
    setup.insert_mode = 0;
    use_lines({"ab"}, 0, 2);
    // The cursor goes from column 2 to column 4 without touching the text. Only the typed x forces
    // columns 2 and 3 to be filled with blanks.
    run_keys("<Right><Right>x");
    EXPECT_EQ(document_lines(), Lines{"ab  x"});
}

TEST(CursorMovement, DownAtTheEndDuringPlaybackMakesThisPassTheLast)
{
    scenario_start();
    use_lines({"a", "b"}, 0, 0);
    macro_state = MacroState::playing;
    play_count = 5;
    cursor_down();
    EXPECT_EQ(play_count, 5);  // not at the end yet
    cursor_down();
    EXPECT_EQ(play_count, 1);
    EXPECT_EQ(line_index(cursor_line), 2);
    macro_state = MacroState::idle;
}

// Tab takes the next set stop, and past the last one the next multiple of 8: from 30 with stops 8
// and 16 it goes to 32. BkTab goes back to the nearest set stop below, so from 30 it reaches 16,
// and below the first stop it goes to 0. With no stops set, both use multiples of 8.
TEST(CursorMovement, TabStops)
{
    scenario_start();
    struct Case {
        std::vector<int> stops;
        int from;
        bool forward;
        int to;
    } cases[] = {
        {{8, 16}, 3, true, 8},    {{8, 16}, 8, true, 16},  {{8, 16}, 16, true, 24}, {{8, 16}, 30, true, 32},
        {{8, 16}, 30, false, 16}, {{8, 16}, 16, false, 8}, {{8, 16}, 8, false, 0},  {{8, 16}, 5, false, 0},
        {{8, 16}, 12, false, 8},  {{}, 0, true, 8},        {{}, 13, true, 16},      {{}, 13, false, 8},
        {{}, 16, false, 8},       {{}, 0, false, 0},       {{5}, 0, true, 5},       {{5}, 200, false, 5},
    };
    for (const Case& c : cases) {
        set_tab_stops(c.stops);
        use_lines({"some text"}, 0, c.from);
        run_keys(c.forward ? "<Tab>" : "<BkTab>");
        EXPECT_EQ(cursor_column, c.to) << (c.forward ? "Tab" : "BkTab") << " from " << c.from;
        EXPECT_EQ(document_lines(), Lines{"some text"});
    }
}

// Stops that came from a settings file out of order are used only as far as
// they are in order.
TEST(CursorMovement, TabStopsOutOfOrderAreCutShort)
{
    scenario_start();
    set_tab_stops({8, 4, 30});
    use_lines({""}, 0, 8);
    run_keys("<Tab>");
    // The 4 after the 8 ends the usable part of the list, so 30 is never reached. From column 8,
    // the last usable stop, Tab falls back to the next multiple of 8.
    EXPECT_EQ(cursor_column, 16);
}

TEST(CursorMovement, WordSteps)
{
    scenario_start();
    const Lines said = {"he said: it is"};
    const Lines three = {"one two", "  three four", "", "five"};
    run_move_cases({
        {"C-Right to the second word", said, 0, 0, true, "<C-Right>", 0, 3, 1},
        {"C-Right over the colon", said, 0, 3, true, "<C-Right>", 0, 9, 1},
        {"C-Right to the last word", said, 0, 9, true, "<C-Right>", 0, 12, 1},
        {"C-Right past the last word of the last line", said, 0, 12, true, "<C-Right>", 0, 14, 1},
        {"C-Left from the end", said, 0, 14, true, "<C-Left>", 0, 12, 1},
        {"C-Left to the second word", said, 0, 12, true, "<C-Left>", 0, 9, 1},
        {"C-Left over the colon", said, 0, 9, true, "<C-Left>", 0, 3, 1},
        {"C-Left to the first word", said, 0, 3, true, "<C-Left>", 0, 0, 1},
        {"C-Left at column 1 of a line that begins with a word", {"word here"}, 0, 1, true, "<C-Left>", 0, 0, 1},
        {"C-Left inside a word after blanks", three, 1, 3, true, "<C-Left>", 1, 2, 4},
        {"C-Left at column 0 goes to the previous line's last word", {"ab cd", "ef"}, 1, 0, true, "<C-Left>", 0, 3, 2},
        {"C-Left at column 0 passes an empty line", three, 3, 0, true, "<C-Left>", 1, 8, 4},
        {"C-Left over an empty line", three, 3, 0, true, "<C-Left><C-Left><C-Left>", 0, 4, 4},
        {"C-Left before the first word of the document", {"  x"}, 0, 2, true, "<C-Left>", 0, 0, 1},
        {"C-Right onto the next line counts its first word", {"ab", "cd"}, 0, 0, true, "<C-Right>", 1, 0, 2},
        {"C-Right onto a line starting with blanks", three, 0, 4, true, "<C-Right>", 1, 2, 4},
        {"C-Right over an empty line", three, 1, 2, true, "<C-Right><C-Right>", 3, 0, 4},
        {"C-Right from beyond the end of a line", three, 0, 30, true, "<C-Right>", 1, 2, 4},
        {"e.g. is one word", {"e.g. that"}, 0, 0, true, "<C-Right>", 0, 5, 1},
        {"don't is one word", {"don't stop"}, 0, 0, true, "<C-Right>", 0, 6, 1},
        {"typestyled letters are letters", {"\xE1\xE2 cd"}, 0, 0, true, "<C-Right>", 0, 3, 1},
    });
}

TEST(CursorMovement, WordStepsWithRepeatCounts)
{
    scenario_start();
    use_lines({"one two", "three four", "five six"}, 0, 0);
    repeat_count = 3;
    word_right();
    EXPECT_EQ(line_index(cursor_line), 1);
    EXPECT_EQ(cursor_column, 6);  // two, three (the next line's first word), four

    repeat_count = 4;
    word_right();
    EXPECT_EQ(line_index(cursor_line), 2);
    EXPECT_EQ(cursor_column, 8);  // five, six, then the end of the last line

    repeat_count = 3;
    word_left();
    EXPECT_EQ(line_index(cursor_line), 1);
    EXPECT_EQ(cursor_column, 6);

    // Only three words lie before "four". The steps left over find none, and the column keeps the
    // -1 that previous_word_start() gives for "no word before".
    repeat_count = 10;
    word_left();
    EXPECT_EQ(line_index(cursor_line), 0);
    EXPECT_EQ(cursor_column, -1);  // the screen update makes it the first column
    repeat_count = 1;
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(cursor_column, 0);
    EXPECT_EQ(r.cursor_column, 1);
}

TEST(CursorMovement, RepeatCountFromTheCommandMenu)
{
    scenario_start();
    use_lines({"a b c d e f g"}, 0, 0);
    run_keys("<Esc>5<C-Right>");
    EXPECT_EQ(cursor_column, 10);
    run_keys("<Esc>2<C-Left>");
    EXPECT_EQ(cursor_column, 6);
}

TEST(CursorMovement, PagesMoveTheWindowAndKeepTheCursorRow)
{
    scenario_start();
    ASSERT_EQ(window_rows, 24);
    use_lines(numbered_lines(200), 5, 3, 0);
    run_keys("<PgDn>");
    EXPECT_EQ(line_index(top_line), 24);
    EXPECT_EQ(line_index(cursor_line), 29);
    EXPECT_EQ(cursor_column, 3);

    repeat_count = 3;
    page_down();
    EXPECT_EQ(line_index(top_line), 24 + 72);
    EXPECT_EQ(line_index(cursor_line), 24 + 72 + 5);
    repeat_count = 1;

    ScenarioResult r = run_keys("<PgUp>");
    EXPECT_EQ(line_index(top_line), 72);
    EXPECT_EQ(line_index(cursor_line), 77);
    expect_window_shows_document(r);

    r = run_keys("<PgUp><PgUp><PgUp><PgUp>");
    EXPECT_EQ(line_index(top_line), 0);
    EXPECT_EQ(line_index(cursor_line), 5);
    expect_window_shows_document(r);
}

TEST(CursorMovement, PageDownOnTheLastPageStopsAtTheLastLine)
{
    scenario_start();
    use_lines(numbered_lines(30), 2, 0, 0);
    repeat_count = 3;
    page_down();
    repeat_count = 1;
    // Three pages would put the top line at 72, past the end of 30 lines. Both the top line and
    // the cursor stop at index 29, so the window shows a single line of text.
    EXPECT_EQ(top_line, nth_line(29));
    EXPECT_EQ(cursor_line, nth_line(29));
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(trimmed(r.rows[0]), "line 29");
    EXPECT_EQ(trimmed(r.rows[1]), "");
}

// A shift is 20 columns unless a repeat count above 1 replaces it, and first_column stays between
// 0 and 256 minus the screen width. With 80 columns the upper limit is 176, so a shift from 160
// stops there, short of 180. A cursor left outside the view moves to the nearest visible column:
// 170 becomes 176, and 250 becomes 235 when the view starts at 156.
TEST(CursorMovement, SidewaysViewShifts)
{
    scenario_start();
    const std::string wide(250, 'w');
    use_lines({wide}, 0, 170);
    EXPECT_EQ(first_column, 100);  // the screen update brought column 170 into view

    // C-PgDn: at most to 256 - W.
    first_column = 160;
    view_right();
    EXPECT_EQ(first_column, 176);
    view_right();
    EXPECT_EQ(first_column, 176);
    EXPECT_EQ(cursor_column, 176);  // left of the window: the first column shown

    // C-PgUp by 20; the cursor is pulled in from the right.
    cursor_column = 250;
    first_column = 176;
    view_left();
    EXPECT_EQ(first_column, 156);
    EXPECT_EQ(cursor_column, 156 + 80 - 1);

    // A repeat count above 1 is the number of columns.
    repeat_count = 7;
    view_left();
    EXPECT_EQ(first_column, 149);
    repeat_count = 1;
    // Seven shifts of 20 take first_column from 149 to 9, and the eighth stops at 0 without going
    // negative.
    view_left();
    view_left();
    view_left();
    view_left();
    view_left();
    view_left();
    view_left();
    view_left();
    EXPECT_EQ(first_column, 0);
    EXPECT_EQ(cursor_column, 79);

    ScenarioResult r = run_keys("<C-PgDn>");
    EXPECT_EQ(first_column, 20);
    EXPECT_EQ(cursor_column, 79);
    expect_window_shows_document(r);
}

TEST(CursorMovement, SidewaysShiftOnANarrowScreenStopsAt216)
{
    ScenarioOptions options;
    options.columns = 40;
    scenario_start(options);
    use_lines({std::string(250, 'n')}, 0, 0);
    first_column = 200;
    view_right();
    // The limit follows the screen width: 256 - 40 = 216, where a full shift from 200 would give
    // 220.
    EXPECT_EQ(first_column, 216);
}

// Down from the window's last row and Up from its first scroll the window
// by one row (a redraw would have put the cursor in the middle).
TEST(CursorMovement, UpAndDownScrollByOneRow)
{
    scenario_start();
    use_lines(numbered_lines(100), 23, 0, 0);
    ScenarioResult r = run_keys("<Down>");
    EXPECT_EQ(line_index(top_line), 1);
    EXPECT_EQ(line_index(cursor_line), 24);
    EXPECT_EQ(r.cursor_row, 24);
    expect_window_shows_document(r);

    use_lines(numbered_lines(100), 50, 0, 50);
    r = run_keys("<Up><Up>");
    EXPECT_EQ(line_index(top_line), 48);
    EXPECT_EQ(line_index(cursor_line), 48);
    EXPECT_EQ(r.cursor_row, 1);
    expect_window_shows_document(r);

    // Appending at the bottom row scrolls too.
    use_lines(numbered_lines(24), 23, 0, 0);
    r = run_keys("<Down>");
    EXPECT_EQ(line_index(top_line), 1);
    EXPECT_EQ(line_index(cursor_line), 24);
    EXPECT_EQ(trimmed(r.rows[23]), "");
    EXPECT_EQ(trimmed(r.rows[22]), "line 23");
    expect_window_shows_document(r);
}

TEST(CursorMovement, EndReachesTheLastLineOfAVeryLongDocument)
{
    scenario_start();
    use_lines(numbered_lines(40000), 0, 5);
    ScenarioResult r = run_keys("<End>");
    EXPECT_EQ(line_index(cursor_line), 39999);
    EXPECT_EQ(cursor_line->next, nullptr);
    EXPECT_EQ(cursor_column, 0);
    // A jump this far redraws the window with the cursor on its middle row: eleven lines lie above
    // it, so it stands on row 12 of 24. The 40000 lines also exceed what a signed 16-bit index
    // could hold.
    EXPECT_EQ(line_index(top_line), 39999 - 11);
    expect_window_shows_document(r);
    run_keys("<Home>");
    EXPECT_EQ(cursor_line, first_line);
    EXPECT_EQ(top_line, first_line);
}

TEST(CursorMovement, WhenMemoryRunsOutTheCursorStaysOnItsLine)
{
    scenario_start();
    setup.insert_mode = 1;
    use_lines({"one", "two"}, 0, 3);
    run_keys("!");  // the first line is now changed in the edit buffer
    ASSERT_EQ(buffer_dirty != 0, true);
    // Setting the capacity to the bytes already in use leaves none free. Every key that leaves the
    // line must first store the edit buffer, which now fails, so the cursor has to stay or the
    // typed "!" would be lost.
    pool_set_capacity(pool_total_bytes() - pool_free_bytes());
    for (const char* keys : {"<Down>", "<Up>", "<C-Enter>", "<PgDn>"}) {
        SCOPED_TRACE(keys);
        ScenarioResult r = run_keys(keys);
        EXPECT_EQ(cursor_line, first_line);
        // Up on the first line has no line to go to, so it passes with or without the message. The
        // other three keys must show it.
        EXPECT_EQ(trimmed(r.rows[message_row() - 1]).find("Out of Memory!") != std::string::npos ||
                      keys == std::string("<Up>"),
                  true);
    }
    EXPECT_EQ(text_string(edit_buffer, text_length(edit_buffer)), std::string("one!"));
    pool_set_capacity(pool_capacity());
    run_keys("<Down>");
    EXPECT_EQ(document_lines(), (Lines{"one!", "two"}));
}

TEST(CursorMovement, DownOnTheLastLineWithNoRoomForANewLine)
{
    scenario_start();
    use_lines({"one", "two"}, 1, 0);
    pool_set_capacity(pool_total_bytes() - pool_free_bytes());
    // Nothing is waiting in the edit buffer here, so the only allocation that can fail is the one
    // for the appended line.
    run_keys("<Down>");
    EXPECT_EQ(line_index(cursor_line), 1);
    EXPECT_EQ(document_lines(), (Lines{"one", "two"}));
    EXPECT_TRUE(line_store_consistent());
}

TEST(CursorMovement, WordHelpers)
{
    scenario_start();
    use_lines({"he said: it is"}, 0, 0);
    // Both helpers take just a column and search the edit buffer, so the line must be loaded
    // first. Without a later word, next_word_start() gives the end of the text, or the start
    // column if that lies beyond it (40 stays 40). previous_word_start() gives -1 when no word
    // comes before.
    load_line(cursor_line);
    struct Case {
        int from, next, previous;
    } cases[] = {
        {0, 3, -1}, {1, 3, 0}, {3, 9, 0}, {7, 9, 3}, {9, 12, 3}, {14, 14, 12}, {40, 40, 12},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(next_word_start(c.from), c.next) << c.from;
        EXPECT_EQ(previous_word_start(c.from), c.previous) << c.from;
    }
    // A typestyled character is judged by its lower seven bits: 0xE1 is 'a' plus 0x80 and 0xAE is
    // '.' plus 0x80, so both belong to words, while 0xA0 is a blank plus 0x80 and does not.
    for (int ch : {int('a'), int('Z'), int('0'), int('9'), int('\''), int('.'), 0xE1, 0xAE})
        EXPECT_TRUE(is_word_char(byte_char(static_cast<unsigned char>(ch)))) << ch;
    for (int ch : {int(' '), int(','), int(':'), int('-'), 0, 0xA0, int('_')})
        EXPECT_FALSE(is_word_char(byte_char(static_cast<unsigned char>(ch)))) << ch;
}
