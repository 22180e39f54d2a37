// Starting the word processor again in this process's place.
#pragma once

#include <string>
#include <vector>

inline constexpr char editor_program_name[] = "quillet";

// quillet beside SPELL.EXE, else the first executable one along PATH;
// empty when there is none.
std::string find_editor(const std::string& own_dir, const char* path_value);

// Replaces this process by the word processor, started with arguments (its
// argument 0 is "quillet"; "--" goes first when one of them starts with
// '-', so that it is taken as a name). Returns only when that failed, with
// the reason in error.
void restart_editor(const std::string& own_dir, const std::vector<std::string>& arguments, std::string& error);
