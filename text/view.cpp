// The window's position in the document, and the hooks to the screen.
#include "text/view.h"

#include "platform/device.h"
#include "text/line_store.h"

WindowState window_state;

void reset_window_state()
{
    // Assigning in place leaves the object where it is, so references such as top_line and the
    // addresses registered below stay valid.
    window_state = WindowState{};
}

namespace {

// The window's lines move with the records they name.
const bool window_references_registered = [] {
    // top_line is a reference into window_state, so this passes the address of the member itself.
    // The bool exists only to make the lambda run during static initialization.
    register_line_reference(&top_line);
    register_line_reference(&pending_redraw);
    register_line_reference(&resume_top);
    return true;
}();

}  // namespace

int window_row_count()
{
    if (window_rows < 1)
        return 1;
    // On a 25-line screen a window_rows of 40 counts as 24; on a one-line screen H - 1 is 0, so 1
    // is returned instead. window_rows itself is not changed.
    if (window_rows > screen_height() - 1)
        return screen_height() - 1 > 0 ? screen_height() - 1 : 1;
    return window_rows;
}

int window_rows_of_screen()
{
    const int n = screen_height() - (wide_screen() ? 1 : 2);
    return n > 0 ? n : 1;
}

int window_row(const LineRecord* line)
{
    if (line == nullptr)
        return 0;
    // Stops after the window's last row, so a line further down gives 0 without a walk through the
    // rest of the document.
    const LineRecord* l = top_line;
    const int n = window_row_count();
    for (int r = 1; l != nullptr && r <= n; ++r, l = l->next)
        if (l == line)
            return r;
    return 0;
}

LineRecord* centred_top()
{
    // With 23 rows this goes back 23 / 2 - 1 = 10 lines, which puts the cursor line in row 11 when
    // that many lines lie above it.
    return move_lines(cursor_line, -static_cast<long>(window_row_count() / 2 - 1));
}

void shift_view_right(int count)
{
    const int w = screen_width();
    first_column += count;
    // On 80 columns, a shift by 8 from 170 gives 178; 178 + 80 passes 255, so the view stops at
    // 176.
    if (first_column + w >= 255)
        first_column = 256 - w;
}

void shift_view_left(int count)
{
    first_column -= count;
    if (first_column < 0)
        first_column = 0;
}

namespace {

int columns_at(const LineView& text, int column)
{
    return column < text.length ? char_columns(plain_char(text[column])) : 1;
}

int columns_between(const LineView& text, int from, int to)
{
    int n = 0;
    for (int k = from; k < to; ++k)
        n += columns_at(text, k);
    return n;
}

}  // namespace

int char_screen_columns(const LineRecord* line, int column)
{
    return columns_at(line_view(line), column);
}

int text_screen_column(const LineRecord* line, int column)
{
    // Left of the view each character counts as one column whatever its width: with first_column
    // 10, column 7 gives -2.
    if (line == nullptr || column <= first_column)
        return column + 1 - first_column;
    return 1 + columns_between(line_view(line), first_column, column);
}

bool shows_whole(const LineRecord* line, int column)
{
    if (line == nullptr || column < first_column)
        return false;
    const LineView text = line_view(line);
    // A two-cell character after 79 used cells needs 81, so on 80 columns it does not show whole.
    return columns_between(text, first_column, column) + columns_at(text, column) <= screen_width();
}

// ---------------------------------------------------------------------------
// Until the screen is installed: nothing is drawn.

namespace {

void draw_nothing(LineRecord*, bool)
{
}
void redraw_nothing(LineRecord*)
{
}
int no_page_ends(LineRecord*)
{
    return 0;
}
int cursor_needs_no_redraw()
{
    return 0;
}
void scroll_nothing(long)
{
}
int open_no_row(LineRecord*)
{
    return 0;
}
void close_no_row()
{
}
void no_output_position(int, int)
{
}
void put_nothing(int)
{
}
void no_message(const char*)
{
}
void no_message_line()
{
}

}  // namespace

// The hooks as they are until the layers above fill them in.
constexpr ViewHooks no_view_hooks = {
    .draw_line = draw_nothing,
    .redraw_from = redraw_nothing,
    .redraw_page_ends = no_page_ends,
    .ensure_cursor_visible = cursor_needs_no_redraw,
    .scroll_window_up = scroll_nothing,
    .scroll_window_down = scroll_nothing,
    .open_window_row = open_no_row,
    .close_window_row = close_no_row,
    .set_output_position = no_output_position,
    .put_char = put_nothing,
    .put_glyph = put_nothing,
    .post_message = no_message,
    .restore_message_line = no_message_line,
};

ViewHooks view_hooks = no_view_hooks;

void reset_view_hooks()
{
    view_hooks = no_view_hooks;
}
