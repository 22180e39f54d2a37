// The text window on the headless screen: line drawing (typestyle, page
// breaks, selection, page-end marks), redraw that gives way to keys,
// keeping the cursor in view, and the row-scrolling operations.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "platform/device.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "screen/screen_hooks.h"
#include "screen/text_window.h"
#include "tests/support/test_helpers.h"
#include "text/cursor_movement.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/repeat_count.h"
#include "text/typing.h"
#include "text/view.h"

namespace {

// Puts device, window size, setup and document into a known state; the tests call it first, and
// again in loops over widths or colours. The memory unit is taken last, after reset_document has
// used what it needs from the pool.
void start_screen(int width, bool colour = false)
{
    // The text layer draws through the screen's hooks.
    install_screen_hooks();
    headless_install(width, colour);
    // Detection is needed just when the device does not yet have the wanted width, as after a test
    // that used the other one.
    if (screen_device.columns != width)
        detect_display();
    // In 40 columns row 24 is kept for messages, so the text window has one row less.
    window_rows = width >= 80 ? 24 : 23;
    // The attribute sits in the high byte: typestyled cells get 0x0F in colour and 0x01 in
    // monochrome.
    highlight_attribute = colour ? 0x0F00 : 0x0100;
    setup = default_setup_record();
    reset_document(DocumentReset::start_up);
    memory_unit = pool_free_bytes() / 100;  // "100%" whatever the empty line cost
}

// Takes row and column counted from 1, as the output position does, while grid_cells counts from
// 0.
uint8_t attr(int row, int column)
{
    return cell_attribute(grid_cells[row - 1][column - 1]);
}

// 'r' for each reverse-video cell of columns 1..count of a row, '.' otherwise.
std::string reverse_map(int row, int count)
{
    std::string s;
    // 0x70 is the reverse look by itself, so highlighted cells count as '.' here.
    for (int c = 1; c <= count; ++c)
        s += attr(row, c) == 0x70 ? 'r' : '.';
    return s;
}

LineRecord* make_text_line(const std::string& text)
{
    // The zeroed buffer supplies the terminator: at most 255 bytes are copied, which leaves the
    // last one 0.
    unsigned char buffer[256] = {};
    std::memcpy(buffer, text.data(), text.size() < 255 ? text.size() : 255);
    LineRecord* line = make_line_of_bytes(buffer);
    EXPECT_NE(line, nullptr);
    return line;
}

// Replaces the document by these lines; cursor and window at the first.
std::vector<LineRecord*> set_document(const std::vector<std::string>& texts)
{
    // Links the lines forwards with next and leaves the predecessor links to tests that need them,
    // which call link_lines. At least one text is required, since the first line becomes top and
    // cursor line.
    std::vector<LineRecord*> lines;
    for (const std::string& t : texts) {
        LineRecord* line = make_text_line(t);
        if (!lines.empty())
            lines.back()->next = line;
        lines.push_back(line);
    }
    first_line = top_line = cursor_line = lines.front();
    // No line counts as being edited now, so drawing takes the text from the new records and not
    // from an edit buffer filled for the previous document.
    edited_line = nullptr;
    buffer_dirty = 0;
    cursor_column = 0;
    first_column = 0;
    // The mark and an unfinished redraw would otherwise still point at lines of the previous
    // document.
    mark_line = nullptr;
    pending_redraw = nullptr;
    return lines;
}

// The text tells a line's place: lines[i] reads "line i+1", so a row's content shows which line
// was drawn there.
std::vector<LineRecord*> numbered_document(int count)
{
    std::vector<std::string> texts;
    for (int i = 1; i <= count; ++i)
        texts.push_back("line " + std::to_string(i));
    return set_document(texts);
}

// Drawing gives way while a key waits, so tests that go on with an interrupted redraw empty the
// queue first.
void drain_keys()
{
    while (key_ready())
        read_key();
}

}  // namespace

TEST(TextWindow, WindowHeightFollowsTheWidth)
{
    for (int w : {80, 40}) {
        start_screen(w);
        auto lines = numbered_document(30);
        redraw_from(top_line);
        const int n = w >= 80 ? 24 : 23;
        EXPECT_EQ(trimmed(row_text(n)), "line " + std::to_string(n)) << w;
        // The line at index n - 1 fills the last window row, and the next one is outside, which is
        // reported as row 0.
        EXPECT_EQ(window_row(lines[n - 1]), n) << w;
        EXPECT_EQ(window_row(lines[n]), 0) << w;
        if (w < 80) {
            EXPECT_EQ(trimmed(row_text(24)), "") << "message row stays clear";
        }
        EXPECT_EQ(last_window_line(), lines[n - 1]);
    }
}

TEST(TextWindow, WindowRowAndVisibility)
{
    start_screen(80);
    auto lines = numbered_document(40);
    // With index 5 on row 1, row 24 holds index 28. First column 20 and a width of 80 make text
    // columns 20 to 99 visible.
    top_line = lines[5];
    first_column = 20;
    EXPECT_EQ(window_row(lines[5]), 1);
    EXPECT_EQ(window_row(lines[28]), 24);
    EXPECT_EQ(window_row(lines[4]), 0);   // above
    EXPECT_EQ(window_row(lines[29]), 0);  // below
    EXPECT_EQ(window_row(nullptr), 0);
    EXPECT_EQ(is_visible(lines[6], 20), 1);
    EXPECT_EQ(is_visible(lines[6], 99), 1);
    EXPECT_EQ(is_visible(lines[6], 19), 0);
    EXPECT_EQ(is_visible(lines[6], 100), 0);
    EXPECT_EQ(is_visible(lines[2], 30), 0);
}

