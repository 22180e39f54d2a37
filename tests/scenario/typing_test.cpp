// Typing, deletion, line breaks and joins, Ins and word wrap, run through
// the main loop on the headless screen.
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
#include "screen/text_window.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/typing.h"
#include "text/view.h"

namespace {

// Checks the editing keys by what they do to the stored lines, the cursor and the drawn rows
// together. Each test calls scenario_start first, sets the modes in the shared setup record, loads
// text with use_document and then feeds keys. Tables of EditCase rows go through run_edit_cases,
// while the other tests read rows, attributes or bells from the returned ScenarioResult. The
// memory tests also shrink the pool, after the document is loaded. Lines and columns in the cases
// count from 0, but the result's cursor_row and cursor_column count from 1.
struct EditCase {
    const char* what;
    std::vector<std::string> lines;
    int line, column;
    const char* keys;
    bool insert;
    std::vector<std::string> expect;
    int expect_line, expect_column;
};

// Plays each case on a fresh document but not on a fresh scenario: insert mode is set here for
// every case, while word wrap and the margin stay as the caller left them. A caller must have run
// scenario_start and set those before the call.
void run_edit_cases(const std::vector<EditCase>& cases)
{
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        setup.insert_mode = c.insert ? 1 : 0;
        use_document(c.lines, c.line, c.column);
        ScenarioResult r = run_keys(c.keys);
        EXPECT_EQ(document_lines(), c.expect);
        EXPECT_EQ(cursor_line_index(), c.expect_line);
        EXPECT_EQ(cursor_column, c.expect_column);
        // Matching text alone would not show a damaged chain of records, so the store is checked
        // too, and then the drawn window against the document.
        EXPECT_TRUE(line_store_consistent());
        expect_window_shows_document(r);
    }
}

// 255 characters is the longest line the editor holds, so one more must be refused.
const std::string long_line(255, 'q');

}  // namespace

// Typing past the end first fills the gap: "abc" with the cursor at 10 gets blanks in columns 3 to
// 9 and the z in column 10. A blank typed there is not stored, since lines keep no trailing
// blanks; only the cursor moves. For the same reason a blank overtyped on the c of "abc" shortens
// the line to "ab" while the cursor goes on to 3.
TEST(Typing, CharactersInInsertAndOvertypeMode)
{
    scenario_start();
    run_edit_cases({
        {"insert in the middle", {"abcd"}, 0, 2, "x", true, {"abxcd"}, 0, 3},
        {"overtype in the middle", {"abcd"}, 0, 2, "x", false, {"abxd"}, 0, 3},
        {"insert at the end", {"abcd"}, 0, 4, "ef", true, {"abcdef"}, 0, 6},
        {"overtype the last character", {"abcd"}, 0, 3, "xy", false, {"abcxy"}, 0, 5},
        {"insert past the end fills blanks", {"abc"}, 0, 10, "z", true, {"abc       z"}, 0, 11},
        {"overtype past the end fills blanks", {"abc"}, 0, 10, "z", false, {"abc       z"}, 0, 11},
        {"blank past the end only moves", {"abc"}, 0, 10, " ", true, {"abc"}, 0, 11},
        {"overtype blank past the end only moves", {"abc"}, 0, 10, " ", false, {"abc"}, 0, 11},
        {"overtype blank on the last character cuts it", {"abc"}, 0, 2, " ", false, {"ab"}, 0, 3},
        {"insert blank inside the text", {"abcd"}, 0, 2, " ", true, {"ab cd"}, 0, 3},
        {"typing on an empty line", {""}, 0, 0, "hi", true, {"hi"}, 0, 2},
        {"insert on a later line", {"one", "two"}, 1, 1, "x", true, {"one", "txwo"}, 1, 2},
    });
}

