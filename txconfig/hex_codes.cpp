/*
 * Turns typed lines of hex codes into zero-terminated byte strings and prints such strings back.
 * enter_hex_string walks the line, skipping separators, and has parse_hex_code check each code and
 * report what is wrong; an error drops the whole line and asks again. The parser returns only a
 * value, so the caller moves past the digits itself.
 */
#include "txconfig/hex_codes.h"

#include "txconfig/console_input.h"
#include "txconfig/console_output.h"

namespace {

int hex_digit_value(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    return -1;
}

void report_bad_code(const char* what)
{
    put_text(what);
    put_text("Please try again, using only\n");
    put_text("2-hex-digit (8 bit) numbers.\n");
}

}  // namespace

bool is_code_separator(char c)
{
    return (c >= 0x20 && c <= 0x2F) || c == 'H' || c == 'h';
}

int parse_hex_code(const char* p)
{
    int value = 0;
    char stop = '\0';
    // At most four digits are read, so value cannot overflow. "1B " gives 1 * 16 + 11 = 27 and
    // stops at the blank; "1FF" gives 511 and is too large.
    for (int i = 0; i < 4; ++i) {
        int digit = hex_digit_value(p[i]);
        if (digit < 0) {
            stop = p[i];
            break;
        }
        value = value * 16 + digit;
        // A fourth digit becomes the stop character; as it is no separator, "0041" is refused
        // although its value is only 65.
        if (i == 3)
            stop = p[i];
    }
    if (value > 255) {
        report_bad_code("\a\nHex code too large!  ");
        return -1;
    }
    if (stop != '\0' && !is_code_separator(stop)) {
        report_bad_code("\a\nNon-hex code entered!  ");
        return -1;
    }
    return value;
}

void enter_hex_string(const char* name, unsigned char* destination, int capacity)
{
    for (;;) {
        put_format("%s = ", name);
        unsigned char line[2 + console_line_capacity];
        line[0] = console_line_capacity;
        const char* p = read_console_line(line);
        int count = 0;
        unsigned char* out = destination;
        for (;;) {
            while (is_code_separator(*p))
                ++p;
            if (*p == '\0') {
                *out = 0;
                return;
            }
            int value = parse_hex_code(p);
            if (value < 0)
                break;
            // One place is kept for the terminator: with a capacity of 20, the twentieth code is
            // refused.
            if (++count >= capacity) {
                put_text("\a\nOverflow!  Please type a shorter string.\n");
                break;
            }
            *out++ = static_cast<unsigned char>(value);
            while (hex_digit_value(*p) >= 0)
                ++p;
        }
    }
}

void show_code_string(const unsigned char* s, size_t capacity)
{
    if (capacity == 0 || *s == 0)
        put_text("(none)");
    // A string read from a damaged file may fill its field without a
    // terminator: it ends at the field's end.
    for (size_t i = 0; i < capacity && s[i]; ++i)
        put_format("%2X ", s[i]);
    flush_output();
}
