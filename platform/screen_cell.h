// A cell of the screen grid and the rule by which characters take cells.
//
// A cell holds an attribute byte (bits 0-2 foreground, 3 intensity, 4-6
// background, 7 blink) and one of three things:
// - a code page 437 glyph code (0 to 255): every cell of the program's own
//   texts, menus and messages, the glyphs of control characters (the
//   section sign of a page break, the spelling mark) and all ASCII text;
// - a Unicode code point: a character beyond ASCII (0x80 and above) of a
//   document or of typed text;
// - the right-hand column of a character two columns wide (a continuation
//   cell), which shows nothing of its own.
// Code points below 0x80 are always kept as glyph codes, so that each look
// has one cell value: printable ASCII and code page 437 agree, and a
// control character shows its code page 437 glyph as it always has.
//
// Widths. The terminal shows some characters two columns wide and draws
// combining marks on the character before them; the grid keeps the
// columns in step with the terminal's by this rule:
// - a character whose display_width is 2 (CJK, most emoji) takes two
//   cells, itself and a continuation cell;
// - one that would start in the last column, where its second half has no
//   room, takes that one column as the stand-in '>' (the text goes on past
//   the edge);
// - a character of width 0 (a combining mark, a zero width joiner, a byte
//   order mark) takes a column of its own, drawn on a dotted circle
//   (U+25CC) by the presenter. Drawn on its base instead, it would make
//   the grid's columns and the text's characters differ in number, and the
//   cursor, which stands on characters, could not show where it is.
// Every other character takes one cell.
#pragma once
#include <cstdint>
#include <string>

using ScreenCell = uint32_t;

constexpr uint8_t attr_normal = 0x07;
constexpr uint8_t attr_reverse = 0x70;
constexpr uint8_t attr_bright = 0x0F;
constexpr uint8_t attr_underline = 0x01;

// The layout of a cell: what it shows in the low 21 bits, the kind of
// content in two flag bits, the attribute in the top byte.
constexpr ScreenCell cell_content_mask = 0x1FFFFF;
constexpr ScreenCell cell_code_point_flag = 0x200000;
constexpr ScreenCell cell_continuation_flag = 0x400000;
constexpr int cell_attribute_shift = 24;

// The grid cell that shows a code page 437 glyph.
constexpr ScreenCell glyph_cell(uint8_t code, uint8_t attribute)
{
    return ScreenCell(attribute) << cell_attribute_shift | code;
}

// The cell of one character of text, which fits in one column (the width
// rule is place_char's): below 0x80 the glyph cell of that code.
constexpr ScreenCell char_cell(uint32_t code_point, uint8_t attribute)
{
    return code_point < 0x80 ? glyph_cell(uint8_t(code_point), attribute)
                             : ScreenCell(attribute) << cell_attribute_shift | cell_code_point_flag |
                                   (code_point & cell_content_mask);
}

// The right-hand column of a two-column character of that attribute.
constexpr ScreenCell continuation_cell(uint8_t attribute)
{
    return ScreenCell(attribute) << cell_attribute_shift | cell_continuation_flag;
}

constexpr ScreenCell blank_cell = glyph_cell(' ', attr_normal);

constexpr uint8_t cell_attribute(ScreenCell cell)
{
    return uint8_t(cell >> cell_attribute_shift);
}

// The same content in another attribute.
constexpr ScreenCell with_attribute(ScreenCell cell, uint8_t attribute)
{
    return (cell & ~(ScreenCell(0xFF) << cell_attribute_shift)) | ScreenCell(attribute) << cell_attribute_shift;
}

constexpr bool is_code_point_cell(ScreenCell cell)
{
    return (cell & cell_code_point_flag) != 0;
}

constexpr bool is_continuation_cell(ScreenCell cell)
{
    return (cell & cell_continuation_flag) != 0;
}

// The glyph code of a glyph cell, or the code point of a code point cell.
constexpr uint32_t cell_content(ScreenCell cell)
{
    return cell & cell_content_mask;
}

// The stand-in for a two-column character cut by the right edge.
constexpr char cut_wide_stand_in = '>';

// Grid columns a character takes: 2 for a two-column character, else 1.
int char_columns(uint32_t code_point);

// place_char's way for every character but ASCII in the row.
int place_char_beyond_ascii(ScreenCell* row, int column, int width, uint32_t code_point, uint8_t attribute);

// Puts the cells of one character into a row of `width` cells at index
// `column`, by the width rule above. Returns the columns taken: 1 or 2,
// 0 when column is not inside the row. Inline for ASCII, which nearly
// every character drawn is.
inline int place_char(ScreenCell* row, int column, int width, uint32_t code_point, uint8_t attribute)
{
    if (code_point < 0x80 && column >= 0 && column < width) {
        row[column] = glyph_cell(uint8_t(code_point), attribute);
        return 1;
    }
    return place_char_beyond_ascii(row, column, width, code_point, attribute);
}

// True for the first cell of a two-column character.
bool is_wide_cell(ScreenCell cell);

// The text a cell shows, appended as bytes: a glyph cell its code page 437
// code (one byte, as the program's texts hold it), a code point cell its
// UTF-8 form, a continuation cell nothing.
void append_cell_text(std::string* text, ScreenCell cell);
