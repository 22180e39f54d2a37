// How a cell of the device grid looks on a terminal: what it is drawn as,
// from its content, the locale and the terminal's widths, and its look, a
// pure function of its PC attribute byte and the user's choice of colours;
// kept apart from curses so that both can be tested as tables.
#pragma once
#include <cstdint>

#include "platform/screen_cell.h"

// The terminal's own look (its default foreground and background, so a
// light theme stays light, with reverse video, bold and underline), or the
// PC's sixteen colours.
enum class ColourChoice { terminal, pc };

// QUILLET_COLOURS=pc in the environment chooses the PC colours on a
// terminal that can show them; anything else, or nothing, the terminal's
// own look.
constexpr const char colour_choice_variable[] = "QUILLET_COLOURS";
ColourChoice colour_choice(const char* value);

struct CellLook {
    bool bold;
    bool underline;
    bool reverse;
    short pair;  // 0: the terminal's default colours; else a PC colour pair
};

// The colour pair of a PC foreground and background (0-7 each). Light grey
// on black is pair 0, so all 64 combinations fit in 64 pairs.
short pc_colour_pair(int foreground, int background);
// The PC colours (0-7) a pair made by pc_colour_pair stands for.
void pc_pair_colours(short pair, int* foreground, int* background);

// colour_pairs is the number of pairs the terminal has (0 when it shows no
// colour). The PC colours are used only when chosen and the pair exists;
// otherwise the byte becomes attributes: a background (0x70) reverse video,
// the intensity bit bold, blue on black (0x01, the monochrome adapter's
// underline) underline.
CellLook cell_look(uint8_t attribute, ColourChoice choice, int colour_pairs);

// What the terminal is sent for a cell, and the columns it covers.
struct CellText {
    wchar_t characters[3];  // a spacing character, maybe one mark on it, then 0
    int columns;
};

constexpr wchar_t dotted_circle = 0x25CC;

// cell_text's way for the cells that hold no glyph.
CellText character_cell_text(ScreenCell cell, bool wide, bool utf8, int (*terminal_width)(wchar_t));

// A code page 437 glyph is drawn as glyphs[code], chosen for the locale. A
// character is drawn as itself where the locale is UTF-8 (utf8) and the
// terminal's width for it (terminal_width: the C library's wcwidth, which
// curses goes by) is the grid's; else as its ASCII stand-in, so that the
// terminal's columns never fall out of step with the grid's. A character
// of width 0 is drawn on a dotted circle, by itself only where the
// terminal takes it as a mark (width 0). `wide`: the next cell is this
// one's continuation; a two-column character covers both. A continuation
// cell whose character was not drawn over it shows as a blank.
//
// Inline for glyphs, which nearly every cell holds.
inline CellText cell_text(ScreenCell cell, bool wide, bool utf8, const wchar_t glyphs[256],
                          int (*terminal_width)(wchar_t))
{
    if (!is_code_point_cell(cell) && !is_continuation_cell(cell))
        return {{glyphs[cell_content(cell) & 0xFF], 0, 0}, 1};
    return character_cell_text(cell, wide, utf8, terminal_width);
}