// A typestyled character has its top bit set. A typed letter takes that bit from the character
// under the cursor, so x (0x78) on a marked b is stored as 0xF8. At the end of the line there is
// no character to take it from, and a blank stays 0x20 even between marked ones.
TEST(Typing, TypestyleContinuesInsideMarkedText)
{
    scenario_start();
    const std::string marked = "\xE1\xE2\xE3";  // a b c, typestyled
    run_edit_cases({
        {"insert a letter on a marked character", {marked}, 0, 1, "x", true, {"\xE1\xF8\xE2\xE3"}, 0, 2},
        {"overtype a letter on a marked character", {marked}, 0, 1, "x", false, {"\xE1\xF8\xE3"}, 0, 2},
        {"a blank is never marked", {marked}, 0, 1, " ", true, {"\xE1 \xE2\xE3"}, 0, 2},
        {"overtyping a blank on a marked character", {marked}, 0, 1, " ", false, {"\xE1 \xE3"}, 0, 2},
        {"typing at the end is not marked", {marked}, 0, 3, "x", true, {marked + "x"}, 0, 4},
        {"typing after an unmarked character is not marked", {"a\xE2"}, 0, 0, "x", true, {"xa\xE2"}, 0, 1},
    });
}

// Found by fuzzing: a quoted key with no character (0x00 0x00) put a NUL
// into the line, which cut off the text after it.
TEST(Typing, AKeyWithoutACharacterTypesNothing)
{
    scenario_start();
    for (bool insert : {true, false}) {
        SCOPED_TRACE(insert ? "insert" : "overtype");
        setup.insert_mode = insert ? 1 : 0;
        use_document({"abcd"}, 0, 2);
        run_keys("<Esc>AQ<0x80>");
        // A key that stores nothing must not step the cursor either, in both modes.
        EXPECT_EQ(document_lines(), std::vector<std::string>{"abcd"});
        EXPECT_EQ(cursor_column, 2);
        EXPECT_TRUE(line_store_consistent());
    }
}

// The mark shows as an attribute, not in the character: 0xF8 is drawn as a plain x with the
// highlight attribute.
TEST(Typing, MarkedCharacterTypedInOvertypeShowsHighlighted)
{
    scenario_start();
    setup.insert_mode = 0;
    use_document({"\xE1\xE2\xE3"}, 0, 1);
    ScenarioResult r = run_keys("x");
    EXPECT_EQ(r.rows[0].substr(0, 3), "axc");
    // The highlight's attribute byte is the high half of highlight_attribute, hence the shift
    // before it is compared with one screen cell.
    EXPECT_EQ(r.attributes[0][1], highlight_attribute >> 8);
    EXPECT_EQ(r.attributes[0][2], highlight_attribute >> 8);
    // The top bit is set in last_key itself, so after the command last_key no longer holds the
    // plain 'x' (0x78) that was typed.
    EXPECT_EQ(last_key, 0xF8);
}

// Calls type_char directly, because columns like these would not survive a pass of the main loop.
// In the overtype case the text is short, but a character at column 255 would be the line's 256th.
TEST(Typing, LineTooLong)
{
    scenario_start();
    struct {
        const char* what;
        std::string text;
        int column;
        bool insert;
    } cases[] = {
        {"insert into a full line", long_line, 10, true},
        {"insert at the end of a full line", long_line, 255, true},
        {"overtype at column 255", "abc", 255, false},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        setup.insert_mode = c.insert ? 1 : 0;
        use_document({c.text}, 0, 0);
        cursor_column = c.column;  // as the screen update would never leave it
        // Taken before the call, so the one bell expected below is counted whether it rings in
        // type_char or in the loop.
        int bells = headless_bell_count();
        // type_char takes its character from last_key, which the main loop would otherwise have
        // set.
        last_key = 'x';
        type_char();
        EXPECT_STREQ(pending_message, "Line too long");
        EXPECT_EQ(cursor_column, c.column);
        EXPECT_EQ(document_lines(), std::vector<std::string>{c.text});
        // No keys are queued: this pass only brings the pending message to the bottom row.
        ScenarioResult r = scenario_run_loop();
        EXPECT_EQ(r.rows[24].substr(0, 15), " Line too long ");
        EXPECT_EQ(r.bells, bells + 1);
    }
}

