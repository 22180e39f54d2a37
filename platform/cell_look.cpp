/*
 * Turns an attribute byte into a colour pair or plain attributes, and a cell's content into the
 * characters to send, comparing the terminal's width with the grid's before a character is sent as
 * itself.
 */
#include "platform/cell_look.h"

#include <cstring>

#include "platform/unicode.h"

ColourChoice colour_choice(const char* value)
{
    return value != nullptr && std::strcmp(value, "pc") == 0 ? ColourChoice::pc : ColourChoice::terminal;
}

short pc_colour_pair(int foreground, int background)
{
    // Blue on black gives 0 * 8 + (7 - 1) = 6, light grey on blue 1 * 8 + 0 = 8.
    return static_cast<short>(background * 8 + (7 - foreground));
}

void pc_pair_colours(short pair, int* foreground, int* background)
{
    *foreground = 7 - pair % 8;
    *background = pair / 8;
}

CellLook cell_look(uint8_t attribute, ColourChoice choice, int colour_pairs)
{
    int foreground = attribute & 0x07;
    int background = (attribute >> 4) & 0x07;
    bool intense = (attribute & 0x08) != 0;
    if (choice == ColourChoice::pc) {
        short pair = pc_colour_pair(foreground, background);
        // With only 8 pairs, a background other than black fails this test and falls through to
        // attributes.
        if (pair < colour_pairs)
            return {intense, false, false, pair};
    }
    return {intense, foreground == 1 && background == 0, background != 0, 0};
}

CellText character_cell_text(ScreenCell cell, bool wide, bool utf8, int (*terminal_width)(wchar_t))
{
    if (is_continuation_cell(cell))
        return {{L' ', 0, 0}, 1};
    const uint32_t content = cell_content(cell);
    const wchar_t wc = static_cast<wchar_t>(content);
    const int grid_width = display_width(content);
    if (utf8) {
        const int shown_width = terminal_width(wc);
        if (grid_width == 2 && wide && shown_width == 2)
            return {{wc, 0, 0}, 2};
        if (grid_width == 1 && shown_width == 1)
            return {{wc, 0, 0}, 1};
        if (grid_width == 0)
            return {{dotted_circle, shown_width == 0 ? wc : 0, 0}, 1};
    }
    // A two-column character whose next cell is not its continuation also ends here, so it cannot
    // spill over its neighbour.
    return {{static_cast<wchar_t>(static_cast<unsigned char>(ascii_stand_in(content))), 0, 0}, 1};
}
