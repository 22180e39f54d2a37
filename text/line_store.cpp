// The line store: line records from the memory pool, the edit buffer, and
// the list operations every editing command builds on.
#include "text/line_store.h"

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/device.h"
#include "platform/unicode.h"
#include "text/cursor_movement.h"
#include "text/memory_pool.h"
#include "text/undo_history.h"
#include "text/view.h"

LineStoreState line_store_state;

void reset_line_store_state()
{
    line_store_state = LineStoreState{};
    pool_set_capacity(pool_capacity());
    pool_reset();
}

namespace {

// The registered references. A plain array, zeroed before any code runs,
// so that the registrations made while the program's objects are
// initialised never find it unmade.
constexpr int line_reference_limit = 16;
struct LineReferences {
    LineRecord** places[line_reference_limit];
    int count;
};
LineReferences line_references;

}  // namespace

void register_line_reference(LineRecord** reference)
{
    if (line_references.count == line_reference_limit) {
        std::fputs("quillet: too many line references\n", stderr);
        std::abort();
    }
    line_references.places[line_references.count++] = reference;
}

namespace {

// The line store's own references to document lines.
const bool line_store_references_registered = [] {
    register_line_reference(&first_line);
    register_line_reference(&cursor_line);
    register_line_reference(&mark_line);
    register_line_reference(&append_hint);
    register_line_reference(&line_store_state.place_line);
    return true;
}();

}  // namespace

// The record's text starts after its real header; the pool adds enough
// room to every block for the difference to the 6 bytes it counts.
static_assert(offsetof(LineRecord, text) <= line_header_size + pool_block_slack);

namespace {

bool no_print_job()
{
    return false;
}

}  // namespace

// The hooks as they are until the layers above fill them in.
constexpr LineStoreHooks no_line_store_hooks = {
    .print_job_running = no_print_job,
};

LineStoreHooks line_store_hooks = no_line_store_hooks;

void reset_line_store_hooks()
{
    line_store_hooks = no_line_store_hooks;
}

namespace {

void out_of_memory()
{
    view_hooks.post_message("Out of Memory!");
}

uint16_t record_size(size_t length, bool wide)
{
    return static_cast<uint16_t>(line_header_size + length * (wide ? wide_char_bytes : 1) + 1);
}

LineRecord* allocate_record(size_t length, bool wide)
{
    auto* line = static_cast<LineRecord*>(pool_alloc_line(record_size(length, wide)));
    if (line == nullptr)
        return nullptr;
    line->size = record_size(length, wide);
    line->wide = wide;
    line->made = line_store_state.making_step;
    ++line_store_state.made_in_step;
    line->next = nullptr;
    line->previous = nullptr;
    ++line_store_state.change_count;
    return line;
}

// Every registered reference that equals old becomes new.
void move_references(const LineRecord* old_line, LineRecord* new_line)
{
    ++line_store_state.change_count;
    ++line_store_state.shape_count;
    for (int i = 0; i < line_references.count; ++i)
        if (*line_references.places[i] == old_line)
            *line_references.places[i] = new_line;
}

}  // namespace

// ---------------------------------------------------------------------------
// Records and memory

LineRecord* make_line(Char* text)
{
    const size_t given = static_cast<size_t>(text_length(text));
    size_t length = given;
    if (!keep_blanks)
        while (length > 0 && text[length - 1] == ' ')
            --length;
    const bool wide = needs_wide_form(text, length);
    LineRecord* line = allocate_record(length, wide);
    if (line == nullptr) {
        // The given text stays as it was.
        out_of_memory();
        return nullptr;
    }
    if (!keep_blanks) {
        // The cut blanks go from the given text as well: a blank left behind
        // its end would come back when a character is put there.
        for (size_t i = length; i < given; ++i)
            text[i] = 0;
    }
    put_record_form(text, length, wide, line->text);
    line->text[length * (wide ? wide_char_bytes : 1)] = 0;
    keep_blanks = false;
    return line;
}

