// The text window: geometry, drawing of one document line into one row,
// the full redraw that gives way to typed-ahead keys, the once-per-command
// screen update, and the row-level scrolling used by editing.
#include "screen/text_window.h"

#include "platform/device.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "text/line_store.h"
#include "text/repeat_count.h"
#include "text/view.h"

TextWindowState text_window_state;

namespace {

constexpr int view_step = 20;  // sideways shift of the view
constexpr int highest_cursor_column = 254;
constexpr int to_line_end = 0x7FFF;
// What a page break at the start of a line shows as.
constexpr uint8_t section_sign_glyph = 0x15;


// The line shown in the given window row, counted from top_line; none when
// the document ends above it.
LineRecord* line_at_row(int row)
{
    LineRecord* line = top_line;
    for (int r = 1; line != nullptr && r < row; ++r)
        line = line->next;
    return line;
}

// Whether the block mark and the cursor line lie at or above `line`. The
// walk goes both ways from the line at once, so that it costs the distance
// to the farther of the two rather than the line's place in the document;
// a search from the first line settles what a missing predecessor link
// leaves open. False when the line is not in the document.
bool ends_met(const LineRecord* line, bool* mark_met, bool* cursor_met)
{
    bool mark_known = false;
    bool cursor_known = false;
    const LineRecord* back = line;
    const LineRecord* ahead = line->next;
    bool at_start = false;
    while (!(mark_known && cursor_known) && (back != nullptr || ahead != nullptr)) {
        if (back != nullptr) {
            if (back == mark_line && !mark_known)
                *mark_met = mark_known = true;
            if (back == cursor_line && !cursor_known)
                *cursor_met = cursor_known = true;
            if (back == first_line) {
                at_start = true;
                back = nullptr;
            } else {
                back = linked_predecessor(back);
            }
        }
        if (ahead != nullptr) {
            if (ahead == mark_line && !mark_known) {
                *mark_met = false;
                mark_known = true;
            }
            if (ahead == cursor_line && !cursor_known) {
                *cursor_met = false;
                cursor_known = true;
            }
            ahead = ahead->next;
        }
    }
    if ((mark_known && cursor_known) || at_start)
        return true;
    // A predecessor link was missing: the search from the first line.
    *mark_met = false;
    *cursor_met = false;
    for (const LineRecord* l = first_line; l != nullptr; l = l->next) {
        if (l == mark_line)
            *mark_met = true;
        if (l == cursor_line)
            *cursor_met = true;
        if (l == line)
            return true;
    }
    return false;
}

}  // namespace

int is_visible(const LineRecord* line, int column)
{
    // The row first: it is a short walk, where the columns are counted
    // from the view's first one to the column.
    if (line == nullptr || window_row(line) == 0)
        return 0;
    return shows_whole(line, column) ? 1 : 0;
}

int cursor_screen_row()
{
    return window_row(cursor_line);
}

int cursor_screen_column()
{
    return text_screen_column(cursor_line, cursor_column);
}

int selection_span(const LineRecord* line, int* first_cell, int* last_cell)
{
    if (mark_line == nullptr || line == nullptr)
        return 0;
    int s = 0;
    int e = 0;
    if (line == cursor_line && line == mark_line) {
        if (mark_column == cursor_column)
            return 0;
        s = mark_column < cursor_column ? mark_column : cursor_column;
        e = (mark_column < cursor_column ? cursor_column : mark_column) - 1;
    } else {
        bool mark_met = false;
        bool cursor_met = false;
        if (!ends_met(line, &mark_met, &cursor_met))
            return 0;
        const bool is_mark = line == mark_line;
        const bool is_cursor = line == cursor_line;
        if (mark_met && cursor_met) {
            if (!is_mark && !is_cursor)
                return 0;  // after the selection
            s = 0;
            e = (is_mark ? mark_column : cursor_column) - 1;
        } else if (mark_met) {
            s = is_mark ? mark_column : 0;
            e = to_line_end;
        } else if (cursor_met) {
            s = is_cursor ? cursor_column : 0;
            e = to_line_end;
        } else {
            return 0;  // before the selection
        }
    }
    if (first_cell != nullptr)
        *first_cell = s - first_column;
    if (last_cell != nullptr)
        *last_cell = e - first_column;
    return 1;
}

