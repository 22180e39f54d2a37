// A virtual line printer: what a printer on continuous forms makes of the
// bytes printing sends it, as pages of character cells. Pure: no I/O. It is
// fed bytes, a few at a time or all at once, and hands out each page as
// soon as it is complete, so the PDF output (files/pdf_output.h) draws what
// paper would show while the page layout keeps its one owner, print
// preparation, which wrote those bytes.
//
// What the bytes do:
// - A character strikes the cell under the head and moves the head one
//   column right. Bytes that form UTF-8 are one character; a byte that is
//   not part of valid UTF-8 is its code page 437 glyph.
// - CR takes the head back to the start of the line, so what follows
//   strikes the same cells again: the same character struck again makes it
//   bold, an underscore struck on a character (or a character on an
//   underscore) underlines it, a space leaves a cell as it is, and any
//   other character is struck over the first and both show.
// - BS takes the head back one column (never before the line's start); HT
//   moves it to the next multiple of 8.
// - LF ends the line: the paper moves up one line and the head goes to
//   the start (the device turns LF into CR LF; CR LF is the same line end).
// - FF ends the page. The next byte prints at the top of a new page, at
//   the start of its first line, even when the FF came in mid-line.
// - The pause mark 0x13 and other control characters print nothing and do
//   not move the head: they never reach a printer, or a printer ignores
//   them.
//
// Edge rules, as a printer with forms of `lines` lines would have them:
// - A page that runs past its last line continues at the top of the next
//   page. A form feed that then finds the new page untouched ends nothing:
//   the layout's page was longer than the form, and its end has been made
//   already (a printer would eject a blank sheet).
// - A form feed on a page that was begun by a form feed, or at the start,
//   gives a blank page, as a printer ejects a blank sheet.
// - A line with characters past the page width continues on the next row
//   (a printer's automatic line wrap), so no text is lost; blanks alone
//   after the last character wrap nothing. A CR goes back to the start of
//   the whole line, so the overprints of a wrapped line fall on their own
//   characters. Only the first line_printer_max_line columns of a line are
//   kept.
// - The end of the stream prints the page under way when anything is on
//   it or the paper has moved on it; after a final form feed the printer
//   stands at the top of a page with nothing on it, which is no page.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/unicode.h"

// A form of 11 inches at 6 lines per inch.
constexpr int line_printer_page_lines = 66;
constexpr int line_printer_tab_width = 8;
// Columns of one line that are kept: well past any indent and line that
// print preparation makes, and a bound on memory for streams without line
// ends.
constexpr int line_printer_max_line = 4096;

// PrintedCell::style bits.
constexpr uint8_t cell_bold = 1;
constexpr uint8_t cell_underline = 2;

struct PrintedCell {
    uint32_t glyph;       // Unicode code point; ' ' when nothing was struck
    uint32_t overstrike;  // a different character struck over it, 0 for none
    uint8_t style;        // cell_bold, cell_underline
};

// One row of a page, without the blank cells after its last character.
using PrintedRow = std::vector<PrintedCell>;

struct PrintedPage {
    std::vector<PrintedRow> rows;  // always `lines` rows, top first
};

struct LinePrinter {
    int columns;                    // cells a row holds (the page width)
    int lines;                      // rows a page holds
    PrintedPage page;               // the page under way
    int row;                        // row on which the current line starts
    std::vector<PrintedCell> line;  // the current line, as far as struck
    int column;                     // the head's column in the line
    bool page_marked;               // the page has a character or the paper moved on it
    bool page_by_overflow;          // the page began when the last one ran out of rows
    Utf8Pending utf8;               // a UTF-8 character under way
};

// A printer with an empty page at the top of the form.
void line_printer_start(LinePrinter* p, int columns, int lines = line_printer_page_lines);
// Feeds bytes; each page completed meanwhile is appended to `out`.
void line_printer_feed(LinePrinter* p, const uint8_t* bytes, size_t count, std::vector<PrintedPage>* out);
// The end of the stream: appends the page under way, when there is one.
// The printer is at the top of an empty form again afterwards.
void line_printer_finish(LinePrinter* p, std::vector<PrintedPage>* out);
