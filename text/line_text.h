// Helpers over texts of bytes: what a line can hold, how long a line's text
// is, which characters make up a word, and a number written as text.
// Nothing here knows the line store; its records and its edit buffer hold
// texts of this kind.
#pragma once
#include <cstring>

#include "text/typestyle.h"

// A line holds at most this many characters; the edit buffer has room for
// them and the NUL after them, so its last byte is always 0.
constexpr int max_line_length = 255;

// The characters of a line's text before its NUL. A text is never longer
// than a line can hold, and the count stops there too: a text without its
// NUL is never read past the line's room.
inline int text_length(const unsigned char* text)
{
    return static_cast<int>(strnlen(reinterpret_cast<const char*>(text), max_line_length));
}

// The word tests below look at the character with its typestyle mark (bit
// 7) taken off. They stand here, inline, because the word movement keys
// ask them once for every character they pass.
inline bool is_letter_or_digit(int ch)
{
    return (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z') || (ch >= '0' && ch <= '9');
}

// The word test of the movement keys and of word wrap: letters, digits,
// the apostrophe and the full stop, so that "e.g." and "3.5" move and wrap
// as one word.
inline bool is_word_char(int ch)
{
    ch = plain_char(ch);
    return is_letter_or_digit(ch) || ch == '\'' || ch == '.';
}

// The word test of the spelling correction: the same as the checker's, so
// that the word after its mark is the word it questioned. Unlike
// is_word_char no full stop: a word ends before the full stop after it.
inline bool is_spelling_word_char(int ch)
{
    ch = plain_char(ch);
    return is_letter_or_digit(ch) || ch == '\'';
}

// Writes value in decimal into digits, most significant digit first and
// without a NUL (20 places hold any value); returns how many it wrote.
int decimal_text(unsigned long value, char* digits);