void next_making_step()
{
    line_store_state.made_in_step = 0;
    if (++line_store_state.making_step < (1u << 15))
        return;
    for (LineRecord* chain : {first_line, paste_buffer, spare_line})
        for (LineRecord* p = chain; p != nullptr; p = p->next)
            p->made = 0;
    line_store_state.making_step = 1;
}

LineRecord* make_line_of_bytes(const unsigned char* text)
{
    Char chars[max_line_length + 1];
    chars_of_bytes(text, chars);
    return make_line(chars);
}

LineRecord* new_empty_line()
{
    if (spare_line != nullptr) {
        LineRecord* line = spare_line;
        spare_line = nullptr;
        line->next = nullptr;
        line->previous = nullptr;
        line->made = line_store_state.making_step;
        ++line_store_state.made_in_step;
        return line;
    }
    LineRecord* line = allocate_record(0, false);
    if (line == nullptr) {
        out_of_memory();
        return nullptr;
    }
    line->text[0] = 0;
    return line;
}

void release_line(LineRecord* line)
{
    if (line == nullptr)
        return;
    // The edit buffer must never stay bound to a record that is gone: a new
    // record could later be made at the same address.
    if (line == edited_line) {
        edited_line = nullptr;
        buffer_dirty = 0;
    }
    if (line == append_hint)
        append_hint = nullptr;
    if (line == line_store_state.place_line)
        line_store_state.place_line = nullptr;
    // No link may be left naming a record that is gone.
    if (line->next != nullptr && line->next->previous == line)
        line->next->previous = nullptr;
    ++line_store_state.change_count;
    pool_release_line(line, line->size);
}

void free_lines(LineRecord* first)
{
    while (first != nullptr) {
        LineRecord* next = first->next;
        release_line(first);
        first = next;
    }
}

long count_lines(LineRecord* a, LineRecord* b)
{
    long n = 1;
    for (LineRecord* p = a; p != nullptr && p != b; p = p->next)
        ++n;
    return n;
}

// ---------------------------------------------------------------------------
// The edit buffer

int load_line(LineRecord* line)
{
    if (line == edited_line)
        return 1;
    if (edited_line != nullptr && write_back(edited_line, nullptr) == nullptr)
        return 0;
    buffer_dirty = 0;
    edited_line = line;
    // Everything after the buffer's text is 0 already: only the places the
    // old text took beyond the new one need clearing.
    const int old_length = text_length(edit_buffer);
    const int length = line != nullptr ? record_chars(line, edit_buffer) : 0;
    for (int i = length; i < old_length; ++i)
        edit_buffer[i] = 0;
    return 1;
}

LineRecord* write_back(LineRecord* line, LineRecord* hint)
{
    if (line == nullptr || line != edited_line || buffer_dirty == 0)
        return line;
    // Told before the record is made, which cuts the buffer's trailing
    // blanks: a buffer written back as it stood at the undo history's last
    // boundary, blanks and all, makes a record of the text the line had
    // then; one whose blanks go is a change.
    const bool changes = note_line_rewrite(line);
    LineRecord* fresh = make_line(edit_buffer);
    if (fresh == nullptr)
        return nullptr;
    if (!changes) {
        fresh->made = 0;
        --line_store_state.made_in_step;
    }
    if (line->made == line_store_state.making_step)
        --line_store_state.made_in_step;  // it leaves the document
    swap_record(line, fresh, hint);
    edited_line = fresh;
    buffer_dirty = 0;
    if (record_length(line) == 0 && spare_line == nullptr) {
        line->next = nullptr;
        line->previous = nullptr;
        spare_line = line;
    } else {
        pool_release_line(line, line->size);
    }
    ++line_store_state.change_count;
    document_modified = true;
    return fresh;
}

