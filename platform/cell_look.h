// How a cell of the device grid looks on a terminal: a pure function of
// its PC attribute byte and the user's choice of colours, kept apart from
// curses so that it can be tested as a table.
#pragma once
#include <cstdint>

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

// colour_pairs is the number of pairs the terminal has (0 when it shows no
// colour). The PC colours are used only when chosen and the pair exists;
// otherwise the byte becomes attributes: a background (0x70) reverse video,
// the intensity bit bold, blue on black (0x01, the monochrome adapter's
// underline) underline.
CellLook cell_look(uint8_t attribute, ColourChoice choice, int colour_pairs);
