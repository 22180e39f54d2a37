// Where the checker's own word lists are: DICTNARY.SPL, which ships beside
// SPELL.EXE, and ADDDICT.SPL, the words the user added while correcting.
#pragma once

#include <string>
#include <vector>

inline constexpr char main_word_list_name[] = "DICTNARY.SPL";
inline constexpr char additions_word_list_name[] = "ADDDICT.SPL";

// DICTNARY.SPL beside SPELL.EXE, else in the first PATH directory that has
// one; empty when there is none.
std::string find_main_word_list(const std::string& own_dir, const char* path_value);

// The existing ADDDICT.SPL files to read, each once: beside SPELL.EXE,
// beside the DICTNARY.SPL in use, and where the word processor writes its
// additions (beside the DICTNARY.SPL it finds in the current directory or
// else along PATH, or in the current directory when it finds none).
std::vector<std::string> find_additions_word_lists(const std::string& own_dir,
                                                   const std::string& main_list,
                                                   const char* path_value);
