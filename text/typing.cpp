// Typing, deletion and word wrap: the text keys, Enter, Bksp, Del and Ins.
// Everything works on the cursor line in the edit buffer and brings the
// screen up to date row by row instead of redrawing the window.
#include "text/typing.h"

#include <cstring>

#include "app/key_input.h"
#include "app/settings.h"
#include "screen/device.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "text/cursor_movement.h"
#include "text/line_store.h"

namespace {

constexpr unsigned char typestyle_bit = 0x80;
constexpr unsigned char form_feed = 0x0C;

// The cursor's screen column, 1-based; outside 1..W when the cursor stands
// beside the view.
int cursor_cell_column()
{
    return cursor_column + 1 - first_column;
}

bool cursor_cell_visible()
{
    int column = cursor_cell_column();
    return window_row(cursor_line) != 0 && column >= 1 && column <= screen_device.columns;
}

// Puts the output position on the text cursor when the cursor is on the
// screen; returns whether it is.
bool output_to_cursor()
{
    if (!cursor_cell_visible())
        return false;
    set_output_position(window_row(cursor_line), cursor_cell_column());
    return true;
}

void draw_if_shown(LineRecord* line)
{
    if (line != nullptr && window_row(line) != 0)
        draw_line(line, false);
}

// The character at column k of the edit buffer, 0 past the buffer's end.
unsigned char buffer_char(int k)
{
    if (k < 0 || k >= 256)
        return 0;
    return edit_buffer[k];
}

// A page break shown in preview goes away with the character at column k
// when that character is the form feed that starts the line.
bool removes_page_break(int k)
{
    return setup.page_preview != 0 && k == 0 && edit_buffer[0] == form_feed;
}

// After a leading form feed went away, the previous line's page-end mark
// may change. The mark is worked out from the records, so the cursor line
// is written back first.
void redraw_previous_page_end()
{
    LineRecord* previous = previous_line(cursor_line);
    if (previous == nullptr || window_row(previous) == 0)
        return;
    if (write_back(cursor_line, previous) != nullptr)
        draw_line(previous, false);
}

}  // namespace

void type_char()
{
    if (!load_line(cursor_line))
        return;
    if (cursor_column < 0)
        cursor_column = 0;

    int ch = last_key & 0x7F;
    // A NUL would end the line's text there and hide the rest of the line:
    // a key that gives none (a quoted 0x00 0x00, a key of a macro from a
    // damaged settings record) types nothing.
    if (ch == 0)
        return;
    if ((buffer_char(cursor_column) & typestyle_bit) && ch != ' ') {
        ch |= typestyle_bit;
        last_key = static_cast<uint16_t>(ch);
    }

    int stored = setup.insert_mode ? buffer_insert(ch, cursor_column) : buffer_put(ch, cursor_column);
    if (!stored) {
        post_message("Line too long");
        return;
    }

    if (setup.insert_mode) {
        if (output_to_cursor())
            draw_line(cursor_line, true);
        else
            draw_if_shown(cursor_line);
    } else if (output_to_cursor()) {
        put_char(ch);
    }

    ++cursor_column;

    if (setup.word_wrap && cursor_column > setting_right_margin()) {
        int k = previous_word_start(cursor_column);
        if (k == -1)
            k = cursor_column;
        break_line(k);
    }
}

int break_line(int k)
{
    if (k < 0)
        k = 0;
    if (k > max_line_length)
        k = max_line_length;
    if (split_line(cursor_line, k) == nullptr)
        return 0;

    // split_line padded the first part up to k; it keeps no trailing blanks.
    int end = static_cast<int>(std::strlen(reinterpret_cast<char*>(edit_buffer)));
    while (end > 0 && edit_buffer[end - 1] == ' ')
        edit_buffer[--end] = 0;
    ++buffer_dirty;
    // The split has happened whether or not this write-back succeeds: when it
    // fails the trimmed text stays in the buffer (it is cut again at the next
    // write-back), the screen still shows the split, and the cursor stays.
    bool written = write_back(cursor_line, nullptr) != nullptr;

    LineRecord* new_line = cursor_line->next;
    draw_if_shown(cursor_line);
    if (window_row(cursor_line) != 0 && cursor_line == last_window_line())
        scroll_window_up(1);
    open_window_row(new_line);

    if (!written)
        return 0;
    if (cursor_column >= k) {
        if (set_cursor_line(new_line) != new_line)
            return 0;
        cursor_column -= k;
    }
    return 1;
}

void enter_key()
{
    if (setup.insert_mode)
        break_line(cursor_column);
    else
        next_line_start();
}

int join_with_next(LineRecord* p)
{
    if (p == nullptr)
        return 0;
    bool from_delete = p == cursor_line;
    int row = window_row(cursor_line);

    int n = join_line(p);
    if (n < 0)
        return 0;

    if (from_delete) {
        // The successor's row goes; the rows below it move up.
        if (row != 0 && row < window_rows) {
            set_output_position(row + 1, 1);
            close_window_row();
        }
    } else if (row > 1) {
        // The cursor's row showed the line that went.
        set_output_position(row, 1);
        close_window_row();
    }

    cursor_column = n;
    draw_if_shown(cursor_line);
    return 1;
}

void delete_key()
{
    if (!load_line(cursor_line))
        return;
    if (cursor_column < 0)
        cursor_column = 0;

    if (buffer_char(cursor_column) == 0) {
        if (setup.insert_mode)
            join_with_next(cursor_line);
        return;
    }

    bool page_break_removed = removes_page_break(cursor_column);
    std::memmove(edit_buffer + cursor_column, edit_buffer + cursor_column + 1,
                 static_cast<size_t>(255 - cursor_column));
    edit_buffer[255] = 0;
    ++buffer_dirty;

    draw_if_shown(cursor_line);
    if (page_break_removed)
        redraw_previous_page_end();
}

void backspace_key()
{
    if (!load_line(cursor_line))
        return;

    if (setup.insert_mode) {
        if (cursor_column > 0) {
            --cursor_column;
            output_to_cursor();
            if (buffer_char(cursor_column) != 0)
                delete_key();
        } else if (cursor_line != first_line) {
            join_with_next(previous_line(cursor_line));
        }
        return;
    }

    if (cursor_column <= 0)
        return;
    bool page_break_removed = removes_page_break(cursor_column - 1);
    if (output_to_cursor())
        put_char(0x08);
    --cursor_column;
    buffer_put(' ', cursor_column);
    if (page_break_removed)
        redraw_previous_page_end();
}

void toggle_insert()
{
    setup.insert_mode = setup.insert_mode == 0 ? 1 : 0;
    restore_message_line();
}
