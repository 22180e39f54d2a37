// How a cell's attribute byte shows on a terminal: the terminal's own look
// by default, the PC colours only when chosen and the terminal has them;
// and what each cell is drawn as.
#include <gtest/gtest.h>

#include <string>

#include "platform/cell_look.h"

namespace {

struct LookCase {
    uint8_t attribute;
    ColourChoice choice;
    int colour_pairs;
    CellLook look;  // bold, underline, reverse, pair
};

const LookCase look_cases[] = {
    // The terminal's own look: pair 0 (its default colours), whatever it has.
    {0x07, ColourChoice::terminal, 256, {false, false, false, 0}},  // normal text
    {0x70, ColourChoice::terminal, 256, {false, false, true, 0}},   // reverse video
    {0x0F, ColourChoice::terminal, 256, {true, false, false, 0}},   // bold
    {0x01, ColourChoice::terminal, 256, {false, true, false, 0}},   // underline
    {0x09, ColourChoice::terminal, 256, {true, true, false, 0}},    // bright underline
    {0x78, ColourChoice::terminal, 256, {true, false, true, 0}},    // reverse, intensity kept
    {0x07, ColourChoice::terminal, 0, {false, false, false, 0}},
    // The PC colours, chosen: a pair per combination, intensity as bold.
    {0x07, ColourChoice::pc, 64, {false, false, false, 0}},
    {0x70, ColourChoice::pc, 64, {false, false, false, 7 * 8 + 7}},
    {0x0F, ColourChoice::pc, 64, {true, false, false, 0}},
    {0x1E, ColourChoice::pc, 64, {true, false, false, 1 * 8 + 1}},  // yellow on blue
    {0x01, ColourChoice::pc, 64, {false, false, false, 6}},         // blue on black
    // Chosen, but the terminal lacks the pair (or any colour): attributes.
    {0x70, ColourChoice::pc, 8, {false, false, true, 0}},
    {0x01, ColourChoice::pc, 0, {false, true, false, 0}},
};

}  // namespace

TEST(CellLook, AttributeAndChoiceGiveTheLook)
{
    for (const LookCase& c : look_cases) {
        CellLook got = cell_look(c.attribute, c.choice, c.colour_pairs);
        SCOPED_TRACE(testing::Message() << "attribute 0x" << std::hex << int{c.attribute} << std::dec
                                        << (c.choice == ColourChoice::pc ? " pc " : " terminal ") << c.colour_pairs
                                        << " pairs");
        EXPECT_EQ(got.bold, c.look.bold);
        EXPECT_EQ(got.underline, c.look.underline);
        EXPECT_EQ(got.reverse, c.look.reverse);
        EXPECT_EQ(got.pair, c.look.pair);
    }
}

TEST(CellLook, PcColoursOnlyWhenChosen)
{
    EXPECT_EQ(colour_choice(nullptr), ColourChoice::terminal);
    EXPECT_EQ(colour_choice(""), ColourChoice::terminal);
    EXPECT_EQ(colour_choice("PC colours"), ColourChoice::terminal);
    EXPECT_EQ(colour_choice("pc"), ColourChoice::pc);
}

namespace {

// A terminal's widths: the usual ones, except that its tables are older
// for U+4E8C, which it takes as one column.
int terminal_width(wchar_t wc)
{
    switch (wc) {
    case 0x4E2D:
    case 0x1F600: return 2;
    case 0x0301:
    case 0x200D: return 0;
    case 0x0085:
    case 0x2028: return -1;
    default: return 1;
    }
}

struct TextCase {
    const char* what;
    ScreenCell cell;
    bool wide;  // the next cell is a continuation
    bool utf8;
    std::wstring shown;
    int columns;
};

const TextCase text_cases[] = {
    {"glyph", glyph_cell(0x15, attr_normal), false, true, L"\u00A7", 1},
    {"e acute", char_cell(0xE9, attr_normal), false, true, L"\u00E9", 1},
    {"e acute without UTF-8", char_cell(0xE9, attr_normal), false, false, L"e", 1},
    {"CJK", char_cell(0x4E2D, attr_normal), true, true, L"\u4E2D", 2},
    {"CJK without UTF-8", char_cell(0x4E2D, attr_normal), true, false, L"?", 1},
    {"CJK without its continuation", char_cell(0x4E2D, attr_normal), false, true, L"?", 1},
    {"CJK the terminal takes as narrow", char_cell(0x4E8C, attr_normal), true, true, L"?", 1},
    {"emoji", char_cell(0x1F600, attr_reverse), true, true, L"\U0001F600", 2},
    {"continuation drawn alone", continuation_cell(attr_normal), false, true, L" ", 1},
    {"combining acute on the dotted circle", char_cell(0x0301, attr_normal), false, true, L"\u25CC\u0301", 1},
    {"combining acute without UTF-8", char_cell(0x0301, attr_normal), false, false, L"?", 1},
    {"zero width joiner", char_cell(0x200D, attr_normal), false, true, L"\u25CC\u200D", 1},
    {"line separator, no mark to the terminal", char_cell(0x2028, attr_normal), false, true, L"\u25CC", 1},
    {"C1 control", char_cell(0x0085, attr_normal), false, true, L"?", 1},
};

}  // namespace

TEST(CellText, EachCellIsDrawnInTheColumnsTheGridGivesIt)
{
    wchar_t glyphs[256];
    for (int code = 0; code < 256; ++code)
        glyphs[code] = static_cast<wchar_t>(code);
    glyphs[0x15] = 0x00A7;
    for (const TextCase& c : text_cases) {
        const CellText got = cell_text(c.cell, c.wide, c.utf8, glyphs, terminal_width);
        EXPECT_EQ(std::wstring(got.characters), c.shown) << c.what;
        EXPECT_EQ(got.columns, c.columns) << c.what;
    }
}
