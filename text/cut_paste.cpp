// Cut, Dup and Paste: the block (or whole lines from the repeat count)
// goes into the paste buffer, a chain of line records outside the
// document, and copies of that chain go back in at the cursor.
#include "text/cut_paste.h"

#include <cstring>

#include "text/line_store.h"
#include "text/repeat_count.h"
#include "text/undo_history.h"
#include "text/view.h"

namespace {

// A new record holding the characters [from, to) of the line's text (to
// is clipped to the text's end; an empty text when from lies beyond it).
// With keep set the copy keeps its trailing blanks: the last piece of a
// copied range runs on into the text that follows it when it is pasted,
// so its blanks are part of the text.
LineRecord* copy_piece(const LineRecord* line, int from, int to, bool keep)
{
    Char piece[max_line_length + 1] = {};
    const LineView text = line_view(line);
    if (to > text.length)
        to = text.length;
    if (from < 0)
        from = 0;
    for (int i = from; i < to; ++i)
        piece[i - from] = text[i];
    keep_blanks = keep;
    LineRecord* record = make_line(piece);
    keep_blanks = false;
    return record;
}

LineRecord* last_of_chain(LineRecord* first)
{
    while (first->next != nullptr)
        first = first->next;
    return first;
}

// Moves the window's references off the lines [first, first + n) that are
// about to leave the document; `before` is the line in front of them.
// Returns whether the window's top line is one of them: the window then
// has lost its place and must be placed afresh around the cursor.
bool move_window_references(LineRecord* first, long n, LineRecord* before)
{
    bool top_taken = false;
    LineRecord* line = first;
    for (long i = 0; i < n && line != nullptr; ++i, line = line->next) {
        if (top_line == line)
            top_taken = true;
        if (line == first)
            continue;  // detach_lines moves references to the first one
        if (top_line == line)
            top_line = before;
        if (pending_redraw == line)
            pending_redraw = before;
        if (resume_top == line)
            resume_top = nullptr;
    }
    return top_taken;
}

// A command stopped after changing the document: the mark goes and the
// window is drawn afresh so that it shows what is there.
void abandon_with_redraw()
{
    mark_line = nullptr;
    view_hooks.redraw_from(top_line);
}

}  // namespace

void order_block()
{
    if (mark_line == nullptr)
        return;
    if (mark_line == cursor_line) {
        if (mark_column == cursor_column) {
            mark_line = nullptr;
        } else if (mark_column > cursor_column) {
            int column = mark_column;
            mark_column = cursor_column;
            cursor_column = column;
        }
        return;
    }
    for (LineRecord* line = first_line; line != nullptr; line = line->next) {
        if (line == mark_line)
            return;
        if (line == cursor_line) {
            LineRecord* other = mark_line;
            int column = mark_column;
            mark_line = cursor_line;
            mark_column = cursor_column;
            cursor_line = other;
            cursor_column = column;
            return;
        }
    }
}

int set_up_block()
{
    if (write_back(cursor_line, nullptr) == nullptr) {
        // "Out of Memory!" is posted; the unsaved line must not be touched.
        if (mark_line != nullptr)
            abandon_with_redraw();
        return -1;
    }
    if (mark_line != nullptr) {
        order_block();
        return 0;
    }

    int count = repeat_count > 0 ? repeat_count : 1;
    mark_line = cursor_line;
    mark_column = 0;
    LineRecord* line = cursor_line;
    int steps = 0;
    while (steps < count && line->next != nullptr) {
        line = line->next;
        ++steps;
    }
    cursor_line = line;
    cursor_column = steps == count ? 0 : line_view(line).length;
    // An empty last line holds nothing to take: no block, as for a marked
    // block whose ends meet (Cut and Dup must not touch the paste buffer
    // or the document for it).
    if (cursor_line == mark_line && cursor_column == 0)
        mark_line = nullptr;
    return count;
}

LineRecord* copy_range(LineRecord* a, int a_column, LineRecord* b, int b_column)
{
    if (a == nullptr)
        return nullptr;
    if (a == b)
        return copy_piece(a, a_column, b_column, true);

    LineRecord* first = copy_piece(a, a_column, max_line_length, a->next == nullptr);
    if (first == nullptr)
        return nullptr;
    LineRecord* last = first;
    for (LineRecord* line = a->next; line != nullptr; line = line->next) {
        LineRecord* copy;
        if (line == b)
            copy = copy_piece(line, 0, b_column, true);
        else
            copy = copy_piece(line, 0, max_line_length, b == nullptr && line->next == nullptr);
        if (copy == nullptr) {
            free_lines(first);
            return nullptr;
        }
        link_lines(last, copy);
        last = copy;
        if (line == b)
            break;
    }
    return first;
}

void insert_chain(LineRecord* first)
{
    if (first == nullptr)
        return;
    note_document_change(cursor_line);
    LineRecord* before = cursor_line == first_line ? nullptr : previous_line(cursor_line);
    if (before != nullptr) {
        link_lines(before, first);
    } else {
        first_line = first;
        first->previous = nullptr;
    }
    link_lines(last_of_chain(first), cursor_line);
    document_modified = true;
}

