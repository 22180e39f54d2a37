// The text window: rows 1 to window_rows show the document, one line per
// row, shifted sideways by first_column; drawing, redraw that gives way to
// typed-ahead keys, the once-per-command screen update and row scrolling.
#pragma once
#include <cstdint>

struct LineRecord;

extern int window_rows;             // 24 when W >= 80, else 23
extern LineRecord* top_line;
extern int first_column;
extern uint16_t highlight_attribute;   // high byte: attribute of typestyled characters
extern LineRecord* pending_redraw;
extern LineRecord* resume_top;

// The first byte of a forced page break.
constexpr unsigned char page_break_byte = 0x0C;
// Whether the line is a forced page break; the edited line is read from the
// edit buffer.
bool is_page_break(const LineRecord* line);

int window_row(const LineRecord* line);
int is_visible(const LineRecord* line, int column);
void draw_line(LineRecord* line, bool at_cursor);
int selection_span(const LineRecord* line, int* first_cell, int* last_cell);
long page_end_number(const LineRecord* line);
void draw_page_end_row(long page);
void redraw_from(LineRecord* line);
int ensure_cursor_visible();
void update_screen();
int go_to(LineRecord* line, int column);
void shift_view_right(int count);
void shift_view_left(int count);
int open_window_row(LineRecord* line);
void close_window_row();
void scroll_window_up(long count);
void scroll_window_down(long count);
// The line (N div 2 - 1) lines above the cursor line, or the first line:
// the top that puts the cursor line in the middle of the window.
LineRecord* centred_top();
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
