// The line store: records made from text, the edit buffer, the list
// operations, the document reset, and what happens when the pool runs out.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "platform/device.h"
#include "platform/headless_backend.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "screen/screen_hooks.h"
#include "tests/support/test_helpers.h"
#include "text/cursor_movement.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/view.h"

namespace {

using Lines = std::vector<std::string>;

// Exercises the line store through the global state it works on: the chain of records from
// first_line, the cursor, window and mark references into it, the edit buffer with its dirty flag,
// and the pool the records are taken from. A test usually builds a document with set_document(),
// changes the buffer or the chain, and reads the result back through document() or chain(). The
// fixture resets the state before each test and checks the store's consistency afterwards, so a
// record made by a test must be released or linked somewhere before the test ends.
LineRecord* record_of(const std::string& text)
{
    unsigned char buffer[256] = {};
    // At most 255 bytes are copied into the zeroed buffer, so its last byte stays the closing NUL.
    // Longer text is cut.
    std::memcpy(buffer, text.data(), text.size() < 255 ? text.size() : 255);
    return make_line_of_bytes(buffer);
}

// Replaces the document by the given lines, cursor and window at the first.
void set_document(const Lines& lines)
{
    LineRecord* head = nullptr;
    LineRecord* tail = nullptr;
    for (const std::string& text : lines) {
        LineRecord* line = record_of(text);
        // A failed assertion leaves only this helper, not the test that called it. The old
        // document is still in place then, since it is freed further down.
        ASSERT_NE(line, nullptr);
        if (tail == nullptr)
            head = line;
        else
            tail->next = line;
        tail = line;
    }
    // The old lines go only when the new chain is complete, so the pool has to hold both for a
    // moment. Freeing the edited line also unbinds the edit buffer, so load_line below does not
    // write old text back. The list must have at least one line, because its head becomes
    // first_line.
    free_lines(first_line);
    first_line = top_line = cursor_line = head;
    cursor_column = 0;
    mark_line = nullptr;
    load_line(cursor_line);
}

// Reads each line through line_string, unlike chain(), which takes the bytes stored in the record.
Lines document()
{
    Lines out;
    for (LineRecord* p = first_line; p != nullptr; p = p->next)
        out.emplace_back(line_string(p));
    return out;
}

// Works on any chain, also one that has been taken out of the document. It shows what a record
// really holds, so it can tell a change that was written back from one that is still in the edit
// buffer.
Lines chain(const LineRecord* p)
{
    Lines out;
    for (; p != nullptr; p = p->next)
        out.emplace_back(reinterpret_cast<const char*>(p->text));
    return out;
}

// Counts from 1 and gives nullptr past the end. The tests look lines up again after a change,
// because writing back replaces a record and leaves an older pointer stale.
LineRecord* nth(int n)
{
    LineRecord* p = first_line;
    while (p != nullptr && --n > 0)
        p = p->next;
    return p;
}

std::string buffer_text()
{
    return text_string(edit_buffer, text_length(edit_buffer));
}

// Goes through set_document so that the buffer is bound to a real line and starts out clean.
void load_buffer(const std::string& text)
{
    set_document({text});
}

// The message stays pending until something clears it, so a test that provokes several failures
// has to set pending_message to nullptr between them.
bool out_of_memory_posted()
{
    return pending_message != nullptr && std::string(pending_message) == "Out of Memory!";
}

class LineStore : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The store reports running out of memory on the message line.
        install_screen_hooks();
        headless_install(80, false);
        if (screen_device.columns != 80)
            detect_display();
        window_rows = 24;
        setup = default_setup_record();
        reset_document(DocumentReset::start_up);
        // Cleared last, so that a message posted during the setup is not taken for one from the
        // test.
        pending_message = nullptr;
    }
    void TearDown() override
    {
        // Catches a record that a test or the store has lost, even when the test's own checks did
        // not look for it.
        EXPECT_TRUE(line_store_consistent());
    }
};

TEST_F(LineStore, StartsAsOneEmptyLineInAFreshPool)
{
    EXPECT_EQ(document(), Lines{""});
    EXPECT_EQ(cursor_line, first_line);
    EXPECT_EQ(top_line, first_line);
    EXPECT_EQ(edited_line, first_line);
    EXPECT_FALSE(document_modified);
    // The smallest record: 6 bytes before the text and 1 for the closing NUL.
    EXPECT_EQ(first_line->size, 7);
    EXPECT_EQ(pool_free_bytes(), pool_capacity() - 7);
    EXPECT_EQ(memory_unit, pool_capacity() / 100);
}

