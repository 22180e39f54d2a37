// The virtual line printer: bytes in, pages of struck cells out.
#include "files/line_printer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Feeds byte strings to a LinePrinter and compares the pages that come out with the expected ones.
// The helper print() keeps the order start, feed, finish, and render() turns a page into one
// string of characters and another of styles. The table runs through print() twice, whole and byte
// by byte, so a result may not depend on where a feed is cut. The later tests drive the printer
// themselves, since they look at single cells, at the pages between two calls, or at a feed after
// finish.
std::string utf8(uint32_t c)
{
    std::string s;
    if (c < 0x80) {
        s.push_back(static_cast<char>(c));
    } else if (c < 0x800) {
        // The bits above the low six go into the lead byte and the low six into the continuation
        // byte: 0xE9 becomes C3 A9.
        s.push_back(static_cast<char>(0xC0 | (c >> 6)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else if (c < 0x10000) {
        s.push_back(static_cast<char>(0xE0 | (c >> 12)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    } else {
        s.push_back(static_cast<char>(0xF0 | (c >> 18)));
        s.push_back(static_cast<char>(0x80 | ((c >> 12) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | ((c >> 6) & 0x3F)));
        s.push_back(static_cast<char>(0x80 | (c & 0x3F)));
    }
    return s;
}

// A page as text: its rows joined by LF, the empty rows at its end left
// out. With `styles`, each cell is shown by its style instead: '.' none,
// 'b' bold, 'u' underline, 'B' both, 'o' another character struck over it.
std::string render(const PrintedPage& page, bool styles = false)
{
    std::vector<std::string> rows;
    for (const PrintedRow& row : page.rows) {
        std::string s;
        for (const PrintedCell& c : row) {
            // Overstrike is tested before the style bits, so a cell that has both shows 'o'. The
            // lookup string needs cell_bold to be 1 and cell_underline 2, which makes both
            // together 3, the 'B'.
            if (!styles)
                s += utf8(c.glyph);
            else if (c.overstrike != 0)
                s += 'o';
            else
                s += ".buB"[c.style & (cell_bold | cell_underline)];
        }
        rows.push_back(s);
    }
    // A page holds its full number of rows even when little was printed, so without this the
    // expected texts would need trailing line ends. A wholly blank page comes out as "", while
    // empty rows between printed ones stay.
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    std::string out;
    for (size_t i = 0; i < rows.size(); i++)
        out += (i > 0 ? "\n" : "") + rows[i];
    return out;
}

// Both lists have one entry per page, in the order the pages came out.
struct Printout {
    std::vector<std::string> text;
    std::vector<std::string> styles;
};

Printout print(const std::string& bytes, int columns, int lines, bool byte_by_byte)
{
    LinePrinter p;
    line_printer_start(&p, columns, lines);
    std::vector<PrintedPage> pages;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    // One byte per call forces the printer to carry an unfinished UTF-8 character, the column and
    // the row over from one feed to the next.
    if (byte_by_byte) {
        for (size_t i = 0; i < bytes.size(); i++)
            line_printer_feed(&p, data + i, 1, &pages);
    } else {
        line_printer_feed(&p, data, bytes.size(), &pages);
    }
    // Without a form feed the last page is still open here. Finish puts it out, along with the
    // bytes of a character cut short at the end of the input.
    line_printer_finish(&p, &pages);
    Printout out;
    for (const PrintedPage& page : pages) {
        // Checked for each case in passing: a page has exactly the given number of rows, also when
        // it was ended early, and no row is wider than the paper.
        EXPECT_EQ(page.rows.size(), static_cast<size_t>(lines));
        for (const PrintedRow& row : page.rows)
            EXPECT_LE(row.size(), static_cast<size_t>(columns));
        out.text.push_back(render(page));
        out.styles.push_back(render(page, true));
    }
    return out;
}

using Pages = std::vector<std::string>;

struct PrinterCase {
    const char* name;
    std::string bytes;
    // One string per page, so {} expects no page at all and {""} expects one blank page.
    Pages text;
    Pages styles;  // empty: not checked
    // A small form, so that wrapping and page overflow can be reached with short strings.
    int columns = 10;
    int lines = 4;
};

// Some byte strings are written as adjacent literals because a hex escape takes in every hex digit
// after it: "\x13b" would be a single escape. In the wrapped overprint case the ten blanks after
// the carriage return lead to column 10, which is the first cell of the second row, so the kl
// struck again there turns bold on that row and the first row stays plain.
const PrinterCase printer_cases[] = {
    // Lines and overprints.
    {"plain lines", "ab\ncd", {"ab\ncd"}, {"..\n.."}},
    {"CR LF is the same line end as LF", "ab\r\ncd\r\n", {"ab\ncd"}},
    {"a line struck three times is bold", "ab\rab\rab\n", {"ab"}, {"bb"}},
    {"twice is bold too", "ab\rab\n", {"ab"}, {"bb"}},
    {"bold overlay of one word", "x yz w\r  yz\r  yz\n", {"x yz w"}, {"..bb.."}},
    {"underscores struck on characters underline them", "x yz\r  __\n", {"x yz"}, {"..uu"}},
    {"an underscore first, then the character", "_\bx\n", {"x"}, {"u"}},
    {"an underscore on a blank is an underscore", "a b\r _\n", {"a_b"}, {"..."}},
    {"blanks struck over characters leave them", "ab\r  \n", {"ab"}, {".."}},
    {"another character struck over one shows both", "o\b/\n", {"o"}, {"o"}},
    {"bold and underline together", "ab\rab\r__\n", {"ab"}, {"BB"}},
    {"backspace stops at the line's start", "\b\bab\n", {"ab"}},
    {"a tab goes to the next multiple of 8", "a\tb\n", {"a       b"}, {}, 20},
    // Control characters.
    {"the pause mark and other control characters print nothing and do not move",
     "a\x13"
     "b\x01\x1b"
     "c\x7f"
     "d\x0b",
     {"abcd"}},
    // Pages.
    {"a form feed ends the page", "a\n\fb\n", {"a", "b"}},
    {"a form feed mid-line: the rest prints at the top of the next page", "ab\fcd", {"ab", "cd"}},
    {"after a final form feed no empty page", "a\n\f", {"a"}},
    {"a form feed at the start ejects a blank page", "\fa", {"", "a"}},
    {"two form feeds: a blank page between", "a\f\fb", {"a", "", "b"}},
    {"line feeds alone make a page: the paper moved", "\n\n", {""}},
    {"nothing printed, no page", "", {}},
    {"blanks and carriage returns alone move no paper", "   \r  ", {}},
    {"a page past its last line continues on the next", "1\n2\n3\n4\n5\n", {"1\n2\n3\n4", "5"}},
    {"a full page and the end", "1\n2\n3\n4\n", {"1\n2\n3\n4"}},
    {"a form feed after a full page ends nothing more", "1\n2\n3\n4\n\fx", {"1\n2\n3\n4", "x"}},
    {"a second form feed there is a blank page", "1\n2\n3\n4\n\f\fx", {"1\n2\n3\n4", "", "x"}},
    {"a form feed once something is on the overflow page ends it", "1\n2\n3\n4\n5\fx", {"1\n2\n3\n4", "5", "x"}},
    // Lines wider than the page.
    {"a long line continues on the next row", "abcdefghijklmnopqrstuvwx\nz", {"abcdefghij\nklmnopqrst\nuvwx\nz"}},
    {"blanks after the last character wrap nothing", "abcdefghij     \nz", {"abcdefghij\nz"}},
    {"a wrapped line's overprint falls on its own characters",
     "abcdefghijkl\r          kl\r          kl\n",
     {"abcdefghij\nkl"},
     {"..........\nbb"}},
    {"a wrapped line runs onto the next page", "1\n2\n3\nabcdefghijklm\n", {"1\n2\n3\nabcdefghij", "klm"}},
    // Characters.
    {"UTF-8 is one character",
     "caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80",
     {"caf\xc3\xa9 \xe2\x94\x80 \xf0\x9f\x98\x80"}},
    {"a byte that is not UTF-8 is its code page 437 glyph", "\x82\x9c\xdb", {utf8(0xE9) + utf8(0xA3) + utf8(0x2588)}},
    {"a lead byte followed by no continuation", "\xc3(", {utf8(0x251C) + "("}},
    {"an overlong form is two glyphs", "\xc0\xaf", {utf8(0x2514) + utf8(0xBB)}},
    {"a surrogate is three glyphs", "\xed\xa0\x80", {utf8(0x03C6) + utf8(0xE1) + utf8(0xC7)}},
    {"past U+10FFFF is glyphs", "\xf4\x90\x80\x80", {utf8(0x2320) + utf8(0xC9) + utf8(0xC7) + utf8(0xC7)}},
    {"a character cut short at the end prints its bytes", "ab\xe2\x82", {"ab" + utf8(0x0393) + utf8(0xE9)}},
    {"a character cut short by a line end", "\xe2\x82\nx", {utf8(0x0393) + utf8(0xE9) + "\nx"}},
    {"C1 control characters print nothing",
     "a\xc2\x85"
     "b",
     {"ab"}},
    {"a UTF-8 character struck again is bold", "\xc3\xa9\r\xc3\xa9\n", {"\xc3\xa9"}, {"b"}},
};

}  // namespace

TEST(LinePrinter, BytesGivePages)
{
    for (const PrinterCase& c : printer_cases) {
        for (bool byte_by_byte : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (byte_by_byte ? ", a byte at a time" : ", all at once"));
            Printout out = print(c.bytes, c.columns, c.lines, byte_by_byte);
            EXPECT_EQ(out.text, c.text);
            // A case without expected styles is compared by its text only.
            if (!c.styles.empty()) {
                EXPECT_EQ(out.styles, c.styles);
            }
        }
    }
}

// The rendered text shows only the first character and the rendered style only an 'o', so the
// second character has to be read from the cell itself.
TEST(LinePrinter, OverstrikeKeepsBothCharacters)
{
    LinePrinter p;
    line_printer_start(&p, 10);
    std::vector<PrintedPage> pages;
    const std::string bytes = "=\b/";
    line_printer_feed(&p, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pages);
    line_printer_finish(&p, &pages);
    // These checks stop the test, because the indexing below would otherwise reach past the end of
    // an empty list.
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].rows[0].size(), 1u);
    EXPECT_EQ(pages[0].rows[0][0].glyph, static_cast<uint32_t>('='));
    EXPECT_EQ(pages[0].rows[0][0].overstrike, static_cast<uint32_t>('/'));
}

TEST(LinePrinter, PagesOf66LinesFromTheSpoolsOwnLayout)
{
    // Initial page settings: a 5-line header block, the text lines, a 5-line
    // footer block: 66 lines, then the next page directly.
    std::string spool(5, '\n');
    // After the five line feeds the paper stands at row 5, counted from 0, so L1 to L56 fall on
    // rows 5 to 60.
    for (int i = 1; i <= 56; i++)
        spool += "        L" + std::to_string(i) + "\n";
    // Five of the ten line feeds use up rows 61 to 65 and complete the first page; the other five
    // are the header of the second, which puts L57 on row 5 again.
    spool += std::string(10, '\n') + "        L57\n\f";
    LinePrinter p;
    line_printer_start(&p, 85);
    std::vector<PrintedPage> pages;
    line_printer_feed(&p, reinterpret_cast<const uint8_t*>(spool.data()), spool.size(), &pages);
    ASSERT_EQ(pages.size(), 2u) << "both pages are out once the form feed has come";
    line_printer_finish(&p, &pages);
    // The form feed has already put out the second page, so finish must not add a blank third one.
    ASSERT_EQ(pages.size(), 2u);
    for (const PrintedPage& page : pages)
        ASSERT_EQ(page.rows.size(), static_cast<size_t>(line_printer_page_lines));
    // A single row is wrapped in a page of its own so that render() can be used on it.
    EXPECT_EQ(render(PrintedPage{{pages[0].rows[5]}}), "        L1");
    EXPECT_EQ(render(PrintedPage{{pages[0].rows[60]}}), "        L56");
    EXPECT_TRUE(pages[0].rows[61].empty());
    EXPECT_EQ(render(PrintedPage{{pages[1].rows[5]}}), "        L57");
}

TEST(LinePrinter, OnlyTheFirstColumnsOfAVeryLongLineAreKept)
{
    LinePrinter p;
    line_printer_start(&p, 100, 100);
    std::vector<PrintedPage> pages;
    const std::string bytes = std::string(line_printer_max_line + 500, 'x') + "\n";
    line_printer_feed(&p, reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &pages);
    line_printer_finish(&p, &pages);
    // The long line is wrapped over many rows and possibly pages, so its length is found by adding
    // up the cells. There are no blanks in it, so each character kept is one cell.
    size_t cells = 0;
    for (const PrintedPage& page : pages)
        for (const PrintedRow& row : page.rows)
            cells += row.size();
    EXPECT_EQ(cells, static_cast<size_t>(line_printer_max_line));
}

TEST(LinePrinter, FinishLeavesTheTopOfAnEmptyForm)
{
    LinePrinter p;
    line_printer_start(&p, 10, 4);
    std::vector<PrintedPage> pages;
    const std::string first = "a\nb";
    line_printer_feed(&p, reinterpret_cast<const uint8_t*>(first.data()), first.size(), &pages);
    line_printer_finish(&p, &pages);
    // Had finish left the old position behind, the c would come out further right or on a lower
    // row, and the rendered page would begin with a blank or a line end.
    const std::string second = "c";
    line_printer_feed(&p, reinterpret_cast<const uint8_t*>(second.data()), second.size(), &pages);
    line_printer_finish(&p, &pages);
    ASSERT_EQ(pages.size(), 2u);
    EXPECT_EQ(render(pages[1]), "c");
}