void dup_command()
{
    int r = set_up_block();
    if (r < 0)
        return;
    if (mark_line == nullptr) {
        view_hooks.post_message("Nothing to duplicate!");
        return;
    }
    free_lines(paste_buffer);
    paste_buffer = copy_range(mark_line, mark_column, cursor_line, cursor_column);
    mark_line = nullptr;
    if (r == 0)
        view_hooks.redraw_from(top_line);
    else
        view_hooks.restore_message_line();
}

void cut_command()
{
    int r = set_up_block();
    if (r < 0)
        return;
    if (mark_line == nullptr) {
        view_hooks.post_message("Nothing to cut!");
        return;
    }
    free_lines(paste_buffer);
    paste_buffer = nullptr;

    bool one_line = mark_line == cursor_line;
    const bool from_line_start = mark_column == 0;
    LineRecord* head = split_line(mark_line, mark_column);
    if (head == nullptr) {
        abandon_with_redraw();
        return;
    }
    mark_line = head;
    if (one_line) {
        set_cursor_line(head->next);
        cursor_column -= mark_column;
    }

    // Past the end of its line's text the block's end holds nothing: the
    // split there must not pad the block's last line with blanks, which
    // Paste would bring back as text (Dup copies no such blanks either).
    int end_length = line_view(cursor_line).length;
    if (cursor_column > end_length)
        cursor_column = end_length;
    LineRecord* before_end = split_line(cursor_line, cursor_column);
    if (before_end == nullptr) {
        abandon_with_redraw();
        return;
    }
    set_cursor_line(before_end->next);
    cursor_column = 0;

    long n = count_lines(mark_line->next, before_end);
    // A block that begins above the window takes the window's top line with
    // it; the lines left in front of the cursor are not the view the user
    // had, so the window is centred on the cursor as after any jump.
    const bool top_taken = move_window_references(mark_line->next, n, mark_line);
    paste_buffer = detach_lines(n, mark_line->next);

    int join_column = join_line(mark_line);
    if (join_column < 0) {
        // The block is cut; only the two ends could not be joined again.
        if (top_taken)
            top_line = centred_top();
        abandon_with_redraw();
        return;
    }
    cursor_column = join_column;

    if (top_taken)
        top_line = centred_top();
    int row = window_row(cursor_line);
    if (row != 0)
        view_hooks.set_output_position(row, 1);
    mark_line = nullptr;

    if (top_taken) {
        view_hooks.redraw_from(top_line);
    } else if (one_line && row != 0) {
        view_hooks.draw_line(cursor_line, true);
        // Text taken from the start of a line can make or unmake a page break.
        if (from_line_start)
            view_hooks.redraw_page_ends(cursor_line);
    } else if (r == 1 && row != 0) {
        view_hooks.close_window_row();
        view_hooks.redraw_page_ends(cursor_line);
    } else if (!view_hooks.redraw_page_ends(cursor_line)) {
        view_hooks.redraw_from(cursor_line);
    }
    view_hooks.restore_message_line();
}

void paste_command()
{
    if (paste_buffer == nullptr) {
        view_hooks.post_message("Nothing to paste!");
        return;
    }
    if (cursor_column < 0)
        cursor_column = 0;
    bool one_record = paste_buffer->next == nullptr;
    int count = repeat_count > 0 ? repeat_count : 1;

    for (int i = 0; i < count; ++i) {
        LineRecord* copy = copy_range(paste_buffer, 0, nullptr, 0);
        if (copy == nullptr)
            break;
        LineRecord* copy_last = last_of_chain(copy);

        const int start_column = cursor_column;
        LineRecord* start = split_line(cursor_line, cursor_column);
        if (start == nullptr) {
            free_lines(copy);
            break;
        }
        set_cursor_line(start->next);
        cursor_column = 0;
        insert_chain(copy);

        // The text before the cursor and the copy's first line become one
        // line; the edit buffer stays bound to the joined record. A copy
        // without a line break runs on into the tail, so its trailing
        // blanks stay.
        keep_blanks = one_record;
        int joined_at = join_line(start);
        keep_blanks = false;
        if (joined_at < 0) {
            abandon_with_redraw();
            break;
        }
        LineRecord* joined = edited_line;
        LineRecord* before_tail = one_record ? joined : copy_last;
        int column = join_line(before_tail);
        if (column < 0) {
            abandon_with_redraw();
            break;
        }
        cursor_column = column;

        if (one_record) {
            if (window_row(cursor_line) != 0)
                view_hooks.draw_line(cursor_line, false);
            // Text put at the start of a line can make or unmake a page break.
            if (start_column == 0)
                view_hooks.redraw_page_ends(cursor_line);
        } else if (!view_hooks.redraw_page_ends(joined)) {
            view_hooks.redraw_from(joined);
        }
    }
    view_hooks.restore_message_line();
}