TEST_F(LineStore, MakeLineCutsTrailingBlanksFromTheGivenTextUnlessKept)
{
    Char text[256];
    set_chars(text, "abc   ");
    const uint64_t before = pool_free_bytes();
    LineRecord* line = make_line(text);
    ASSERT_NE(line, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(line->text), "abc");
    // The blanks are cut in the caller's array as well as in the record.
    EXPECT_EQ(text_string(text, text_length(text)), "abc");
    EXPECT_EQ(line->size, 6 + 3 + 1);
    EXPECT_EQ(line->next, nullptr);
    EXPECT_EQ(pool_free_bytes(), before - 10);

    Char kept[256];
    set_chars(kept, "abc   ");
    // The flag holds for one record only: make_line clears it, and the third record below, made
    // from the same text, is cut again.
    keep_blanks = true;
    LineRecord* with_blanks = make_line(kept);
    ASSERT_NE(with_blanks, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(with_blanks->text), "abc   ");
    EXPECT_EQ(with_blanks->size, 6 + 6 + 1);
    EXPECT_FALSE(keep_blanks);

    Char again[256];
    set_chars(again, "abc   ");
    LineRecord* cut_again = make_line(again);
    EXPECT_STREQ(reinterpret_cast<char*>(cut_again->text), "abc");

    // A typestyled blank is a character of the text, not a trailing blank.
    Char styled[256];
    // The plain blank at the end is cut, and the cutting stops at the 0xA0 before it.
    set_chars(styled, "a\xA0 ");
    LineRecord* styled_line = make_line(styled);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(styled_line->text)), "a\xA0");

    release_line(line);
    release_line(with_blanks);
    release_line(cut_again);
    release_line(styled_line);
    EXPECT_EQ(pool_free_bytes(), before);
}

// Found by fuzzing (Center on an empty line): the blanks cut from the edit
// buffer stayed behind its end, so a character put further right was
// hidden behind the NUL.
TEST_F(LineStore, BlanksCutByWriteBackLeaveNothingBehindTheBufferEnd)
{
    for (int i = 0; i < 32; i++)
        edit_buffer[i] = ' ';
    // The blanks were stored directly, past buffer_put, so the dirty flag has to be set by hand or
    // write_back would see nothing to do.
    buffer_dirty = 1;
    ASSERT_NE(write_back(cursor_line, nullptr), nullptr);
    EXPECT_EQ(buffer_text(), "");
    // Looks at the whole array, since buffer_text() stops at the first NUL and would not show
    // blanks left behind it.
    for (int i = 0; i < 256; i++)
        ASSERT_EQ(edit_buffer[i], 0) << i;
    EXPECT_EQ(buffer_put('x', 5), 1);
    EXPECT_EQ(buffer_text(), "     x");
}

TEST_F(LineStore, BufferPutFillsGapsAndDropsBlanksAtTheEnd)
{
    // A character beyond the end fills the gap with blanks: "ab" with x at column 5 gives three
    // blanks between. A blank beyond the end adds nothing, and a blank on the last character
    // shortens the line. From column 255 on the result is 0 and the text stays as it was.
    struct Case {
        const char* text;
        int ch;
        int column;
        int result;
        const char* expected;
    } cases[] = {
        {"ab", 'x', 5, 1, "ab   x"}, {"ab", ' ', 5, 1, "ab"},   {"abc", ' ', 2, 1, "ab"},  {"abc", ' ', 1, 1, "a c"},
        {"abc", 'X', 1, 1, "aXc"},   {"abc", 0xA0, 2, 1, "ab"},  // a typestyled blank on the last character too
        {"", 'x', 0, 1, "x"},        {"ab", 'x', 255, 0, "ab"}, {"ab", 'x', 300, 0, "ab"},
    };
    for (const Case& c : cases) {
        load_buffer(c.text);
        EXPECT_EQ(buffer_put(byte_char(static_cast<unsigned char>(c.ch)), c.column), c.result)
            << c.text << " " << c.column;
        EXPECT_EQ(buffer_text(), c.expected) << c.text << " " << c.column;
    }
    load_buffer("");
    // Column 254 is the last usable one: 254 blanks and the x make 255 characters, and the NUL
    // takes the last place of the array.
    EXPECT_EQ(buffer_put('x', 254), 1);
    EXPECT_EQ(buffer_text(), std::string(254, ' ') + "x");
    EXPECT_EQ(edit_buffer[255], 0);
}

