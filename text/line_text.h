// Helpers over texts of characters: what a line can hold, how long a line's text
// is, which characters make up a word, and a number written as text.
// Nothing here knows the line store; its records and its edit buffer hold
// texts of this kind.
#pragma once
#include <cstring>
#include <cwchar>
#include <string>

#include "platform/document_text.h"
#include "platform/unicode.h"
#include "text/typestyle.h"

// A line holds at most this many characters; the edit buffer has room for
// them and the 0 after them, so its last place is always 0.
constexpr int max_line_length = 255;

// The characters of a line's text before its 0. A text is never longer
// than a line can hold, and the count stops there too: a text without its
// 0 is never read past the line's room.
inline int text_length(const Char* text)
{
    // A Char is a wchar_t's size here, and the C library's wmemchr scans
    // many at a time: every line made or loaded is measured.
    static_assert(sizeof(wchar_t) == sizeof(Char));
    const auto* start = reinterpret_cast<const wchar_t*>(text);
    const wchar_t* end = std::wmemchr(start, 0, max_line_length);
    return end != nullptr ? static_cast<int>(end - start) : max_line_length;
}

// The same for a text of bytes (a line record of ASCII characters).
inline int text_length(const unsigned char* text)
{
    return static_cast<int>(strnlen(reinterpret_cast<const char*>(text), max_line_length));
}

// A text of bytes as the characters it stands for (each byte a character,
// the typestyle mark in bit 7, as a record of ASCII characters holds it):
// copies up to max_line_length of them before the NUL into out and ends
// them with 0; returns how many.
inline int chars_of_bytes(const unsigned char* text, Char* out)
{
    int n = 0;
    for (; n < max_line_length && text[n] != 0; ++n)
        out[n] = byte_char(text[n]);
    out[n] = 0;
    return n;
}

// A text of characters as bytes: each ASCII character its byte (the
// typestyle mark in bit 7), every other one its UTF-8 bytes, unmarked.
// What shows a line in a message or a test; the record forms are what the
// line store keeps.
std::string text_string(const Char* text, int length);

// The word tests below look at the character with its typestyle mark taken
// off. They stand here, inline, because the word movement keys ask them
// once for every character they pass.

// The word test of the movement keys and of word wrap: the spelling
// checker's word characters (letters of every script, their marks, decimal
// digits, the apostrophes) and the full stop, so that "e.g." and "3.5" move
// and wrap as one word.
inline bool is_word_char(Char ch)
{
    const uint32_t c = plain_char(ch);
    return is_spelling_word_code(c) || c == '.';
}

// The word test of the spelling correction: the same as the checker's, so
// that the word after its mark is the word it questioned. Unlike
// is_word_char no full stop: a word ends before the full stop after it.
inline bool is_spelling_word_char(Char ch)
{
    return is_spelling_word_code(plain_char(ch));
}

// Writes value in decimal into digits, most significant digit first and
// without a NUL (20 places hold any value); returns how many it wrote.
int decimal_text(unsigned long value, char* digits);
