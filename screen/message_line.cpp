// The message line, the status line and the formatted output used for all
// text outside the document rows.
#include "screen/message_line.h"

#include <cstring>

#include "platform/device.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "screen/text_window.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/view.h"

MessageLineState message_line_state;

void reset_message_line_state()
{
    message_line_state = MessageLineState{};
}

namespace {

char (&posted_text)[256] = message_line_state.posted_text;

constexpr unsigned char tab_glyph = 0x10;  // right-pointing triangle
constexpr unsigned char bar_glyph = 0xB3;  // vertical bar


bool is_word_byte(unsigned char b)
{
    return (b >= 'a' && b <= 'z') || (b >= 'A' && b <= 'Z') || (b >= '0' && b <= '9') || b == '.' || b >= 0x80;
}

// Prints a 16-bit-or-wider count in decimal through put_char.
void print_decimal(unsigned long value)
{
    char digits[24];
    const int n = decimal_text(value, digits);
    for (int i = 0; i < n; ++i)
        put_char(static_cast<unsigned char>(digits[i]));
}

// Steps past the '%' at format_next and returns the conversion character
// (0 when the format ends right after the '%'); -1 when the format holds
// no further conversion.
int take_conversion()
{
    if (format_next == nullptr || *format_next != '%')
        return -1;
    unsigned char conversion = static_cast<unsigned char>(format_next[1]);
    format_next += conversion != 0 ? 2 : 1;
    return conversion;
}

void finish_argument()
{
    if (format_next != nullptr)
        print_text(format_next);
}

// %u prints the low 16 bits, or the whole value when `wide`.
void print_number_argument(unsigned long value, bool wide)
{
    int conversion = take_conversion();
    if (conversion < 0)
        return;
    if (conversion == 'u') {
        print_decimal(wide ? value : value & 0xFFFFu);
    } else if (conversion == 'c') {
        put_char(static_cast<int>(value & 0xFFu));
    }
    finish_argument();
}

}  // namespace

int message_row()
{
    return wide_screen() ? screen_height() : screen_height() - 1;
}

namespace {

// True when text at (row, ...) runs on to the bottom row at the end of its
// row: the first message row of a narrow screen.
bool runs_on(int row)
{
    return !wide_screen() && row == screen_height() - 1;
}

}  // namespace

int message_cells_from(int row, int column)
{
    const int w = screen_width();
    int cells = column >= 1 && column <= w ? w - column + 1 : 0;
    if (runs_on(row))
        cells += w;
    return cells;
}

void message_cell_place(int row, int column, int index, int* cell_row, int* cell_column)
{
    const int w = screen_width();
    int first = column <= w ? w - column + 1 : 0;
    if (runs_on(row) && index >= first) {
        *cell_row = screen_height();
        *cell_column = 1 + index - first;
    } else {
        *cell_row = row;
        *cell_column = column + index;
    }
}

PromptUnit prompt_unit_at(const char* text, int n, int i)
{
    const uint8_t* bytes = reinterpret_cast<const uint8_t*>(text) + i;
    if (bytes[0] >= 0x80) {
        const Utf8Char c = utf8_decode(bytes, static_cast<size_t>(n - i));
        if (c.status == Utf8Status::valid)
            return {c.code_point, c.length, true};
    }
    return {bytes[0], 1, false};
}

void put_prompt_cell(uint32_t code_point)
{
    const int row = output_row;
    const int column = output_column;
    put_text_char(code_point);
    // Running on from the end of row H - 1 to row H, as print_run_on does.
    int next_row = row;
    int next_column = column;
    message_cell_place(row, column, char_columns(code_point), &next_row, &next_column);
    if (next_row != row)
        set_output_position(next_row, next_column);
}

void print_run_on(const char* text)
{
    const int w = screen_width();
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; p++) {
        put_glyph(*p);
        if (runs_on(output_row) && output_column > w)
            set_output_position(screen_height(), 1);
    }
}

void set_output_position(int row, int column)
{
    output_column = column;
    set_cursor(row, column);
    output_row = row;
}

void put_char(int value)
{
    const int b = value & 0xFF;
    const int w = screen_width();
    switch (b) {
    case 0x07: console_put(0x07); return;
    case 0xB3:
        console_put(0xB3);
        ++output_column;
        return;
    case 0xFE: reverse_video_on(); return;
    case 0xFF: reverse_video_off(); return;
    case 0x09: {
        int target = output_column + 8 - (output_column % 8);
        if (target <= w)
            set_output_position(output_row, target);
        return;
    }
    case 0x08:
        if (output_column > 1)
            --output_column;
        console_put(0x08);
        return;
    case 0x0A:
        console_put(0x0D);
        output_column = 1;
        if (output_row < window_rows)
            ++output_row;
        return;
    default: break;
    }
    const int column = output_column;
    output_column = column + 1;
    if (column > w)
        return;  // past the right edge: dropped
    if (output_row < 1 || output_row > screen_height())
        return;  // above or below the screen: dropped
    if (b & typestyle_mark) {
        ScreenCell cell = highlighted_cell(b);
        if (output_row >= 1 && output_row <= screen_height() && column >= 1)
            put_cells(output_row - 1, column - 1, 1, 1, &cell);
        set_cursor(output_row, column < w ? column + 1 : w);
    } else {
        console_put(b);
    }
}

