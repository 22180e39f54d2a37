// Keystroke macros on F1-F10 and Shift-F1-Shift-F10.
#pragma once

void start_recording();
void macro_key();
void assign_macro();

// The pool index where the macro of a slot (0 to 19) starts, or 0 when the
// slot holds none. A stored start that lies outside the pool (a damaged
// settings record) counts as no macro.
int macro_start(int slot);
// Number of bytes of the macro starting at a pool index (in the macro form
// of keys, key_input.h), counted up to its terminating 0 or the end of the
// pool, whichever comes first.
int macro_length(int start);
