// Typing, deletion and word wrap: the text keys, Enter, Bksp, Del and Ins.
// Everything works on the cursor line in the edit buffer and brings the
// screen up to date row by row instead of redrawing the window.
#include "text/typing.h"

#include <cstring>

#include "platform/device.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "text/cursor_movement.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

// The cursor's screen column, 1-based; outside 1..W when the cursor stands
// beside the view.
int cursor_cell_column()
{
    return text_screen_column(cursor_line, cursor_column);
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
    view_hooks.set_output_position(window_row(cursor_line), cursor_cell_column());
    return true;
}

void draw_if_shown(LineRecord* line)
{
    if (line != nullptr && window_row(line) != 0)
        view_hooks.draw_line(line, false);
}

// The character at column k of the edit buffer, 0 past the buffer's end.
Char buffer_char(int k)
{
    if (k < 0 || k > max_line_length)
        return 0;
    return edit_buffer[k];
}

}  // namespace

void type_char()
{
    if (!load_line(cursor_line))
        return;
    if (cursor_column < 0)
        cursor_column = 0;

    // A character key beyond ASCII types its character. Below it the key's
    // whole code is the byte: Quote types any key, and a code of 0x80 or
    // more (an extended key) is a typestyled character.
    const bool beyond_ascii = last_key >= static_cast<uint32_t>(char_key_offset);
    Char ch = beyond_ascii ? key_code_point(static_cast<int>(last_key)) : byte_char(last_key & 0xFF);
    // A NUL would end the line's text there and hide the rest of the line:
    // a key that gives none (a quoted 0x00 0x00, a key of a macro from a
    // damaged settings record) types nothing, styled or not.
    if (plain_char(ch) == 0)
        return;
    if (is_styled(buffer_char(cursor_column)) && ch != ' ') {
        ch |= char_typestyle_mark;
        if (!beyond_ascii)
            last_key = plain_char(ch) | typestyle_mark;
    }

    const bool was_page_break = is_page_break(cursor_line);
    // Typed over, a two-column character leaves the rest of the line a
    // column further left.
    const bool over_wide = !setup.insert_mode && char_screen_columns(cursor_line, cursor_column) != 1;
    int stored = setup.insert_mode ? buffer_insert(ch, cursor_column) : buffer_put(ch, cursor_column);
    if (!stored) {
        view_hooks.post_message("Line too long");
        return;
    }
    // A quoted form feed put first makes the line a page break; a character
    // put on or before one unmakes it. Either way the line shows differently
    // from its first cell on, and the page ends below it move.
    const bool page_break_changed = is_page_break(cursor_line) != was_page_break;

    // A character beyond ASCII may take other than one column on the
    // screen: the line is drawn again rather than the one cell.
    if (setup.insert_mode || page_break_changed || beyond_ascii || over_wide) {
        if (output_to_cursor())
            view_hooks.draw_line(cursor_line, true);
        else
            draw_if_shown(cursor_line);
    } else if (output_to_cursor()) {
        // The cell shows the byte as the window draws it: a quoted control
        // character is a glyph here, not an instruction to the screen.
        view_hooks.put_glyph(record_byte(ch));
    }
    if (page_break_changed)
        view_hooks.redraw_page_ends(cursor_line);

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
    int end = text_length(edit_buffer);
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
        view_hooks.scroll_window_up(1);
    view_hooks.open_window_row(new_line);
    // The rows below moved down with their page-end marks.
    view_hooks.redraw_page_ends(cursor_line);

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
            view_hooks.set_output_position(row + 1, 1);
            view_hooks.close_window_row();
        }
    } else if (row > 1) {
        // The cursor's row showed the line that went.
        view_hooks.set_output_position(row, 1);
        view_hooks.close_window_row();
    }

    cursor_column = n;
    draw_if_shown(cursor_line);
    // The rows below moved up with their page-end marks.
    view_hooks.redraw_page_ends(cursor_line);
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

    const bool was_page_break = is_page_break(cursor_line);
    std::memmove(edit_buffer + cursor_column, edit_buffer + cursor_column + 1,
                 static_cast<size_t>(max_line_length - cursor_column) * sizeof(Char));
    edit_buffer[max_line_length] = 0;
    ++buffer_dirty;

    draw_if_shown(cursor_line);
    if (is_page_break(cursor_line) != was_page_break)
        view_hooks.redraw_page_ends(cursor_line);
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
    const bool was_page_break = is_page_break(cursor_line);
    // A two-column character becomes a one-column blank: the rest of the
    // line moves, and the line is drawn again.
    const bool over_wide = char_screen_columns(cursor_line, cursor_column - 1) != 1;
    if (!over_wide && output_to_cursor())
        view_hooks.put_char(0x08);
    --cursor_column;
    buffer_put(' ', cursor_column);
    if (over_wide) {
        if (output_to_cursor())
            view_hooks.draw_line(cursor_line, true);
        else
            draw_if_shown(cursor_line);
    }
    if (is_page_break(cursor_line) != was_page_break)
        view_hooks.redraw_page_ends(cursor_line);
}

void toggle_insert()
{
    setup.insert_mode = setup.insert_mode == 0 ? 1 : 0;
    view_hooks.restore_message_line();
}
