// What a presenter finds changed between the rows it showed and the grid:
// rows that moved together, and the cells of a row that changed.
#include "platform/row_changes.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Rows stand for their fingerprints: the same number, the same row. The
// last row of most cases is the status line, which changes with the
// cursor's line.
struct ShiftCase {
    const char* what;
    std::vector<uint64_t> shown;
    std::vector<uint64_t> wanted;
    RowShift shift;
};

const ShiftCase shift_cases[] = {
    {"nothing changed", {1, 2, 3, 4, 50}, {1, 2, 3, 4, 50}, {}},
    {"one row changed", {1, 2, 3, 4, 50}, {1, 9, 3, 4, 50}, {}},
    {"window scrolled back a line", {1, 2, 3, 4, 5, 50}, {0, 1, 2, 3, 4, 51}, {0, 5, 1}},
    {"window scrolled on a line", {1, 2, 3, 4, 5, 50}, {2, 3, 4, 5, 6, 51}, {0, 5, -1}},
    // The move keeps to the rows that changed: the same rows above and
    // below stay out of it.
    {"line put in mid window", {1, 2, 3, 4, 5, 6, 50}, {1, 2, 9, 3, 4, 5, 50}, {2, 5, 1}},
    {"line taken out mid window", {1, 2, 3, 4, 5, 6, 50}, {1, 2, 4, 5, 6, 7, 50}, {2, 5, -1}},
    {"scrolled back three lines", {10, 11, 12, 13, 14, 15, 16, 17, 50}, {7, 8, 9, 10, 11, 12, 13, 14, 51}, {0, 8, 3}},
    {"a page of new rows", {1, 2, 3, 4, 5, 6, 50}, {11, 12, 13, 14, 15, 16, 51}, {}},
    // Blank rows after the document's end are all alike: moving them lines
    // up fewer of them than leaving them where they are.
    {"blank rows stay put", {1, 2, 3, 0, 0, 0, 50}, {9, 2, 3, 0, 0, 0, 51}, {}},
};

TEST(RowShift, FindsTheMoveThatLeavesTheMostRowsRight)
{
    for (const ShiftCase& c : shift_cases) {
        ASSERT_EQ(c.shown.size(), c.wanted.size()) << c.what;
        const RowShift s = find_row_shift(c.shown.data(), c.wanted.data(), int(c.shown.size()));
        EXPECT_EQ(s.by, c.shift.by) << c.what;
        if (c.shift.by != 0) {
            EXPECT_EQ(s.top, c.shift.top) << c.what;
            EXPECT_EQ(s.bottom, c.shift.bottom) << c.what;
        }
    }
}

TEST(RowShift, SameCellsSameFingerprint)
{
    const ScreenCell a[] = {glyph_cell('a', attr_normal), char_cell(0x4E2D, attr_normal),
                            continuation_cell(attr_normal)};
    const ScreenCell b[] = {glyph_cell('a', attr_reverse), char_cell(0x4E2D, attr_normal),
                            continuation_cell(attr_normal)};
    EXPECT_EQ(row_fingerprint(a, 3), row_fingerprint(a, 3));
    EXPECT_NE(row_fingerprint(a, 3), row_fingerprint(b, 3));
}

constexpr ScreenCell a_ = glyph_cell('a', attr_normal);
constexpr ScreenCell b_ = glyph_cell('b', attr_normal);
constexpr ScreenCell x_ = glyph_cell('x', attr_normal);
constexpr ScreenCell wide_ = char_cell(0x4E2D, attr_normal);  // a two-column character
constexpr ScreenCell other_wide_ = char_cell(0x6587, attr_normal);
constexpr ScreenCell rest_ = continuation_cell(attr_normal);
constexpr ScreenCell rest_reversed_ = continuation_cell(attr_reverse);

struct SpanCase {
    const char* what;
    std::vector<ScreenCell> shown;
    std::vector<ScreenCell> wanted;
    CellSpan span;
};

const SpanCase span_cases[] = {
    {"the same row", {a_, b_, a_, b_}, {a_, b_, a_, b_}, {0, -1}},
    {"one cell", {a_, b_, a_, b_}, {a_, b_, x_, b_}, {2, 2}},
    {"first and last", {a_, b_, a_, b_}, {x_, b_, a_, x_}, {0, 3}},
    {"another wide character", {a_, wide_, rest_, b_}, {a_, other_wide_, rest_, b_}, {1, 1}},
    // Only the right-hand column differs (its attribute): the character is
    // drawn whole.
    {"right-hand column only", {a_, wide_, rest_, b_}, {a_, wide_, rest_reversed_, b_}, {1, 2}},
    {"wide character put over two", {a_, b_, x_, b_}, {a_, wide_, rest_, b_}, {1, 2}},
    {"two replaced by a wide character's end", {x_, wide_, rest_, b_}, {x_, a_, b_, b_}, {1, 2}},
};

TEST(CellSpan, FromTheFirstChangedCellToTheLastOnWholeCharacters)
{
    for (const SpanCase& c : span_cases) {
        ASSERT_EQ(c.shown.size(), c.wanted.size()) << c.what;
        EXPECT_EQ(changed_span(c.shown.data(), c.wanted.data(), int(c.shown.size())), c.span) << c.what;
    }
}

}  // namespace
