// Everything txconfig prints goes through here: held in a buffer and
// written to standard output whenever the program is about to wait for a
// key, or kept in memory when the dialogue is run from a script.
#pragma once

#include <string>
#include <string_view>

struct ConsoleOutput {
    std::string pending;     // not yet written
    std::string captured;    // everything printed, when capturing
    bool capture = false;    // keep the text instead of writing fd 1
    bool line_open = false;  // the last byte printed was not a newline
};

extern ConsoleOutput console_output;

void put_text(std::string_view text);
void put_char(char c);
void put_format(const char* format, ...) __attribute__((format(printf, 1, 2)));
void flush_output();

// Start a fresh capture (used by the scripted runs).
void begin_output_capture();
// Back to standard output; returns what was captured.
std::string end_output_capture();