TEST_F(LineStore, BufferInsertStopsAtAFullLine)
{
    load_buffer("abc");
    EXPECT_EQ(buffer_insert('X', 1), 1);
    EXPECT_EQ(buffer_text(), "aXbc");
    // The text is 4 characters long, so an insert at column 6 first fills columns 4 and 5 with
    // blanks.
    EXPECT_EQ(buffer_insert('!', 6), 1);
    EXPECT_EQ(buffer_text(), "aXbc  !");

    load_buffer(std::string(255, 'a'));
    // A full line refuses the character. It does not push the last one out.
    EXPECT_EQ(buffer_insert('b', 0), 0);
    EXPECT_EQ(buffer_text(), std::string(255, 'a'));

    // One character below the limit: the first insert still fits and fills the line, the second is
    // refused.
    load_buffer(std::string(254, 'a'));
    EXPECT_EQ(buffer_insert('b', 0), 1);
    EXPECT_EQ(buffer_text(), "b" + std::string(254, 'a'));
    EXPECT_EQ(buffer_insert('c', 0), 0);
    EXPECT_EQ(buffer_text(), "b" + std::string(254, 'a'));
    EXPECT_EQ(edit_buffer[255], 0);
}

TEST_F(LineStore, WriteBackMakesANewRecordOnlyForAChangedEditedLine)
{
    set_document({"one", "two", "three"});
    LineRecord* second = nth(2);
    ASSERT_EQ(set_cursor_line(second), second);
    ASSERT_EQ(load_line(second), 1);

    // Clean buffer: the record itself, nothing else happens.
    EXPECT_EQ(write_back(second, nullptr), second);
    EXPECT_FALSE(document_modified);
    // Not the edited line: the record itself.
    EXPECT_EQ(write_back(nth(1), nullptr), nth(1));

    // The column lies two past the end of "two", so the new text has two blanks before the mark.
    buffer_put('!', 5);
    LineRecord* fresh = write_back(second, first_line);
    ASSERT_NE(fresh, nullptr);
    EXPECT_NE(fresh, second);
    // The changed text went into a new record, so the cursor, the edited line and the link from
    // the line before must all have moved to it. The pointer in second is stale from here on.
    EXPECT_EQ(cursor_line, fresh);
    EXPECT_EQ(edited_line, fresh);
    EXPECT_EQ(buffer_dirty, 0);
    EXPECT_TRUE(document_modified);
    EXPECT_EQ(first_line->next, fresh);
    EXPECT_EQ(document(), (Lines{"one", "two  !", "three"}));
}

TEST_F(LineStore, AnEmptyRecordReplacedBecomesTheSpareAndIsReusedWithoutMemory)
{
    set_document({"a", "", "b"});
    LineRecord* empty = nth(2);
    set_cursor_line(empty);
    load_line(empty);
    buffer_put('x', 0);
    ASSERT_NE(write_back(empty, nullptr), nullptr);
    // The replaced record was an empty one, so it is held back for the next empty line and not
    // returned to the pool.
    EXPECT_EQ(spare_line, empty);

    const uint64_t free_before = pool_free_bytes();
    LineRecord* reused = new_empty_line();
    // Same record, unlinked from its old successor, and the pool's free bytes do not change. This
    // lets an empty line be opened even when memory is short.
    EXPECT_EQ(reused, empty);
    EXPECT_EQ(reused->next, nullptr);
    EXPECT_EQ(spare_line, nullptr);
    EXPECT_EQ(pool_free_bytes(), free_before);

    // The spare is used up now, so this one costs the pool 7 bytes.
    LineRecord* fresh = new_empty_line();
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->size, 7);
    EXPECT_EQ(pool_free_bytes(), free_before - 7);
    // Neither record is linked into the document, so the check after the test would count them as
    // lost.
    release_line(reused);
    release_line(fresh);
}

TEST_F(LineStore, LoadLineWritesBackTheLineBeingLeft)
{
    set_document({"one", "two"});
    buffer_put('!', 3);
    ASSERT_EQ(load_line(nth(2)), 1);
    EXPECT_EQ(edited_line, nth(2));
    EXPECT_EQ(buffer_text(), "two");
    // Read with chain() to show that the change has reached the record itself.
    EXPECT_EQ(chain(first_line), (Lines{"one!", "two"}));
    // Loading the edited line again keeps the buffer as it is.
    buffer_put('?', 0);
    // Reading the record again here would put "two" back over the change that has not been written
    // yet.
    ASSERT_EQ(load_line(nth(2)), 1);
    EXPECT_EQ(buffer_text(), "?wo");
    ASSERT_EQ(load_line(nth(1)), 1);
    EXPECT_EQ(document(), (Lines{"one!", "?wo"}));
}

