// The words the checker accepts: a Hunspell dictionary (the locale's
// language, else en_US) plus the words of the checker's own lists.
#pragma once

#include <iconv.h>

#include <string>
#include <string_view>
#include <vector>

class Hunspell;

struct SpellingDictionary {
    Hunspell* hunspell = nullptr;
    std::string affix_path;  // the .aff file in use
    // The encoding of the dictionary's words (its .aff file's SET; empty
    // for UTF-8): the words, UTF-8 here, are converted to it for Hunspell.
    std::string encoding;
    // The converter from UTF-8 to that encoding, opened with the dictionary
    // rather than for each word checked; (iconv_t)-1 when the encoding is
    // UTF-8 or iconv does not know it.
    iconv_t converter = reinterpret_cast<iconv_t>(-1);
};

// The language the document is checked in: the one of the locale (LC_ALL,
// LC_MESSAGES or LANG, the first one set: "de_DE" of "de_DE.UTF-8") when
// Hunspell has that dictionary in dictionary_folder (empty:
// /usr/share/hunspell), else en_US.
std::string spelling_language(const char* lc_all, const char* lc_messages, const char* lang,
                              const std::string& dictionary_folder = {});

// Where LANGUAGE.aff and LANGUAGE.dic are looked for, in order: beside
// SPELL.EXE, then the system's dictionary directories.
std::vector<std::string> hunspell_directories(const std::string& own_dir);

// Loads the language's dictionary from the first directory that has both
// files (en_US when none is given) and, for en_US, checks that it knows a
// common word. False, with the reason in error, when none works.
bool open_spelling_dictionary(SpellingDictionary& dictionary, const std::vector<std::string>& directories,
                              std::string& error);
bool open_spelling_dictionary(SpellingDictionary& dictionary, const std::vector<std::string>& directories,
                              const std::string& language, std::string& error);

// Accepts the listed words (UTF-8) from now on. A word in lower case is also
// accepted capitalised or in capitals; a capitalised word also in capitals.
void add_accepted_words(SpellingDictionary& dictionary, const std::vector<std::string>& words);

// True when the word (UTF-8: letters, digits and apostrophes) is not known.
// Apostrophes around a word, ASCII or typographic (quotes, a plural
// possessive), are not part of it; a word of digits only is never
// questionable; a word the dictionary's encoding has no room for is.
bool is_questionable_word(const SpellingDictionary& dictionary, std::string_view word);

void close_spelling_dictionary(SpellingDictionary& dictionary);
