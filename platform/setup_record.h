// The settings record: every user-adjustable setting of the word processor,
// kept in memory in exactly the 610-byte image that is stored at the end of
// QL.OVL and, when Remember is on, at the end of each document.
#pragma once
#include <cstddef>
#include <bit>
#include <cstdint>

#pragma pack(push, 1)
struct SetupRecord {
    char signature[7];      // "QL1.04" and a NUL
    int16_t insert_mode;    // 1 insert, 0 overtype
    int16_t word_wrap;      // 1 word wrap on
    int16_t right_margin;   // 0-based column text may not reach
    uint8_t tab_stops[26];  // ascending 0-based columns, 0-terminated; byte 25 reserved
    int16_t ruler_on;
    int16_t page_indent;
    int16_t sheet_wait;
    int16_t body_lines;  // printed text lines per page; 0 = no pagination
    int16_t page_preview;
    int16_t saved_line;      // 1-based cursor line when written
    int16_t saved_column;    // 0-based cursor column when written
    int16_t spelling_state;  // bit 0: hand-off under way; bit 4: remember_setup to restore
    char print_device[64];
    uint16_t menu_delay;  // keyboard polls before a menu is drawn
    int16_t create_backup;
    int16_t remember_setup;
    char default_extension[16];
    int16_t line_spacing;  // 1, 2 or 3
    int16_t header_above;
    int16_t header_below;
    int16_t footer_above;
    int16_t footer_below;
    char header_text[81];
    char footer_text[81];
    uint16_t macro_starts[20];  // index into macro_pool; 0 = no macro
    // 0-terminated macros, their keys in the macro form of key_input.h
    // (a character beyond ASCII: 0x7F and its UTF-8 bytes)
    uint8_t macro_pool[255];
    int16_t record_size;  // 610
};
#pragma pack(pop)

static_assert(sizeof(SetupRecord) == 610);
static_assert(offsetof(SetupRecord, insert_mode) == 7);
static_assert(offsetof(SetupRecord, word_wrap) == 9);
static_assert(offsetof(SetupRecord, right_margin) == 11);
static_assert(offsetof(SetupRecord, tab_stops) == 13);
static_assert(offsetof(SetupRecord, ruler_on) == 39);
static_assert(offsetof(SetupRecord, page_indent) == 41);
static_assert(offsetof(SetupRecord, sheet_wait) == 43);
static_assert(offsetof(SetupRecord, body_lines) == 45);
static_assert(offsetof(SetupRecord, page_preview) == 47);
static_assert(offsetof(SetupRecord, saved_line) == 49);
static_assert(offsetof(SetupRecord, saved_column) == 51);
static_assert(offsetof(SetupRecord, spelling_state) == 53);
static_assert(offsetof(SetupRecord, print_device) == 55);
static_assert(offsetof(SetupRecord, menu_delay) == 119);
static_assert(offsetof(SetupRecord, create_backup) == 121);
static_assert(offsetof(SetupRecord, remember_setup) == 123);
static_assert(offsetof(SetupRecord, default_extension) == 125);
static_assert(offsetof(SetupRecord, line_spacing) == 141);
static_assert(offsetof(SetupRecord, header_above) == 143);
static_assert(offsetof(SetupRecord, header_below) == 145);
static_assert(offsetof(SetupRecord, footer_above) == 147);
static_assert(offsetof(SetupRecord, footer_below) == 149);
static_assert(offsetof(SetupRecord, header_text) == 151);
static_assert(offsetof(SetupRecord, footer_text) == 232);
static_assert(offsetof(SetupRecord, macro_starts) == 313);
static_assert(offsetof(SetupRecord, macro_pool) == 353);
static_assert(offsetof(SetupRecord, record_size) == 608);

constexpr int setup_record_size = 610;

// The x86 image is little-endian; this program stores the record as its
// in-memory bytes, so it builds only for little-endian machines.
static_assert(std::endian::native == std::endian::little);

// The built-in defaults, in force until a record is loaded.
SetupRecord default_setup_record();

// The settings in force: one record that every part of the program reads
// and changes in place. It lives in the lowest layer because every layer
// reads it; where it is loaded from and saved to (QL.OVL, document
// trailers) is the business of the layers that handle those files.
extern SetupRecord setup;
// Puts the built-in defaults back in force.
void reset_setup();

// The bits of spelling_state: the hand-off to the spelling checker is under
// way, and the Remember setting to restore once it is over.
constexpr int16_t hand_off_flag = 0x01;
constexpr int16_t hand_off_remember = 0x10;

// Safe readers of fields that come from outside (QL.OVL, document
// trailers): the stored bytes stay as they were; these give values that
// can be used without running outside a buffer.
int setting_right_margin();  // 0..254
int setting_line_spacing();  // 1..3
int setting_body_lines();    // 0..32767
// Number of tab stops before the first 0 (at most 24) that are in order.
int setting_tab_count();
