// The screen and keyboard device: a grid of H rows by W columns of
// character cells with one cursor, a teletype output, a cell writer and a
// keyboard reader with room for one pushed-back key byte. H and W are the
// terminal's; when the terminal changes its size the grid follows at the
// next moment the program waits for a key (device_follow_size).
//
// The grid itself is virtual (this file's state); a back end shows it on a
// real terminal (platform/terminal_backend) or keeps it for tests
// (platform/headless_backend) and supplies key bytes.
#pragma once
#include <cstdint>
#include <deque>

#include "platform/screen_cell.h"

// The grid's limits. A terminal larger than the most is shown in its top
// left corner (the rest stays blank); one smaller than the least cannot
// show the program at all.
constexpr int max_screen_rows = 255;
constexpr int max_screen_columns = 255;
constexpr int min_screen_rows = 24;
constexpr int min_screen_columns = 40;
// From this width on the screen has the wide layout: the window takes every
// row but the last, which holds the menus, the messages and the status
// line. A narrower screen gives the message line two rows.
constexpr int wide_screen_columns = 80;

struct ScreenDevice {
    uint16_t columns;  // W
    uint16_t rows;     // H
    bool colour;
    bool graphics;        // always false on terminals
    bool retrace_sync;    // always false on terminals
    uint16_t video_base;  // unused on terminals, kept for the record
    uint8_t attribute;    // used by console_put; starts 0x07
    bool reversed;
    uint8_t saved_intensity;
    bool held_key_present;
    uint8_t held_key;
    // A size the back end has seen the terminal take, not yet taken by the
    // grid (the program is busy: it draws or works).
    bool size_pending;
    uint16_t pending_columns;
    uint16_t pending_rows;

    bool operator==(const ScreenDevice&) const = default;
};

// The width W and height H the screen is drawn at: the device's columns
// and rows, kept within the grid's limits so that an index built from them
// stays in the grid.
int screen_width();
int screen_height();
// W >= wide_screen_columns: the wide layout.
bool wide_screen();

// The device as a whole: the display facts, the grid with its cursor,
// the count of its changes and the key bytes not yet read. The grid is
// grid_cells[row][column], 0-based; only the first H rows and W columns are
// in use. cursor_row/cursor_col are 0-based. The change count lets a back
// end tell whether the real screen is behind.
struct DeviceState {
    ScreenDevice screen_device = {
        80,      // columns
        25,      // rows
        false,   // colour
        false,   // graphics
        false,   // retrace_sync
        0xB000,  // video_base
        attr_normal,
        false,  // reversed
        0,      // saved_intensity
        false,  // held_key_present
        0,      // held_key
        false,  // size_pending
        0,      // pending_columns
        0,      // pending_rows
    };
    ScreenCell grid_cells[max_screen_rows][max_screen_columns] = {};
    int cursor_row = 0;
    int cursor_col = 0;
    uint32_t screen_change_count = 0;
    std::deque<uint8_t> key_queue;
    // A new size is being taken: the layers above draw again, and a key
    // they wait for must not start taking it once more.
    bool following_size = false;

    bool operator==(const DeviceState&) const = default;
};

extern DeviceState device_state;
// Back to the state before any back end started: 80 x 25, a zeroed grid,
// the cursor home, no key bytes. The back end stays installed.
void reset_device_state();

inline ScreenDevice& screen_device = device_state.screen_device;
inline ScreenCell (&grid_cells)[max_screen_rows][max_screen_columns] = device_state.grid_cells;
inline int& cursor_row = device_state.cursor_row;
inline int& cursor_col = device_state.cursor_col;
inline uint32_t& screen_change_count = device_state.screen_change_count;

// What a back end provides. Plain function pointers, set by the back end's
// install function.
struct DeviceBackend {
    // Fill in the display facts: width, height and whether colours show.
    void (*detect)(uint16_t* columns, uint16_t* rows, bool* colour);
    // Wait at most timeout_ms (-1: for ever; 0: just look) for key bytes and
    // append what arrived to the device's byte queue with device_push_key_byte.
    // Before waiting with a nonzero timeout the back end brings the real
    // screen up to date. Returns early, with or without key bytes, once it
    // has told the device of a new terminal size (device_note_size).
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
void set_cursor(int row, int column);  // 1-based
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

// Called by a back end, in the program's normal flow, when the terminal
// has taken a new size. The grid keeps its size until device_follow_size.
void device_note_size(int columns, int rows);
// The moment to take a new size: the program waits for a key, so nothing
// is half drawn. When a size is pending the grid takes it, blank, and the
// layers above draw everything that is open again (device_hooks). A size
// below the least shows the one line "Terminal too small" instead, and
// the program waits here, keys kept in the queue for later, until the
// terminal is large enough again. Called by read_key before it waits and
// by next_key while it gives the idle time away.
void device_follow_size();

// What the device asks of the layers above it; screen/ fills it in at
// start-up (install_screen_hooks). The default draws nothing.
struct DeviceHooks {
    // The grid has a new size and is blank: draw the whole screen again,
    // in the layout the new size has.
    void (*size_changed)();
};

extern DeviceHooks device_hooks;
// Back to the hook that draws nothing.
void reset_device_hooks();
