// Screen cells: the three kinds of content with their attribute, the
// width rule by which characters take cells, and the text a cell reads as.
#include "platform/screen_cell.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(ScreenCell, ContentAndAttributeComeBackApart)
{
    const ScreenCell glyph = glyph_cell(0x15, attr_normal);
    EXPECT_FALSE(is_code_point_cell(glyph));
    EXPECT_EQ(cell_content(glyph), 0x15u);
    EXPECT_EQ(cell_attribute(glyph), attr_normal);

    // The highest code point and the highest attribute keep each other whole.
    const ScreenCell highest = char_cell(0x10FFFF, 0xFF);
    EXPECT_TRUE(is_code_point_cell(highest));
    EXPECT_FALSE(is_continuation_cell(highest));
    EXPECT_EQ(cell_content(highest), 0x10FFFFu);
    EXPECT_EQ(cell_attribute(highest), 0xFF);

    EXPECT_EQ(with_attribute(highest, attr_reverse), char_cell(0x10FFFF, attr_reverse));
    EXPECT_TRUE(is_continuation_cell(continuation_cell(attr_bright)));
    EXPECT_EQ(cell_attribute(continuation_cell(attr_bright)), attr_bright);
}

TEST(ScreenCell, CharactersBelow0x80AreTheirGlyphCells)
{
    // One cell value for each look: a typed 'x' and the program's 'x' compare
    // equal, and a control character keeps its glyph.
    EXPECT_EQ(char_cell('x', attr_reverse), glyph_cell('x', attr_reverse));
    EXPECT_EQ(char_cell(0x0C, attr_normal), glyph_cell(0x0C, attr_normal));
    // e acute is U+00E9, not the code page 437 glyph 0xE9 (theta).
    EXPECT_NE(char_cell(0xE9, attr_normal), glyph_cell(0xE9, attr_normal));
    EXPECT_EQ(blank_cell, glyph_cell(' ', attr_normal));
}

struct WidthCase {
    const char* what;
    uint32_t code_point;
    int columns;  // char_columns
    int column;   // where it is placed in a row of 80
    int taken;
    ScreenCell first;
    ScreenCell second;  // the cell after it: untouched (0) unless taken is 2
};

const WidthCase width_cases[] = {
    {"ASCII", 'a', 1, 0, 1, glyph_cell('a', attr_normal), 0},
    {"e acute", 0xE9, 1, 5, 1, char_cell(0xE9, attr_normal), 0},
    {"CJK", 0x4E2D, 2, 5, 2, char_cell(0x4E2D, attr_normal), continuation_cell(attr_normal)},
    {"emoji", 0x1F600, 2, 78, 2, char_cell(0x1F600, attr_normal), continuation_cell(attr_normal)},
    {"combining acute", 0x0301, 1, 5, 1, char_cell(0x0301, attr_normal), 0},
    {"zero width joiner", 0x200D, 1, 5, 1, char_cell(0x200D, attr_normal), 0},
    {"CJK in the last column", 0x4E2D, 2, 79, 1, glyph_cell(cut_wide_stand_in, attr_normal), 0},
    {"ASCII in the last column", 'z', 1, 79, 1, glyph_cell('z', attr_normal), 0},
    {"past the edge", 'a', 1, 80, 0, 0, 0},
};

TEST(ScreenCell, WidthRule)
{
    for (const WidthCase& c : width_cases) {
        ScreenCell row[82] = {};
        EXPECT_EQ(char_columns(c.code_point), c.columns) << c.what;
        EXPECT_EQ(place_char(row, c.column, 80, c.code_point, attr_normal), c.taken) << c.what;
        EXPECT_EQ(row[c.column], c.first) << c.what;
        EXPECT_EQ(row[c.column + 1], c.second) << c.what;
    }
}

TEST(ScreenCell, WideCellIsTheFirstHalfOfATwoColumnCharacter)
{
    EXPECT_TRUE(is_wide_cell(char_cell(0x4E2D, attr_normal)));
    EXPECT_FALSE(is_wide_cell(continuation_cell(attr_normal)));
    EXPECT_FALSE(is_wide_cell(char_cell(0xE9, attr_normal)));
    // Glyph codes are never measured as code points: 0xE9 is theta here.
    EXPECT_FALSE(is_wide_cell(glyph_cell(0xE9, attr_normal)));
}

TEST(ScreenCell, CellTextIsGlyphBytesAndUtf8)
{
    std::string text;
    for (ScreenCell cell : {glyph_cell('a', attr_normal), glyph_cell(0x15, attr_normal), char_cell(0xE9, attr_normal),
                            char_cell(0x4E2D, attr_normal), continuation_cell(attr_normal),
                            char_cell(0x0301, attr_normal), char_cell(0x1F600, attr_reverse)})
        append_cell_text(&text, cell);
    EXPECT_EQ(text, "a\x15\xC3\xA9\xE4\xB8\xAD\xCC\x81\xF0\x9F\x98\x80");
}

}  // namespace