namespace {

// Where a walk through the pages stands: a line, its page, and its place
// on that page (1-based).
struct PageWalk {
    const LineRecord* line;
    long page;
    long on_page;
};

// Text lines a page holds; 0 without pagination.
long lines_per_page()
{
    const long body = setting_body_lines();
    if (body == 0)
        return 0;
    const long per_page = body / setting_line_spacing();
    // Fewer body lines than the spacing needs: printing puts every text
    // line on a page of its own, so the window marks every line.
    return per_page < 1 ? 1 : per_page;
}

// Steps the walk on one line; false on the last line.
bool step_ahead(PageWalk& w, long per_page)
{
    const LineRecord* next = w.line->next;
    if (next == nullptr)
        return false;
    if (is_page_break(next) || w.on_page >= per_page) {
        w.on_page = 0;
        ++w.page;
    }
    w.line = next;
    ++w.on_page;
    return true;
}

// Steps the walk on until it stands on `line` or on the last line.
void walk_to(PageWalk& w, const LineRecord* line, long per_page)
{
    while (w.line != line && step_ahead(w, per_page)) {
    }
}

// Steps the walk back one line. A line that starts a page by count follows
// a full page; one that starts it with a page break follows a page whose
// length shows only from where that page began, found within a page's
// lines back. False where a link is missing or that beginning lies further
// back than the links show.
bool step_back(PageWalk& w, long per_page)
{
    if (w.line == first_line)
        return false;
    const LineRecord* before = linked_predecessor(w.line);
    if (before == nullptr)
        return false;
    if (w.on_page > 1) {
        w = {before, w.page, w.on_page - 1};
        return true;
    }
    if (!is_page_break(w.line)) {
        w = {before, w.page - 1, per_page};
        return true;
    }
    const LineRecord* q = before;
    for (long d = 0; d < per_page; ++d) {
        if (q == first_line || is_page_break(q)) {
            w = {before, w.page - 1, d + 1};
            return true;
        }
        q = linked_predecessor(q);
        if (q == nullptr)
            return false;
    }
    return false;
}

long page_end_at(const PageWalk& w, const LineRecord* line, long per_page)
{
    if (w.line != line || w.line->next == nullptr)
        return 0;
    if (w.on_page == per_page || is_page_break(w.line->next))
        return w.page;
    return 0;
}

// The page walk last asked for, kept so that the next one near it (the same
// window drawn again, a page up or down) goes on from it instead of from
// the first line. It holds while the document's records and links are as
// they were (the line store's change count) and the edited line, whose text
// lives in the edit buffer, still is or is not a page break.
struct PageWalkCache {
    PageWalk walk = {nullptr, 0, 0};
    uint64_t change_count = 0;
    long per_page = 0;
    const LineRecord* first = nullptr;
    const LineRecord* edited = nullptr;
    bool edited_break = false;
};
PageWalkCache page_walk_cache;

// Lines a kept walk is taken forwards or back before the walk from the
// first line is cheaper to trust.
constexpr long cached_walk_reach = 4096;

bool page_walk_cache_holds(long per_page)
{
    const PageWalkCache& c = page_walk_cache;
    return c.walk.line != nullptr && c.change_count == line_store_state.change_count && c.per_page == per_page &&
           c.first == first_line && c.edited == edited_line && c.edited_break == is_page_break(edited_line);
}

// The walk standing on `line`, or on the last line when the line is not in
// the document.
PageWalk walk_for(const LineRecord* line, long per_page)
{
    PageWalk w = {first_line, 1, 1};
    bool found = false;
    if (page_walk_cache_holds(per_page)) {
        // Both ways from the kept walk at once: the line may lie on either
        // side of it, and a walk the wrong way would run its whole reach.
        PageWalk ahead = page_walk_cache.walk;
        PageWalk back = page_walk_cache.walk;
        bool ahead_on = true;
        bool back_on = true;
        for (long n = 0; n < cached_walk_reach && (ahead_on || back_on); ++n) {
            if (ahead.line == line) {
                w = ahead;
                found = true;
                break;
            }
            if (back.line == line) {
                w = back;
                found = true;
                break;
            }
            if (ahead_on)
                ahead_on = step_ahead(ahead, per_page);
            if (back_on)
                back_on = step_back(back, per_page);
        }
    }
    if (!found)
        walk_to(w, line, per_page);
    page_walk_cache = {w, line_store_state.change_count, per_page, first_line, edited_line, is_page_break(edited_line)};
    return w;
}

// A redraw draws the window's lines in document order, so the page walk of
// each row goes on from the row above instead of starting again at the
// first line (a window near the end of a long document would otherwise
// cost a walk through it for every row). Valid only while redraw_from
// runs: nothing changes the document meanwhile.
struct RowWalkState {
    bool on = false;
    PageWalk walk = {nullptr, 0, 0};
};
RowWalkState row_walk_state;

bool& row_walk_on = row_walk_state.on;
PageWalk& row_walk = row_walk_state.walk;

long row_page_end(const LineRecord* line)
{
    if (!row_walk_on)
        return page_end_number(line);
    const long per_page = lines_per_page();
    if (line == nullptr || per_page == 0 || first_line == nullptr)
        return 0;
    if (row_walk.line == nullptr || (row_walk.line != line && row_walk.line->next != line))
        row_walk = walk_for(line, per_page);
    else
        walk_to(row_walk, line, per_page);
    return page_end_at(row_walk, line, per_page);
}

// Turns the carried walk on for one redraw, and off on every way out.
struct RowWalkScope {
    RowWalkScope()
    {
        row_walk = {nullptr, 0, 0};
        row_walk_on = true;
    }
    ~RowWalkScope()
    {
        row_walk_on = false;
    }
};

}  // namespace

