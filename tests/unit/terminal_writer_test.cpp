// The bytes of screen updates for a terminal of ECMA-48 sequences (as
// xterm's and tmux's entries give them), each case checked byte for byte.
#include "platform/terminal_writer.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

namespace {

// These strings double as keys: format recognises a sequence by its text, so a cursor, region or
// colour entry must hold one of the four to be expanded. %i makes both parameters count from 1,
// imitated below by adding 1.
const char cup[] = "\033[%i%p1%d;%p2%dH";
const char csr[] = "\033[%i%p1%d;%p2%dr";
const char setaf[] = "\033[3%p1%dm";
const char setab[] = "\033[4%p1%dm";

// tparm for the few sequences above.
std::string format(const char* sequence, int first, int second)
{
    // Two ints of up to 11 characters, four fixed ones and the terminator need 27 bytes, so
    // nothing is cut. A sequence that matches none of the four gives "?", which then shows up in
    // the compared bytes.
    char s[32];
    if (sequence == cup || std::strcmp(sequence, cup) == 0)
        std::snprintf(s, sizeof s, "\033[%d;%dH", first + 1, second + 1);
    else if (std::strcmp(sequence, csr) == 0)
        std::snprintf(s, sizeof s, "\033[%d;%dr", first + 1, second + 1);
    else if (std::strcmp(sequence, setaf) == 0)
        std::snprintf(s, sizeof s, "\033[3%dm", first);
    else if (std::strcmp(sequence, setab) == 0)
        std::snprintf(s, sizeof s, "\033[4%dm", first);
    else
        return "?";
    return s;
}

TerminalSequences xterm_like()
{
    TerminalSequences q;
    q.format = format;
    q.cursor_address = cup;
    q.scroll_region = csr;
    q.scroll_reverse = "\033M";
    q.scroll_forward = "\n";
    q.clear_to_end = "\033[K";
    q.clear_all = "\033[H\033[2J";
    q.plain = "\033[m";
    q.bold = "\033[1m";
    q.underline = "\033[4m";
    q.reverse = "\033[7m";
    q.foreground = setaf;
    q.background = setab;
    q.bell = "\a";
    q.auto_margins = true;
    // With the glitch the cursor waits at the right edge after the last column is written; the
    // corner test turns it off.
    q.newline_glitch = true;
    q.erase_in_colour = true;
    // Four lines are why a restored scroll region reads 1;4r, and ten columns match the default
    // width of row_of.
    q.lines = 4;
    q.columns = 10;
    return q;
}

// Indexed by PC colour number, giving the terminal's: PC blue is 1 and becomes 4, so the
// background of attribute 0x1F is sent as 44.
const short pc_colours[8] = {0, 4, 2, 6, 1, 5, 3, 7};

// Everything a writer call needs, starting from a known state. A test changes seq or drawing after
// construction to model a different terminal.
struct Screen {
    wchar_t glyphs[256];
    CellDrawing drawing;
    TerminalSequences seq = xterm_like();
    TerminalWriter w;

