/*
 * Converts between the 55 raw bytes of the file and the TxConfigBlock that the dialogue edits.
 * Decoding and encoding use the same offsets, eight 16-bit words followed by two byte strings, so
 * a change to one must be made in the other as well. Words are built byte by byte, independent of
 * the host's byte order.
 */
#include "txconfig/config_block.h"

#include <cstring>

TxConfigBlock config_block;

namespace {

uint16_t get_word(const unsigned char* p)
{
    // The low byte comes first: 0x50 0x00 gives 80, and 0x00 0x01 gives 256.
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

void put_word(unsigned char* p, uint16_t value)
{
    p[0] = static_cast<unsigned char>(value & 0xFF);
    p[1] = static_cast<unsigned char>(value >> 8);
}

}  // namespace

void decode_config_block(const unsigned char* bytes, TxConfigBlock& block)
{
    block.colour_display = get_word(bytes + 0);
    block.axis_colour = get_word(bytes + 2);
    block.command_line_colour = get_word(bytes + 4);
    block.negative_colour = get_word(bytes + 6);
    block.normal_colour = get_word(bytes + 8);
    block.formula_colour = get_word(bytes + 10);
    block.reserved = get_word(bytes + 12);
    block.printer_width = get_word(bytes + 14);
    std::memcpy(block.printer_init, bytes + 16, 20);
    std::memcpy(block.printer_deinit, bytes + 36, 19);
    // The file has no byte for this element: 36 + 19 already reaches the block's end at 55.
    block.printer_deinit[19] = 0;
}

void encode_config_block(const TxConfigBlock& block, unsigned char* bytes)
{
    put_word(bytes + 0, block.colour_display);
    put_word(bytes + 2, block.axis_colour);
    put_word(bytes + 4, block.command_line_colour);
    put_word(bytes + 6, block.negative_colour);
    put_word(bytes + 8, block.normal_colour);
    put_word(bytes + 10, block.formula_colour);
    put_word(bytes + 12, block.reserved);
    put_word(bytes + 14, block.printer_width);
    std::memcpy(bytes + 16, block.printer_init, 20);
    std::memcpy(bytes + 36, block.printer_deinit, 19);
}

// Returns a reference, so the caller can assign straight into the block. An item outside 1-4
// selects the formula colour.
uint16_t& colour_of_item(TxConfigBlock& block, int item)
{
    switch (item) {
    case 1: return block.axis_colour;
    case 2: return block.command_line_colour;
    case 3: return block.negative_colour;
    case 4: return block.normal_colour;
    default: return block.formula_colour;
    }
}
