// Cursor movement: the sixteen movement keys, and the line advance that
// Down, Right, Ctrl-Enter and the document reader share. The commands only
// set the position (and scroll or redraw where they must); the screen update
// after each command keeps the cursor inside the window.
#include "text/cursor_movement.h"

#include <climits>

#include "platform/device.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "text/line_store.h"
#include "text/repeat_count.h"
#include "text/undo_history.h"
#include "text/view.h"

namespace {

constexpr int view_step = 20;


bool in_insert_mode()
{
    return setup.insert_mode != 0;
}

// A column to look at in the edit buffer: the cursor may lie anywhere to the
// right of the text, but the buffer ends at byte 255 (always 0).
int buffer_column(int k)
{
    if (k < 0)
        return 0;
    if (k > max_line_length)
        return max_line_length;
    return k;
}

// Up, reporting whether the cursor moved.
int move_up()
{
    if (cursor_line == first_line)
        return 0;
    if (write_back(cursor_line, nullptr) == nullptr)
        return 0;
    if (cursor_line == top_line)
        view_hooks.scroll_window_down(1);
    set_cursor_line(move_lines(cursor_line, -1));
    return 1;
}

}  // namespace

int next_word_start(int k)
{
    k = buffer_column(k);
    while (edit_buffer[k] != 0 && is_word_char(edit_buffer[k]))
        ++k;
    while (edit_buffer[k] != 0 && !is_word_char(edit_buffer[k]))
        ++k;
    return k;
}

int previous_word_start(int k)
{
    if (k > max_line_length)
        k = max_line_length;
    int j = k - 1;
    if (j < 0)
        return -1;
    while (!is_word_char(edit_buffer[j]) && j > 0)
        --j;
    if (!is_word_char(edit_buffer[j]))
        return -1;
    while (j >= 0 && is_word_char(edit_buffer[j]))
        --j;
    return j + 1;
}

int advance_line(int scroll)
{
    LineRecord* hint = nullptr;
    // The hint saves the search only when it really is the predecessor.
    if (scroll == 0 && append_hint != nullptr && append_hint->next == cursor_line)
        hint = append_hint;
    if (write_back(cursor_line, hint) == nullptr)
        return 0;
    bool appended = false;
    if (cursor_line->next == nullptr) {
        if (macro_state == MacroState::playing)
            play_count = 1;
        LineRecord* line = new_empty_line();
        if (line == nullptr)
            return 0;
        note_document_change(cursor_line);
        link_lines(cursor_line, line);
        append_hint = cursor_line;
        appended = true;
    }
    if (scroll != 0 && cursor_line == last_window_line())
        view_hooks.scroll_window_up(1);
    cursor_line = cursor_line->next;
    // The old last line may end a page now that a line follows it (the
    // document reader, scroll 0, draws the window when it is done).
    if (appended && scroll != 0)
        view_hooks.redraw_page_ends(cursor_line);
    return 1;
}

void page_move(int direction)
{
    int r = window_row(cursor_line) - 1;
    if (r < 0)
        r = 0;
    const long pages = repeat_count > 0 ? repeat_count : 1;
    top_line = move_lines(top_line, direction * static_cast<long>(window_rows) * pages);
    set_cursor_line(move_lines(top_line, r));
    view_hooks.redraw_from(top_line);
}

void cursor_down()
{
    advance_line(1);
}

void cursor_up()
{
    move_up();
}

void page_down()
{
    page_move(+1);
}

void page_up()
{
    page_move(-1);
}

void document_start()
{
    go_to(first_line, 0);
}

void document_end()
{
    // Walks to the true last line, however long the document is.
    go_to(move_lines(cursor_line, LONG_MAX), 0);
}

void cursor_right()
{
    if (in_insert_mode() && cursor_column == line_length()) {
        if (advance_line(1))
            cursor_column = 0;
        return;
    }
    ++cursor_column;
}

void cursor_left()
{
    if (in_insert_mode() && cursor_column == 0) {
        if (move_up())
            cursor_column = line_length();
        return;
    }
    --cursor_column;
}

void tab_right()
{
    if (cursor_column < 0)
        cursor_column = 0;
    const int count = setting_tab_count();
    for (int i = 0; i < count; ++i) {
        if (setup.tab_stops[i] > cursor_column) {
            cursor_column = setup.tab_stops[i];
            return;
        }
    }
    cursor_column += 8 - cursor_column % 8;
}

void tab_left()
{
    if (cursor_column < 0)
        cursor_column = 0;
    const int count = setting_tab_count();
    if (count == 0) {
        const int back = cursor_column % 8;
        cursor_column -= back != 0 ? back : 8;
        return;
    }
    int i = 0;
    while (i < count && setup.tab_stops[i] < cursor_column)
        ++i;
    cursor_column = i == 0 ? 0 : setup.tab_stops[i - 1];
}

void view_left()
{
    shift_view_left(repeat_count > 1 ? repeat_count : view_step);
    // The cursor stays on the last character the view shows whole.
    while (cursor_column > first_column && !shows_whole(cursor_line, cursor_column))
        --cursor_column;
    view_hooks.redraw_from(top_line);
}

void view_right()
{
    shift_view_right(repeat_count > 1 ? repeat_count : view_step);
    if (cursor_column < first_column)
        cursor_column = first_column;
    view_hooks.redraw_from(top_line);
}

void line_start()
{
    cursor_column = 0;
}

void line_end()
{
    cursor_column = line_length();
}

void word_right()
{
    if (load_line(cursor_line) == 0)
        return;
    int column = cursor_column;
    for (unsigned n = repeat_count; n != 0;) {
        column = next_word_start(column);
        if (edit_buffer[column] != 0) {
            --n;
            continue;
        }
        if (cursor_line->next == nullptr)
            break;
        LineRecord* next = cursor_line->next;
        if (set_cursor_line(next) != next || load_line(cursor_line) == 0)
            break;
        column = 0;
        if (is_word_char(edit_buffer[0]))
            --n;
    }
    cursor_column = column;
}

void word_left()
{
    if (load_line(cursor_line) == 0)
        return;
    int column = cursor_column;
    for (unsigned n = repeat_count; n != 0;) {
        const int start = previous_word_start(column);
        if (start != -1) {
            column = start;
            --n;
            continue;
        }
        if (cursor_line == first_line) {
            column = -1;
            break;
        }
        LineRecord* previous = previous_line(cursor_line);
        if (previous == nullptr || set_cursor_line(previous) != previous || load_line(cursor_line) == 0)
            break;
        column = line_length();
    }
    cursor_column = column;
}

int go_to(LineRecord* line, int column)
{
    if (line == nullptr)
        return 0;
    // The cursor moves only when its old line could be written back.
    if (set_cursor_line(line) == line)
        cursor_column = column;
    if (!view_hooks.ensure_cursor_visible() && mark_line != nullptr)
        view_hooks.redraw_from(top_line);
    return 1;
}

void next_line_start()
{
    if (advance_line(1))
        cursor_column = 0;
}