void put_glyph(int b)
{
    int column = output_column;
    output_column = column + 1;
    int w = screen_width();
    if (column < 1 || column > w || output_row < 1 || output_row > screen_height())
        return;
    ScreenCell cell = b >= typestyle_mark ? highlighted_cell(b) : glyph_cell(static_cast<uint8_t>(b), attr_normal);
    put_cells(output_row - 1, column - 1, 1, 1, &cell);
    set_cursor(output_row, column < w ? column + 1 : w);
}

void put_text_char(Char c)
{
    const uint32_t cp = plain_char(c);
    if (cp < 0x80) {
        put_char(record_byte(c));
        return;
    }
    // Beyond ASCII: the character's cells by the width rule, in the
    // attribute put_char gives a byte (the highlight when styled, else the
    // current one, so that reverse video shows a found text).
    const int column = output_column;
    const int w = screen_width();
    output_column = column + char_columns(cp);
    if (column < 1 || column > w || output_row < 1 || output_row > screen_height())
        return;
    const uint8_t attribute = is_styled(c) ? static_cast<uint8_t>(highlight_attribute >> 8) : screen_device.attribute;
    ScreenCell cells[2];
    const int n = place_char(cells, 0, w - column + 1, cp, attribute);
    put_cells(output_row - 1, column - 1, 1, n, cells);
    set_cursor(output_row, column + n <= w ? column + n : w);
}

void print_unsigned(unsigned value)
{
    print_decimal(value & 0xFFFFu);
}

void print_format(const char* format)
{
    format_start_column = output_column;
    format_next = format != nullptr ? format : "";
    print_text(format_next);
}

namespace {

// The reverse-video switches of the program's own strings.
bool is_video_switch(unsigned char b)
{
    return b == 0xFE || b == 0xFF;
}

// print_text, for the program's own text or for outside text (names,
// typed strings: the argument of a %s). Outside text cannot switch reverse
// video: its 0xFE and 0xFF bytes are characters like any other byte of
// 0x80 and above, one column each.
void print_broken_text(const char* text, bool outside)
{
    if (text == nullptr)
        return;
    stop_at_percent = text == format_next;
    const unsigned char* p = reinterpret_cast<const unsigned char*>(text);
    auto at_end = [](const unsigned char* q) { return *q == 0 || (stop_at_percent && *q == '%'); };
    auto put = [outside](unsigned char b) {
        if (outside && is_video_switch(b))
            put_glyph(b);
        else
            put_char(b);
    };
    // Outside text (a name, a typed string) keeps characters beyond ASCII
    // as UTF-8: each shows as itself; any other byte as it always has.
    auto put_next = [&](const unsigned char*& r, const unsigned char* end) {
        if (outside) {
            const PromptUnit u = prompt_unit_at(reinterpret_cast<const char*>(r), static_cast<int>(end - r), 0);
            if (u.beyond_ascii) {
                put_text_char(u.code);
                r += u.length;
                return;
            }
        }
        put(*r++);
    };
    const int w = screen_width();

    while (!at_end(p)) {
        // Measure the next piece: its word characters, then its separators.
        const unsigned char* q = p;
        int length = 0;
        while (!at_end(q) && is_word_byte(*q)) {
            if (*q < 0x80 || (outside && is_video_switch(*q)))
                ++length;
            ++q;
        }
        while (!at_end(q) && !is_word_byte(*q)) {
            ++length;
            ++q;
        }
        if (runs_on(output_row) && output_column + length - 1 > w) {
            // The piece does not fit on the message row of a narrow screen:
            // the rest goes to the bottom row, unmeasured.
            set_output_position(screen_height(), format_start_column > 12 ? 5 : format_start_column);
            const unsigned char* end = p;
            while (!at_end(end))
                ++end;
            while (p < end)
                put_next(p, end);
            break;
        }
        while (p < q)
            put_next(p, q);
    }
    if (stop_at_percent)
        format_next = reinterpret_cast<const char*>(p);
}

}  // namespace

void print_text(const char* text)
{
    print_broken_text(text, false);
}

void print_arg(unsigned value)
{
    print_number_argument(value, false);
}

void print_arg(int value)
{
    print_number_argument(static_cast<unsigned>(value), false);
}

void print_arg(char value)
{
    print_number_argument(static_cast<unsigned char>(value), false);
}

