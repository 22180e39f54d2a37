// Where the checker's own word lists are: DICTNARY.SPL, which ships beside
// SPELL.EXE; ADDDICT.SPL, the words the user added in the last correction
// run (the word processor empties it at the first addition of each run);
// and USERDICT.SPL, where the checker keeps every word ever added.
#pragma once

#include <string>
#include <vector>

inline constexpr char main_word_list_name[] = "DICTNARY.SPL";
inline constexpr char additions_word_list_name[] = "ADDDICT.SPL";
inline constexpr char user_word_list_name[] = "USERDICT.SPL";

// DICTNARY.SPL beside SPELL.EXE, else in the first PATH directory that has
// one, else in the installation's data folder; empty when there is none.
std::string find_main_word_list(const std::string& own_dir, const char* path_value);

// The existing ADDDICT.SPL files to read, each once: beside SPELL.EXE,
// beside the DICTNARY.SPL in use, and where the word processor writes its
// additions (beside the DICTNARY.SPL it finds in the current directory,
// along PATH or in the installation when that folder can be written, else
// in the user's folder for words; in the current directory when it finds
// none).
std::vector<std::string> find_additions_word_lists(const std::string& own_dir, const std::string& main_list,
                                                   const char* path_value);

// USERDICT.SPL beside the DICTNARY.SPL in use, when that directory can be
// written; empty otherwise.
std::string user_word_list_path(const std::string& main_list);

// Where the user's own list is kept: user_word_list_path when there is
// one, else USERDICT.SPL in the user's folder for words (made when `create`
// is set), so that a user who cannot write the installed dictionary's
// folder keeps the added words too; empty when there is no such place.
// Every reader and writer of the list asks here.
std::string kept_words_path(const std::string& main_list, bool create = false);

// Copies the words of the additions lists into the user's list before the
// word processor can empty them, so that no added word is ever lost. A
// missing or unreadable additions list adds nothing. False, with the reason
// in error, when there were words to keep and they could not be kept (they
// are still in the additions lists).
bool keep_added_words(const std::string& main_list, const std::vector<std::string>& additions_lists,
                      std::string& error);