int buffer_put(Char ch, int k)
{
    if (k < 0 || k >= max_line_length)
        return 0;
    ++buffer_dirty;
    if (plain_char(ch) == ' ' && edit_buffer[k + 1] == 0) {
        edit_buffer[k] = 0;
        return 1;
    }
    for (int j = k - 1; j >= 0 && edit_buffer[j] == 0; --j)
        edit_buffer[j] = ' ';
    edit_buffer[k] = ch;
    return 1;
}

int buffer_insert(Char ch, int k)
{
    if (k < 0 || k >= max_line_length || edit_buffer[max_line_length - 1] != 0)
        return 0;
    std::memmove(edit_buffer + k + 1, edit_buffer + k, static_cast<size_t>(max_line_length - 1 - k) * sizeof(Char));
    return buffer_put(ch, k);
}

int line_length()
{
    if (cursor_line == nullptr)
        return 0;
    return line_view(cursor_line).length;
}

int replace_in_edit_buffer(int column, int count, const Char* to, int to_length)
{
    const int length = text_length(edit_buffer);
    if (column > length)
        column = length;
    if (count > length - column)
        count = length - column;
    const Char style = edit_buffer[column] & char_typestyle_mark;
    // The rest of the line moves to its new place, cut at the line's room;
    // then the replacement goes in, cut there too.
    const int rest_from = column + count;
    const int rest_to = column + to_length;
    const int rest = length - rest_from;
    const int kept = rest_to >= max_line_length ? 0 : std::min(rest, max_line_length - rest_to);
    if (kept > 0)
        std::memmove(edit_buffer + rest_to, edit_buffer + rest_from, static_cast<size_t>(kept) * sizeof(Char));
    for (int i = 0; i < to_length && column + i < max_line_length; i++)
        edit_buffer[column + i] = plain_char(to[i]) | style;
    int n = std::min(rest_to, max_line_length) + kept;
    for (int i = n; i < length; i++)
        edit_buffer[i] = 0;
    buffer_dirty++;
    return n;
}

LineView line_view(const LineRecord* line)
{
    if (line == nullptr)
        return LineView{edit_buffer + max_line_length, nullptr, 0};
    if (line == edited_line)
        return LineView{edit_buffer, nullptr, text_length(edit_buffer)};
    return LineView{nullptr, line, record_length(line)};
}

int record_chars(const LineRecord* line, Char* out)
{
    const int length = record_length(line);
    for (int i = 0; i < length; ++i)
        out[i] = record_char(line, i);
    out[length] = 0;
    return length;
}

int line_chars(const LineRecord* line, Char* out)
{
    const LineView view = line_view(line);
    for (int i = 0; i < view.length; ++i)
        out[i] = view[i];
    out[view.length] = 0;
    return view.length;
}

std::string line_string(const LineRecord* line)
{
    Char text[max_line_length + 1];
    return text_string(text, line_chars(line, text));
}

bool is_page_break(const LineRecord* line)
{
    if (line == nullptr)
        return false;
    const LineView view = line_view(line);
    return view.length > 0 && view[0] == page_break_byte;
}

// ---------------------------------------------------------------------------
// The list

LineRecord* previous_line(LineRecord* line)
{
    if (line == nullptr || line == first_line)
        return nullptr;
    if (LineRecord* before = linked_predecessor(line))
        return before;
    LineRecord* p = window_row(line) > 1 ? top_line : first_line;
    while (p != nullptr && p->next != line)
        p = p->next;
    return p;
}

void swap_record(LineRecord* old_line, LineRecord* fresh, LineRecord* predecessor)
{
    // The fresh record stands where the old one stood: no line moves to
    // another number.
    const uint64_t shape = line_store_state.shape_count;
    replace_line(old_line, fresh, predecessor, old_line->next);
    line_store_state.shape_count = shape;
}

