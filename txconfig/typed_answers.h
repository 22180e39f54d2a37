// Numbers and yes/no answers typed one key at a time.
#pragma once

#include <cstdint>

// Digits typed until some other key; each key is echoed (Enter as a
// newline). The value wraps at 16 bits; no digits give 0.
uint16_t read_typed_number();

// Prints the question and waits for y or n (either case); 1 for yes.
int answer_yes_no(const char* question);
