#include "platform/cell_look.h"

#include <cstring>

ColourChoice colour_choice(const char* value)
{
    return value != nullptr && std::strcmp(value, "pc") == 0 ? ColourChoice::pc : ColourChoice::terminal;
}

short pc_colour_pair(int foreground, int background)
{
    return static_cast<short>(background * 8 + (7 - foreground));
}

CellLook cell_look(uint8_t attribute, ColourChoice choice, int colour_pairs)
{
    int foreground = attribute & 0x07;
    int background = (attribute >> 4) & 0x07;
    bool intense = (attribute & 0x08) != 0;
    if (choice == ColourChoice::pc) {
        short pair = pc_colour_pair(foreground, background);
        if (pair < colour_pairs)
            return {intense, false, false, pair};
    }
    return {intense, foreground == 1 && background == 0, background != 0, 0};
}