void replace_line(LineRecord* old_line, LineRecord* new_line, LineRecord* predecessor, LineRecord* successor)
{
    if (old_line != first_line) {
        if (predecessor == nullptr || predecessor->next != old_line)
            predecessor = previous_line(old_line);
        if (new_line == nullptr)
            new_line = predecessor;  // the old line goes: its predecessor takes the successor
        else if (predecessor != nullptr)
            link_lines(predecessor, new_line);
    } else if (new_line != nullptr) {
        new_line->previous = nullptr;  // the new first line
    }
    if (new_line != nullptr)
        link_lines(new_line, successor);
    move_references(old_line, new_line);
}

void delete_line(LineRecord* line, LineRecord* predecessor)
{
    if (line == nullptr)
        return;
    note_document_change(line, 1);
    if (predecessor == nullptr || predecessor->next != line)
        predecessor = previous_line(line);
    if (predecessor == nullptr) {
        // The first line: its successor takes its place; the only line of
        // the document stays, since the document always has a line.
        if (line != first_line || line->next == nullptr)
            return;
        LineRecord* successor = line->next;
        successor->previous = nullptr;
        move_references(line, successor);
        release_line(line);
        return;
    }
    link_lines(predecessor, line->next);
    move_references(line, predecessor);
    release_line(line);
}

LineRecord* split_line(LineRecord* line, int k)
{
    if (line == nullptr)
        return nullptr;
    if (k < 0)
        k = 0;
    if (k > max_line_length)
        k = max_line_length;
    if (load_line(line) == 0)
        return nullptr;

    note_document_change(line);
    size_t length = text_length(edit_buffer);
    Char tail[max_line_length + 1] = {};
    if (static_cast<size_t>(k) < length)
        std::memcpy(tail, edit_buffer + k, (length - k) * sizeof(Char));
    LineRecord* second = make_line(tail);
    if (second == nullptr)
        return nullptr;

    Char saved[max_line_length + 1];
    std::memcpy(saved, edit_buffer, sizeof saved);
    const int saved_dirty = buffer_dirty;
    bool changed = false;
    if (static_cast<size_t>(k) < length) {
        std::memset(edit_buffer + k, 0, sizeof edit_buffer - k * sizeof(Char));
        changed = true;
    } else {
        for (int j = k - 1; j >= 0 && edit_buffer[j] == 0; --j) {
            edit_buffer[j] = ' ';
            changed = true;
        }
    }
    if (changed)
        ++buffer_dirty;
    keep_blanks = true;

    LineRecord* first_part = write_back(line, nullptr);
    // keep_blanks was meant for this write-back only.
    keep_blanks = false;
    if (first_part == nullptr) {
        std::memcpy(edit_buffer, saved, sizeof saved);
        buffer_dirty = saved_dirty;
        release_line(second);
        return nullptr;
    }
    link_lines(second, first_part->next);
    link_lines(first_part, second);
    document_modified = true;
    return first_part;
}

int join_line(LineRecord* line)
{
    if (line == nullptr || line->next == nullptr)
        return -1;
    if (load_line(line) == 0)
        return -1;
    LineRecord* successor = line->next;
    const size_t length = text_length(edit_buffer);
    const LineView tail = line_view(successor);
    size_t room = static_cast<size_t>(max_line_length) - length;
    size_t take = static_cast<size_t>(tail.length);
    if (take > room)
        take = room;
    const int saved_dirty = buffer_dirty;
    for (size_t i = 0; i < take; ++i)
        edit_buffer[length + i] = tail[static_cast<int>(i)];
    if (take > 0)
        ++buffer_dirty;
    LineRecord* joined = write_back(line, nullptr);
    if (joined == nullptr) {
        std::memset(edit_buffer + length, 0, sizeof edit_buffer - length * sizeof(Char));
        buffer_dirty = saved_dirty;
        return -1;
    }
    delete_line(successor, joined);
    return static_cast<int>(length);
}

LineRecord* set_cursor_line(LineRecord* line)
{
    if (cursor_line == nullptr) {
        cursor_line = line;
        return cursor_line;
    }
    if (line != nullptr && line != cursor_line && write_back(cursor_line, nullptr) != nullptr)
        cursor_line = line;
    return cursor_line;
}