TEST(DrawLine, FormFeedShowsTheSectionSignThenTheText)
{
    start_screen(80);
    // The literal is split because the C of "Chapter" is a hex digit and would join the escape.
    set_document({"\x0C"
                  "Chapter 2",
                  "after"});
    redraw_from(top_line);
    EXPECT_EQ(grid_cells[0][0], glyph_cell(0x15, attr_normal));
    EXPECT_EQ(trimmed(row_text(1)).substr(1), "Chapter 2");
    EXPECT_EQ(trimmed(row_text(2)), "after");
}

TEST(DrawLine, TypestyledCharactersUseTheHighlightAttribute)
{
    for (bool colour : {false, true}) {
        start_screen(80, colour);
        std::string text = "a";
        // The high bit marks a typestyled character. The blank is marked too, since its cell must
        // take the highlight although no glyph shows it.
        text += static_cast<char>(0x80 | 'b');
        text += static_cast<char>(0x80 | ' ');
        text += "c";
        set_document({text});
        draw_line(top_line, false);
        EXPECT_EQ(trimmed(row_text(1)), "ab c");
        EXPECT_EQ(attr(1, 1), 0x07);
        EXPECT_EQ(attr(1, 2), colour ? 0x0F : 0x01);
        EXPECT_EQ(attr(1, 3), colour ? 0x0F : 0x01);
        EXPECT_EQ(attr(1, 4), 0x07);
    }
}

TEST(DrawLine, EditedLineIsDrawnFromTheEditBuffer)
{
    start_screen(80);
    auto lines = set_document({"record text"});
    // Makes the record the edited line; the buffer is then given other text, so the row shows
    // which of the two was drawn.
    load_line(lines[0]);
    chars_of_bytes(reinterpret_cast<const unsigned char*>("buffer text"), edit_buffer);
    buffer_dirty = 1;
    draw_line(lines[0], false);
    EXPECT_EQ(trimmed(row_text(1)), "buffer text");
}

TEST(DrawLine, ShiftedViewShowsFromFirstColumnAndCutsAtTheEdge)
{
    start_screen(40);
    std::string text;
    for (int i = 0; i < 200; ++i)
        text += static_cast<char>('A' + i % 26);
    set_document({text, "short"});
    // The first row shows characters 60 to 99 of the long line. "short" ends before column 60 and
    // leaves its row blank.
    first_column = 60;
    redraw_from(top_line);
    EXPECT_EQ(row_text(1), text.substr(60, 40));
    EXPECT_EQ(trimmed(row_text(2)), "");  // nothing of it is visible
}

TEST(DrawLine, RedrawAtTheLastColumnBlanksTheCellLeftBehind)
{
    start_screen(80);
    auto lines = set_document({std::string(80, 'x')});
    draw_line(lines[0], false);
    ASSERT_EQ(row_text(1), std::string(80, 'x'));
    load_line(lines[0]);
    // A zero ends the text, which is now 79 characters long.
    edit_buffer[79] = 0;  // Del on the last visible character
    buffer_dirty = 1;
    // The output position is the cell that lost its character, also the last of the row. No text
    // is left to write there, yet the old x must go.
    set_output_position(1, 80);
    draw_line(lines[0], true);
    EXPECT_EQ(row_text(1), std::string(79, 'x') + " ");
}

TEST(Selection, SpanOfOneLineAndOfLinesAroundTheEnds)
{
    start_screen(80);
    auto lines = numbered_document(6);
    int s = -99, e = -99;

    // Mark and cursor on one line, either order.
    cursor_line = mark_line = lines[1];
    // The block runs from the smaller column up to but not including the larger: 2 and 7 give 2 to
    // 6 in either order, and equal columns give no block.
    mark_column = 2;
    cursor_column = 7;
    EXPECT_EQ(selection_span(lines[1], &s, &e), 1);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 6);
    mark_column = 7;
    cursor_column = 2;
    EXPECT_EQ(selection_span(lines[1], &s, &e), 1);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 6);
    cursor_column = 7;
    EXPECT_EQ(selection_span(lines[1], &s, &e), 0);
    // Spans are counted from the first visible column, so 2 to 6 becomes -2 to 2 and a start left
    // of the view is negative.
    first_column = 4;
    cursor_column = 2;
    EXPECT_EQ(selection_span(lines[1], &s, &e), 1);
    EXPECT_EQ(s, -2);
    EXPECT_EQ(e, 2);
    first_column = 0;

    // Mark on line 2 column 3, cursor on line 5 column 0.
    mark_line = lines[1];
    mark_column = 3;
    cursor_line = lines[4];
    cursor_column = 0;
    // Line indexes count from 0. An end of 0x7FFF means that the block goes on past this line. A
    // cursor at column 0 still makes its line part of the block, with the empty span 0 to -1.
    struct Case {
        int line;
        int result, s, e;
    };
    for (Case c : std::vector<Case>{{0, 0, 0, 0}, {1, 1, 3, 0x7FFF}, {2, 1, 0, 0x7FFF}, {4, 1, 0, -1}, {5, 0, 0, 0}}) {
        // Values no span here has, so a result left unset fails the comparison.
        s = e = -99;
        EXPECT_EQ(selection_span(lines[c.line], &s, &e), c.result) << c.line;
        if (c.result) {
            EXPECT_EQ(s, c.s) << c.line;
            EXPECT_EQ(e, c.e) << c.line;
        }
    }
    // The same block with the ends exchanged.
    std::swap(mark_line, cursor_line);
    std::swap(mark_column, cursor_column);
    EXPECT_EQ(selection_span(lines[1], &s, &e), 1);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(selection_span(lines[4], &s, &e), 1);
    EXPECT_EQ(e, -1);
    mark_line = nullptr;
    EXPECT_EQ(selection_span(lines[2], &s, &e), 0);
}