TEST_F(LineStore, SplitLineKeepsTheBlanksBeforeTheColumn)
{
    // A column past the end pads the first part up to it: "hello world" has 11 characters, so a
    // split at 20 adds 9 blanks. At the end or beyond it the second part is empty, and at column 0
    // the first part is.
    struct Case {
        const char* text;
        int column;
        Lines expected;
    } cases[] = {
        {"hello world", 6, {"hello ", "world"}},           {"hello world", 20, {"hello world         ", ""}},
        {"hello world", 11, {"hello world", ""}},          {"hello world", 0, {"", "hello world"}},
        {"abc", 255, {"abc" + std::string(252, ' '), ""}},
    };
    for (const Case& c : cases) {
        // The extra line shows that the rest of the document stays linked behind the second part.
        set_document({c.text, "next"});
        document_modified = false;
        LineRecord* first = split_line(first_line, c.column);
        ASSERT_NE(first, nullptr) << c.column;
        // Splitting replaces the original record, so the caller has to go on with the returned
        // one.
        EXPECT_EQ(first, first_line);
        Lines expected = c.expected;
        expected.push_back("next");
        EXPECT_EQ(chain(first_line), expected) << c.column;
        EXPECT_TRUE(document_modified);
        EXPECT_FALSE(keep_blanks);
        EXPECT_TRUE(line_store_consistent()) << c.column;
    }
    // The kept blanks are the split's only: the next record made cuts again.
    Char text[256];
    set_chars(text, "x  ");
    LineRecord* line = make_line(text);
    EXPECT_STREQ(reinterpret_cast<char*>(line->text), "x");
    release_line(line);
}

TEST_F(LineStore, SplitLineOfTheCursorLineMovesTheCursorReference)
{
    set_document({"top", "hello world"});
    set_cursor_line(nth(2));
    mark_line = nth(2);
    LineRecord* first = split_line(cursor_line, 6);
    ASSERT_NE(first, nullptr);
    // Cursor and mark were both on the split line, and both end up on its first part.
    EXPECT_EQ(cursor_line, first);
    EXPECT_EQ(mark_line, first);
    EXPECT_EQ(document(), (Lines{"top", "hello ", "world"}));
    mark_line = nullptr;
}

TEST_F(LineStore, JoinLineAppendsTheSuccessorUpTo255Characters)
{
    set_document({"abc", "def", "ghi"});
    set_cursor_line(nth(2));
    // The result is the length of the first line before the join, which is the column where the
    // appended text begins. It is -1 when there is no next line.
    EXPECT_EQ(join_line(first_line), 3);
    EXPECT_EQ(document(), (Lines{"abcdef", "ghi"}));
    EXPECT_EQ(cursor_line, first_line);  // the cursor was on the line that went away
    EXPECT_EQ(join_line(nth(2)), -1);    // the last line

    set_document({std::string(200, 'a'), std::string(100, 'b')});
    // Only 55 of the 100 characters fit after the first 200. The rest is dropped, and the second
    // line goes away all the same.
    EXPECT_EQ(join_line(first_line), 200);
    EXPECT_EQ(document(), (Lines{std::string(200, 'a') + std::string(55, 'b')}));

    set_document({"abc", ""});
    EXPECT_EQ(join_line(first_line), 3);
    EXPECT_EQ(document(), (Lines{"abc"}));
}

TEST_F(LineStore, ReplaceAndDeleteMoveEveryReference)
{
    set_document({"a", "b", "c"});
    LineRecord* b = nth(2);
    cursor_line = top_line = mark_line = b;
    LineRecord* x = record_of("x");
    // With nullptr for the predecessor the store still links the line before to the new record, as
    // the document below shows.
    replace_line(b, x, nullptr, b->next);
    EXPECT_EQ(document(), (Lines{"a", "x", "c"}));
    EXPECT_EQ(cursor_line, x);
    EXPECT_EQ(top_line, x);
    EXPECT_EQ(mark_line, x);
    // replace_line only unlinks the old record, and releasing it is left to the caller.
    // delete_line below does both, so x must not be released again.
    release_line(b);

    delete_line(x, first_line);
    EXPECT_EQ(document(), (Lines{"a", "c"}));
    // The deleted line's references fall back to the line before it, here the first.
    EXPECT_EQ(cursor_line, first_line);
    EXPECT_EQ(top_line, first_line);
    EXPECT_EQ(mark_line, first_line);
    mark_line = nullptr;

    // Removing through replace_line with no new record leaves the
    // predecessor in the line's place, linked to the successor.
    set_document({"a", "b", "c"});
    LineRecord* middle = nth(2);
    cursor_line = middle;
    replace_line(middle, nullptr, nullptr, middle->next);
    EXPECT_EQ(document(), (Lines{"a", "c"}));
    EXPECT_EQ(cursor_line, first_line);
    release_line(middle);

    // The first line replaced: first_line follows.
    LineRecord* y = record_of("y");
    // Kept because replace_line moves first_line, and the old record still has to be released
    // afterwards.
    LineRecord* old_first = first_line;
    replace_line(old_first, y, nullptr, old_first->next);
    EXPECT_EQ(first_line, y);
    EXPECT_EQ(document(), (Lines{"y", "c"}));
    release_line(old_first);
}