LineRecord* append_line(LineRecord* line)
{
    if (line == nullptr)
        return nullptr;
    note_document_change(cursor_line);
    link_lines(line, cursor_line->next);
    link_lines(cursor_line, line);
    return set_cursor_line(line);
}

bool open_line_before_cursor(LineRecord** predecessor)
{
    note_document_change(cursor_line);
    if (cursor_line == first_line) {
        if (write_back(cursor_line, nullptr) == nullptr)
            return false;
        LineRecord* line = new_empty_line();
        if (line == nullptr)
            return false;
        link_lines(line, first_line);
        line->previous = nullptr;
        first_line = line;
        cursor_line = line;
        *predecessor = nullptr;
        return true;
    }
    LineRecord* before = move_lines(cursor_line, -1);
    if (set_cursor_line(before) != before)
        return false;
    if (append_line(new_empty_line()) == nullptr)
        return false;
    *predecessor = before;
    return true;
}

LineRecord* detach_lines(long n, LineRecord* p)
{
    if (p == nullptr)
        return nullptr;
    if (n < 1)
        n = 1;
    LineRecord* last = p;
    bool holds_edited = p == edited_line;
    for (long i = 1; i < n && last->next != nullptr; ++i) {
        last = last->next;
        if (last == edited_line)
            holds_edited = true;
    }
    // A changed edited line among them becomes a record before it leaves.
    if (holds_edited && buffer_dirty != 0) {
        const bool first_taken = p == edited_line;
        const bool last_taken = last == edited_line;
        LineRecord* fresh = write_back(edited_line, nullptr);
        if (fresh == nullptr)
            return nullptr;
        if (first_taken)
            p = fresh;
        if (last_taken)
            last = fresh;
    }
    LineRecord* after = last->next;
    // The lines are about to leave the document, whole or in part.
    note_document_change(p, n);

    if (p == first_line && after == nullptr) {
        // The whole document goes: the empty document that replaces it needs
        // one record, which must exist before anything changes.
        if (spare_line == nullptr) {
            LineRecord* empty = new_empty_line();
            if (empty == nullptr)
                return nullptr;
            spare_line = empty;
        }
        first_line = nullptr;
        reset_document(DocumentReset::release_lines);
        document_modified = true;
        return p;
    }
    replace_line(p, after, nullptr, after != nullptr ? after->next : nullptr);
    last->next = nullptr;
    p->previous = nullptr;  // the head of a chain of its own now
    ++line_store_state.change_count;
    document_modified = true;
    return p;
}

LineRecord* move_lines(LineRecord* p, long n)
{
    if (n == 0 || p == nullptr)
        return p;
    if (n > 0) {
        while (n > 0 && p->next != nullptr) {
            p = p->next;
            --n;
        }
        return p;
    }
    long m = n == LONG_MIN ? LONG_MAX : -n;
    // Backwards along the predecessor links while they hold; the search
    // below finishes where one is missing.
    for (; m > 0; --m) {
        if (p == first_line)
            return first_line;
        LineRecord* before = linked_predecessor(p);
        if (before == nullptr)
            break;
        p = before;
    }
    if (m == 0)
        return p;
    LineRecord* start = window_row(p) > m ? top_line : first_line;
    LineRecord* lead = start;
    for (long i = 0; i < m; ++i) {
        if (lead == p || lead == nullptr || lead->next == nullptr)
            return first_line;
        lead = lead->next;
    }
    LineRecord* trail = start;
    while (lead != p) {
        if (lead == nullptr)
            return first_line;  // p is not in the document
        lead = lead->next;
        trail = trail->next;
    }
    return trail;
}

long count_from(const LineRecord* target, const LineRecord* start, long limit)
{
    long count = 1;
    for (const LineRecord* p = start; p != nullptr; p = p->next, ++count) {
        if (p == target)
            return count;
        if (count >= limit)
            return limit + 1;
    }
    return 0;
}