// With the predecessor links in place the block's ends are found by walking
// both ways from the drawn line; every line's span must be what the lines'
// order gives, the mark above or below the cursor, near or far.
TEST(Selection, SpanFromTheLinksAgreesWithTheLinesOrder)
{
    start_screen(80);
    auto lines = numbered_document(40);
    // Adds the predecessor links that set_document leaves out, so that the search can go backwards
    // from a line as well.
    for (size_t i = 1; i < lines.size(); ++i)
        link_lines(lines[i - 1], lines[i]);
    // Pairs in both orders: a few lines apart, at the two ends of the document, and on
    // neighbouring lines.
    struct {
        int mark, mark_col, cursor, cursor_col;
    } cases[] = {{3, 2, 9, 4}, {9, 4, 3, 2}, {0, 1, 39, 3}, {39, 3, 0, 1}, {20, 0, 21, 5}, {21, 5, 20, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "mark " << c.mark << ", cursor " << c.cursor);
        mark_line = lines[c.mark];
        mark_column = c.mark_col;
        cursor_line = lines[c.cursor];
        cursor_column = c.cursor_col;
        const int low = std::min(c.mark, c.cursor);
        const int high = std::max(c.mark, c.cursor);
        const int low_col = low == c.mark ? c.mark_col : c.cursor_col;
        const int high_col = high == c.mark ? c.mark_col : c.cursor_col;
        for (int i = 0; i < 40; ++i) {
            int s = -1;
            int e = -1;
            const int shown = selection_span(lines[i], &s, &e);
            if (i < low || i > high) {
                EXPECT_EQ(shown, 0) << "line " << i;
                continue;
            }
            EXPECT_EQ(shown, 1) << "line " << i;
            EXPECT_EQ(s, i == low ? low_col : 0) << "line " << i;
            EXPECT_EQ(e, i == high ? high_col - 1 : 0x7FFF) << "line " << i;
        }
    }
    mark_line = nullptr;
}

TEST(Selection, BlockAcrossThreeLinesIsDrawnReversed)
{
    for (bool mark_first : {true, false}) {
        start_screen(80);
        auto lines = set_document({"first line text", "middle", "last line", "after"});
        LineRecord* from = lines[0];
        LineRecord* to = lines[2];
        if (mark_first) {
            // The first text has 15 characters, so from column 5 on ten cells are reversed and the
            // blanks after the text are not. The last line is reversed for columns 0 to 2.
            mark_line = from, mark_column = 5, cursor_line = to, cursor_column = 3;
        } else {
            cursor_line = from, cursor_column = 5, mark_line = to, mark_column = 3;
        }
        redraw_from(top_line);
        EXPECT_EQ(reverse_map(1, 17), ".....rrrrrrrrrr..") << mark_first;
        EXPECT_EQ(reverse_map(2, 8), "rrrrrr..") << mark_first;
        EXPECT_EQ(reverse_map(3, 10), "rrr.......") << mark_first;
        EXPECT_EQ(reverse_map(4, 6), "......") << mark_first;
        EXPECT_EQ(trimmed(row_text(1)), "first line text");
    }

    // Mark and cursor at the same place: nothing reversed.
    start_screen(80);
    auto lines = set_document({"first line text", "middle"});
    // An empty block must leave the row as it is without a mark.
    mark_line = cursor_line = lines[0];
    mark_column = cursor_column = 4;
    redraw_from(top_line);
    EXPECT_EQ(reverse_map(1, 16), std::string(16, '.'));
}

TEST(Selection, EmptyLineInsideTheBlockShowsOneReversedBlank)
{
    start_screen(80);
    auto lines = set_document({"abc", "", "def"});
    mark_line = lines[0];
    mark_column = 1;
    cursor_line = lines[2];
    cursor_column = 2;
    redraw_from(top_line);
    // One reversed blank keeps the block visible on a line that has no characters to reverse.
    EXPECT_EQ(reverse_map(2, 3), "r..");
    EXPECT_EQ(trimmed(row_text(2)), "");
    // The reverse look used for that blank must be switched off again, or later output would
    // inherit it.
    EXPECT_FALSE(screen_device.reversed);
    // The cursor's own line ends the block before column 2.
    EXPECT_EQ(reverse_map(3, 4), "rr..");
}

TEST(Selection, TypestyledCharactersInTheBlockShowReversed)
{
    start_screen(80, true);
    std::string text = "x";
    text += static_cast<char>(0x80 | 'y');
    auto lines = set_document({text});
    // The cursor line is already this one, set by set_document, so the mark and the two columns
    // complete the block.
    mark_line = lines[0];
    mark_column = 0;
    cursor_column = 2;
    draw_line(lines[0], false);
    EXPECT_EQ(grid_cells[0][0], glyph_cell('x', attr_reverse));
    // Reverse replaces the highlight instead of being combined with it.
    EXPECT_EQ(grid_cells[0][1], glyph_cell('y', attr_reverse));
}

TEST(PageEnd, MarksEveryFullPageAndBeforeFormFeeds)
{
    start_screen(80);
    setup.body_lines = 56;
    setup.line_spacing = 2;
    setup.page_preview = 1;
    {
        auto lines = numbered_document(100);
        for (int i = 1; i <= 100; ++i) {
            const long expected = i == 28 ? 1 : i == 56 ? 2 : i == 84 ? 3 : 0;
            EXPECT_EQ(page_end_number(lines[i - 1]), expected) << "line " << i;
        }
    }
    {
        // A form-feed line starts a new page; the line before it ends one.
        std::vector<std::string> texts;
        for (int i = 1; i <= 84; ++i)
            texts.push_back(i == 40 ? "\x0C"
                                      "break"
                                    : "line " + std::to_string(i));
        auto lines = set_document(texts);
        EXPECT_EQ(page_end_number(lines[27]), 1);
        EXPECT_EQ(page_end_number(lines[38]), 2);
        EXPECT_EQ(page_end_number(lines[39 + 27]), 3);  // 28th line of the page begun by the break
        EXPECT_EQ(page_end_number(lines[55]), 0);
        EXPECT_EQ(page_end_number(lines[83]), 0);  // the last line never carries a mark
    }
    {
        auto lines = numbered_document(56);
        EXPECT_EQ(page_end_number(lines[27]), 1);
        EXPECT_EQ(page_end_number(lines[55]), 0);
        // Zero body lines means no pages, and with them no marks.
        setup.body_lines = 0;
        EXPECT_EQ(page_end_number(lines[27]), 0);
        // Fewer body lines than the spacing asks for: every line is a page.
        setup.body_lines = 2;
        setup.line_spacing = 3;
        EXPECT_EQ(page_end_number(lines[0]), 1);
        EXPECT_EQ(page_end_number(lines[9]), 10);
        EXPECT_EQ(page_end_number(nullptr), 0);
    }
}