// Tests the limit from below: 253 characters take x and y without a bell, which makes 255, and the
// z then rings once and leaves the text alone.
TEST(Typing, LineFillsUpTo255Characters)
{
    scenario_start();
    setup.insert_mode = 1;
    use_document({std::string(253, 'q')}, 0, 253);
    int bells = headless_bell_count();
    run_keys("xy");
    EXPECT_EQ(document_lines(), std::vector<std::string>{std::string(253, 'q') + "xy"});
    EXPECT_EQ(headless_bell_count(), bells);
    run_keys("z");
    EXPECT_EQ(headless_bell_count(), bells + 1);
    EXPECT_EQ(document_lines(), std::vector<std::string>{std::string(253, 'q') + "xy"});
    EXPECT_TRUE(line_store_consistent());
}

// In insert mode the keys break and join lines; in overtype Enter only moves down, adding a line
// when there is none below, and Del at the end or Bksp at column 0 does nothing. Overtype Bksp
// puts a blank in place of the character, except at the end of the text, where a trailing blank
// would not be kept and the line gets shorter. In the last case 200 and 100 characters would make
// 300, so the join keeps 55 of the b's.
TEST(Typing, EnterDelBkspAndJoins)
{
    scenario_start();
    const std::vector<std::string> abc_def = {"abc", "def"};
    run_edit_cases({
        {"Enter at column 0 opens a line above", {"one two"}, 0, 0, "<Enter>", true, {"", "one two"}, 1, 0},
        {"Enter cuts the blank before the break", {"one two"}, 0, 4, "<Enter>", true, {"one", "two"}, 1, 0},
        {"Enter keeps the second part's leading blanks", {"one  two"}, 0, 3, "<Enter>", true, {"one", "  two"}, 1, 0},
        {"Enter at the end opens an empty line", {"one", "two"}, 0, 3, "<Enter>", true, {"one", "", "two"}, 1, 0},
        {"Enter past the end", {"one"}, 0, 9, "<Enter>", true, {"one", ""}, 1, 0},
        {"Enter in overtype moves to the next line", {"one two", "x"}, 0, 4, "<Enter>", false, {"one two", "x"}, 1, 0},
        {"Enter in overtype on the last line appends", {"one two"}, 0, 4, "<Enter>", false, {"one two", ""}, 1, 0},
        {"Del at the end joins", abc_def, 0, 3, "<Del>", true, {"abcdef"}, 0, 3},
        {"Del past the end joins at the text's end", abc_def, 0, 7, "<Del>", true, {"abcdef"}, 0, 3},
        {"Del at the end in overtype does nothing", abc_def, 0, 3, "<Del>", false, abc_def, 0, 3},
        {"Del inside the text", {"abcd"}, 0, 1, "<Del>", true, {"acd"}, 0, 1},
        {"Del inside the text in overtype", {"abcd"}, 0, 1, "<Del>", false, {"acd"}, 0, 1},
        {"Del at the end of the last line", abc_def, 1, 3, "<Del>", true, abc_def, 1, 3},
        {"Del of an empty line", {"abc", "", "def"}, 1, 0, "<Del>", true, {"abc", "def"}, 1, 0},
        {"Bksp at column 0 joins", abc_def, 1, 0, "<Bksp>", true, {"abcdef"}, 0, 3},
        {"Bksp at column 0 of the first line", abc_def, 0, 0, "<Bksp>", true, abc_def, 0, 0},
        {"Bksp inside the text", {"abcd"}, 0, 2, "<Bksp>", true, {"acd"}, 0, 1},
        {"Bksp past the end only moves", {"abc"}, 0, 6, "<Bksp>", true, {"abc"}, 0, 5},
        {"Bksp right after the text", {"abc"}, 0, 3, "<Bksp>", true, {"ab"}, 0, 2},
        {"Bksp in overtype blanks the character", {"abcd"}, 0, 2, "<Bksp>", false, {"a cd"}, 0, 1},
        {"Bksp in overtype at the end cuts", {"abc"}, 0, 3, "<Bksp>", false, {"ab"}, 0, 2},
        {"Bksp in overtype past the end", {"abc"}, 0, 6, "<Bksp>", false, {"abc"}, 0, 5},
        {"Bksp in overtype at column 0", abc_def, 1, 0, "<Bksp>", false, abc_def, 1, 0},
        {"joins keep 255 characters",
         {std::string(200, 'a'), std::string(100, 'b')},
         0,
         200,
         "<Del>",
         true,
         {std::string(200, 'a') + std::string(55, 'b')},
         0,
         200},
    });
}