// A place outside the line store that holds a document line registers it
// once; replacing or deleting the record moves it like the store's own.
LineRecord* outside_reference = nullptr;
// The comma expression registers the reference while the program's static objects are set up,
// before a test runs. Registering inside the test would add the same place again each time the
// test is repeated.
const bool outside_reference_registered = (register_line_reference(&outside_reference), true);

TEST_F(LineStore, RegisteredReferencesMoveWithTheirRecord)
{
    set_document({"a", "b", "c"});
    LineRecord* b = nth(2);
    // Four references on one record, so that a single replace and a single delete show whether
    // each of them is moved.
    outside_reference = pending_redraw = resume_top = append_hint = b;
    LineRecord* x = record_of("x");
    replace_line(b, x, nullptr, b->next);
    release_line(b);
    for (LineRecord* reference : {outside_reference, pending_redraw, resume_top, append_hint})
        EXPECT_EQ(reference, x);

    delete_line(x, first_line);
    for (LineRecord* reference : {outside_reference, pending_redraw, resume_top, append_hint})
        EXPECT_EQ(reference, first_line);
    // outside_reference outlives the test, so it must not go on pointing at a line of this
    // document.
    outside_reference = pending_redraw = resume_top = append_hint = nullptr;
}

TEST_F(LineStore, DetachLinesTakesARangeOutOfTheDocument)
{
    set_document({"1", "2", "3", "4", "5"});
    // The cursor is put on a line that is not taken, as detach_lines expects of its callers.
    set_cursor_line(nth(5));
    document_modified = false;
    LineRecord* taken = detach_lines(2, nth(2));
    EXPECT_EQ(chain(taken), (Lines{"2", "3"}));
    EXPECT_EQ(document(), (Lines{"1", "4", "5"}));
    EXPECT_TRUE(document_modified);
    // The chain taken out belongs to the caller, who must free it or keep it.
    free_lines(taken);

    // Fewer lines than asked for: up to the end; references to the first
    // taken line move to its predecessor (callers move the cursor out first).
    top_line = nth(2);
    set_cursor_line(first_line);
    // The document is now 1, 4, 5, so ten lines are asked for where only two are left.
    taken = detach_lines(10, nth(2));
    EXPECT_EQ(chain(taken), (Lines{"4", "5"}));
    EXPECT_EQ(document(), (Lines{"1"}));
    EXPECT_EQ(top_line, first_line);
    EXPECT_EQ(first_line->next, nullptr);
    free_lines(taken);
}

TEST_F(LineStore, DetachingEveryLineLeavesANewEmptyDocument)
{
    set_document({"1", "2", "3"});
    LineRecord* old_first = first_line;
    LineRecord* taken = detach_lines(3, first_line);
    // The old records are handed over as they are, so the empty line left behind has to be a new
    // record.
    EXPECT_EQ(taken, old_first);
    EXPECT_EQ(chain(taken), (Lines{"1", "2", "3"}));
    EXPECT_EQ(document(), Lines{""});
    EXPECT_EQ(cursor_line, first_line);
    EXPECT_EQ(top_line, first_line);
    EXPECT_TRUE(document_modified);
    paste_buffer = taken;  // kept like a cut block, so the books balance
    EXPECT_TRUE(line_store_consistent());
}

TEST_F(LineStore, DetachingAChangedEditedLineTakesItsNewText)
{
    set_document({"1", "2", "3"});
    set_cursor_line(nth(2));
    load_line(nth(2));
    buffer_put('!', 1);
    // Set directly on purpose: set_cursor_line would write the changed buffer back first, and here
    // detach_lines has to do that itself.
    cursor_line = first_line;
    LineRecord* taken = detach_lines(1, nth(2));
    EXPECT_EQ(chain(taken), Lines{"2!"});
    EXPECT_EQ(document(), (Lines{"1", "3"}));
    paste_buffer = taken;
}

