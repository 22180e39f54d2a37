// The PAGE menu: page layout settings.
#pragma once
#include <cstdint>

void page_menu();

// The PAGE menu's commands.
void insert_page_break();
void set_page_indent();
void set_page_length();
void toggle_preview();
void set_line_spacing();
void set_sheet_wait();
void footer_menu();
void header_menu();

// Asks for one of the four blank-line counts around the header and the
// footer; the text lines give way, so the page length stays the same.
// `field` may be an unaligned member of the packed settings record.
void ask_gap(const char* title, int16_t* field);
// Asks for the header or footer text (up to 80 characters; PgUp and PgDn
// put the page-number mark 0x15 into it). `field` holds 81 bytes.
void ask_page_text(const char* title, char* field);
