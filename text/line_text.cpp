// The decimal writer of the text helpers.
#include "text/line_text.h"

int decimal_text(unsigned long value, char* digits)
{
    char reversed[24];
    int n = 0;
    // The body runs before the test, so 0 still gives one digit; 407 is gathered as 7, 0, 4.
    do {
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; i++)
        digits[i] = reversed[n - 1 - i];
    return n;
}

std::string text_string(const Char* text, int length)
{
    std::string s;
    s.reserve(static_cast<size_t>(length));
    for (int i = 0; i < length; i++) {
        const uint32_t c = plain_char(text[i]);
        if (c < 0x80) {
            // The mark moves from bit 23 to bit 7: a styled 'A', 0x800041, becomes the byte 0xC1.
            s.push_back(static_cast<char>(record_byte(text[i])));
        } else {
            utf8_append(&s, c);
        }
    }
    return s;
}
