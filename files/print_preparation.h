// Print preparation: the PRINT menu, and the formatting of the whole
// document into the spool file QL.SPF (page layout, headers and footers
// with page numbers, line spacing, indent, typestyle by overstriking and
// pause marks for single sheets). print_menu itself is declared with the
// FILE menu (files/file_menu.h).
#pragma once
#include <cstdint>

#include "text/typestyle.h"

struct PrintPreparationState {
    // Number of the page being formatted, from 1.
    long page_number = 0;
    // 1-based number of the next text line on the current page.
    long page_line = 0;

    bool operator==(const PrintPreparationState&) const = default;
};

extern PrintPreparationState print_preparation_state;
void reset_print_preparation_state();

inline long& page_number = print_preparation_state.page_number;
inline long& page_line = print_preparation_state.page_line;

// Begin: formats the document into QL.SPF and makes it the print job.
// 1 when preparation ran to its end; 0 when a stream could not be opened
// or preparation was stopped (the reason has been posted).
int prepare_printing();
// Appends one document line (its text with typestyle bits) to the spool
// file, ending the page first when needed. A null text starts the
// document; final 1 with a text of one form feed ends it. 1 when the line
// was written, -1 when the user pressed Esc, 0 on a write error.
int format_line(const Char* text, int final);
// Writes a header (is_header 1) or footer block for the page; the byte
// 0x15 in the text stands for the page number. Nothing without pagination.
void page_block(int is_header, const char* text, long page);

// The PRINT menu's commands.
struct MenuTable;

extern const MenuTable print_menu_table;

void begin_command();
void cancel_command();
void device_command();
