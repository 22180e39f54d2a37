// The window as the text layer sees it: which part of the document it
// shows (its top line, its first column, its rows), and the hooks through
// which editing has the window and the message line brought up to date.
//
// The window itself (drawing, redraw, the screen update) is screen/'s. Its
// position lives here because the text layer works with it: the line store
// searches from the top line, keeps the window's references valid when it
// replaces a record and puts them back when the document is reset;
// movement pages and shifts the view; cut and paste move the references
// off lines that leave the document.
#pragma once
#include <cstdint>

struct LineRecord;

// An interrupted redraw resumes from pending_redraw, provided the window
// still starts at resume_top; none when no redraw is waiting.
struct WindowState {
    int window_rows = 24;  // H - 1 on a wide screen, else H - 2
    LineRecord* top_line = nullptr;
    int first_column = 0;
    LineRecord* pending_redraw = nullptr;
    LineRecord* resume_top = nullptr;

    bool operator==(const WindowState&) const = default;
};

extern WindowState window_state;
void reset_window_state();

inline int& window_rows = window_state.window_rows;
inline LineRecord*& top_line = window_state.top_line;
inline int& first_column = window_state.first_column;
inline LineRecord*& pending_redraw = window_state.pending_redraw;
inline LineRecord*& resume_top = window_state.resume_top;

// window_rows as the window uses it: 1 to H - 1.
int window_row_count();
// The window's rows that the screen's size and layout give: every row but
// the message line's one (wide) or two (narrow). Set into window_rows at
// start-up and whenever the screen changes its size.
int window_rows_of_screen();
// The window row (1-based) that shows the line, or 0 when it is not shown.
int window_row(const LineRecord* line);
// The line (N div 2 - 1) lines above the cursor line, or the first line:
// the top that puts the cursor line in the middle of the window.
LineRecord* centred_top();
void shift_view_right(int count);
void shift_view_left(int count);

// The window shows a line from its text column first_column on, each
// character in the screen columns the width rule gives it
// (platform/screen_cell.h): text columns count characters, screen columns
// the cells they take. A text column past the end of the text, where the
// cursor may stand, takes one screen column.
//
// Screen columns the character at text column `column` of the line takes.
int char_screen_columns(const LineRecord* line, int column);
// The screen column (1-based) at which text column `column` of the line
// shows: 1 plus the screen columns of the characters from first_column up
// to it; 0 or less for a column left of the view.
int text_screen_column(const LineRecord* line, int column);
// Whether the character at text column `column` of the line shows whole
// between first_column and the right edge.
bool shows_whole(const LineRecord* line, int column);

// What the text layer asks of the screen above it. screen/ fills these in
// at start-up (install_screen_hooks); the defaults do nothing (and return
// 0), so the text layer runs alone in its own tests, its text changes the
// same and nothing drawn.
struct ViewHooks {
    // The window (screen/text_window.h).
    void (*draw_line)(LineRecord* line, bool at_cursor);
    void (*redraw_from)(LineRecord* line);
    int (*redraw_page_ends)(LineRecord* changed);
    int (*ensure_cursor_visible)();
    void (*scroll_window_up)(long count);
    void (*scroll_window_down)(long count);
    int (*open_window_row)(LineRecord* line);
    void (*close_window_row)();
    // The output position and the message line (screen/message_line.h).
    void (*set_output_position)(int row, int column);
    void (*put_char)(int b);
    void (*put_glyph)(int b);
    void (*post_message)(const char* message);
    void (*restore_message_line)();
};

extern ViewHooks view_hooks;
// Back to the defaults, as before start-up filled them in.
void reset_view_hooks();
