// The program's one pass: read the block from TX.OVL, ask the display
// and printer questions, write the block back.
#pragma once

#include <string>
#include <string_view>

// Runs the whole dialogue on the current console input and output.
// Returns when the program should end (with status 0 in every case).
void run_configuration();

// Runs the whole dialogue with `input` as the keyboard and returns what
// was printed. TX.OVL is looked for and updated exactly as in the real
// program (current directory, then PATH).
std::string run_scripted_configuration(std::string_view input);
