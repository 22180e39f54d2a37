// Word tests and the decimal writer of the text helpers.
#include "text/line_text.h"

#include "text/typestyle.h"

namespace {

bool is_letter_or_digit(int ch) {
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

}  // namespace

bool is_word_char(int ch) {
    ch = plain_char(ch);
    return is_letter_or_digit(ch) || ch == '\'' || ch == '.';
}

bool is_spelling_word_char(int ch) {
    ch = plain_char(ch);
    return is_letter_or_digit(ch) || ch == '\'';
}

int decimal_text(unsigned long value, char* digits) {
    char reversed[24];
    int n = 0;
    do {
        reversed[n++] = static_cast<char>('0' + value % 10);
        value /= 10;
    } while (value != 0);
    for (int i = 0; i < n; i++) digits[i] = reversed[n - 1 - i];
    return n;
}