// A 10-line document; a window row of 0 means the line lies outside the
// window, so the backward search starts at the first line.
TEST_F(LineStore, MoveLinesStopsAtEitherEndOfTheDocument)
{
    set_document({"1", "2", "3", "4", "5", "6", "7", "8", "9", "10"});
    struct Case {
        int top;
        int from;
        long count;
        int expected;
    } cases[] = {
        {1, 3, -5, 1},  {1, 3, -2, 1},   {1, 3, -1, 2}, {1, 7, -2, 5},  {5, 7, -2, 5},  {6, 7, -2, 5}, {8, 7, -3, 4},
        {1, 10, -9, 1}, {1, 10, -10, 1}, {1, 1, -1, 1}, {1, 4, 50, 10}, {1, 10, 1, 10}, {1, 2, 3, 5},  {1, 6, 0, 6},
    };
    for (const Case& c : cases) {
        top_line = nth(c.top);
        EXPECT_EQ(move_lines(nth(c.from), c.count), nth(c.expected))
            << "top " << c.top << " from " << c.from << " by " << c.count;
    }
    top_line = first_line;
    EXPECT_EQ(move_lines(nullptr, -3), nullptr);
}

TEST_F(LineStore, LineNumbersCountPastThe16BitRange)
{
    // More than 32767, the largest signed 16-bit number, so a count kept in 16 signed bits would
    // go wrong.
    const int count = 40000;
    Lines lines(count, "x");
    set_document(lines);
    EXPECT_EQ(line_number(first_line), 1);
    // One step more than there are lines ahead, so the move stops at the last line, number 40000.
    LineRecord* last = move_lines(first_line, count);
    EXPECT_EQ(line_number(last), count);
    EXPECT_EQ(line_number(move_lines(first_line, 32767)), 32768);
    EXPECT_EQ(count_lines(first_line, last), count);
    // With nullptr as the end the count runs one past the last line.
    EXPECT_EQ(count_lines(first_line, nullptr), count + 1);
    EXPECT_EQ(count_lines(last, last), 1);

    // count_from's own limit: the count, limit + 1 past it, 0 when not met.
    EXPECT_EQ(count_from(nth(5), first_line, 5), 5);
    EXPECT_EQ(count_from(nth(6), first_line, 5), 6);
    EXPECT_EQ(count_from(nth(600), first_line, 5), 6);
    EXPECT_EQ(count_from(first_line, nth(2), 100000), 0);
    // What is not a line of the document has the number 0.
    EXPECT_EQ(line_number(paste_buffer), 0);
}

TEST_F(LineStore, LastWindowLineIsRowNOrNone)
{
    set_document(Lines(30, "x"));
    top_line = nth(2);
    EXPECT_EQ(last_window_line(), nth(25));
    top_line = nth(8);
    EXPECT_EQ(last_window_line(), nullptr);
    top_line = nth(7);
    EXPECT_EQ(last_window_line(), nth(30));
}

TEST_F(LineStore, PreviousLineSearchesFromTheWindowOrTheStart)
{
    set_document(Lines(50, "x"));
    top_line = nth(20);
    EXPECT_EQ(previous_line(nth(25)), nth(24));
    // The line before the top line lies outside the window, so a search that starts at the top
    // line would never meet it.
    EXPECT_EQ(previous_line(nth(20)), nth(19));
    EXPECT_EQ(previous_line(nth(10)), nth(9));
    EXPECT_EQ(previous_line(first_line), nullptr);
}

TEST_F(LineStore, SetCursorLineAndAppendLine)
{
    set_document({"a", "b"});
    buffer_put('!', 1);
    EXPECT_EQ(set_cursor_line(nth(2)), nth(2));
    // Moving the cursor wrote the changed first line back on the way.
    EXPECT_EQ(document(), (Lines{"a!", "b"}));
    // A record that could not be made may be passed on directly: nothing is appended and the
    // result is nullptr again.
    EXPECT_EQ(append_line(nullptr), nullptr);
    LineRecord* c = record_of("c");
    EXPECT_EQ(append_line(c), c);
    EXPECT_EQ(cursor_line, c);
    EXPECT_EQ(document(), (Lines{"a!", "b", "c"}));
}

TEST_F(LineStore, OpenLineBeforeCursorLinksAnEmptyCursorLineInFront)
{
    // In front of the first line: the new line becomes the first.
    set_document({"a", "b"});
    buffer_put('!', 1);
    // Starts out as a real line, so the check below proves that the call itself sets it to nullptr
    // when there is no line in front.
    LineRecord* predecessor = nth(2);
    ASSERT_TRUE(open_line_before_cursor(&predecessor));
    EXPECT_EQ(predecessor, nullptr);
    EXPECT_EQ(cursor_line, first_line);
    EXPECT_EQ(document(), (Lines{"", "a!", "b"}));
    // In the middle: after the line before the cursor line.
    set_cursor_line(nth(3));
    ASSERT_TRUE(open_line_before_cursor(&predecessor));
    EXPECT_EQ(predecessor, nth(2));
    // The new line took the place of "b", which moved down to fourth.
    EXPECT_EQ(cursor_line, nth(3));
    EXPECT_EQ(document(), (Lines{"", "a!", "", "b"}));
}

