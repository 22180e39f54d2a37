// Keystroke macros on F1-F10 and Shift-F1-Shift-F10.
#pragma once

void start_recording();
void macro_key();
void assign_macro();