void print_arg(long value)
{
    if (value < 0)
        print_number_argument(static_cast<unsigned>(value), false);
    else
        print_number_argument(static_cast<unsigned long>(value), true);
}

void print_arg(unsigned long value)
{
    print_number_argument(value, true);
}

void print_arg(const char* text)
{
    int conversion = take_conversion();
    if (conversion < 0)
        return;
    // The format's remaining text is printed after the string; keep our
    // place, since printing the string does not move format_next.
    if (conversion == 's' && text != nullptr) {
        const char* rest = format_next;
        print_broken_text(text, true);
        format_next = rest;
    }
    finish_argument();
}

void show_text(const char* format)
{
    show_text_at(1, format, 0);
}

void show_text_at(int column, const char* format, int cursor_mode)
{
    const int row = message_row();
    if (!wide_screen()) {
        set_output_position(screen_height(), 1);
        clear_to_line_end();
    }
    set_output_position(row, column);
    clear_to_line_end();
    reverse_video_off();
    print_format(format);
    if (cursor_mode < 0)
        set_output_position(row, 1);
}

void show_text_and_status(const char* text)
{
    show_text(text);
    draw_status_line();
    const int w = screen_width();
    int row = cursor_screen_row();
    int column = cursor_screen_column();
    if (row < 1)
        row = 1;
    if (column < 1)
        column = 1;
    if (column > w)
        column = w;
    set_output_position(row, column);
}

void restore_message_line()
{
    if (setup.ruler_on) {
        // On narrow screens the message line is the row above the ruler:
        // blank it too, or the last menu or prompt would stay there.
        if (!wide_screen()) {
            set_output_position(message_row(), 1);
            reverse_video_off();
            clear_to_line_end();
        }
        draw_ruler();
        return;
    }
    show_text("");
    draw_status_line();
}

void draw_status_line()
{
    const int row = screen_height();
    int k = screen_width() - 6;
    set_output_position(row, k);
    reverse_video_on();

    // Free memory in per cent of what the pool had when it was last reset,
    // shown from the low 16 bits. The pool counts up to 4 GiB, so the
    // division is done in 64 bits; the quotient is at most 100 unless the
    // pool has been made larger since it was measured.
    const uint64_t free_bytes = pool_free_bytes();
    int64_t percentage;
    if (memory_unit != 0)
        percentage = static_cast<int64_t>(free_bytes / memory_unit);
    else
        percentage = free_bytes > 0 ? 100 : 0;  // pool not measured yet
    print_format(" %u");
    print_arg(static_cast<unsigned>(percentage) & 0xFFFFu);
    put_char('%');
    put_char(' ');

    if (setup.insert_mode) {
        k -= 4;
        set_output_position(row, k);
        print_format(" Ins");
    }
    if (setup.word_wrap) {
        k -= 5;
        set_output_position(row, k);
        print_format(" Wrap");
    }
    if (percentage < 10) {
        reverse_video_off();
        set_output_position(row, k - 13);
        print_format("Low Memory!");
    }
    reverse_video_off();
}

void draw_ruler()
{
    set_output_position(screen_height(), 1);
    reverse_video_on();
    const int width = screen_width();
    const int margin = setting_right_margin();
    const int count = setting_tab_count();
    int next_stop = 0;  // stops are in ascending order
    for (int p = first_column; p < first_column + width; p++) {
        while (next_stop < count && setup.tab_stops[next_stop] < p)
            next_stop++;
        int ch;
        if (next_stop < count && setup.tab_stops[next_stop] == p)
            ch = tab_glyph;
        else if (p == margin)
            ch = 'M';
        else if ((p + 1) % 10 == 0)
            ch = bar_glyph;
        else
            ch = '.';
        put_char(ch);
    }
    reverse_video_off();
}

void post_message(const char* message)
{
    macro_state = MacroState::idle;
    if (message == nullptr)
        message = "";
    if (message != posted_text) {
        std::size_t n = strnlen(message, sizeof posted_text - 1);
        std::memmove(posted_text, message, n);
        posted_text[n] = 0;
    }
    pending_message = posted_text;
    restore_message_line();
}

namespace {

void draw_message(const char* message)
{
    set_output_position(screen_height(), 1);
    reverse_video_on();
    message_shown = true;
    print_format(" %s ");
    print_arg(message);
    reverse_video_off();
}

}  // namespace

void redraw_shown_message()
{
    if (message_shown)
        draw_message(posted_text);
}

void show_pending_message()
{
    if (pending_message != nullptr && pending_message[0] != 0) {
        put_char(0x07);
        draw_message(pending_message);
        pending_message = "";
    } else if (message_shown) {
        restore_message_line();
        message_shown = false;
    }
}

void clear_bottom_rows()
{
    set_output_position(screen_height() - 1, 1);
    reverse_video_off();
    clear_to_screen_end();
}