TEST(Typing, JoinsMoveTheRowsBelow)
{
    scenario_start();
    setup.insert_mode = 1;
    use_document(numbered_lines(30), 0, 6);
    // The text takes rows 0 to 23 and the status line row 24. Its picture is kept to show that
    // moving the rows above leaves it untouched.
    std::string status = scenario_snapshot().rows[24];
    ScenarioResult r = run_keys("<Del>");
    EXPECT_EQ(trimmed(r.rows[0]), "line 0line 1");
    EXPECT_EQ(trimmed(r.rows[23]), "line 24");
    expect_window_shows_document(r);
    EXPECT_EQ(r.rows[24], status);

    // Bksp on row 5 closes that row; the row below comes up.
    cursor_line = nth_line(4);
    cursor_column = 0;
    r = run_keys("<Bksp>");
    EXPECT_EQ(trimmed(r.rows[3]), "line 4line 5");
    EXPECT_EQ(trimmed(r.rows[4]), "line 6");
    EXPECT_EQ(trimmed(r.rows[23]), "line 25");
    expect_window_shows_document(r);
    EXPECT_EQ(r.cursor_row, 4);
    EXPECT_EQ(r.cursor_column, 7);
    EXPECT_EQ(r.rows[24], status);
}

// The cursor's line is the window's top line and goes into the one above it, which is not on the
// screen. The top must move to the joined line, or the window would start at a line that is no
// longer there.
TEST(Typing, BkspOnTheWindowsFirstRow)
{
    scenario_start();
    setup.insert_mode = 1;
    use_document(numbered_lines(40), 10, 0, 10);
    ScenarioResult r = run_keys("<Bksp>");
    EXPECT_EQ(document_lines()[9], "line 9line 10");
    EXPECT_EQ(top_line, cursor_line);
    EXPECT_EQ(trimmed(r.rows[0]), "line 9line 10");
    EXPECT_EQ(trimmed(r.rows[1]), "line 11");
    expect_window_shows_document(r);
    EXPECT_TRUE(line_store_consistent());
}

// The line joined here lies just below the window, so no visible row closes up and only the last
// row is redrawn.
TEST(Typing, DelOnTheWindowsLastRow)
{
    scenario_start();
    setup.insert_mode = 1;
    use_document(numbered_lines(30), 23, 7);
    ScenarioResult r = run_keys("<Del>");
    EXPECT_EQ(trimmed(r.rows[23]), "line 23line 24");
    expect_window_shows_document(r);
}

TEST(Typing, EnterOpensARowAndScrollsAtTheBottom)
{
    scenario_start();
    setup.insert_mode = 1;
    use_document(numbered_lines(30), 2, 4);
    std::string status = scenario_snapshot().rows[24];
    ScenarioResult r = run_keys("<Enter>");
    EXPECT_EQ(trimmed(r.rows[2]), "line");
    EXPECT_EQ(trimmed(r.rows[3]), " 2");
    EXPECT_EQ(trimmed(r.rows[23]), "line 22");
    expect_window_shows_document(r);
    EXPECT_EQ(r.rows[24], status);
    EXPECT_EQ(r.cursor_row, 4);
    EXPECT_EQ(r.cursor_column, 1);

    // On the window's last row the window moves up by one row.
    use_document(numbered_lines(30), 23, 5);
    r = run_keys("<Enter>");
    // line_number counts from 1, so 2 means the window moved down the document by exactly one
    // line.
    EXPECT_EQ(line_number(top_line), 2);
    EXPECT_EQ(trimmed(r.rows[22]), "line");
    EXPECT_EQ(trimmed(r.rows[23]), "23");
    expect_window_shows_document(r);
    EXPECT_EQ(r.cursor_row, 24);
    EXPECT_EQ(r.rows[24], status);
}

