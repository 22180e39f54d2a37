// The byte format of one help page in QL.OVL, and the checks that keep a page
// inside the screen it is written for.
//
// A page is a run of bytes: 0x0A ends a screen row, 0x09 moves to the next
// cell index above the current one that is a multiple of 8 (cells counted
// from 0), 0x00 or 0x01 ends the page (0x01 is the terminator written after
// every page), and every other byte is one character cell.
#pragma once

#include <string>
#include <string_view>

constexpr unsigned char help_page_terminator = 0x01;

// Columns and rows a page may use, or the columns and rows a page does use.
struct PageSize {
    int columns;
    int rows;
};

// Pages for screens exactly 80 columns wide: 24 rows lie above the message line.
constexpr PageSize wide_screen_page{80, 24};
// Pages for every other width, written for 40 columns: 23 rows above the message line.
constexpr PageSize narrow_screen_page{40, 23};

// The cell a tab at `cell` moves to.
int next_tab_cell(int cell);

// How wide and tall the page text is when shown: the widest row (tabs
// expanded, counted up to the end of its last byte) and the number of rows.
// Stops at a 0x00 or 0x01 byte as the viewer does; an empty text is one
// empty row.
PageSize measure_page(std::string_view text);

// Turns the contents of a page source file into the stored page text: blanks
// and tabs at the end of each row and empty rows at the end of the page are
// dropped (a final line end would otherwise show as one more row), and the
// blanks of each row (tabs in the source included) are stored with as few
// tabs and blanks as show the same cells.
std::string stored_page_text(std::string_view source);

// Checks a stored page text against the screen size it is written for.
// Returns an empty string when the page is fine, otherwise what is wrong.
std::string check_page_text(std::string_view text, PageSize limit);
