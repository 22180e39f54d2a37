// Cut, Dup and Paste of marked blocks and of whole lines from the repeat
// count: the document, the cursor, the paste buffer and the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/headless_backend.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/cut_paste.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/repeat_count.h"
#include "text/view.h"

namespace {

// Counts the cells with attribute 0x70, reverse video, in the text window only. The message row
// below is left out, so its own attributes cannot disturb the count.
int reversed_cells(const ScenarioResult& r)
{
    int n = 0;
    for (int row = 0; row < window_rows; ++row)
        n += static_cast<int>(std::count(r.attributes[row].begin(), r.attributes[row].end(), 0x70));
    return n;
}

constexpr int no_mark = -1;

// One command run on a fresh document. Lines and columns count from 0. The cursor and the mark are
// the two ends of the block, in either order, and the column of the later end is not part of it.
struct BlockCase {
    const char* what;
    Lines lines;
    int line, column;    // the cursor
    int mark, mark_col;  // the mark (no_mark: none)
    int repeat;
    void (*command)();
    Lines paste_before;
    Lines expect;
    int expect_line, expect_column;
    Lines expect_paste;
};

// Needs scenario_start() first. The document is loaded before the mark is set, since nth_line()
// must find its line in the new chain. Each command is called directly, outside the main loop, so
// the helper draws the screen itself before comparing it with the text. Beyond the listed results,
// every case must drop the mark and leave no message.
void run_block_cases(const std::vector<BlockCase>& cases)
{
    for (const BlockCase& c : cases) {
        SCOPED_TRACE(c.what);
        use_document(c.lines, c.line, c.column);
        paste_buffer = make_chain(c.paste_before);
        if (c.mark != no_mark) {
            mark_line = nth_line(c.mark);
            mark_column = c.mark_col;
        }
        repeat_count = static_cast<uint16_t>(c.repeat);
        c.command();
        EXPECT_EQ(document_lines(), c.expect);
        EXPECT_EQ(cursor_line_index(), c.expect_line);
        EXPECT_EQ(cursor_column, c.expect_column);
        EXPECT_EQ(chain_lines(paste_buffer), c.expect_paste);
        EXPECT_EQ(mark_line, nullptr);
        EXPECT_TRUE(line_store_consistent());
        EXPECT_EQ(pending_message, std::string());
        update_screen();
        expect_window_shows_document(scenario_snapshot());
    }
}

const Lines three = {"line one", "line two", "line three"};

}  // namespace

// The cut runs from the earlier end up to, but not including, the later one, and the cursor lands
// where the block began. From column 4 of "line one" to column 2 of "line three", the parts left
// over, "line" and "ne three", join as "linene three". A block ending at column 0 of the next line
// gives an empty last record, which stands for the line break. A block that starts past the end of
// "abc", at column 6, takes no text there, but the joined line gets three blanks so that "fgh"
// begins at column 6.
TEST(CutPaste, CutOfMarkedBlocks)
{
    scenario_start();
    run_block_cases({
        {"within one line", {"abcdefg"}, 0, 5, 0, 2, 1, cut_command, {}, {"abfg"}, 0, 2, {"cde"}},
        {"within one line, marked leftwards", {"abcdefg"}, 0, 2, 0, 5, 1, cut_command, {}, {"abfg"}, 0, 2, {"cde"}},
        {"across three lines",
         three,
         2,
         2,
         0,
         4,
         1,
         cut_command,
         {},
         {"linene three"},
         0,
         4,
         {" one", "line two", "li"}},
        {"across three lines, marked upwards",
         three,
         0,
         4,
         2,
         2,
         1,
         cut_command,
         {},
         {"linene three"},
         0,
         4,
         {" one", "line two", "li"}},
        {"a whole line through the next line's column 0",
         three,
         1,
         0,
         0,
         0,
         1,
         cut_command,
         {},
         {"line two", "line three"},
         0,
         0,
         {"line one", ""}},
        {"the old paste buffer is replaced",
         {"abcdefg"},
         0,
         5,
         0,
         2,
         1,
         cut_command,
         {"old", "buffer"},
         {"abfg"},
         0,
         2,
         {"cde"}},
        {"past the end of a short line",
         {"abc", "defgh"},
         1,
         2,
         0,
         6,
         1,
         cut_command,
         {},
         {"abc   fgh"},
         0,
         6,
         {"", "de"}},
        {"ending past the end of a line", {"abc", "de"}, 1, 5, 0, 1, 1, cut_command, {}, {"a"}, 0, 1, {"bc", "de"}},
        {"a trailing blank in the block stays with it",
         {"hello world"},
         0,
         6,
         0,
         0,
         1,
         cut_command,
         {},
         {"world"},
         0,
         0,
         {"hello "}},
        {"the repeat count is ignored with a block",
         {"abcdefg"},
         0,
         5,
         0,
         2,
         7,
         cut_command,
         {},
         {"abfg"},
         0,
         2,
         {"cde"}},
    });
}