TEST(Typing, InsModeShowsOnTheStatusLine)
{
    scenario_start();
    setup.insert_mode = 0;
    use_document({"abc"}, 0, 0);
    ScenarioResult r = scenario_snapshot();
    // " Ins" takes columns 69 to 72, directly before the percentage, which must read the same
    // after the switch.
    std::string percentage = r.rows[24].substr(73, 6);
    EXPECT_EQ(r.rows[24].substr(69, 4), "    ");

    r = run_keys("<Ins>");
    EXPECT_EQ(int{setup.insert_mode}, 1);
    EXPECT_EQ(r.rows[24].substr(69, 4), " Ins");
    EXPECT_EQ(r.attributes[24][70], 0x70);
    EXPECT_EQ(r.rows[24].substr(73, 6), percentage);

    r = run_keys("<Ins>");
    EXPECT_EQ(int{setup.insert_mode}, 0);
    EXPECT_EQ(r.rows[24].substr(69, 4), "    ");
    EXPECT_EQ(r.attributes[24][70], 0x07);

    // With wrap on, " Wrap" moves left of " Ins".
    setup.word_wrap = 1;
    r = run_keys("<Ins>");
    EXPECT_EQ(r.rows[24].substr(64, 9), " Wrap Ins");
}

// The mode is changed in setup between the keys, without the Ins key, and the next key must
// already follow it: Z replaces the c instead of pushing it on.
TEST(Typing, ScreenAfterTypingInBothModes)
{
    scenario_start();
    setup.insert_mode = 1;
    use_document({"abcd", "next"}, 0, 2);
    ScenarioResult r = run_keys("xy");
    EXPECT_EQ(trimmed(r.rows[0]), "abxycd");
    EXPECT_EQ(r.cursor_column, 5);
    setup.insert_mode = 0;
    r = run_keys("Z");
    EXPECT_EQ(trimmed(r.rows[0]), "abxyZd");
    EXPECT_EQ(trimmed(r.rows[1]), "next");
    EXPECT_EQ(r.cursor_column, 6);
}

// A character typed at column 64 or beyond wraps; one at column 63 still fits. The word it touches
// goes along: g at column 64 joins "bcdef" in columns 59 to 63, and "bcdefg" moves down. With a
// blank column before the cursor the letter moves alone. A typed blank sends the word before it
// down and leaves the cursor one past it, at 6, with no blank stored. Both modes must give the
// same result.
TEST(WordWrap, AtTheDefaultMargin)
{
    scenario_start();
    setup.word_wrap = 1;
    // The texts below are measured for this margin, so with another one the cases would prove
    // nothing.
    ASSERT_EQ(setting_right_margin(), 64);
    const std::string a58(58, 'a');
    const std::string ends_at_62 = a58 + " bcd";    // last character at column 61
    const std::string word_at_59 = a58 + " bcdef";  // 'bcdef' in columns 59 to 63
    for (bool insert : {true, false}) {
        SCOPED_TRACE(insert ? "insert" : "overtype");
        run_edit_cases({
            {"a letter alone moves", {ends_at_62}, 0, 64, "x", insert, {ends_at_62, "x"}, 1, 1},
            {"a letter right after the text moves alone",
             {a58 + " bcde"},
             0,
             64,
             "x",
             insert,
             {a58 + " bcde", "x"},
             1,
             1},
            {"the word the letter belongs to moves", {word_at_59}, 0, 64, "g", insert, {a58, "bcdefg"}, 1, 6},
            {"a blank moves the word before it", {word_at_59}, 0, 64, " ", insert, {a58, "bcdef"}, 1, 6},
            {"no wrap below the margin", {a58}, 0, 63, "x", insert, {a58 + "     x"}, 0, 64},
            {"typing goes on after a wrap", {word_at_59}, 0, 64, "gh", insert, {a58, "bcdefgh"}, 1, 7},
        });
    }
}