namespace {

// How far from the last line numbered a number is looked for by walking.
constexpr int place_walk = 256;

long remember_place(const LineRecord* line, long number)
{
    LineStoreState& s = line_store_state;
    if (number > 0) {
        s.place_line = const_cast<LineRecord*>(line);
        s.place_number = number;
        s.place_shape = s.shape_count;
    }
    return number;
}

}  // namespace

LineRecord* numbered_line(long number)
{
    const LineStoreState& s = line_store_state;
    if (number < 1)
        number = 1;
    if (s.place_line != nullptr && s.place_shape == s.shape_count && s.place_number >= number &&
        s.place_number - number < number) {
        LineRecord* p = s.place_line;
        for (long n = s.place_number; n > number; n--) {
            LineRecord* before = linked_predecessor(p);
            if (before == nullptr)
                return move_lines(first_line, number - 1);
            p = before;
        }
        return p;
    }
    if (s.place_line != nullptr && s.place_shape == s.shape_count && s.place_number < number)
        return move_lines(s.place_line, number - s.place_number);
    return move_lines(first_line, number - 1);
}

void note_line_number(const LineRecord* line, long number)
{
    if (line != nullptr)
        remember_place(line, number);
}

long line_number(const LineRecord* line)
{
    const LineStoreState& s = line_store_state;
    if (line != nullptr && s.place_line != nullptr && s.place_shape == s.shape_count) {
        if (line == s.place_line)
            return s.place_number;
        // A line a little below the known one, or a little above it.
        const LineRecord* p = s.place_line;
        for (long n = s.place_number, i = 0; i < place_walk && p->next != nullptr; i++) {
            p = p->next;
            if (p == line)
                return remember_place(line, n + i + 1);
        }
        // Further off: back from the line along the predecessor links, to
        // the known line when it is above (commands that work through the
        // document go forwards, so that costs each line once) or else to
        // the first line, whichever comes first.
        long d = 0;
        for (const LineRecord* q = line; q != nullptr; q = linked_predecessor(q), d++) {
            if (q == s.place_line)
                return remember_place(line, s.place_number + d);
            if (q == first_line)
                return remember_place(line, d + 1);
        }
    }
    // Documents may hold more than 32767 lines; the count goes on to the end.
    return remember_place(line, count_from(line, first_line, LONG_MAX - 1));
}

LineRecord* last_window_line()
{
    LineRecord* line = top_line;
    for (int r = 1; line != nullptr && r < window_rows; ++r)
        line = line->next;
    return line;
}

void reset_document(DocumentReset mode)
{
    note_document_change();
    ++line_store_state.shape_count;
    line_store_state.place_line = nullptr;
    if (mode == DocumentReset::release_lines || line_store_hooks.print_job_running() || pool_other_bytes() != 0) {
        // Open files keep buffers in the pool: the lines go one by one.
        free_lines(first_line);
        first_line = nullptr;
    } else {
        pool_reset();
        memory_unit = pool_free_bytes() / 100;
        paste_buffer = nullptr;
        spare_line = nullptr;
    }
    edited_line = nullptr;
    buffer_dirty = 0;
    keep_blanks = false;

    set_cursor(1, 1);
    clear_to_screen_end();

    LineRecord* line = new_empty_line();
    if (line == nullptr && paste_buffer != nullptr) {
        // Only kept text can stand in the way of the one line a document needs.
        free_lines(paste_buffer);
        paste_buffer = nullptr;
        line = new_empty_line();
    }
    first_line = top_line = cursor_line = line;
    cursor_column = 0;
    first_column = 0;
    pending_redraw = nullptr;
    resume_top = nullptr;
    append_hint = nullptr;
    mark_line = nullptr;
    mark_column = 0;
    ++line_store_state.change_count;
    load_line(cursor_line);

    document_modified = false;
    view_hooks.restore_message_line();
    set_cursor(1, 1);
}

