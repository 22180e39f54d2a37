// The document's typestyle: the mark a character carries it by, which of
// the two looks the marked characters of a document have, and the screen
// attribute they show in.
#pragma once
#include <cstdint>

#include "platform/device.h"

// A character of the text: a Unicode code point in bits 0-20 and, in bit
// 23, the mark it carries the document's typestyle by. The edit buffer and
// everything that walks a line's characters hold Chars; a line record keeps
// a line of ASCII characters in a byte each (line_store.h).
using Char = uint32_t;
constexpr Char char_typestyle_mark = 0x800000;
constexpr Char code_point_mask = 0x1FFFFF;

// The character of a Char, its typestyle mark taken off.
constexpr uint32_t plain_char(Char c)
{
    return c & code_point_mask;
}

constexpr bool is_styled(Char c)
{
    return (c & char_typestyle_mark) != 0;
}

// Bit 7 of a text byte (a line record of ASCII characters, a legacy file,
// the message line's text): set when the character carries the document's
// typestyle; the low seven bits are the character.
constexpr unsigned char typestyle_mark = 0x80;

// The character of a text byte, its typestyle mark taken off.
constexpr int plain_byte(int b)
{
    return b & 0x7F;
}

// The Char a text byte stands for.
constexpr Char byte_char(unsigned char b)
{
    return (b & typestyle_mark) != 0 ? char_typestyle_mark | (b & 0x7Fu) : b;
}

// The byte of a text of bytes (a record of ASCII characters) for a Char
// below 0x80: the character, the mark in bit 7; byte_char's inverse.
constexpr unsigned char record_byte(Char c)
{
    return static_cast<unsigned char>((c & 0x7F) | ((c >> 16) & 0x80));
}

// The one typestyle of a document, as the attribute word it is known by
// (the setup screen names it, the document reader sets it from the marks).
// A document never mixes Bold and Underline; it has none until the first
// is chosen or read.
enum class Typestyle : uint16_t {
    none = 0x0700,
    bold = 0x0F00,
    underline = 0x0100,
};

// The attribute word (high byte) marked characters show in under the given
// style: bright for Bold and on any colour display, underlined otherwise.
// With no style chosen yet it is the look Underline would have, the one
// the program starts with.
constexpr uint16_t highlight_for(Typestyle style, bool colour)
{
    return static_cast<uint16_t>((style == Typestyle::bold || colour ? attr_bright : attr_underline) << 8);
}
