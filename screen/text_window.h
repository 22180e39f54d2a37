// The text window: rows 1 to window_rows show the document, one line per
// row, shifted sideways by first_column; drawing, redraw that gives way to
// typed-ahead keys, the once-per-command screen update and row scrolling.
// Where the window stands in the document (text/view.h) is kept by the
// text layer, which works with it; this is the drawing.
#pragma once
#include <cstdint>

#include "platform/device.h"
#include "text/typestyle.h"
#include "text/view.h"

struct LineRecord;

struct TextWindowState {
    uint16_t highlight_attribute = 0x0100;  // high byte: attribute of typestyled characters
    // While set, a window redraw does not give way to waiting keys (the
    // whole window is drawn after a new screen size).
    bool drawing_whole = false;

    bool operator==(const TextWindowState&) const = default;
};

extern TextWindowState text_window_state;
// Also ends a redraw's page walk, should one have been left on.
void reset_text_window_state();

inline uint16_t& highlight_attribute = text_window_state.highlight_attribute;

// The cell of a typestyled character: its character in highlight_attribute.
inline ScreenCell highlighted_cell(unsigned b)
{
    return char_cell(static_cast<uint32_t>(plain_byte(static_cast<int>(b))),
                     static_cast<uint8_t>(highlight_attribute >> 8));
}

// A line is drawn from its text column first_column on, each character in
// the screen columns the width rule gives it (text/view.h): a wide
// character takes two, one cut by the right edge shows as a stand-in.
//
// 1 when the character at text column `column` of the line shows whole in
// the window.
int is_visible(const LineRecord* line, int column);
void draw_line(LineRecord* line, bool at_cursor);
// 1 when part of the line is selected, with the span as characters counted
// from first_column (inclusive; the last may be 0x7FFF - first_column, "to
// the end"); else 0.
int selection_span(const LineRecord* line, int* first_cell, int* last_cell);
long page_end_number(const LineRecord* line);
void draw_page_end_row(long page);
void redraw_from(LineRecord* line);
// Moves the window onto the cursor if need be and draws it whole from
// top_line, with the message line, giving way to no key: for a screen
// drawn again at a new size, where whatever waits for a key is drawn next.
void redraw_window_whole();
int ensure_cursor_visible();
void update_screen();
int open_window_row(LineRecord* line);
void close_window_row();
void scroll_window_up(long count);
void scroll_window_down(long count);
// Page ends follow from where lines stand in the document and from the
// lines that begin with a form feed. After a change that puts lines in or
// takes them out, or makes or unmakes a page break, every page-end mark
// from the changed line down may have moved, and so may the mark of the
// line before it, which depends on whether its successor starts a page.
// With page preview on, draws the window again from there (the row work
// of the change only moved the old marks along). 1 when it redrew.
int redraw_page_ends(LineRecord* changed);
// The text cursor's screen row and column (1-based).
int cursor_screen_row();
int cursor_screen_column();