TEST(CutPaste, CutOfWholeLinesFromTheRepeatCount)
{
    scenario_start();
    const Lines five = {"l0", "l1", "l2", "l3", "l4"};
    run_block_cases({
        {"three lines", five, 1, 1, no_mark, 0, 3, cut_command, {}, {"l0", "l4"}, 1, 0, {"l1", "l2", "l3", ""}},
        {"one line", five, 0, 1, no_mark, 0, 1, cut_command, {}, {"l1", "l2", "l3", "l4"}, 0, 0, {"l0", ""}},
        {"the last line leaves an empty last line",
         {"a", "b"},
         1,
         0,
         no_mark,
         0,
         1,
         cut_command,
         {},
         {"a", ""},
         1,
         0,
         {"b"}},
        {"more lines than the document has",
         five,
         2,
         0,
         no_mark,
         0,
         9,
         cut_command,
         {},
         {"l0", "l1", ""},
         2,
         0,
         {"l2", "l3", "l4"}},
        {"every line of the document",
         five,
         0,
         0,
         no_mark,
         0,
         5,
         cut_command,
         {},
         {""},
         0,
         0,
         {"l0", "l1", "l2", "l3", "l4"}},
    });
}

TEST(CutPaste, Dup)
{
    scenario_start();
    const Lines six = {"l0", "l1", "l2", "l3", "l4", "l5"};
    run_block_cases({
        {"one line from the count moves to the next line",
         six,
         4,
         1,
         no_mark,
         0,
         1,
         dup_command,
         {},
         six,
         5,
         0,
         {"l4", ""}},
        {"two lines", six, 1, 0, no_mark, 0, 2, dup_command, {}, six, 3, 0, {"l1", "l2", ""}},
        {"the last line", six, 5, 0, no_mark, 0, 1, dup_command, {}, six, 5, 2, {"l5"}},
        {"a block within a line", {"abcdefg"}, 0, 5, 0, 2, 1, dup_command, {"old"}, {"abcdefg"}, 0, 5, {"cde"}},
        {"a block marked upwards", three, 0, 4, 2, 2, 1, dup_command, {}, three, 2, 2, {" one", "line two", "li"}},
        {"a trailing blank is kept",
         {"hello world"},
         0,
         6,
         0,
         0,
         1,
         dup_command,
         {},
         {"hello world"},
         0,
         6,
         {"hello "}},
        {"a block starting past the end of a line",
         {"abc", "def"},
         1,
         1,
         0,
         5,
         1,
         dup_command,
         {},
         {"abc", "def"},
         1,
         1,
         {"", "d"}},
        {"typestyled characters keep their mark",
         {"a\xE2\xE3 d"},
         0,
         4,
         0,
         1,
         1,
         dup_command,
         {},
         {"a\xE2\xE3 d"},
         0,
         4,
         {"\xE2\xE3 "}},
    });
    // Checked once after all the cases: none of the Dups may mark the document as changed.
    EXPECT_FALSE(document_modified);
}

