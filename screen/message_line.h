// The message line (messages, prompts and menus), the status line, and the
// formatted output every command uses for text outside the document rows.
#pragma once
#include <cstdint>

extern int output_row;
extern int output_column;
extern const char* format_next;
extern int format_start_column;
extern bool stop_at_percent;
extern const char* pending_message;
extern bool message_shown;

void set_output_position(int row, int column);
void put_char(int b);
// Writes b as one character cell at the output position, whatever byte it
// is: control codes show as their glyphs, bytes with bit 7 set as their low
// 7 bits in the highlight attribute. The output position moves one column
// right; nothing is written past column W.
void put_glyph(int b);
void print_unsigned(unsigned value);
void print_format(const char* format);
void print_arg(unsigned value);          // %u
void print_arg(int value);               // %u (low 16 bits) or %c
void print_arg(char value);              // %c
void print_arg(const char* text);        // %s
// Line and page counts can pass 65535: %u prints the whole (non-negative)
// value; a negative one is printed from its low 16 bits like an int.
void print_arg(long value);
void print_arg(unsigned long value);
void print_text(const char* text);
void show_text(const char* format);
void show_text_at(int column, const char* format, int cursor_mode);
void show_text_and_status(const char* text);
void restore_message_line();
void draw_status_line();
// Keeps its own copy of the message text (up to 255 bytes), so callers may
// pass a buffer that changes afterwards.
void post_message(const char* message);
void show_pending_message();
void clear_bottom_rows();
// The row of the message line: 25 on wide screens, 24 on narrow ones.
int message_row();