// With no blank to break at, the whole word moves and leaves an empty line behind. It is still
// longer than the margin on its new line, so the next letter, typed at column 65, moves it again
// and leaves a second empty line.
TEST(WordWrap, AWordFromColumnZeroMovesWholeEachTime)
{
    scenario_start();
    setup.word_wrap = 1;
    setup.insert_mode = 1;
    const std::string word(64, 'w');
    use_document({word}, 0, 64);
    run_keys("w");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{"", word + "w"}));
    EXPECT_EQ(cursor_line_index(), 1);
    EXPECT_EQ(cursor_column, 65);
    ScenarioResult r = run_keys("w");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{"", "", word + "ww"}));
    EXPECT_EQ(cursor_line_index(), 2);
    EXPECT_EQ(cursor_column, 66);
    expect_window_shows_document(r);
    EXPECT_TRUE(line_store_consistent());
}

// At margin 10 "hello worl" just fits, and the d at column 10 takes "world" down. The apostrophe
// and the full stops do not end a word, so "it's" moves whole. "it's e.g." is 9 long; the blank
// after it only moves the cursor to 10, where the f wraps alone.
TEST(WordWrap, ATypedParagraphAtANarrowMargin)
{
    scenario_start();
    setup.word_wrap = 1;
    setup.right_margin = 10;
    for (bool insert : {true, false}) {
        SCOPED_TRACE(insert ? "insert" : "overtype");
        setup.insert_mode = insert ? 1 : 0;
        use_document({""}, 0, 0);
        ScenarioResult r = run_keys("hello world again, it's e.g. fine");
        EXPECT_EQ(document_lines(), (std::vector<std::string>{"hello", "world", "again,", "it's e.g.", "fine"}));
        EXPECT_EQ(cursor_line_index(), 4);
        EXPECT_EQ(cursor_column, 4);
        expect_window_shows_document(r);
        EXPECT_EQ(r.cursor_row, 5);
        EXPECT_EQ(r.cursor_column, 5);
        EXPECT_TRUE(line_store_consistent());
    }
}

TEST(WordWrap, OnTheWindowsLastRowTheWindowMovesUp)
{
    scenario_start();
    setup.word_wrap = 1;
    setup.insert_mode = 1;
    setup.right_margin = 10;
    std::vector<std::string> lines = numbered_lines(24);
    // Exactly 10 characters in the last of 24 lines: the next letter wraps, and the new line has
    // no row left in the window.
    lines[23] = "abc defghi";
    use_document(lines, 23, 10);
    ScenarioResult r = run_keys("j");
    EXPECT_EQ(line_number(top_line), 2);
    EXPECT_EQ(trimmed(r.rows[22]), "abc");
    EXPECT_EQ(trimmed(r.rows[23]), "defghij");
    expect_window_shows_document(r);
    EXPECT_EQ(r.cursor_row, 24);
    EXPECT_EQ(r.cursor_column, 8);
}

