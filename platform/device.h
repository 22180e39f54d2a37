// The screen and keyboard device: a 25-row grid of W columns of character
// cells with one cursor, a teletype output, a cell writer and a keyboard
// reader with room for one pushed-back key byte.
//
// The grid itself is virtual (this file's state); a back end shows it on a
// real terminal (platform/terminal_backend) or keeps it for tests
// (platform/headless_backend) and supplies key bytes.
#pragma once
#include <cstdint>
#include <deque>

// Low byte: CP437 character code. High byte: attribute (bits 0-2 foreground,
// 3 intensity, 4-6 background, 7 blink).
using ScreenCell = uint16_t;

constexpr int screen_rows = 25;
constexpr int max_screen_columns = 80;

constexpr uint8_t attr_normal = 0x07;
constexpr uint8_t attr_reverse = 0x70;
constexpr uint8_t attr_bright = 0x0F;
constexpr uint8_t attr_underline = 0x01;

struct ScreenDevice {
    uint16_t columns;           // W
    bool colour;
    bool graphics;              // always false on terminals
    bool retrace_sync;          // always false on terminals
    uint16_t video_base;        // unused on terminals, kept for the record
    uint8_t attribute;          // used by console_put; starts 0x07
    bool reversed;
    uint8_t saved_intensity;
    bool held_key_present;
    uint8_t held_key;

    bool operator==(const ScreenDevice&) const = default;
};

// The width W the screen is drawn at: the device's columns, kept within
// 1..max_screen_columns so that a row index built from it stays in the grid.
int screen_width();

// The device as a whole: the display facts, the grid with its cursor,
// the count of its changes and the key bytes not yet read. The grid is
// grid_cells[row][column], 0-based; only the first `columns` columns of a
// row are in use. cursor_row/cursor_col are 0-based. The change count lets
// a back end tell whether the real screen is behind.
struct DeviceState {
    ScreenDevice screen_device = {
        80,     // columns
        false,  // colour
        false,  // graphics
        false,  // retrace_sync
        0xB000, // video_base
        attr_normal,
        false,  // reversed
        0,      // saved_intensity
        false,  // held_key_present
        0,      // held_key
    };
    ScreenCell grid_cells[screen_rows][max_screen_columns] = {};
    int cursor_row = 0;
    int cursor_col = 0;
    uint32_t screen_change_count = 0;
    std::deque<uint8_t> key_queue;

    bool operator==(const DeviceState&) const = default;
};

extern DeviceState device_state;
// Back to the state before any back end started: 80 columns, a zeroed
// grid, the cursor home, no key bytes. The back end stays installed.
void reset_device_state();

inline ScreenDevice& screen_device = device_state.screen_device;
inline ScreenCell (&grid_cells)[screen_rows][max_screen_columns] = device_state.grid_cells;
inline int& cursor_row = device_state.cursor_row;
inline int& cursor_col = device_state.cursor_col;
inline uint32_t& screen_change_count = device_state.screen_change_count;

// What a back end provides. Plain function pointers, set by the back end's
// install function.
struct DeviceBackend {
    // Fill in the display facts: width (80 or 40) and whether colours show.
    void (*detect)(uint16_t* columns, bool* colour);
    // Wait at most timeout_ms (-1: for ever; 0: just look) for key bytes and
    // append what arrived to the device's byte queue with device_push_key_byte.
    // Before waiting with a nonzero timeout the back end brings the real
    // screen up to date.
    void (*wait_input)(int timeout_ms);
    // Sound the bell.
    void (*bell)();
};

extern DeviceBackend device_backend;

// Called by a back end when key bytes arrive (already decoded into the
// bytes DOS would deliver: a character, or 0x00 followed by a scan code).
void device_push_key_byte(uint8_t b);
// Number of queued key bytes not yet read (held key not counted).
int device_queued_key_bytes();
// Empties the byte queue and the held key.
void device_discard_keys();

// The device operations.
void detect_display();
void set_cursor(int row, int column);      // 1-based
void clear_to_line_end();
void clear_to_screen_end();
void delete_screen_row();
void insert_screen_row();
void reverse_video_on();
void reverse_video_off();
int console_put(int ch);
void put_cells(int row, int column, int row_count, int column_count, const ScreenCell* cells);  // 0-based
bool key_ready();
// As key_ready, but waits up to ms milliseconds for a key first (the menu
// delay's poll; never used where the program must not wait).
bool key_ready_within(int ms);
int read_key();
int unread_key(int b);

// Blanks the whole grid (attribute 0x07) and homes the cursor; used when a
// back end starts.
void device_reset_grid();
