// The message line (messages, prompts and menus), the status line, and the
// formatted output every command uses for text outside the document rows.
#pragma once

#include "text/typestyle.h"
#include <cstdint>

// The output position and the formatter's place, the message waiting to
// be shown (and the copy post_message keeps of it), and what the message
// line shows now.
struct MessageLineState {
    int output_row = 1;
    int output_column = 1;
    const char* format_next = nullptr;
    int format_start_column = 1;
    bool stop_at_percent = false;
    const char* pending_message = "";
    bool message_shown = false;
    // A menu line or prompt has been drawn during the command being run
    // (the menu delay is over, or was skipped); the screen update after
    // every command clears it.
    bool menu_shown = false;
    // post_message keeps its own copy, so callers may post text from a
    // buffer they reuse straight afterwards.
    char posted_text[256] = {};

    bool operator==(const MessageLineState&) const = default;
};

extern MessageLineState message_line_state;
void reset_message_line_state();

inline int& output_row = message_line_state.output_row;
inline int& output_column = message_line_state.output_column;
inline const char*& format_next = message_line_state.format_next;
inline int& format_start_column = message_line_state.format_start_column;
inline bool& stop_at_percent = message_line_state.stop_at_percent;
inline const char*& pending_message = message_line_state.pending_message;
inline bool& message_shown = message_line_state.message_shown;
inline bool& menu_shown = message_line_state.menu_shown;

void set_output_position(int row, int column);
// Writes one byte at the output position. Text past the right edge, and
// text on a row above or below the screen (a part of a listing taller than
// the window that is not shown), is dropped.
void put_char(int b);
// Writes b as one character cell at the output position, whatever byte it
// is: control codes show as their glyphs, bytes with bit 7 set as their low
// 7 bits in the highlight attribute. The output position moves one column
// right; nothing is written past column W.
void put_glyph(int b);
// Writes a character of the text (a Char) as put_char writes a byte: a
// character beyond ASCII shows as itself, in the columns the width rule
// gives it (platform/screen_cell.h), and the output position moves on by
// as many.
void put_text_char(Char c);
void print_unsigned(unsigned value);
void print_format(const char* format);
void print_arg(unsigned value);  // %u
void print_arg(int value);       // %u (low 16 bits) or %c
void print_arg(char value);      // %c
// %s: the string is outside text (a name, a typed string), never a format:
// a '%' in it is an ordinary character, and its bytes 0xFE and 0xFF show as
// characters instead of switching reverse video.
void print_arg(const char* text);
// Line and page counts can pass 65535: %u prints the whole (non-negative)
// value; a negative one is printed from its low 16 bits like an int.
void print_arg(long value);
void print_arg(unsigned long value);
// The program's own text, where 0xFE and 0xFF switch reverse video on and
// off; broken at words on the message row of a narrow screen.
void print_text(const char* text);
void show_text(const char* format);
void show_text_at(int column, const char* format, int cursor_mode);
void show_text_and_status(const char* text);
void restore_message_line();
void draw_status_line();
// The ruler line on the bottom row (in place of the status line while the ruler is
// on): the right margin 'M', the tab stops and a bar every ten columns,
// from first_column across the screen.
void draw_ruler();
// Keeps its own copy of the message text (up to 255 bytes), so callers may
// pass a buffer that changes afterwards.
void post_message(const char* message);
void show_pending_message();
// Draws the message that show_pending_message last showed again, when it
// is still shown (message_shown), without the bell.
void redraw_shown_message();
void clear_bottom_rows();
// The row of the message line: the bottom row H on wide screens, H - 1 on
// narrow ones, whose message line runs on to row H. The status line is
// always on row H, at its right end.
int message_row();

// Text that may not fit the message line: typed input, and the names the
// file prompts offer. On a narrow screen such text on message row H - 1
// runs on to row H. The cells from (row, column) to the end of the message rows.
int message_cells_from(int row, int column);
// Where cell `index` (0-based) of a text starting at (row, column) lies.
void message_cell_place(int row, int column, int index, int* cell_row, int* cell_column);
// One unit of a typed text (a line read_line took, a name, a header), at
// text[i] of text[0, n): a character beyond ASCII (its code point and its
// UTF-8 length) where its bytes are valid UTF-8, else one byte, whose code
// is the key's.
struct PromptUnit {
    uint32_t code;
    int length;
    bool beyond_ascii;
};
PromptUnit prompt_unit_at(const char* text, int n, int i);
// Writes a character beyond ASCII as a cell at the output position of the
// message line, as the prompts' echo and the macro listing show it,
// running on from the end of row H - 1 to row H as print_run_on does.
void put_prompt_cell(uint32_t code_point);
// Writes each byte as one glyph (put_glyph) from the output position on,
// running on from the end of row H - 1 to the start of row H of a narrow
// screen; nothing is broken at words.
void print_run_on(const char* text);
// The glyph put in front of a text whose start is scrolled out of sight.
constexpr int scrolled_text_mark = 0x11;