// Preview draws a page break across two rows: underscores after the line above, and a sign in
// place of the form feed. Removing the form feed must therefore redraw the row above as well. Bksp
// in overtype puts a blank in its place, so only there does the text keep a leading blank.
TEST(Typing, PageBreakRemovedInPreview)
{
    scenario_start();
    setup.page_preview = 1;
    struct {
        const char* what;
        bool insert;
        int column;
        const char* keys;
        std::string after;
    } cases[] = {
        {"Del in insert mode", true, 0, "<Del>", "def"},
        {"Del in overtype mode", false, 0, "<Del>", "def"},
        {"Bksp in insert mode", true, 1, "<Bksp>", "def"},
        {"Bksp in overtype mode", false, 1, "<Bksp>", " def"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        setup.insert_mode = c.insert ? 1 : 0;
        // The form feed is a literal of its own because a hex escape takes in every hex digit
        // after it, and d, e and f are hex digits.
        use_document({"abc",
                      "\x0C"
                      "def",
                      "ghi"},
                     1, c.column);
        ScenarioResult r = scenario_snapshot();
        // Without the break on the screen beforehand, its absence after the key would show
        // nothing.
        ASSERT_EQ(r.rows[0].substr(0, 5), "abc__");
        EXPECT_EQ(r.rows[1].substr(0, 4), "\x15"
                                          "def");
        r = run_keys(c.keys);
        EXPECT_EQ(document_lines(), (std::vector<std::string>{"abc", c.after, "ghi"}));
        EXPECT_EQ(trimmed(r.rows[0]), "abc");
        EXPECT_EQ(trimmed(r.rows[1]), c.after);
        EXPECT_TRUE(line_store_consistent());
    }
}

// Each of these commands needs a new record for the split or joined line. When it can't be had,
// text and cursor must stay as they were, with the message as the only trace.
TEST(TypingMemory, BreaksAndJoinsFailWithoutMemory)
{
    scenario_start();
    setup.insert_mode = 1;
    struct {
        const char* what;
        std::vector<std::string> lines;
        int line, column;
        const char* keys;
    } cases[] = {
        {"Enter", {"one two"}, 0, 4, "<Enter>"},
        {"Del join", {"abc", "def"}, 0, 3, "<Del>"},
        {"Bksp join", {"abc", "def"}, 1, 0, "<Bksp>"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        use_document(c.lines, c.line, c.column);
        // Comes after use_document, which needs memory for the lines itself.
        leave_free(0);
        ScenarioResult r = run_keys(c.keys);
        EXPECT_EQ(document_lines(), c.lines);
        EXPECT_EQ(cursor_line_index(), c.line);
        EXPECT_EQ(cursor_column, c.column);
        EXPECT_EQ(r.rows[24].substr(0, 16), " Out of Memory! ");
        expect_window_shows_document(r);
        EXPECT_TRUE(line_store_consistent());
        // Gives the memory back, or the next case could not load its document.
        pool_set_capacity(pool_capacity());
    }
}

// The letter is stored even with nothing free; only the break that should follow fails. The line
// then runs past the margin to 65 characters, and the cursor moves on as after a plain letter.
TEST(TypingMemory, WrapWithoutMemoryKeepsTheCharacter)
{
    scenario_start();
    setup.insert_mode = 1;
    setup.word_wrap = 1;
    const std::string word_at_59 = std::string(58, 'a') + " bcdef";
    use_document({word_at_59}, 0, 64);
    leave_free(0);
    ScenarioResult r = run_keys("g");
    EXPECT_EQ(document_lines(), std::vector<std::string>{word_at_59 + "g"});
    EXPECT_EQ(cursor_line_index(), 0);
    EXPECT_EQ(cursor_column, 65);
    EXPECT_EQ(r.rows[24].substr(0, 16), " Out of Memory! ");
    EXPECT_TRUE(line_store_consistent());

    // With memory back, the next letter wraps the word.
    pool_set_capacity(pool_capacity());
    run_keys("h");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{std::string(58, 'a'), "bcdefgh"}));
    EXPECT_EQ(cursor_column, 7);
}

TEST(TypingMemory, SplitWithoutRoomToTrimStillShowsTheSplit)
{
    // Enter at column 6 of an empty line: the split pads the first part to
    // six blanks; with the old empty record kept as the spare, nothing is
    // left to make the trimmed first part.
    scenario_start();
    setup.insert_mode = 1;
    use_document({""}, 0, 6);
    // The middle number in each bracket is the count of characters: 7 bytes for an empty record
    // and 13 for one of six blanks, 20 in all. That pays for the two parts of the split and
    // nothing after it.
    leave_free((6 + 0 + 1) + (6 + 6 + 1));
    ScenarioResult r = run_keys("<Enter>");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{"", ""}));
    // The split stands although the command failed at its last step, but the cursor does not go on
    // to the new line.
    EXPECT_EQ(cursor_line_index(), 0);
    EXPECT_EQ(cursor_column, 6);
    EXPECT_EQ(r.rows[24].substr(0, 16), " Out of Memory! ");
    expect_window_shows_document(r);
    EXPECT_TRUE(line_store_consistent());

    pool_set_capacity(pool_capacity());
    // The first part must still be usable: x at column 6 gets six blanks before it, and the line
    // below stays empty.
    run_keys("x");
    EXPECT_EQ(document_lines(), (std::vector<std::string>{"      x", ""}));
    EXPECT_TRUE(line_store_consistent());
}
