// Code page 437 glyphs and their ASCII stand-ins.
#include "platform/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(Cp437, GlyphSpotChecks)
{
    struct Case {
        int code;
        uint32_t unicode;
        char ascii;
    };
    const Case cases[] = {
        {0x00, 0x0020, ' '},                       // shown as a blank
        {0x01, 0x263A, 'o'}, {0x10, 0x25BA, '>'},  // the spelling mark and tab stops on the ruler
        {0x15, 0x00A7, '$'},                       // page break and page-number mark
        {0x1A, 0x2192, '>'}, {0x41, 0x0041, 'A'}, {0x7F, 0x2302, '^'}, {0x80, 0x00C7, 'C'},
        {0x82, 0x00E9, 'e'}, {0x9A, 0x00DC, 'U'}, {0xB3, 0x2502, '|'},  // the ruler's bars
        {0xBA, 0x2551, '|'}, {0xC4, 0x2500, '-'}, {0xC5, 0x253C, '+'}, {0xC9, 0x2554, '+'},
        {0xDB, 0x2588, '#'}, {0xE1, 0x00DF, 'B'}, {0xFE, 0x25A0, '#'}, {0xFF, 0x00A0, ' '},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(cp437_unicode[c.code], c.unicode);
        EXPECT_EQ(cp437_ascii[c.code], c.ascii);
    }
}

TEST(Cp437, AsciiIsItselfAndStandInsArePrintable)
{
    for (int code = 0x20; code < 0x7F; ++code) {
        EXPECT_EQ(cp437_unicode[code], uint32_t(code));
        EXPECT_EQ(cp437_ascii[code], char(code));
    }
    for (int code = 0; code < 256; ++code) {
        unsigned char a = static_cast<unsigned char>(cp437_ascii[code]);
        EXPECT_TRUE(a >= 0x20 && a < 0x7F) << code;
        // Every code has a visible glyph: no control characters reach the terminal.
        EXPECT_GE(cp437_unicode[code], 0x20u) << code;
        EXPECT_NE(cp437_unicode[code], 0x7Fu) << code;
    }
}

TEST(Cp437, UpperHalfIsOneToOne)
{
    std::set<uint32_t> seen;
    for (int code = 0x80; code < 0x100; ++code) {
        EXPECT_TRUE(seen.insert(cp437_unicode[code]).second) << code;
        EXPECT_EQ(cp437_from_unicode(cp437_unicode[code]), code);
    }
    EXPECT_EQ(cp437_from_unicode(0x20AC), -1);  // euro sign
    EXPECT_EQ(cp437_from_unicode(0x00A7), -1);  // section sign is 0x15, below the upper half
    EXPECT_EQ(cp437_from_unicode('A'), -1);
}

}  // namespace
