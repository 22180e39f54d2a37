// Plain word lists (DICTNARY.SPL, ADDDICT.SPL, USERDICT.SPL): one word per
// line (UTF-8), CR LF or LF line ends, blank lines and lines starting with '#'
// skipped, blanks around a word ignored.
#pragma once

#include <string>
#include <string_view>
#include <vector>

// Appends the words of the list held in text to words.
void parse_word_list(std::string_view text, std::vector<std::string>& words);

// Reads the list file at path and appends its words. False (with the
// reason in error) when the file cannot be read.
bool read_word_list(const std::string& path, std::vector<std::string>& words, std::string& error);

// Adds to the list file at path, each on a line of its own, the words it
// does not hold yet (each once), behind everything already in it, comments
// included; a missing list is created. The new list is written whole under
// a temporary name beside the old one and renamed over it, so that a
// failure at any point leaves the old list as it was. Nothing is written
// when every word is there already. False, with the reason in error, when
// the list could not be read or written.
bool add_to_word_list(const std::string& path, const std::vector<std::string>& words, std::string& error);
