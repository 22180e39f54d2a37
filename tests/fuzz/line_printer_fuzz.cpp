// The virtual line printer, fed any bytes on any form.
//
// Input: three bytes of options, then the stream.
//   byte 0   columns of a row, 1 to 128 (byte % 128 + 1)
//   byte 1   lines of a page, 1 to 80 (byte % 80 + 1)
//   byte 2   size of the pieces the stream comes in, 1 to 64
//
// Whatever the bytes, every page has its number of rows, no row is wider
// than the page or ends in a blank cell, every cell holds a character, and
// the stream gives the same pages whether it comes in pieces or at once.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "files/line_printer.h"
#include "tests/fuzz/fuzz_rule.h"

namespace {

bool same_cell(const PrintedCell& a, const PrintedCell& b)
{
    return a.glyph == b.glyph && a.overstrike == b.overstrike && a.style == b.style;
}

std::vector<PrintedPage> print(int columns, int lines, const uint8_t* data, size_t size, size_t piece)
{
    LinePrinter p;
    line_printer_start(&p, columns, lines);
    std::vector<PrintedPage> pages;
    for (size_t i = 0; i < size; i += piece) {
        const size_t n = size - i < piece ? size - i : piece;
        line_printer_feed(&p, data + i, n, &pages);
    }
    line_printer_finish(&p, &pages);
    return pages;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 3)
        return 0;
    const int columns = data[0] % 128 + 1;
    const int lines = data[1] % 80 + 1;
    const size_t piece = data[2] % 64 + 1;
    data += 3;
    size -= 3;

    const std::vector<PrintedPage> pages = print(columns, lines, data, size, piece);
    size_t cells = 0;
    for (const PrintedPage& page : pages) {
        require(page.rows.size() == static_cast<size_t>(lines), "a page has its number of rows");
        for (const PrintedRow& row : page.rows) {
            require(row.size() <= static_cast<size_t>(columns), "no row is wider than the page");
            require(row.empty() || row.back().glyph != ' ', "a row ends in a character");
            for (const PrintedCell& c : row) {
                require(c.glyph != 0 && c.glyph <= 0x10FFFF, "a cell holds a character");
                require((c.style & ~(cell_bold | cell_underline)) == 0, "only the known styles");
                cells += c.glyph != ' ';
            }
        }
    }
    require(cells <= size, "no more characters than bytes");

    const std::vector<PrintedPage> whole = print(columns, lines, data, size, size > 0 ? size : 1);
    require(whole.size() == pages.size(), "pieces or at once, the same pages");
    for (size_t p = 0; p < pages.size(); p++)
        for (size_t r = 0; r < pages[p].rows.size(); r++) {
            const PrintedRow& a = pages[p].rows[r];
            const PrintedRow& b = whole[p].rows[r];
            require(a.size() == b.size(), "pieces or at once, the same rows");
            for (size_t c = 0; c < a.size(); c++)
                require(same_cell(a[c], b[c]), "pieces or at once, the same cells");
        }
    return 0;
}