// The copies go in one after the other, and the cursor ends behind the last. Two copies of "a",
// "b" at column 1 of "xy" give "xa", "ba", "by": the last record of one copy shares a line with
// the first record of the next. Past the end of a line the gap is filled with blanks. A line holds
// at most 255 characters, so 10 pasted before 250 push the last five out.
TEST(CutPaste, Paste)
{
    scenario_start();
    run_block_cases({
        {"one record at column 0", {"xyz"}, 0, 0, no_mark, 0, 1, paste_command, {"cde"}, {"cdexyz"}, 0, 3, {"cde"}},
        {"four copies", {"xy"}, 0, 0, no_mark, 0, 4, paste_command, {"ab"}, {"ababababxy"}, 0, 8, {"ab"}},
        {"past the end of a short line", {"xy"}, 0, 5, no_mark, 0, 1, paste_command, {"ab"}, {"xy   ab"}, 0, 7, {"ab"}},
        {"a whole line goes in above",
         three,
         2,
         0,
         no_mark,
         0,
         1,
         paste_command,
         {"line one", ""},
         {"line one", "line two", "line one", "line three"},
         3,
         0,
         {"line one", ""}},
        {"in the middle of a line",
         {"abcdef"},
         0,
         3,
         no_mark,
         0,
         1,
         paste_command,
         {"1", "2", "3"},
         {"abc1", "2", "3def"},
         2,
         1,
         {"1", "2", "3"}},
        {"at the very start of the document",
         {"xyz", "end"},
         0,
         0,
         no_mark,
         0,
         1,
         paste_command,
         {"one", "two"},
         {"one", "twoxyz", "end"},
         1,
         3,
         {"one", "two"}},
        {"two copies of two records",
         {"xy"},
         0,
         1,
         no_mark,
         0,
         2,
         paste_command,
         {"a", "b"},
         {"xa", "ba", "by"},
         2,
         1,
         {"a", "b"}},
        {"a trailing blank is pasted",
         {"world"},
         0,
         0,
         no_mark,
         0,
         1,
         paste_command,
         {"hello "},
         {"hello world"},
         0,
         6,
         {"hello "}},
        {"the pasted line stops at 255 characters",
         {std::string(250, 'x')},
         0,
         0,
         no_mark,
         0,
         1,
         paste_command,
         {"abcdefghij"},
         {"abcdefghij" + std::string(245, 'x')},
         0,
         10,
         {"abcdefghij"}},
    });
    EXPECT_TRUE(document_modified);
}