    Screen()
    {
        // Printable ASCII stands for itself and other codes show as '?', so a stray byte can be
        // seen in the output.
        for (int i = 0; i < 256; ++i)
            glyphs[i] = i < 0x20 || i >= 0x7F ? L'?' : wchar_t(i);
        // Overrides the '?' that the loop gave code 0, so that an empty cell is a blank.
        glyphs[0] = L' ';
        drawing.glyphs = glyphs;
        drawing.utf8 = true;
        drawing.terminal_width = [](wchar_t c) { return c >= 0x4E00 && c < 0xA000 ? 2 : 1; };
        drawing.pc_colours = pc_colours;
        // The plain look and the cursor at home, as after a clear.
        EXPECT_TRUE(writer_clear(&w, seq, drawing));
        // Drops the bytes of the clear but keeps the writer's idea of the cursor, which is why row
        // 0 can then be written without an address.
        w.out.clear();
    }
};

// A row of `columns` cells: the text, then blanks (attribute for all).
std::vector<ScreenCell> row_of(const std::string& text, int columns = 10, uint8_t attribute = attr_normal)
{
    // The row has its full length whatever the text; text beyond the width is dropped.
    std::vector<ScreenCell> cells(static_cast<size_t>(columns), glyph_cell(' ', attribute));
    for (size_t i = 0; i < text.size() && i < cells.size(); ++i)
        cells[i] = glyph_cell(static_cast<uint8_t>(text[i]), attribute);
    return cells;
}

TEST(TerminalWriter, RowsAreWrittenFromTheirFirstChangeAndClearedWhereTheyEnd)
{
    // Rows are written at row 2, hence the 3 in the addresses. "hello" and "help!" first differ at
    // index 3, which is column 4. Seven unchanged blanks are written through, while ten are passed
    // over: y at index 11 gets an address with column 12.
    struct Case {
        const char* what;
        std::string shown, wanted;
        std::string bytes;
    } cases[] = {
        {"a row written on blanks", "", "hello", "\033[3;1Hhello"},
        {"only the changed cells", "hello", "help!", "\033[3;4Hp!"},
        {"a shorter row clears the rest", "hello world", "hi", "\033[3;2Hi\033[K"},
        {"three blanks are written, not cleared", "hello", "he", "\033[3;3H   "},
        {"a short unchanged run inside the span is written", "a       x", "b       y", "\033[3;1Hb       y"},
        {"a long unchanged run inside the span is passed over", "a          x", "b          y",
         "\033[3;1Hb\033[3;12Hy"},
    };
    for (const Case& c : cases) {
        Screen s;
        s.seq.columns = 20;
        const std::vector<ScreenCell> shown = row_of(c.shown, 20), wanted = row_of(c.wanted, 20);
        const CellSpan span = changed_span(shown.data(), wanted.data(), 20);
        writer_row(&s.w, s.seq, s.drawing, 2, shown.data(), wanted.data(), 20, span);
        EXPECT_EQ(s.w.out, c.bytes) << c.what;
    }
}

TEST(TerminalWriter, TheCursorMovesByTheCheapestOfItsWays)
{
    Screen s;
    const std::vector<ScreenCell> first = row_of("abcdef"), blank = row_of("");
    // The span names the first and last cell, both included: {0, 5} is the six letters.
    writer_row(&s.w, s.seq, s.drawing, 0, blank.data(), first.data(), 10, {0, 5});
    writer_row(&s.w, s.seq, s.drawing, 1, blank.data(), first.data(), 10, {0, 5});
    // The second row starts with CR LF, not an address.
    EXPECT_EQ(s.w.out, "abcdef\r\nabcdef");
    s.w.out.clear();
    // Back to the start of the row: CR. Two cells on: they are written again.
    writer_cursor(&s.w, s.seq, s.drawing, 1, 0, first.data());
    // Writing "ab" again takes two bytes where the address \033[2;3H takes six; the row's cells
    // are passed so that the writer knows what to repeat.
    writer_cursor(&s.w, s.seq, s.drawing, 1, 2, first.data());
    EXPECT_EQ(s.w.out, "\rab");
    s.w.out.clear();
    writer_cursor(&s.w, s.seq, s.drawing, 3, 8, first.data());
    EXPECT_EQ(s.w.out, "\033[4;9H");
}

TEST(TerminalWriter, LooksAreSetFromPlainAndOnlyWhenTheyChange)
{
    Screen s;
    std::vector<ScreenCell> wanted = row_of("ab");
    wanted[1] = glyph_cell('b', attr_reverse);
    const std::vector<ScreenCell> blank = row_of("");
    // The first cell already has the plain look and needs no sequence; the second goes through
    // plain before reverse is switched on.
    writer_row(&s.w, s.seq, s.drawing, 0, blank.data(), wanted.data(), 10, {0, 1});
    EXPECT_EQ(s.w.out, "a\033[m\033[7mb");

    Screen pc;
    pc.drawing.colour_choice = ColourChoice::pc;
    pc.drawing.colour_pairs = 64;
    pc.w.out.clear();
    // After this neither position nor look is taken as known, so the next row begins with a full
    // address and a reset although the cursor was at home.
    writer_forget(&pc.w);
    const std::vector<ScreenCell> blue = row_of("x", 10, 0x1F);  // bright white on blue
    writer_row(&pc.w, pc.seq, pc.drawing, 0, nullptr, blue.data(), 10, {0, 9});
    EXPECT_EQ(pc.w.out, "\033[1;1H\033[m\033[1m\033[37m\033[44mx         ") << "coloured blanks are written";
}

TEST(TerminalWriter, RowsAreMovedWithTheScrollRegion)
{
    Screen s;
    // Rows 0 to 2 move down by one: the region is narrowed to them, the cursor goes to its top,
    // where \033M scrolls, and the full region is put back.
    ASSERT_TRUE(writer_shift_rows(&s.w, s.seq, s.drawing, {0, 2, 1}));
    EXPECT_EQ(s.w.out, "\033[1;3r\033[1;1H\033M\033[1;4r");
    s.w.out.clear();
    // A negative count moves rows up: the cursor goes to the region's bottom row, where a line
    // feed scrolls, and one is sent for each of the two rows.
    ASSERT_TRUE(writer_shift_rows(&s.w, s.seq, s.drawing, {1, 2, -2}));
    EXPECT_EQ(s.w.out, "\033[2;3r\033[3;1H\n\n\033[1;4r");
    // Without a scroll region nothing is sent, and the rows are written.
    s.seq.scroll_region = nullptr;
    s.w.out.clear();
    EXPECT_FALSE(writer_shift_rows(&s.w, s.seq, s.drawing, {0, 2, 1}));
    EXPECT_EQ(s.w.out, "");
}

TEST(TerminalWriter, WideCharactersTakeTwoColumnsAndTheBottomCornerIsLeftWhereWritingItWouldScroll)
{
    Screen s;
    std::vector<ScreenCell> wanted = row_of("a");
    wanted[1] = char_cell(0x4E2D, attr_normal);
    wanted[2] = continuation_cell(attr_normal);
    wanted[3] = glyph_cell('b', attr_normal);
    const std::vector<ScreenCell> blank = row_of("");
    writer_row(&s.w, s.seq, s.drawing, 0, blank.data(), wanted.data(), 10, {0, 3});
    // The continuation cell sends no bytes, but the wide character advances the column by two: 1 +
    // 2 + 1 = 4. The literal is split because b would be read as part of the hex escape.
    EXPECT_EQ(s.w.out, "a\xE4\xB8\xAD"
                       "b");
    EXPECT_EQ(s.w.column, 4);

    Screen old;  // a terminal that moves to the next row on the last column
    old.seq.newline_glitch = false;
    const std::vector<ScreenCell> full = row_of("0123456789");
    // Row 3 is the bottom one of four, so nine of the ten digits are sent and the corner is left
    // alone.
    writer_row(&old.w, old.seq, old.drawing, 3, blank.data(), full.data(), 10, {0, 9});
    EXPECT_EQ(old.w.out, "\033[4;1H012345678");
}

// Entries of older terminals (vt100's among them) ask for padding, which
// would show as text if it were sent.
TEST(TerminalWriter, PaddingIsTakenOutOfSequences)
{
    // Padding is $<, a number with an optional fraction and the flags * and /, then >. Without a
    // number, as in $<c> or $<>, the text stays.
    struct Case {
        const char* sequence;
        const char* sent;
    } cases[] = {
        {"\033[%i%p1%d;%p2%dH$<5>", "\033[%i%p1%d;%p2%dH"},
        {"\033[H\033[J$<50>", "\033[H\033[J"},
        {"$<2.5*/>\033M", "\033M"},
        {"a$b$<c>$<>d", "a$b$<c>$<>d"},  // not padding
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(without_padding(c.sequence), c.sent) << c.sequence;
}

}  // namespace
