// Plain word lists (DICTNARY.SPL, ADDDICT.SPL): one word per line, CR LF or
// LF line ends, blank lines and lines starting with '#' skipped, blanks
// around a word ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends the words of the list held in text to words.
void parse_word_list(std::string_view text, std::vector<std::string>& words);

// Reads the list file at path and appends its words. False (with the
// reason in error) when the file cannot be read.
bool read_word_list(const std::string& path, std::vector<std::string>& words, std::string& error);