TEST_F(LineStore, OpenLineBeforeCursorWithNoMemoryLeavesTheDocument)
{
    set_document({"a", "b"});
    // A spare empty record would be handed out without any memory, and the failure wanted here
    // would not happen.
    ASSERT_EQ(spare_line, nullptr);
    leave_free(0);
    LineRecord* predecessor = nullptr;
    EXPECT_FALSE(open_line_before_cursor(&predecessor));
    EXPECT_TRUE(out_of_memory_posted());
    EXPECT_EQ(document(), (Lines{"a", "b"}));
    EXPECT_EQ(cursor_line, first_line);
}

TEST_F(LineStore, ResetWithoutOpenFilesDiscardsThePasteBufferAndMeasuresMemory)
{
    set_document({"a", "b"});
    paste_buffer = record_of("pasted");
    // Changed before the reset so that the figures below show memory being measured anew.
    pool_set_capacity(pool_capacity() / 2);
    document_modified = true;
    reset_document(DocumentReset::erase);
    EXPECT_EQ(paste_buffer, nullptr);
    EXPECT_EQ(document(), Lines{""});
    EXPECT_FALSE(document_modified);
    EXPECT_EQ(pool_free_bytes(), pool_capacity() / 2 - 7);
    EXPECT_EQ(memory_unit, pool_capacity() / 2 / 100);
}

// After a whole-pool reset nothing may point into the discarded records.
TEST_F(LineStore, ResetForgetsEveryReferenceIntoTheOldDocument)
{
    set_document({"a", "b", "c"});
    set_cursor_line(nth(3));
    // The cursor is on the last line, so going forward has to append one.
    ASSERT_EQ(advance_line(0), 1);  // appends, and remembers the predecessor
    ASSERT_NE(append_hint, nullptr);
    mark_line = nth(2);
    mark_column = 1;
    // These point at records that the reset throws away. If one were left, the next use would read
    // memory that by then belongs to other lines.
    pending_redraw = resume_top = nth(2);
    first_column = 40;
    reset_document(DocumentReset::erase);
    EXPECT_EQ(append_hint, nullptr);
    EXPECT_EQ(mark_line, nullptr);
    EXPECT_EQ(pending_redraw, nullptr);
    EXPECT_EQ(resume_top, nullptr);
    EXPECT_EQ(first_column, 0);
    EXPECT_EQ(edited_line, first_line);
    EXPECT_EQ(cursor_column, 0);
}

// An open file's buffer lives in the pool too (a print job's streams): the
// document's lines then go one by one and the paste buffer stays.
TEST_F(LineStore, ResetWithAnOpenFileBufferReleasesLinesOneByOne)
{
    set_document({"a", "b"});
    paste_buffer = record_of("pasted");
    // Stands for a block in the pool that is no line record. Emptying the whole pool would take it
    // away from its owner.
    void* file_buffer = pool_alloc(4096);
    ASSERT_NE(file_buffer, nullptr);
    std::memset(file_buffer, 'z', 4096);
    const uint32_t unit = memory_unit;
    reset_document(DocumentReset::erase);
    ASSERT_NE(paste_buffer, nullptr);
    EXPECT_STREQ(reinterpret_cast<char*>(paste_buffer->text), "pasted");
    EXPECT_EQ(document(), Lines{""});
    // The pool was not emptied, so the unit is not measured again.
    EXPECT_EQ(memory_unit, unit);
    // The last byte of the block, still as it was filled, shows that the new document was not laid
    // over it.
    EXPECT_EQ(static_cast<unsigned char*>(file_buffer)[4095], 'z');
    EXPECT_TRUE(line_store_consistent());
    pool_release(file_buffer, 4096);

    // Mode 1 keeps the paste buffer whatever is open.
    reset_document(DocumentReset::release_lines);
    EXPECT_NE(paste_buffer, nullptr);
}

TEST_F(LineStore, AFailedWriteBackKeepsTheCursorAndTheChanges)
{
    set_document({"one", "two"});
    buffer_put('!', 3);
    leave_free(4);  // "one!" needs 11
    EXPECT_EQ(write_back(cursor_line, nullptr), nullptr);
    EXPECT_TRUE(out_of_memory_posted());
    // The result is the line the cursor is on afterwards, so a caller sees the failure by getting
    // back a line other than the one asked for.
    EXPECT_EQ(set_cursor_line(nth(2)), first_line);
    EXPECT_EQ(cursor_line, first_line);
    EXPECT_EQ(load_line(nth(2)), 0);
    EXPECT_EQ(edited_line, first_line);
    // The change now exists only in the edit buffer, so the buffer must stay bound to its line and
    // stay dirty. The stored text below is still the old one.
    EXPECT_EQ(buffer_text(), "one!");
    EXPECT_NE(buffer_dirty, 0);
    EXPECT_EQ(chain(first_line), (Lines{"one", "two"}));
    EXPECT_TRUE(line_store_consistent());

    // Lifts the limit set by leave_free. The same move then succeeds and writes the kept change
    // back.
    pool_set_capacity(pool_capacity());
    EXPECT_EQ(set_cursor_line(nth(2)), nth(2));
    EXPECT_EQ(document(), (Lines{"one!", "two"}));
}