long page_end_number(const LineRecord* line)
{
    const long per_page = lines_per_page();
    if (line == nullptr || per_page == 0 || first_line == nullptr)
        return 0;
    return page_end_at(walk_for(line, per_page), line, per_page);
}

void draw_page_end_row(long page)
{
    const int w = screen_width();
    ScreenCell cells[max_screen_columns];
    for (int i = 0; i < w; ++i)
        cells[i] = glyph_cell('_', attr_normal);
    const int row = output_row;
    put_cells(row - 1, 0, 1, w, cells);
    set_output_position(row, w - 3);
    print_format("%u");
    print_arg(page);
    set_output_position(row, 1);
}

void draw_line(LineRecord* line, bool at_cursor)
{
    if (line == nullptr)
        return;
    if (!at_cursor) {
        const int r = window_row(line);
        if (r == 0)
            return;
        set_output_position(r, 1);
    }
    const int w = screen_width();
    const int row = output_row;
    if (row < 1 || row > screen_height())
        return;

    clear_to_line_end();
    if (output_column == w) {
        // The device leaves the last cell alone when blanking from there.
        put_cells(row - 1, w - 1, 1, 1, &blank_cell);
    }
    const LineView text = line_view(line);

    if (setup.page_preview) {
        const long page = row_page_end(line);
        if (page > 0)
            draw_page_end_row(page);
    }

    int s = 0;
    int e = -1;
    const bool selected = selection_span(line, &s, &e) != 0;

    if (text.length <= first_column) {
        if (selected && s <= 0 && 0 <= e) {
            reverse_video_on();
            put_char(' ');
            reverse_video_off();
        }
        return;
    }

    // Cell i shows text column k; the selection is counted in characters.
    ScreenCell cells[max_screen_columns];
    int i = 0;
    int k = first_column;
    if (text[k] == page_break_byte) {
        cells[i++] = glyph_cell(section_sign_glyph, attr_normal);
        ++k;
    }
    const uint8_t highlight = static_cast<uint8_t>(highlight_attribute >> 8);
    for (; k < text.length && i < w; ++k) {
        const Char c = text[k];
        const int j = k - first_column;
        const uint8_t attribute = selected && s <= j && j <= e ? attr_reverse : is_styled(c) ? highlight : attr_normal;
        i += place_char(cells, i, w, plain_char(c), attribute);
    }
    if (i > 0)
        put_cells(row - 1, 0, 1, i, cells);
}

void redraw_window_whole()
{
    text_window_state.drawing_whole = true;
    if (!ensure_cursor_visible())
        redraw_from(top_line);
    text_window_state.drawing_whole = false;
}

void redraw_from(LineRecord* line)
{
    // A resumed redraw starts again from the top when the view moved since,
    // or when the line it stopped at is no longer in the window (it may
    // have been replaced or removed meanwhile).
    if (line != nullptr && line == pending_redraw && (top_line != resume_top || window_row(line) == 0)) {
        resume_top = top_line;
        line = top_line;
    }
    const RowWalkScope walk;
    const int n = window_row_count();
    int r = window_row(line);
    if (r == 0) {
        top_line = centred_top();
        line = top_line;
        r = 1;
    }
    while (line != nullptr && r <= n) {
        set_output_position(r, 1);
        draw_line(line, true);
        line = line->next;
        ++r;
        // Give way to a typed-ahead key, but only while window rows remain
        // to be drawn: the finishing steps below are cheap and must not be
        // left to a redraw that could no longer find its place.
        if (line != nullptr && r <= n && !text_window_state.drawing_whole && key_ready()) {
            pending_redraw = line;
            return;
        }
    }
    if (r <= n) {
        set_output_position(r, 1);
        clear_to_screen_end();
    }
    restore_message_line();
    pending_redraw = nullptr;
}