TEST(CutPaste, NothingToWorkOn)
{
    scenario_start();
    struct {
        void (*command)();
        bool empty_block;
        const char* message;
    } cases[] = {
        {cut_command, true, "Nothing to cut!"},
        {dup_command, true, "Nothing to duplicate!"},
        {paste_command, false, "Nothing to paste!"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        use_document({"abc", "def"}, 1, 2);
        paste_buffer = c.empty_block ? make_chain({"kept"}) : nullptr;
        // With the mark on the cursor itself, the block holds nothing. Cut and Dup must notice
        // this before they replace the paste buffer, so the old record "kept" has to survive.
        if (c.empty_block) {
            mark_line = cursor_line;
            mark_column = 2;
        }
        c.command();
        EXPECT_STREQ(pending_message, c.message);
        EXPECT_EQ(document_lines(), (Lines{"abc", "def"}));
        EXPECT_EQ(chain_lines(paste_buffer), c.empty_block ? Lines{"kept"} : Lines{});
        EXPECT_EQ(cursor_line_index(), 1);
        EXPECT_EQ(cursor_column, 2);
        EXPECT_FALSE(document_modified);
        update_screen();
        // The message is drawn with one blank on each side, which accounts for the 2 added to its
        // length.
        EXPECT_EQ(scenario_snapshot().rows[24].substr(0, std::strlen(c.message) + 2),
                  std::string(" ") + c.message + " ");
    }
}

// Without a marked block, Cut and Dup on an empty last line find no text:
// the paste buffer and the document stay as they were.
TEST(CutPaste, EmptyLastLineWithoutABlockIsNothingToWorkOn)
{
    scenario_start();
    struct {
        void (*command)();
        const char* message;
    } cases[] = {
        {cut_command, "Nothing to cut!"},
        {dup_command, "Nothing to duplicate!"},
    };
    // One line counted from an empty last line runs from column 0 to column 0, an empty block. The
    // line before it does not matter, and no line break is taken from it.
    for (auto& c : cases) {
        SCOPED_TRACE(c.message);
        use_document({"abc", ""}, 1, 0);
        paste_buffer = make_chain({"kept"});
        document_modified = false;
        c.command();
        EXPECT_STREQ(pending_message, c.message);
        EXPECT_EQ(document_lines(), (Lines{"abc", ""}));
        EXPECT_EQ(chain_lines(paste_buffer), Lines{"kept"});
        EXPECT_EQ(mark_line, nullptr);
        EXPECT_FALSE(document_modified);
        update_screen();
    }
}

// A block that ends past the end of its last line's text takes no blanks
// from the space beyond it: Cut gives the same paste buffer as Dup.
TEST(CutPaste, BlockEndPastTheLineEndTakesNoBlanks)
{
    scenario_start();
    struct {
        long mark_line;
        int mark_column;
        long cursor_line;
        int cursor_column;
        Lines left;
        Lines buffer;
    } cases[] = {
        {0, 1, 1, 8, {"a", "xyz"}, {"bc", "de"}},
        {0, 1, 0, 8, {"a", "de", "xyz"}, {"bc"}},
        {1, 1, 1, 9, {"abc", "d", "xyz"}, {"e"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.cursor_column);
        // Both commands must give the same buffer, so they share one expected value. The document
        // is loaded anew for each, and the mark is found again from first_line because the old
        // record pointers belong to the previous document.
        for (void (*command)() : {dup_command, cut_command}) {
            use_document({"abc", "de", "xyz"}, c.cursor_line, c.cursor_column);
            mark_line = first_line;
            for (long i = 0; i < c.mark_line; ++i)
                mark_line = mark_line->next;
            mark_column = c.mark_column;
            command();
            EXPECT_EQ(chain_lines(paste_buffer), c.buffer);
            if (command == cut_command) {
                EXPECT_EQ(document_lines(), c.left);
            }
            update_screen();
        }
    }
}

TEST(CutPaste, CutThenPasteElsewhereRestoresTheText)
{
    scenario_start();
    use_document({"alpha beta gamma", "delta"}, 0, 11);
    // Columns 6 to 10 hold "beta " with its trailing blank. Losing that blank in the cut or in the
    // paste would run two words together below.
    mark_line = cursor_line;
    mark_column = 6;
    cut_command();
    update_screen();
    EXPECT_EQ(document_lines(), (Lines{"alpha gamma", "delta"}));
    EXPECT_EQ(chain_lines(paste_buffer), Lines{"beta "});

    // The buffer survives pastes and can go in again and again.
    for (int i = 0; i < 2; ++i) {
        set_cursor_line(nth_line(1));
        cursor_column = 0;
        paste_command();
        update_screen();
    }
    // Each paste starts again at column 0, so the second copy goes in before the first, and the
    // cursor stands after one copy, at column 5.
    EXPECT_EQ(document_lines(), (Lines{"alpha gamma", "beta beta delta"}));
    EXPECT_EQ(cursor_column, 5);
    set_cursor_line(nth_line(0));
    cursor_column = 6;
    paste_command();
    update_screen();
    EXPECT_EQ(document_lines(), (Lines{"alpha beta gamma", "beta beta delta"}));
    EXPECT_TRUE(line_store_consistent());
}

TEST(CutPasteScreen, CutOfOneWholeLineClosesItsRow)
{
    scenario_start();
    use_document(numbered_lines(30), 2, 3);
    std::string status = scenario_snapshot().rows[24];
    repeat_count = 1;
    cut_command();
    update_screen();
    ScenarioResult r = scenario_snapshot();
    EXPECT_EQ(trimmed(r.rows[2]), "line 3");
    EXPECT_EQ(trimmed(r.rows[23]), "line 24");
    expect_window_shows_document(r);
    EXPECT_EQ(r.rows[24], status);
    EXPECT_EQ(r.cursor_row, 3);
    EXPECT_EQ(r.cursor_column, 1);
}

// The window has 24 rows and the document 40 lines, so a cut must bring lines in from below and a
// paste must push some out. Two cases work on the window's last row, where no text row follows for
// the change to move.
TEST(CutPasteScreen, EveryKindOfChangeLeavesTheWindowRight)
{
    scenario_start();
    struct {
        const char* what;
        int line, column, mark, mark_col, repeat;
        void (*command)();
        Lines paste_before;
    } cases[] = {
        {"cut within a line", 3, 5, 3, 1, 1, cut_command, {}},
        {"cut across lines", 6, 2, 3, 1, 1, cut_command, {}},
        {"cut of lines from the count", 3, 0, no_mark, 0, 4, cut_command, {}},
        {"cut on the window's last row", 23, 0, no_mark, 0, 1, cut_command, {}},
        {"dup of a block", 6, 2, 3, 1, 1, dup_command, {}},
        {"paste of one record", 3, 2, no_mark, 0, 3, paste_command, {"ab"}},
        {"paste of three records", 3, 2, no_mark, 0, 2, paste_command, {"ab", "cd", "ef"}},
        {"paste on the window's last row", 23, 2, no_mark, 0, 1, paste_command, {"ab", "cd"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        use_document(numbered_lines(40), c.line, c.column);
        paste_buffer = make_chain(c.paste_before);
        if (c.mark != no_mark) {
            mark_line = nth_line(c.mark);
            mark_column = c.mark_col;
        }
        repeat_count = static_cast<uint16_t>(c.repeat);
        // Taken after the document is loaded and before the command runs, so the comparison below
        // shows whether scrolling the text disturbed the bottom row.
        std::string status = scenario_snapshot().rows[24];
        c.command();
        update_screen();
        ScenarioResult r = scenario_snapshot();
        expect_window_shows_document(r);
        EXPECT_EQ(reversed_cells(r), 0);
        EXPECT_EQ(r.rows[24], status);
        EXPECT_EQ(r.cursor_row, window_row(cursor_line));
        EXPECT_EQ(r.cursor_column, cursor_column + 1 - first_column);
        EXPECT_TRUE(line_store_consistent());
    }
}

TEST(CutPasteScreen, DupOfAMarkedBlockRemovesTheReverseVideo)
{
    scenario_start();
    use_document(three, 2, 2);
    mark_line = first_line;
    mark_column = 4;
    // The mark was set by hand, so the block is not yet shown in reverse video. Drawing it and
    // asserting that reversed cells exist gives the later check for zero its meaning.
    redraw_from(top_line);
    ASSERT_GT(reversed_cells(scenario_snapshot()), 0);
    dup_command();
    update_screen();
    EXPECT_EQ(reversed_cells(scenario_snapshot()), 0);
}

TEST(CutPasteScreen, CutOfABlockThatBeginsAboveTheWindow)
{
    scenario_start();
    use_document(numbered_lines(80), 50, 0, 40);
    mark_line = nth_line(2);
    mark_column = 0;
    cut_command();
    update_screen();
    EXPECT_EQ(document_lines().size(), 32u);
    EXPECT_EQ(document_lines()[2], "line 50");
    EXPECT_EQ(chain_lines(paste_buffer).size(), 49u);
    EXPECT_TRUE(line_store_consistent());
    ScenarioResult r = scenario_snapshot();
    expect_window_shows_document(r);
    EXPECT_EQ(r.cursor_row, window_row(cursor_line));
}

// Found in use: marking from line 20 two pages down and cutting took the
// window's top line with the block, and the cursor line was left on row 1
// with nothing of the text above it in view.
TEST(CutPasteScreen, CutThatTakesTheWindowsTopLineCentresTheCursor)
{
    scenario_start();
    use_document(numbered_lines(100), 19, 3, 0);
    ScenarioResult r = run_keys("<Esc><PgDn><PgDn>c");
    // The block ran from column 3 of line 20 to column 3 of line 68.
    ASSERT_EQ(chain_lines(paste_buffer).size(), 49u);
    EXPECT_EQ(document_lines()[19], "line 67");
    EXPECT_EQ(cursor_line_index(), 19);
    EXPECT_EQ(cursor_column, 3);
    // The old top line no longer exists, so the window is placed anew with the cursor on its
    // middle row: 19 - 11 = 8 is the top line, and the cursor shows on row 12.
    EXPECT_EQ(line_index(top_line), 19 - (window_rows / 2 - 1));
    EXPECT_EQ(r.cursor_row, window_rows / 2);
    EXPECT_EQ(r.cursor_column, 4);
    expect_window_shows_document(r);
    EXPECT_TRUE(line_store_consistent());

    // A block that the window holds whole keeps the view.
    use_document(numbered_lines(100), 30, 0, 25);
    r = run_keys("<Esc><Down><Down>c");
    EXPECT_EQ(line_index(top_line), 25);
    // Row 6 is 30 - 25 + 1: the top line at index 25 was not part of the block, so there is no
    // reason to move the window.
    EXPECT_EQ(r.cursor_row, 6);
    expect_window_shows_document(r);
}

TEST(CutPasteScreen, MenuKeysCutALineAndPasteItBelow)
{
    scenario_start();
    use_document(three, 0, 0);
    scenario_queue("<Esc><Down>c");
    ScenarioResult r = scenario_run_loop();
    // Esc, Down and c mark from column 0 of the first line to column 0 of the second, which cuts
    // one whole line with its break. Pasting at column 0 of "line three" therefore puts it in
    // above that line, and the cursor stays at the start of "line three", now at index 2.
    EXPECT_EQ(document_lines(), (Lines{"line two", "line three"}));
    EXPECT_EQ(chain_lines(paste_buffer), (Lines{"line one", ""}));
    EXPECT_EQ(trimmed(r.rows[0]), "line two");

    scenario_queue("<Down><Esc>p");
    r = scenario_run_loop();
    EXPECT_EQ(document_lines(), (Lines{"line two", "line one", "line three"}));
    EXPECT_EQ(cursor_line_index(), 2);
    EXPECT_EQ(cursor_column, 0);
    expect_window_shows_document(r);
    EXPECT_EQ(reversed_cells(r), 0);
}

TEST(CutPasteScreen, MenuKeysWithRepeatCounts)
{
    scenario_start();
    use_document(numbered_lines(10), 2, 0);
    scenario_queue("<Esc>3c");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(document_lines().size(), 7u);
    EXPECT_EQ(chain_lines(paste_buffer), (Lines{"line 2", "line 3", "line 4", ""}));
    expect_window_shows_document(r);

    scenario_queue("<Esc>12<Enter>p");
    r = scenario_run_loop();
    EXPECT_EQ(document_lines().size(), 7u + 36u);
    EXPECT_EQ(document_lines()[2], "line 2");
    EXPECT_EQ(document_lines()[37], "line 4");
    EXPECT_EQ(document_lines()[38], "line 5");
    EXPECT_TRUE(line_store_consistent());
    expect_window_shows_document(r);
}

TEST(CutPasteMemory, DupWithoutMemoryEmptiesTheBuffer)
{
    scenario_start();
    use_document(three, 2, 2);
    paste_buffer = make_chain({"old"});
    mark_line = first_line;
    mark_column = 0;
    // The old buffer's record (10 bytes) goes back first; room for two of
    // the three copies.
    leave_free((6 + 8 + 1) + (6 + 8 + 1) - (6 + 3 + 1));
    // A record takes 6 + length + 1 bytes. With the 10 bytes of "old" returned, 30 are free,
    // enough for "line one" and "line two" at 15 each but not for "li". Dup must then free the two
    // copies already made, which is why all 30 bytes are free again afterwards. The old buffer was
    // given up before copying and does not come back.
    dup_command();
    EXPECT_STREQ(pending_message, "Out of Memory!");
    EXPECT_EQ(paste_buffer, nullptr);
    EXPECT_EQ(document_lines(), three);
    EXPECT_EQ(pool_free_bytes(), uint32_t((6 + 8 + 1) + (6 + 8 + 1)));
    EXPECT_TRUE(line_store_consistent());
    update_screen();
    EXPECT_EQ(reversed_cells(scenario_snapshot()), 0);
}

TEST(CutPasteMemory, PasteKeepsTheCopiesThatFitted)
{
    scenario_start();
    use_document({"xy"}, 0, 1);
    paste_buffer = make_chain({"a", "b"});
    repeat_count = 5;
    // Each round takes 9 bytes more than it gives back and needs 32 free at
    // its peak: four rounds fit in 60 bytes, the fifth split fails.
    leave_free(60);
    paste_command();
    EXPECT_STREQ(pending_message, "Out of Memory!");
    Lines lines = document_lines();
    // Each copy of two records adds one line, so four copies turn one line into five. The fourth
    // round starts with 60 - 27 = 33 bytes free and fits; the fifth finds only 24 of the 32 it
    // needs.
    ASSERT_EQ(lines.size(), 5u);
    // Whatever went in are whole copies, one after the other.
    std::string text;
    // Line ends are written as "|" so that the position of each break is compared too. Four whole
    // copies between x and y read "xa|ba|ba|ba|by".
    for (size_t i = 0; i < lines.size(); ++i)
        text += (i ? "|" : "") + lines[i];
    std::string expect = "x";
    for (size_t i = 1; i < lines.size(); ++i)
        expect += "a|b";
    expect += "y";
    EXPECT_EQ(text, expect);
    EXPECT_EQ(chain_lines(paste_buffer), (Lines{"a", "b"}));
    EXPECT_TRUE(line_store_consistent());
    update_screen();
    expect_window_shows_document(scenario_snapshot());
}

TEST(CutPasteMemory, CutWithoutMemoryForTheSplits)
{
    scenario_start();
    struct {
        const char* what;
        uint32_t room;
        Lines expect;
    } cases[] = {
        // The first split makes the tail 'cdefgh' (13 bytes), then 'ab' (9).
        {"the first split fails", 12, {"abcdefgh", "ijklmnop"}},
        // Enough for the first split only (which gives back 15): the mark
        // line stays broken in two.
        {"the second split fails", 13 + 9, {"ab", "cdefgh", "ijklmnop"}},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        use_document({"abcdefgh", "ijklmnop"}, 1, 4);
        paste_buffer = nullptr;
        mark_line = first_line;
        mark_column = 2;
        // With 22 bytes the first split uses them all and gets back the 15 of "abcdefgh". The
        // second would need 11 for "mnop" and 11 for "ijkl", so it fails. No text is lost either
        // way: the paste buffer stays empty and all the characters remain in the document.
        leave_free(c.room);
        cut_command();
        EXPECT_STREQ(pending_message, "Out of Memory!");
        EXPECT_EQ(paste_buffer, nullptr);
        EXPECT_EQ(document_lines(), c.expect);
        EXPECT_TRUE(line_store_consistent());
        update_screen();
        ScenarioResult r = scenario_snapshot();
        expect_window_shows_document(r);
        EXPECT_EQ(reversed_cells(r), 0);
        // The next case loads a new document, which needs the memory that this one held back.
        pool_set_capacity(pool_capacity());
    }
}

TEST(CutPasteMemory, AnUnsavedLineIsNeverLost)
{
    scenario_start();
    for (void (*command)() : {cut_command, dup_command}) {
        use_document({"abc", "def"}, 0, 3);
        paste_buffer = make_chain({"kept"});
        // The typed x exists only in the edit buffer. Both commands have to store that line before
        // they work on the records, and with no free bytes this fails. They must stop there,
        // before the old paste buffer is given up, and drop the mark.
        load_line(cursor_line);
        buffer_put('x', 3);  // typed, not yet written back
        mark_line = nth_line(1);
        mark_column = 2;
        leave_free(0);
        command();
        EXPECT_STREQ(pending_message, "Out of Memory!");
        EXPECT_EQ(document_lines(), (Lines{"abcx", "def"}));
        EXPECT_EQ(chain_lines(paste_buffer), Lines{"kept"});
        EXPECT_EQ(mark_line, nullptr);
        EXPECT_TRUE(line_store_consistent());
        pool_set_capacity(pool_capacity());
        // With room again, the line can still be stored, which shows that the failed command left
        // the edit buffer intact.
        EXPECT_NE(write_back(cursor_line, nullptr), nullptr);
        EXPECT_EQ(document_lines(), (Lines{"abcx", "def"}));
    }
}
