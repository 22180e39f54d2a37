// The Typestyle command: sets or clears the typestyle mark (bit 7 of each
// text byte) over a block, and chooses whether marked characters mean Bold
// or Underline for the whole document.
#include "commands/typestyle.h"

#include <cstring>

#include "commands/menu.h"
#include "platform/device.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "text/cut_paste.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

// Sets or clears the mark in one line from column `from` up to, not
// including, `to`. `predecessor` is the line's predecessor when known
// (saves the search for it), else none. Returns the line's record after
// writing it back, or none when memory ran out ("Out of Memory!" posted;
// the line is then left as it was).
LineRecord* style_range_after(int set, LineRecord* line, int from, int to, LineRecord* predecessor)
{
    if (!load_line(line))
        return nullptr;
    int length = text_length(edit_buffer);
    // A form feed first in the line is left as it is: marking the form feed
    // of a page break would take the break away, and clearing the mark of a
    // marked one (an ordinary character) would make a break of it.
    if (from == 0 && plain_char(edit_buffer[0]) == page_break_byte)
        from = 1;
    for (int i = from; i < length && i < to; i++) {
        if (set) {
            if (edit_buffer[i] != ' ')
                edit_buffer[i] |= char_typestyle_mark;
        } else {
            edit_buffer[i] &= ~char_typestyle_mark;
        }
        buffer_dirty = 1;
    }
    LineRecord* written = write_back(line, predecessor);
    if (written == nullptr) {
        // Out of memory: the line keeps the text of its record.
        std::memset(edit_buffer, 0, sizeof edit_buffer);
        record_chars(line, edit_buffer);
        buffer_dirty = 0;
    }
    return written;
}

// The block from (mark_line, mark_column) to (cursor_line, cursor_column),
// its ends in order. Returns 0 when memory ran out part way.
int style_lines(int set)
{
    LineRecord* m = mark_line;
    LineRecord* k = cursor_line;
    if (m == k)
        return style_range_after(set, m, mark_column, cursor_column, nullptr) != nullptr;
    LineRecord* line = style_range_after(set, m, mark_column, max_line_length, nullptr);
    if (line == nullptr)
        return 0;
    // cursor_line follows the record if it is replaced on the way.
    for (LineRecord* next = line->next; next != nullptr && next != cursor_line; next = line->next) {
        LineRecord* done = style_range_after(set, next, 0, max_line_length, line);
        if (done == nullptr)
            return 0;
        line = done;
    }
    LineRecord* hint = line->next == cursor_line ? line : nullptr;
    if (cursor_column > 0 && style_range_after(set, cursor_line, 0, cursor_column, hint) == nullptr)
        return 0;
    return 1;
}

// Reading: sets up the block the command styles. False when there is none:
// "Nothing in block!" is posted (or "Out of Memory!" already was).
bool take_block(int* lines_from_count)
{
    *lines_from_count = set_up_block();
    // The cursor line could not be written back: "Out of Memory!" is
    // already posted and the block is gone.
    if (*lines_from_count < 0)
        return false;
    // Lines from the count can be an empty range too (an empty last line).
    if (mark_line == cursor_line && mark_column == cursor_column)
        mark_line = nullptr;
    if (mark_line == nullptr) {
        post_message("Nothing in block!");
        return false;
    }
    return true;
}

// Cursor keys in the menu go on moving the block's end, which can then
// stand before the mark again: puts the ends back in order. False when the
// block became empty.
bool order_moved_block()
{
    write_back(cursor_line, nullptr);
    order_block();
    return mark_line != nullptr;
}

// Deciding: whether the menu's answer changes the document. Normal always
// does; Bold and Underline do unless the document carries the other style
// and the user will not have it changed everywhere.
bool choice_confirmed(int choice)
{
    switch (choice) {
    case 'n': return true;
    case 'b':
        return document_typestyle != Typestyle::underline ||
               ask_yes_no("Underline already used.  Bold instead everywhere? ", "No Yes") == 1;
    case 'u':
        return document_typestyle != Typestyle::bold ||
               ask_yes_no("Bold already used.  Underline instead everywhere? ", "No Yes") == 1;
    default: return false;
    }
}

// Changing: clears the mark over the block (Normal), or sets it and makes
// the chosen style the document's, with the highlight it shows in.
void apply_choice(int choice)
{
    if (choice == 'n') {
        style_block(0);
        return;
    }
    style_block(1);
    document_typestyle = choice == 'b' ? Typestyle::bold : Typestyle::underline;
    highlight_attribute = highlight_for(document_typestyle, screen_device.colour);
}

// Redrawing after a change, as little as shows it: the whole window when the
// highlight changed, else the styled line or the block's lines. `from_count`:
// the block is the lines of the repeat count.
void redraw_styled_block(uint16_t old_highlight, bool one_line, bool from_count, bool moved)
{
    // mark_line follows the block's first line through the rewrites.
    LineRecord* first = mark_line;
    mark_line = nullptr;
    if (highlight_attribute != old_highlight) {
        // Marked text elsewhere in the window changes its look too.
        redraw_from(top_line);
    } else if (one_line) {
        if (window_row(cursor_line) != 0)
            draw_line(cursor_line, false);
    } else if (from_count && !moved) {
        if (window_row(first) != 0)
            draw_line(first, false);
    } else {
        redraw_from(first);
    }
}

}  // namespace

LineRecord* style_range(int set, LineRecord* line, int from, int to)
{
    return style_range_after(set, line, from, to, nullptr);
}

void style_block(int set)
{
    style_lines(set);
}

void typestyle_command()
{
    int lines_from_count = 0;
    if (!take_block(&lines_from_count))
        return;
    LineRecord* const block_end_line = cursor_line;
    const int block_end_column = cursor_column;
    const uint16_t old_highlight = highlight_attribute;
    const int choice = run_menu(typestyle_menu_table);
    const bool moved = cursor_line != block_end_line || cursor_column != block_end_column;
    if (mark_line != nullptr && moved && !order_moved_block()) {
        // Nothing to style; the block's reverse video is already gone from
        // the rows the cursor passed.
        redraw_from(top_line);
        restore_message_line();
        return;
    }
    const bool one_line = mark_line == cursor_line;
    if (choice_confirmed(choice)) {
        apply_choice(choice);
        redraw_styled_block(old_highlight, one_line, lines_from_count == 1, moved);
    } else if (mark_line != nullptr && lines_from_count == 0) {
        // A marked block that is left alone: take its reverse video away.
        mark_line = nullptr;
        redraw_from(top_line);
    }
    restore_message_line();
}