TEST_F(LineStore, OutOfMemoryLeavesSplitAndJoinUndone)
{
    set_document({"hello world", "x"});
    // The two parts need 12 and 13 bytes and 15 are free, so the split fails halfway. The part
    // already made must be released again, which the consistency check below would notice.
    leave_free(6 + 5 + 1 + 3);  // room for "world" but not for "hello " too
    EXPECT_EQ(split_line(first_line, 6), nullptr);
    EXPECT_TRUE(out_of_memory_posted());
    EXPECT_EQ(document(), (Lines{"hello world", "x"}));
    EXPECT_EQ(buffer_dirty, 0);
    EXPECT_TRUE(line_store_consistent());

    // The message from the split would otherwise still be pending and make the next check pass by
    // itself.
    pending_message = nullptr;
    leave_free(3);
    EXPECT_EQ(join_line(first_line), -1);
    EXPECT_TRUE(out_of_memory_posted());
    EXPECT_EQ(document(), (Lines{"hello world", "x"}));
    // The buffer holds the first line's own text again, with nothing of the second line left in
    // it, and counts as unchanged.
    EXPECT_EQ(buffer_text(), "hello world");
    EXPECT_EQ(buffer_dirty, 0);

    pending_message = nullptr;
    // One byte less than the 7 an empty record takes.
    leave_free(6);
    EXPECT_EQ(new_empty_line(), nullptr);
    EXPECT_TRUE(out_of_memory_posted());
    Char text[256];
    set_chars(text, "abc  ");
    EXPECT_EQ(make_line(text), nullptr);
    EXPECT_EQ(text_string(text, text_length(text)), "abc  ");  // left as it was
    pool_set_capacity(pool_capacity());
}

TEST_F(LineStore, DetachingEveryLineWithNoMemoryChangesNothing)
{
    set_document({"1", "2"});
    // Taking out the whole document needs a new empty line to put in its place. That line cannot
    // be made here, so the call must give up before it unlinks anything.
    leave_free(0);
    LineRecord* old_first = first_line;
    EXPECT_EQ(detach_lines(2, first_line), nullptr);
    EXPECT_TRUE(out_of_memory_posted());
    EXPECT_EQ(first_line, old_first);
    EXPECT_EQ(document(), (Lines{"1", "2"}));
    pool_set_capacity(pool_capacity());
}

TEST_F(LineStore, ConsistencyCheckFindsLostAndMalformedRecords)
{
    set_document({"a", "bb", "ccc"});
    EXPECT_TRUE(line_store_consistent());

    // Takes memory from the pool but is in no chain, so the records found no longer add up to the
    // bytes in use.
    LineRecord* lost = record_of("lost");
    EXPECT_FALSE(line_store_consistent());
    release_line(lost);
    EXPECT_TRUE(line_store_consistent());

    const uint16_t size = nth(2)->size;
    nth(2)->size = static_cast<uint16_t>(size + 1);
    EXPECT_FALSE(line_store_consistent());
    // Put back before the test ends, because the size also decides how many bytes go back to the
    // pool when the record is released.
    nth(2)->size = size;

    // A changed buffer not marked dirty would never be written back.
    edit_buffer[0] = 'z';
    EXPECT_FALSE(line_store_consistent());
    // The buffer is equal to its record again, so a clean flag is right once more.
    edit_buffer[0] = 'a';
    EXPECT_TRUE(line_store_consistent());
}

TEST_F(LineStore, ReleasingTheEditedLineUnbindsTheBuffer)
{
    set_document({"a", "b"});
    LineRecord* taken = detach_lines(1, nth(2));
    // Binds the edit buffer to a record that is no longer part of the document.
    load_line(taken);
    cursor_line = first_line;
    free_lines(taken);
    // The pool may hand the same address to the next record. If edited_line still held it, the
    // buffer's old text would be taken for that of the new line.
    EXPECT_EQ(edited_line, nullptr);
    // A new record at the same place is read from its own text.
    LineRecord* fresh = record_of("new");
    EXPECT_EQ(line_string(fresh), "new");
    release_line(fresh);
}

}  // namespace
