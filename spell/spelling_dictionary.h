// The words the checker accepts: the Hunspell en_US dictionary plus the
// words of the checker's own lists.
#pragma once

#include <string>
#include <string_view>
#include <vector>

class Hunspell;

struct SpellingDictionary {
    Hunspell* hunspell = nullptr;
    std::string affix_path;  // the en_US.aff in use
};

// Where en_US.aff and en_US.dic are looked for, in order: beside SPELL.EXE,
// then the system's dictionary directories.
std::vector<std::string> hunspell_directories(const std::string& own_dir);

// Loads en_US from the first directory that has both files and checks that
// it knows a common word. False, with the reason in error, when none works.
bool open_spelling_dictionary(SpellingDictionary& dictionary,
                              const std::vector<std::string>& directories, std::string& error);

// Accepts the listed words from now on. A word in lower case is also
// accepted capitalised or in capitals; a capitalised word also in capitals.
void add_accepted_words(SpellingDictionary& dictionary, const std::vector<std::string>& words);

// True when the word (letters, digits and apostrophes) is not known.
// Apostrophes around a word (quotes, a plural possessive) are not part of
// it; a word of digits only is never questionable.
bool is_questionable_word(const SpellingDictionary& dictionary, std::string_view word);

void close_spelling_dictionary(SpellingDictionary& dictionary);
