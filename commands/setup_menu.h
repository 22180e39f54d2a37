// The SETUP menu.
#pragma once
#include <cstdint>

void setup_menu();

// A 0/1 setting from a yes/no question whose highlighted answer (the one
// Enter gives) is the opposite of the current value: gives the answer and
// marks the document modified, or gives the value unchanged when the
// question is cancelled. (The settings record is packed, so its fields are
// passed by value, not by address.)
int16_t ask_setting_yes_no(const char* question, int16_t value);
void set_menu_delay();
// The full-screen summary of the program's state and settings; stays until
// a key is typed.
void show_setup_information();
// Prints a text between quote marks, leading blanks shown as "..", cut
// with ".." to end before the last four columns of the screen; "Blank" for
// an empty text. At most `size` bytes of the text are looked at, so a field
// that lacks its terminating NUL is read no further than its own bytes.
void show_quoted(const char* text, int size = 256);
