// Search, change and go to line.
#pragma once

#include "text/line_store.h"

constexpr int search_string_size = 81;  // 80 characters and a NUL

struct SearchState {
    // The last string typed at any of the search prompts.
    char remembered_string[search_string_size] = {};

    bool operator==(const SearchState&) const = default;
};

extern SearchState search_state;
void reset_search_state();

inline char (&remembered_string)[search_string_size] = search_state.remembered_string;

void search_menu();
void find_command();
// confirm 0: Change All; 1: Change Some ("Replace it? ").
void change_command(int confirm);
void go_to_line_command();

// Shows the prompt and reads a string into `buffer` (81 bytes). With
// offer_remembered, Enter alone takes the remembered string. The length,
// or -1 when cancelled.
int ask_search_string(const char* prompt, char* buffer, bool offer_remembered);
// The first line at or after (line, *column) holding a match of pattern,
// with *column set to the match; nullptr when none before the end.
LineRecord* find_from(LineRecord* line, int* column, const char* pattern);
// A typed pattern (UTF-8, as the prompts keep it) as the characters it
// matches; at most search_string_size - 1 of them.
struct SearchPattern {
    Char chars[search_string_size];
    int length;
    bool ascii;  // every character below 0x80
};
SearchPattern search_pattern(const char* text);
// Index of the first match of pattern in text at or after from, or -1. A
// lower-case pattern letter matches either case (Unicode simple case
// folding beyond ASCII); typestyle marks never matter. An empty pattern
// matches at from.
int match_in_line(const SearchPattern& pattern, const LineView& text, int from);
// Replaces matches of `from` by `to` from (line, column) to the end of the
// document; confirm asks "Replace it? " for each.
void change_from(int confirm, LineRecord* line, int column, const char* from, const char* to);
// The match in reverse video at its place on the screen, or (highlighted
// false) the line drawn again as it is.
void show_match(LineRecord* line, int column, int length, bool highlighted);
