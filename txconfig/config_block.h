// The spreadsheet's configuration block: the last 55 bytes of TX.OVL.
#pragma once

#include <cstdint>

inline constexpr int config_block_size = 55;
inline constexpr int code_string_capacity = 20;

struct TxConfigBlock {
    uint16_t colour_display;  // 1 = colour display, 0 = monochrome
    uint16_t axis_colour;     // colour numbers 0-15
    uint16_t command_line_colour;
    uint16_t negative_colour;
    uint16_t normal_colour;
    uint16_t formula_colour;
    uint16_t reserved;  // never changed, written back as read
    uint16_t printer_width;
    unsigned char printer_init[20];
    // 19 bytes in the file; the 20th exists only in memory and stays zero,
    // so a 19-code string is still terminated while the program runs.
    unsigned char printer_deinit[20];
};

// The block as read from TX.OVL, changed in place by the dialogue.
extern TxConfigBlock config_block;

// Unpack/pack the 55 file bytes (16-bit values little-endian).
void decode_config_block(const unsigned char* bytes, TxConfigBlock& block);
void encode_config_block(const TxConfigBlock& block, unsigned char* bytes);

// The colour field of item 1-5 of the colour menu (axis, command line,
// negative entries, normal entries, formulas).
uint16_t& colour_of_item(TxConfigBlock& block, int item);
