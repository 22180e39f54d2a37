// Printer control strings typed as hexadecimal byte codes.
#pragma once
#include <cstddef>

// Blank, the punctuation 0x21-0x2F and 'H'/'h' separate codes.
bool is_code_separator(char c);

// Value 0-255 of the code that starts at `p` (one to three hex digits,
// ended by a separator or the end of the line), or -1 once the error has
// been reported.
int parse_hex_code(const char* p);

// Asks "<name> = " and reads a line of codes into `destination`, NUL-
// terminated, at most capacity - 1 codes; asks again until the line is
// valid.
void enter_hex_string(const char* name, unsigned char* destination, int capacity);

// Prints the string as "1B 40 " style codes, or "(none)" when empty.
void show_code_string(const unsigned char* s, size_t capacity);