int redraw_page_ends(LineRecord* changed)
{
    if (setup.page_preview == 0 || setting_body_lines() == 0)
        return 0;
    const int r = window_row(changed);
    if (r == 0)
        return 0;
    LineRecord* from = r > 1 ? previous_line(changed) : changed;
    redraw_from(from != nullptr ? from : changed);
    return 1;
}

int ensure_cursor_visible()
{
    bool redraw = false;
    if (window_row(cursor_line) == 0) {
        top_line = centred_top();
        redraw = true;
    }
    if (cursor_column < first_column) {
        if (first_column > 0 && cursor_column >= 0) {
            while (cursor_column < first_column && first_column > 0)
                shift_view_left(view_step);
            redraw = true;
        } else {
            cursor_column = first_column;
        }
    }
    if (!shows_whole(cursor_line, cursor_column)) {
        if (cursor_column >= highest_cursor_column)
            cursor_column = highest_cursor_column;
        // What fits is counted in screen columns: a step may not bring a
        // run of wide characters onto the screen. The steps stop at the
        // highest first column for text one column a character; wider
        // text goes on from there to the least first column that shows
        // the cursor's character whole.
        while (!shows_whole(cursor_line, cursor_column)) {
            const int before = first_column;
            shift_view_right(view_step);
            if (first_column == before)
                break;
        }
        if (!shows_whole(cursor_line, cursor_column)) {
            int f = cursor_column;
            int taken = char_screen_columns(cursor_line, f);
            while (f > 0 && taken + char_screen_columns(cursor_line, f - 1) <= screen_width())
                taken += char_screen_columns(cursor_line, --f);
            first_column = f;
        }
        redraw = true;
    }
    if (redraw)
        redraw_from(top_line);
    return redraw ? 1 : 0;
}

void update_screen()
{
    ensure_cursor_visible();
    int row = window_row(cursor_line);
    const int column = cursor_screen_column();
    if (!key_ready() && pending_redraw != nullptr)
        redraw_from(pending_redraw);
    if (mark_line != nullptr) {
        // A block that no command used (a menu left by a key that ended a
        // repeat count, say): it goes, and so must its reverse video.
        mark_line = nullptr;
        redraw_from(top_line);
    }
    show_pending_message();
    if (row < 1)
        row = 1;
    set_output_position(row, column);
    repeat_count = 1;
    menu_shown = false;
    mark_line = nullptr;
}

int open_window_row(LineRecord* line)
{
    const int r = window_row(line);
    if (r == 0)
        return 0;
    const int n = window_row_count();
    set_output_position(n, 1);
    delete_screen_row();
    set_output_position(r, 1);
    insert_screen_row();
    draw_line(line, true);
    return 1;
}

void close_window_row()
{
    const int n = window_row_count();
    delete_screen_row();
    set_output_position(n, 1);
    insert_screen_row();
    LineRecord* bottom = last_window_line();
    if (bottom != nullptr)
        draw_line(bottom, true);
}

void scroll_window_up(long count)
{
    const int n = window_row_count();
    for (; count > 0 && top_line != nullptr && top_line->next != nullptr; --count) {
        set_output_position(1, 1);
        delete_screen_row();
        set_output_position(n, 1);
        insert_screen_row();
        if (cursor_line == top_line)
            cursor_line = top_line->next;
        top_line = top_line->next;
        LineRecord* bottom = line_at_row(n);
        if (bottom != nullptr)
            draw_line(bottom, true);
    }
}

void scroll_window_down(long count)
{
    const int n = window_row_count();
    for (; count > 0 && top_line != nullptr && top_line != first_line; --count) {
        // The line at row N leaves the window; its predecessor is at N - 1.
        LineRecord* leaving = line_at_row(n);
        LineRecord* before_leaving = n > 1 ? line_at_row(n - 1) : nullptr;
        set_output_position(n, 1);
        delete_screen_row();
        set_output_position(1, 1);
        insert_screen_row();
        LineRecord* above = move_lines(top_line, -1);
        if (leaving != nullptr && leaving == cursor_line)
            cursor_line = before_leaving != nullptr ? before_leaving : above;
        top_line = above;
        set_output_position(1, 1);
        draw_line(top_line, true);
    }
}

void reset_text_window_state()
{
    text_window_state = TextWindowState{};
    row_walk_state = RowWalkState{};
    page_walk_cache = PageWalkCache{};
}
