// The screen and keyboard device: a virtual H x W grid of character cells
// with one cursor, teletype output, a cell writer and a keyboard byte queue
// with room for one held-back byte. A back end (headless or terminal) shows
// the grid and feeds key bytes in through device_push_key_byte.
#include "platform/device.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>

DeviceState device_state;

void reset_device_state()
{
    device_state = DeviceState{};
}

int screen_width()
{
    int w = screen_device.columns;
    return w >= 1 && w <= max_screen_columns ? w : max_screen_columns;
}

int screen_height()
{
    int h = screen_device.rows;
    return h >= 1 && h <= max_screen_rows ? h : max_screen_rows;
}

bool wide_screen()
{
    return screen_width() >= wide_screen_columns;
}

namespace {

void no_backend_detect(uint16_t* columns, uint16_t* rows, bool* colour)
{
    *columns = 80;
    *rows = 25;
    *colour = false;
}

void no_backend_wait_input(int timeout_ms)
{
    if (timeout_ms != 0) {
        // Waiting for a key with nothing that could ever deliver one.
        std::fputs("quillet: no keyboard back end installed\n", stderr);
        std::abort();
    }
}

void no_backend_bell()
{
}

std::deque<uint8_t>& key_queue = device_state.key_queue;

void changed()
{
    ++screen_change_count;
}

// Cells first to last of a row have just been written. Where the write
// covered one half of a two-column character, the other half becomes a
// blank of its attribute (or the stand-in of a character cut by the right
// edge), so that the grid never holds half a character, which no terminal
// could show where the grid has it.
void mend_halves(int row, int first, int last)
{
    const int w = screen_width();
    if (first < 0 || last < first || first >= w)
        return;
    if (last >= w)
        last = w - 1;
    ScreenCell* cells = grid_cells[row];
    auto blank_in = [](ScreenCell cell) { return glyph_cell(' ', cell_attribute(cell)); };
    if (first > 0 && is_wide_cell(cells[first - 1]) && !is_continuation_cell(cells[first]))
        cells[first - 1] = blank_in(cells[first - 1]);
    if (is_continuation_cell(cells[first]) && (first == 0 || !is_wide_cell(cells[first - 1])))
        cells[first] = blank_in(cells[first]);
    if (last + 1 < w && is_continuation_cell(cells[last + 1]) && !is_wide_cell(cells[last]))
        cells[last + 1] = blank_in(cells[last + 1]);
    if (is_wide_cell(cells[last]) && (last + 1 == w || !is_continuation_cell(cells[last + 1])))
        cells[last] = glyph_cell(cut_wide_stand_in, cell_attribute(cells[last]));
}

void blank_row(int row, int first_col, int last_col)
{
    for (int c = first_col; c <= last_col; ++c)
        grid_cells[row][c] = blank_cell;
    mend_halves(row, first_col, last_col);
}

// Moves rows top+1..bottom up by one and blanks bottom (columns 0..W-1).
void scroll_up(int top, int bottom)
{
    int w = screen_width();
    const size_t row_bytes = sizeof(ScreenCell) * static_cast<size_t>(w);
    for (int r = top; r < bottom; ++r)
        std::memcpy(grid_cells[r], grid_cells[r + 1], row_bytes);
    blank_row(bottom, 0, w - 1);
}

// Moves rows top..bottom-1 down by one and blanks top.
void scroll_down(int top, int bottom)
{
    int w = screen_width();
    const size_t row_bytes = sizeof(ScreenCell) * static_cast<size_t>(w);
    for (int r = bottom; r > top; --r)
        std::memcpy(grid_cells[r], grid_cells[r - 1], row_bytes);
    blank_row(top, 0, w - 1);
}

// Keeps the cursor inside the grid whatever the callers did.
void clamp_cursor()
{
    int w = screen_width();
    if (cursor_row < 0)
        cursor_row = 0;
    if (cursor_row >= screen_height())
        cursor_row = screen_height() - 1;
    if (cursor_col < 0)
        cursor_col = 0;
    if (cursor_col >= w)
        cursor_col = w - 1;
}

// Exchanges the foreground colour bits (0-2) with the background bits (4-6).
uint8_t swap_colours(uint8_t a)
{
    return uint8_t((a & 0x88) | ((a & 0x07) << 4) | ((a & 0x70) >> 4));
}

}  // namespace