// ---------------------------------------------------------------------------
// Consistency

namespace {

// A record's size matches its text in its form, no longer than a line, and
// the wide form is used exactly when a character is beyond ASCII.
bool record_well_formed(const LineRecord* p)
{
    if (!p->wide) {
        size_t length = 0;
        while (length <= static_cast<size_t>(max_line_length) && p->text[length] != 0)
            ++length;
        return length <= static_cast<size_t>(max_line_length) && p->size == record_size(length, false);
    }
    if (p->size < record_size(1, true) || (p->size - line_header_size - 1) % wide_char_bytes != 0)
        return false;
    const int length = record_length(p);
    if (length > max_line_length || p->text[length * wide_char_bytes] != 0)
        return false;
    bool beyond_ascii = false;
    for (int i = 0; i < length; ++i) {
        const Char c = record_char(p, i);
        if ((c & ~(code_point_mask | char_typestyle_mark)) != 0 || c == 0 || plain_char(c) > max_code_point)
            return false;
        beyond_ascii = beyond_ascii || plain_char(c) >= 0x80;
    }
    return beyond_ascii;
}

// Sums the counted sizes of a chain's records, checking each; false when a
// record is malformed or the chain is longer than the pool could hold.
bool check_chain(const LineRecord* p, uint64_t* bytes, const LineRecord* wanted, bool* found)
{
    const uint64_t most = pool_capacity() / (line_header_size + 1) + 1;
    for (uint64_t n = 0; p != nullptr; p = p->next, ++n) {
        if (n > most)
            return false;
        // A link back may be missing, never wrong.
        if (p->next != nullptr && p->next->previous != nullptr && p->next->previous != p)
            return false;
        if (!record_well_formed(p))
            return false;
        *bytes += p->size;
        if (p == wanted)
            *found = true;
    }
    return true;
}

bool in_chain(const LineRecord* line, const LineRecord* p)
{
    for (; p != nullptr; p = p->next)
        if (p == line)
            return true;
    return false;
}

}  // namespace

bool line_store_consistent()
{
    if (first_line == nullptr || cursor_line == nullptr)
        return false;
    uint64_t bytes = 0;
    bool edited_found = edited_line == nullptr;
    if (first_line->previous != nullptr)
        return false;
    if (!check_chain(first_line, &bytes, edited_line, &edited_found))
        return false;
    if (!check_chain(paste_buffer, &bytes, edited_line, &edited_found))
        return false;
    if (spare_line != nullptr) {
        if (spare_line->next != nullptr || record_length(spare_line) != 0 || in_chain(spare_line, first_line) ||
            in_chain(spare_line, paste_buffer))
            return false;
        bool unused = false;
        if (!check_chain(spare_line, &bytes, nullptr, &unused))
            return false;
    }
    if (!edited_found)
        return false;
    if (!in_chain(cursor_line, first_line))
        return false;
    if (top_line != nullptr && !in_chain(top_line, first_line))
        return false;
    if (mark_line != nullptr && !in_chain(mark_line, first_line))
        return false;
    if (edit_buffer[max_line_length] != 0)
        return false;
    size_t length = text_length(edit_buffer);
    for (size_t i = length; i <= static_cast<size_t>(max_line_length); ++i)
        if (edit_buffer[i] != 0)
            return false;
    // A clean edit buffer holds exactly its record's text.
    if (edited_line != nullptr && buffer_dirty == 0) {
        if (static_cast<int>(length) != record_length(edited_line))
            return false;
        for (int i = 0; i < static_cast<int>(length); ++i)
            if (edit_buffer[i] != record_char(edited_line, i))
                return false;
    }
    if (bytes != pool_line_bytes())
        return false;
    const uint64_t taken = bytes + pool_other_bytes();
    const uint64_t expected_free = taken >= pool_total_bytes() ? 0 : pool_total_bytes() - taken;
    return pool_free_bytes() == expected_free;
}
