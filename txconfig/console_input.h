// Keys and lines typed at the console: from the terminal (one key at a time
// without echo, or a line with the terminal's editing), from a pipe or file
// on standard input, or from a script held in memory.
#pragma once

#include <string>
#include <string_view>

// Thrown by the readers when the input has run out.
struct InputEnded {};
// Thrown by the readers when Ctrl-C is read.
struct BreakTyped {};

inline constexpr int console_line_capacity = 70;  // 69 characters + Enter

struct ConsoleInput {
    bool scripted = false;  // read from `script` instead of fd 0
    std::string script;
    size_t position = 0;
    bool after_cr = false;  // a line feed right after a CR is part of the same Enter
};

extern ConsoleInput console_input;

// Read standard input (a terminal when `terminal_begin` said so).
void use_standard_input();
// Read the given bytes instead.
void use_script(std::string_view bytes);

// One key, without echo, output flushed first. Enter comes back as '\r'
// whether it was typed or piped as CR, LF or CR LF.
int read_key();

// `buffer[0]` holds the capacity (70). Reads one edited line: at most
// capacity - 1 characters are kept, anything typed beyond them is dropped.
// `buffer[1]` receives the count; the text follows, NUL-terminated, and a
// pointer to it is returned.
char* read_console_line(unsigned char* buffer);