DeviceBackend device_backend = {no_backend_detect, no_backend_wait_input, no_backend_bell};

namespace {

void draw_nothing()
{
}

}  // namespace

DeviceHooks device_hooks = {
    .size_changed = draw_nothing,
};

void reset_device_hooks()
{
    device_hooks = DeviceHooks{.size_changed = draw_nothing};
}

void device_push_key_byte(uint8_t b)
{
    key_queue.push_back(b);
}

int device_queued_key_bytes()
{
    return int(key_queue.size());
}

void device_discard_keys()
{
    key_queue.clear();
    screen_device.held_key_present = false;
    screen_device.held_key = 0;
}

void device_reset_grid()
{
    for (int r = 0; r < max_screen_rows; ++r)
        blank_row(r, 0, max_screen_columns - 1);
    cursor_row = 0;
    cursor_col = 0;
    changed();
}

namespace {

uint16_t within(int value, int most)
{
    return uint16_t(value < 1 ? 1 : value > most ? most : value);
}

}  // namespace

void detect_display()
{
    uint16_t columns = 80;
    uint16_t rows = 25;
    bool colour = false;
    if (device_backend.detect)
        device_backend.detect(&columns, &rows, &colour);
    screen_device.columns = within(columns, max_screen_columns);
    screen_device.rows = within(rows, max_screen_rows);
    screen_device.size_pending = false;
    screen_device.colour = colour;
    screen_device.graphics = false;
    screen_device.retrace_sync = false;
    screen_device.video_base = colour ? 0xB800 : 0xB000;
    clamp_cursor();
    changed();
}

void set_cursor(int row, int column)
{
    cursor_row = row - 1;
    cursor_col = column - 1;
    clamp_cursor();
    changed();
}

void clear_to_line_end()
{
    clamp_cursor();
    int w = screen_width();
    // In the last column nothing is blanked.
    if (cursor_col >= w - 1)
        return;
    blank_row(cursor_row, cursor_col, w - 1);
    changed();
}

void clear_to_screen_end()
{
    clamp_cursor();
    int w = screen_width();
    for (int r = cursor_row; r < screen_height(); ++r)
        blank_row(r, cursor_col, w - 1);
    changed();
}

void delete_screen_row()
{
    clamp_cursor();
    scroll_up(cursor_row, screen_height() - 1);
    changed();
}

void insert_screen_row()
{
    clamp_cursor();
    scroll_down(cursor_row, screen_height() - 1);
    changed();
}

void reverse_video_on()
{
    if (screen_device.reversed)
        return;
    uint8_t a = swap_colours(screen_device.attribute);
    screen_device.saved_intensity = a & 0x08;
    screen_device.attribute = uint8_t(a & ~0x08);
    screen_device.reversed = true;
}

void reverse_video_off()
{
    if (!screen_device.reversed)
        return;
    uint8_t a = swap_colours(screen_device.attribute);
    screen_device.attribute = uint8_t(a | screen_device.saved_intensity);
    screen_device.reversed = false;
}

int console_put(int ch)
{
    clamp_cursor();
    uint8_t b = uint8_t(ch);
    int w = screen_width();
    switch (b) {
    case 0x00:
    case 0x0A: break;
    case 0x07:
        if (device_backend.bell)
            device_backend.bell();
        break;
    case 0x08:
        if (cursor_col > 0) {
            --cursor_col;
            grid_cells[cursor_row][cursor_col] = blank_cell;
            mend_halves(cursor_row, cursor_col, cursor_col);
            changed();
        }
        break;
    case 0x0D:
        if (cursor_row == screen_height() - 1)
            scroll_up(0, screen_height() - 1);
        else
            ++cursor_row;
        cursor_col = 0;
        changed();
        break;
    default:
        grid_cells[cursor_row][cursor_col] = glyph_cell(b, screen_device.attribute);
        mend_halves(cursor_row, cursor_col, cursor_col);
        if (cursor_col < w - 1)
            ++cursor_col;
        changed();
        break;
    }
    return ch;
}

