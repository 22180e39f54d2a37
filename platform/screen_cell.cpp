/*
 * Turns code points into grid cells and cells back into bytes. Placing and testing both go through
 * char_columns, so they agree on which characters are wide.
 */
#include "platform/screen_cell.h"

#include "platform/unicode.h"

int char_columns(uint32_t code_point)
{
    // ASCII first: nearly every character drawn is, and needs no lookup.
    if (code_point < 0x80)
        return 1;
    return display_width(code_point) == 2 ? 2 : 1;
}

int place_char_beyond_ascii(ScreenCell* row, int column, int width, uint32_t code_point, uint8_t attribute)
{
    if (column < 0 || column >= width)
        return 0;
    if (char_columns(code_point) == 1) {
        row[column] = char_cell(code_point, attribute);
        return 1;
    }
    // With width 80, a wide character at column 79 becomes '>', so the write to column + 1 below
    // stays inside the row.
    if (column + 1 == width) {
        row[column] = glyph_cell(cut_wide_stand_in, attribute);
        return 1;
    }
    row[column] = char_cell(code_point, attribute);
    row[column + 1] = continuation_cell(attribute);
    return 2;
}

bool is_wide_cell(ScreenCell cell)
{
    return is_code_point_cell(cell) && char_columns(cell_content(cell)) == 2;
}

void append_cell_text(std::string* text, ScreenCell cell)
{
    if (is_continuation_cell(cell))
        return;
    // Glyph codes are at most 255, so the cast keeps the whole code.
    if (!is_code_point_cell(cell)) {
        text->push_back(static_cast<char>(cell_content(cell)));
        return;
    }
    utf8_append(text, cell_content(cell));
}
