// The command line the word processor hands to the spelling checker:
//   SPELL.EXE -w<mark> <document> <name>
// where <mark> is the one byte to put in front of each questionable word,
// <document> the file to check and <name> the name the word processor is
// to give the document when it comes back (normally the same file).
#pragma once

#include <string>

struct SpellArguments {
    unsigned char mark = 0;
    std::string document_name;
    std::string return_name;
};

// True when argv has the form above (the second name may be left out; it
// then defaults to the first). Otherwise false, with the reason in error.
bool parse_spell_arguments(int argc, const char* const* argv, SpellArguments& arguments, std::string& error);

// True for a byte that can serve as the mark: a control or punctuation
// byte that cannot be part of a word, of a line end or of a typestyle mark.
bool is_usable_mark(unsigned char byte);