void put_cells(int row, int column, int row_count, int column_count, const ScreenCell* cells)
{
    if (!cells || row_count <= 0 || column_count <= 0)
        return;
    int w = screen_width();
    for (int r = 0; r < row_count; ++r) {
        int y = row + r;
        if (y < 0 || y >= screen_height())
            continue;
        // The part of the row inside the grid, copied at once.
        const int first = column < 0 ? -column : 0;
        const int end = column + column_count > w ? w - column : column_count;
        if (first >= end)
            continue;
        std::copy(cells + r * column_count + first, cells + r * column_count + end, grid_cells[y] + column + first);
        mend_halves(y, column + first, column + end - 1);
    }
    changed();
}

namespace {

// Moves the first queued byte into the held slot; false when none is queued.
bool hold_queued_byte()
{
    if (key_queue.empty())
        return false;
    screen_device.held_key = key_queue.front();
    screen_device.held_key_present = true;
    key_queue.pop_front();
    return true;
}

}  // namespace

bool key_ready()
{
    if (screen_device.held_key_present)
        return true;
    if (key_queue.empty())
        device_backend.wait_input(0);
    return hold_queued_byte();
}

bool key_ready_within(int ms)
{
    if (screen_device.held_key_present)
        return true;
    if (key_queue.empty())
        device_backend.wait_input(ms > 0 ? ms : 0);
    return hold_queued_byte();
}

int read_key()
{
    if (screen_device.held_key_present) {
        screen_device.held_key_present = false;
        return screen_device.held_key;
    }
    for (;;) {
        device_follow_size();
        if (!key_queue.empty())
            break;
        device_backend.wait_input(-1);
    }
    uint8_t b = key_queue.front();
    key_queue.pop_front();
    return b;
}

int unread_key(int b)
{
    if (screen_device.held_key_present)
        return -1;
    screen_device.held_key = uint8_t(b);
    screen_device.held_key_present = true;
    return screen_device.held_key;
}

void device_note_size(int columns, int rows)
{
    screen_device.pending_columns = within(columns, max_screen_columns);
    screen_device.pending_rows = within(rows, max_screen_rows);
    screen_device.size_pending =
        screen_device.pending_columns != screen_device.columns || screen_device.pending_rows != screen_device.rows;
}

namespace {

constexpr const char too_small_line[] = "Terminal too small";

bool too_small()
{
    return screen_width() < min_screen_columns || screen_height() < min_screen_rows;
}

// The grid takes the pending size, blank, the cursor at the top left.
void take_pending_size()
{
    screen_device.size_pending = false;
    screen_device.columns = screen_device.pending_columns;
    screen_device.rows = screen_device.pending_rows;
    device_reset_grid();
}

void show_too_small()
{
    const int w = screen_width();
    for (int c = 0; c < w && too_small_line[c] != 0; ++c)
        grid_cells[0][c] = glyph_cell(uint8_t(too_small_line[c]), attr_normal);
    changed();
}

// Marks the following of a size, and ends it on every way out (a test's
// key script can run out while the terminal is too small).
struct FollowingSize {
    FollowingSize()
    {
        device_state.following_size = true;
    }
    ~FollowingSize()
    {
        device_state.following_size = false;
    }
};

}  // namespace

void device_follow_size()
{
    // The layers above draw while the size is followed; what they draw may
    // look at the keyboard, but never waits here again.
    if (device_state.following_size || !screen_device.size_pending)
        return;
    const FollowingSize scope;
    while (screen_device.size_pending) {
        take_pending_size();
        while (too_small()) {
            show_too_small();
            // Keys typed meanwhile wait in the queue for the program.
            while (!screen_device.size_pending)
                device_backend.wait_input(-1);
            take_pending_size();
        }
        device_hooks.size_changed();
    }
}