// The window keeps its last page walk and goes on from it, forwards or
// back along the predecessor links: every answer must be the one a walk
// from the first line gives, in any order of asking, and again after the
// edited line becomes a page break in the edit buffer.
TEST(PageEnd, KeptWalkAnswersAsAWalkFromTheStart)
{
    start_screen(80);
    setup.page_preview = 1;
    // The break lists include a break on the first line, breaks on neighbouring lines, which make
    // pages of one line, and breaks many pages apart.
    struct {
        const char* what;
        int body_lines, spacing;
        std::vector<int> breaks;  // 0-based lines that begin with a form feed
    } cases[] = {
        {"no breaks, 28 a page", 56, 2, {}},
        {"breaks here and there, 5 a page", 5, 1, {0, 3, 4, 9, 17, 18, 19, 40, 77}},
        {"breaks far apart, 28 a page", 56, 2, {30, 95}},
        {"every line a page", 2, 3, {6, 7}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The cast follows the field's own type, so the table can use plain ints whatever that
        // type is.
        setup.body_lines = static_cast<decltype(setup.body_lines)>(c.body_lines);
        setup.line_spacing = static_cast<decltype(setup.line_spacing)>(c.spacing);
        std::vector<std::string> texts;
        for (int i = 0; i < 120; ++i)
            texts.push_back((std::find(c.breaks.begin(), c.breaks.end(), i) != c.breaks.end() ? "\x0C" : "") +
                            std::string("line ") + std::to_string(i + 1));
        auto lines = set_document(texts);
        for (size_t i = 1; i < lines.size(); ++i)
            link_lines(lines[i - 1], lines[i]);
        // The reference: resetting the window state before each question drops the kept walk, so
        // the answer has to be counted from the first line. The last reset makes the caller's next
        // question start without one too.
        auto from_start = [&] {
            std::vector<long> numbers;
            for (LineRecord* line : lines) {
                reset_text_window_state();
                numbers.push_back(page_end_number(line));
            }
            reset_text_window_state();
            return numbers;
        };
        const std::vector<long> expected = from_start();
        // The order in which lines are asked for: 120 backwards one by one, 18 forwards in steps
        // of seven, then 300 jumps. The jumps begin 5, 76, 63, so the walk has to go both ways
        // over long and short distances.
        std::vector<size_t> order;
        for (size_t i = lines.size(); i-- > 0;)
            order.push_back(i);  // backwards, line by line
        for (size_t i = 0; i < lines.size(); i += 7)
            order.push_back(i);  // forwards in strides
        for (size_t k = 0, i = 5; k < 300; ++k, i = (i * 37 + 11) % lines.size())
            order.push_back(i);  // jumps
        for (size_t i : order)
            ASSERT_EQ(page_end_number(lines[i]), expected[i]) << "line " << i + 1;

        load_line(lines[50]);
        page_end_number(lines[70]);  // kept with the edited line not yet a break
        // Makes room for the page break at the front of the text. The ranges overlap, hence
        // memmove, and one character less is moved so that the copy ends at index max_line_length
        // - 1.
        std::memmove(edit_buffer + 1, edit_buffer, (max_line_length - 1) * sizeof(Char));
        edit_buffer[0] = page_break_byte;
        // The record itself is unchanged; the buffer and this count are what tell the kept walk
        // that the line is different.
        ++buffer_dirty;
        // The answers are collected before from_start is called again, because its resets would
        // throw away the kept walk that is being tested.
        std::vector<long> kept;
        for (size_t i : order)
            kept.push_back(page_end_number(lines[i]));
        const std::vector<long> after_edit = from_start();
        for (size_t k = 0; k < order.size(); ++k)
            ASSERT_EQ(kept[k], after_edit[order[k]]) << "line " << order[k] + 1 << " after the edit";
        load_line(nullptr);
    }
}

TEST(PageEnd, PreviewRowShowsUnderscoresAndThePageNumber)
{
    start_screen(80);
    setup.body_lines = 56;
    setup.line_spacing = 2;
    auto lines = numbered_document(120);
    top_line = lines[20];
    redraw_from(top_line);
    EXPECT_EQ(trimmed(row_text(8)), "line 28");  // preview off

    setup.page_preview = 1;
    redraw_from(top_line);
    // Seven characters of text, 69 underscores, the number at column 77 and three underscores make
    // up the 80 columns. The mark has the normal attribute.
    EXPECT_EQ(row_text(8), "line 28" + std::string(69, '_') + "1___");
    EXPECT_EQ(attr(8, 40), 0x07);
    EXPECT_EQ(trimmed(row_text(7)), "line 27");

    // Text that reaches column W - 3 covers the number.
    set_document({std::string(78, 'z'), "next"});
    // With one body line at single spacing each line but the last ends a page.
    setup.body_lines = 1;
    setup.line_spacing = 1;
    redraw_from(top_line);
    // The text covers column 77, where the number would stand, and the underscores fill the two
    // cells that are left.
    EXPECT_EQ(row_text(1), std::string(78, 'z') + "__");

    // Long page numbers are printed in full as far as the edge allows.
    std::vector<std::string> many(1300, "");
    set_document(many);
    top_line = cursor_line = first_line;
    for (int i = 0; i < 1250; ++i)
        top_line = top_line->next;
    cursor_line = top_line;
    redraw_from(top_line);
    EXPECT_EQ(row_text(1), std::string(76, '_') + "1251");
}

TEST(EnsureCursorVisible, JumpFromOutsideTheWindowCentresTheCursorLine)
{
    for (int w : {80, 40}) {
        start_screen(w);
        auto lines = numbered_document(300);
        redraw_from(top_line);
        EXPECT_EQ(go_to(lines[199], 0), 1);
        // The cursor line lands on row 12 of 24 or on row 11 of 23: 200 - 189 + 1 = 12 and 200 -
        // 190 + 1 = 11.
        const int expected_top = w >= 80 ? 189 : 190;
        EXPECT_EQ(top_line, lines[expected_top - 1]) << w;
        EXPECT_EQ(cursor_screen_row(), 200 - expected_top + 1) << w;
        EXPECT_EQ(trimmed(row_text(1)), "line " + std::to_string(expected_top)) << w;
        // Without a target line go_to returns 0 and leaves the cursor where it was.
        EXPECT_EQ(go_to(nullptr, 3), 0);
        EXPECT_EQ(cursor_line, lines[199]);
    }
    // Near the start there are fewer lines above: the first line is the top.
    start_screen(80);
    auto lines = numbered_document(300);
    top_line = lines[100];
    go_to(lines[4], 0);
    EXPECT_EQ(top_line, lines[0]);
}

TEST(EnsureCursorVisible, SidewaysShiftInStepsOfTwentyWithinLimits)
{
    // For column 100, first column 20 would show up to 99, so the view goes on to 40. Column 300
    // is cut to 254, and the first column stops at 256 less the width, 176 or 216. A negative
    // column becomes the first visible one, 40, without a shift.
    struct Case {
        int width, start_first, column;
        int first, cursor;
    };
    for (Case c : std::vector<Case>{{80, 0, 100, 40, 100},
                                    {80, 0, 300, 176, 254},
                                    {80, 0, 79, 0, 79},
                                    {80, 0, 80, 20, 80},
                                    {40, 0, 300, 216, 254},
                                    {40, 0, 50, 20, 50},
                                    {80, 40, 5, 0, 5},
                                    {80, 60, 30, 20, 30},
                                    {80, 40, -3, 40, 40}}) {
        start_screen(c.width);
        // A digit every ten characters makes a wrong first column visible in the row's text.
        std::string text(255, '.');
        for (int i = 0; i < 255; i += 10)
            text[i] = static_cast<char>('0' + (i / 10) % 10);
        auto lines = set_document({text});
        first_column = c.start_first;
        cursor_column = c.column;
        const int redrew = ensure_cursor_visible();
        const std::string label = std::to_string(c.width) + " cols, column " + std::to_string(c.column);
        EXPECT_EQ(first_column, c.first) << label;
        EXPECT_EQ(cursor_column, c.cursor) << label;
        // The return value reports a redraw, and it comes exactly when the first column changed.
        EXPECT_EQ(redrew, c.first != c.start_first ? 1 : 0) << label;
        if (redrew) {
            EXPECT_EQ(trimmed(row_text(1)), text.substr(c.first, c.width)) << label;
        }
        EXPECT_GE(cursor_screen_column(), 1) << label;
        EXPECT_LE(cursor_screen_column(), c.width) << label;
    }
}

TEST(EnsureCursorVisible, ShiftViewLimits)
{
    start_screen(80);
    first_column = 170;
    shift_view_right(4);  // 174 + 80 = 254: allowed
    EXPECT_EQ(first_column, 174);
    shift_view_right(1);  // would reach 255
    // Where a shift would bring 255 into reach, the view goes to its limit, 256 - 80 = 176, and
    // not to 175.
    EXPECT_EQ(first_column, 176);
    shift_view_left(100);
    EXPECT_EQ(first_column, 76);
    shift_view_left(100);
    // 76 - 100 is negative, so the view stops at column 0.
    EXPECT_EQ(first_column, 0);
}

TEST(Redraw, GivesWayToAQueuedKeyAndResumesWhenIdle)
{
    start_screen(80);
    auto lines = numbered_document(50);
    // The key is queued before drawing starts. One row is still drawn, so a redraw makes progress
    // even with a key waiting, and pending_redraw keeps the first line not yet drawn.
    headless_queue_keys({'x'});
    redraw_from(top_line);
    EXPECT_EQ(trimmed(row_text(1)), "line 1");
    EXPECT_EQ(trimmed(row_text(2)), "");
    EXPECT_EQ(pending_redraw, lines[1]);

    update_screen();  // the key is still waiting: no more drawing
    EXPECT_EQ(trimmed(row_text(2)), "");
    EXPECT_EQ(pending_redraw, lines[1]);

    // Taking the key out of the queue is what allows the next update_screen to finish the window.
    EXPECT_EQ(read_key(), 'x');
    update_screen();
    EXPECT_EQ(pending_redraw, nullptr);
    for (int r = 1; r <= 24; ++r)
        EXPECT_EQ(trimmed(row_text(r)), "line " + std::to_string(r)) << r;
    EXPECT_FALSE(trimmed(row_text(25)).empty());  // status line restored
    EXPECT_EQ(cursor_row, 0);
    EXPECT_EQ(cursor_col, 0);
}

TEST(Redraw, ResumedRedrawStartsAgainFromTheTopWhenTheViewMoved)
{
    start_screen(80);
    auto lines = numbered_document(60);
    headless_queue_keys({'x'});
    redraw_from(top_line);
    ASSERT_EQ(pending_redraw, lines[1]);
    drain_keys();
    // The line where drawing stopped is now above the window, so going on from it would leave
    // wrong rows. Row r has to show line r + 4 instead.
    top_line = lines[4];
    cursor_line = lines[9];
    update_screen();
    EXPECT_EQ(top_line, lines[4]);
    EXPECT_EQ(resume_top, lines[4]);
    for (int r = 1; r <= 24; ++r)
        EXPECT_EQ(trimmed(row_text(r)), "line " + std::to_string(r + 4)) << r;
}

TEST(Redraw, ResumeAfterTheStoppingLineWasReplacedKeepsTheView)
{
    start_screen(80);
    auto lines = numbered_document(60);
    // Inside the window on row 20, so that bringing the cursor into view gives no reason of its
    // own to move the top line.
    cursor_line = lines[19];
    // A first interrupted redraw, resumed, sets the resume point.
    headless_queue_keys({'x'});
    redraw_from(top_line);
    drain_keys();
    update_screen();
    ASSERT_EQ(resume_top, lines[0]);
    // Interrupted again; meanwhile the line it stopped at is replaced.
    headless_queue_keys({'x'});
    redraw_from(top_line);
    ASSERT_EQ(pending_redraw, lines[1]);
    LineRecord* replacement = make_text_line("line 2 edited");
    // The line that pending_redraw named has now been replaced in the document. The resumed redraw
    // must find its place without it, keep the top line and show the new text on row 2.
    replace_line(lines[1], replacement, lines[0], lines[2]);
    drain_keys();
    update_screen();
    EXPECT_EQ(top_line, lines[0]);
    EXPECT_EQ(pending_redraw, nullptr);
    EXPECT_EQ(trimmed(row_text(2)), "line 2 edited");
    EXPECT_EQ(trimmed(row_text(24)), "line 24");
}

TEST(Redraw, ShortDocumentClearsTheRestEvenWithAKeyWaiting)
{
    start_screen(80);
    // Old text on the rows below the document, which the redraw has to remove.
    for (int r = 2; r <= 24; ++r) {
        set_output_position(r, 1);
        print_format("stale");
    }
    set_document({"only line"});
    // Taken again after the new document has used its memory, so that the status line reads 100%.
    memory_unit = pool_free_bytes() / 100;
    headless_queue_keys({'x'});
    redraw_from(top_line);
    // Blanking the rows after the last line does not wait for the key, so nothing is left pending.
    EXPECT_EQ(pending_redraw, nullptr);
    EXPECT_EQ(trimmed(row_text(1)), "only line");
    for (int r = 2; r <= 24; ++r)
        EXPECT_EQ(trimmed(row_text(r)), "") << r;
    EXPECT_EQ(row_text(25).substr(73, 6), " 100% ");
}

TEST(UpdateScreen, PlacesTheCursorAndResetsThePerCommandState)
{
    start_screen(80);
    auto lines = numbered_document(10);
    redraw_from(top_line);
    cursor_line = lines[3];
    cursor_column = 6;
    repeat_count = 7;
    menu_shown = true;
    mark_line = lines[1];
    update_screen();
    // The output position counts from 1 and the cursor position from 0: line index 3, column 6 is
    // row 4, column 7 in the one and 3, 6 in the other.
    EXPECT_EQ(output_row, 4);
    EXPECT_EQ(output_column, 7);
    EXPECT_EQ(cursor_row, 3);
    EXPECT_EQ(cursor_col, 6);
    // The repeat count, the menu flag and the mark last for one command, and update_screen puts
    // them back for the next.
    EXPECT_EQ(repeat_count, 1);
    EXPECT_FALSE(menu_shown);
    EXPECT_EQ(mark_line, nullptr);
}

TEST(GoTo, RedrawsTheSelectionWhenTheViewStays)
{
    start_screen(80);
    auto lines = numbered_document(30);
    redraw_from(top_line);
    mark_line = lines[0];
    mark_column = 0;
    // The target is already in the window, so nothing scrolls, but the block has grown and its
    // rows must be drawn again. Two lines of six characters are reversed whole and the third up to
    // column 2.
    EXPECT_EQ(go_to(lines[2], 2), 1);
    EXPECT_EQ(cursor_line, lines[2]);
    EXPECT_EQ(cursor_column, 2);
    EXPECT_EQ(reverse_map(1, 7), "rrrrrr.");
    EXPECT_EQ(reverse_map(2, 7), "rrrrrr.");
    EXPECT_EQ(reverse_map(3, 7), "rr.....");
}

TEST(RowScrolling, RowsBelowTheWindowStayWhereTheyWere)
{
    for (int w : {80, 40}) {
        start_screen(w);
        const int n = window_rows;
        auto lines = numbered_document(40);
        redraw_from(top_line);
        if (w < 80)
            show_text("prompt on the message row");
        draw_status_line();
        // At 80 columns this is the status row alone, at 40 the message row as well. The scrolling
        // calls must leave these rows untouched.
        std::vector<std::string> below;  // the message and status rows
        for (int r = n + 1; r <= 25; ++r)
            below.push_back(row_text(r));
        auto expect_below = [&](const char* what) {
            for (int r = n + 1; r <= 25; ++r)
                EXPECT_EQ(row_text(r), below[r - n - 1]) << what << ", " << w << " cols, row " << r;
        };
        // Checks that the window shows consecutive lines from the given number, then that the rows
        // below it are unchanged.
        auto expect_window = [&](int first_number, const char* what) {
            for (int r = 1; r <= n; ++r)
                EXPECT_EQ(trimmed(row_text(r)), "line " + std::to_string(first_number + r - 1))
                    << what << ", " << w << " cols, row " << r;
            expect_below(what);
        };

        scroll_window_up(2);
        EXPECT_EQ(top_line, lines[2]);
        EXPECT_EQ(cursor_line, lines[2]);  // the cursor left the top with it
        expect_window(3, "scroll up");

        // More than the two lines available: the scroll stops at the first line, and the cursor
        // stays on its line because that line remains in view.
        scroll_window_down(5);  // only two lines above
        EXPECT_EQ(top_line, lines[0]);
        EXPECT_EQ(cursor_line, lines[2]);
        expect_window(1, "scroll down");

        cursor_line = lines[n - 1];  // on the bottom row: pushed out, it moves up
        scroll_window_down(1);
        EXPECT_EQ(cursor_line, lines[n - 1]) << "the top line is the first: nothing moved";
        // Sets up one line above the window and redraws; the prompt and status line are written
        // again to match the saved rows.
        top_line = lines[1];
        redraw_from(top_line);
        if (w < 80)
            show_text("prompt on the message row");
        draw_status_line();
        // Index n is on the bottom row now. Scrolling down by one pushes it out, so the cursor
        // moves to the line that takes that row.
        cursor_line = lines[n];
        scroll_window_down(1);
        EXPECT_EQ(top_line, lines[0]);
        EXPECT_EQ(cursor_line, lines[n - 1]);
        expect_window(1, "scroll down with the cursor at the bottom");

        // A line inserted after line 3 opens a row for itself.
        LineRecord* added = make_text_line("added");
        // The line is linked into the document first, so that it has a row in the window for
        // open_window_row to open.
        added->next = lines[3];
        lines[2]->next = added;
        EXPECT_EQ(open_window_row(added), 1);
        EXPECT_EQ(trimmed(row_text(3)), "line 3");
        EXPECT_EQ(trimmed(row_text(4)), "added");
        EXPECT_EQ(trimmed(row_text(5)), "line 4");
        // Opening a row pushes the former bottom line out, so row n shows the line before it.
        EXPECT_EQ(trimmed(row_text(n)), "line " + std::to_string(n - 1));
        expect_below("open row");

        // Removing it again closes the row and brings the next line in at the bottom.
        lines[2]->next = lines[3];
        // close_window_row takes its row from the output position, here the row of the line just
        // unlinked.
        set_output_position(4, 1);
        close_window_row();
        expect_window(1, "close row");

        EXPECT_EQ(open_window_row(lines[35]), 0);  // not shown: nothing happens
        expect_window(1, "open row outside the window");
    }
}

TEST(RowScrolling, ScrollUpStopsAtTheLastLine)
{
    start_screen(80);
    auto lines = numbered_document(5);
    redraw_from(top_line);
    // Ten lines are asked for and five exist: the last line stops at the top, with blank rows
    // under it.
    scroll_window_up(10);
    EXPECT_EQ(top_line, lines[4]);
    EXPECT_EQ(cursor_line, lines[4]);
    EXPECT_EQ(trimmed(row_text(1)), "line 5");
    EXPECT_EQ(trimmed(row_text(2)), "");
}

namespace {

// Replaces the document by these UTF-8 lines, every character unstyled;
// cursor and window at the first.
std::vector<LineRecord*> set_utf8_document(const std::vector<std::string>& texts)
{
    // Empty lines first, so that set_document resets the editing state; each is then replaced by a
    // line made from characters instead of bytes.
    std::vector<std::string> placeholders(texts.size(), "");
    auto lines = set_document(placeholders);
    for (size_t i = 0; i < texts.size(); ++i) {
        // One element more than a full line and zeroed, so the text is terminated at its greatest
        // length as well.
        Char chars[max_line_length + 1] = {};
        chars_of_utf8(texts[i], chars);
        LineRecord* line = make_line(chars);
        EXPECT_NE(line, nullptr);
        // This points at the next placeholder for now; the following pass redirects it to the real
        // line through lines[i - 1]->next.
        line->next = i + 1 < texts.size() ? lines[i + 1] : nullptr;
        if (i > 0)
            lines[i - 1]->next = line;
        lines[i] = line;
    }
    // set_document left these pointing at the first placeholder, which is no longer part of the
    // list.
    first_line = top_line = cursor_line = lines.front();
    return lines;
}

// n times the two-column U+4E2D.
std::string wide_run(int n)
{
    // One run unit is three bytes, one character and two screen columns, so the three counts
    // differ in the tests below.
    std::string s;
    for (int i = 0; i < n; ++i)
        s += "\xE4\xB8\xAD";
    return s;
}

}  // namespace

// a, CJK, b, emoji, e with a combining acute, x: nine screen columns for
// seven characters.
TEST(WideCharacters, EachTakesTheColumnsOfTheWidthRule)
{
    start_screen(80);
    // The literals are split where b or e, both hex digits, would join the escape before them.
    const std::string text = "a\xE4\xB8\xAD"
                             "b\xF0\x9F\x98\x80"
                             "e\xCC\x81x";
    set_utf8_document({text});
    redraw_from(top_line);
    EXPECT_EQ(trimmed(row_text(1)), text);
    EXPECT_EQ(grid_cells[0][1], char_cell(0x4E2D, attr_normal));
    EXPECT_EQ(grid_cells[0][2], continuation_cell(attr_normal));
    EXPECT_EQ(grid_cells[0][7], char_cell(0x0301, attr_normal));  // a column of its own
    EXPECT_EQ(grid_cells[0][8], glyph_cell('x', attr_normal));

    struct Case {
        int column;  // text column of the cursor
        int screen;  // its screen column
    };
    // The wide character after a fills columns 2 and 3, so text column 2 is at screen column 4.
    // Past the end of the text a position counts one column: 7 gives 10 and 9 gives 12.
    for (Case c : std::vector<Case>{{0, 1}, {1, 2}, {2, 4}, {3, 5}, {4, 7}, {5, 8}, {6, 9}, {7, 10}, {9, 12}}) {
        cursor_column = c.column;
        EXPECT_EQ(cursor_screen_column(), c.screen) << "text column " << c.column;
        update_screen();
        EXPECT_EQ(cursor_col + 1, c.screen) << "text column " << c.column;
    }
}

TEST(WideCharacters, OneCutByTheRightEdgeShowsAsTheStandInAndIsNotVisible)
{
    start_screen(80);
    // 79 letters leave a single cell, too little for a character of two columns.
    set_utf8_document({std::string(79, 'a') + wide_run(3)});
    redraw_from(top_line);
    EXPECT_EQ(row_text(1), std::string(79, 'a') + ">");
    EXPECT_EQ(is_visible(top_line, 78), 1);
    EXPECT_EQ(is_visible(top_line, 79), 0);
    // The cursor on it moves the view: the character shows whole.
    cursor_column = 79;
    EXPECT_EQ(ensure_cursor_visible(), 1);
    EXPECT_EQ(first_column, 20);
    // From column 20 on there are 59 letters, six columns of wide characters and 15 blanks, 80 in
    // all. The cursor's character begins at 59 + 1 = 60.
    EXPECT_EQ(row_text(1), std::string(59, 'a') + wide_run(3) + std::string(15, ' '));
    EXPECT_EQ(cursor_screen_column(), 60);
}

TEST(WideCharacters, SidewaysShiftCountsScreenColumns)
{
    // The screen column is 2 * (column - first) + 1: 39 from 0 gives 79 and still fits, while 40
    // would start at 81 and shifts the view to 20. For column 254 the view starts at 215, so that
    // 40 characters end with the cursor's.
    struct Case {
        int width, column;
        int first, screen;  // first_column and the cursor's screen column after
    };
    // 255 two-column characters: 40 of them fill an 80-column row. Beyond
    // the highest first column of one-column text the view goes on to the
    // least first column that shows the cursor's character whole.
    for (Case c : std::vector<Case>{{80, 39, 0, 79},
                                    {80, 40, 20, 41},
                                    {80, 50, 20, 61},
                                    {80, 254, 215, 79},
                                    {40, 254, 235, 39},
                                    {40, 25, 20, 11}}) {
        start_screen(c.width);
        set_utf8_document({wide_run(255)});
        cursor_column = c.column;
        // With no shift nothing has been drawn yet, so the row is drawn here for the check of its
        // text.
        if (!ensure_cursor_visible())
            redraw_from(top_line);
        const std::string label = std::to_string(c.width) + " cols, column " + std::to_string(c.column);
        EXPECT_EQ(first_column, c.first) << label;
        EXPECT_EQ(cursor_screen_column(), c.screen) << label;
        EXPECT_EQ(is_visible(top_line, c.column), 1) << label;
        EXPECT_EQ(row_text(1), wide_run(c.width / 2)) << label;
    }
}

TEST(WideCharacters, BlockAndTypestyleCoverBothColumns)
{
    start_screen(80, true);
    auto lines = set_utf8_document({"a" + wide_run(3) + "b"});
    // Characters 1 and 2 (the first two wide ones) are in the block.
    mark_line = lines[0];
    mark_column = 1;
    cursor_column = 3;
    draw_line(lines[0], false);
    // The two characters in the block take screen columns 2 to 5, and both halves of each are
    // reversed.
    EXPECT_EQ(reverse_map(1, 9), ".rrrr....");

    // Without the mark the row is no longer reversed, so the highlight can be seen.
    mark_line = nullptr;
    load_line(lines[0]);
    // Character 2 is the second wide one, at screen columns 4 and 5; both cells must take the
    // highlight.
    edit_buffer[2] |= char_typestyle_mark;
    buffer_dirty = 1;
    draw_line(lines[0], false);
    EXPECT_EQ(attr(1, 4), 0x0F);
    EXPECT_EQ(attr(1, 5), 0x0F);
    EXPECT_EQ(attr(1, 6), 0x07);
}

// Typed over in overtype mode, a two-column character gives way to one
// column: the characters after it must move with it on the screen.
TEST(WideCharacters, OvertypeAndBackspaceOverAWideCharacterKeepTheRestInStep)
{
    start_screen(80);
    setup.insert_mode = 0;
    set_utf8_document({wide_run(3) + "ab"});
    redraw_from(top_line);
    cursor_column = 1;
    last_key = 'x';
    type_char();
    // The row becomes one column shorter, so the characters after the typed one must be drawn
    // again one column to the left.
    EXPECT_EQ(trimmed(row_text(1)), wide_run(1) + "x" + wide_run(1) + "ab");
    EXPECT_EQ(cursor_screen_column(), 4);
    update_screen();
    EXPECT_EQ(cursor_col + 1, 4);

    cursor_column = 3;  // after the last wide character
    backspace_key();
    // In overtype mode backspace leaves a blank in place of the character, again one column for
    // two, and "ab" moves left with it.
    EXPECT_EQ(trimmed(row_text(1)), wide_run(1) + "x ab");
    EXPECT_EQ(cursor_screen_column(), 4);
}

// Shifted left, the view keeps the cursor on the last character it shows
// whole, counted in screen columns.
TEST(WideCharacters, ViewLeftKeepsTheCursorOnTheScreen)
{
    start_screen(80);
    set_utf8_document({wide_run(100)});
    // The cursor starts in view: 2 * (70 - 40) + 1 = 61.
    first_column = 40;
    cursor_column = 70;
    view_left();
    EXPECT_EQ(first_column, 20);
    // From first column 20, character 70 would begin at column 101. Character 59 begins at 2 * 39
    // + 1 = 79 and is the last one shown whole.
    EXPECT_EQ(cursor_column, 59);
    EXPECT_EQ(ensure_cursor_visible(), 0);
    EXPECT_EQ(cursor_screen_column(), 79);
}
