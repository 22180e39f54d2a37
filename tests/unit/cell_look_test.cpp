// How a cell's attribute byte shows on a terminal: the terminal's own look
// by default, the PC colours only when chosen and the terminal has them.
#include <gtest/gtest.h>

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
