// Code page 437: the glyph of each character code as a Unicode code point,
// and a plain-ASCII stand-in for terminals without UTF-8.
#pragma once
#include <cstdint>

extern const uint32_t cp437_unicode[256];
extern const char cp437_ascii[256];

// The code (0x80 to 0xFF) whose glyph is the given Unicode character, or -1
// when no code in that range has it.
int cp437_from_unicode(uint32_t code_point);
