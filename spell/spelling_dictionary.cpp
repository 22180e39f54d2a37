#include "spell/spelling_dictionary.h"

#include "spell/program_paths.h"

#include <hunspell.hxx>

namespace {

constexpr char dictionary_language[] = "en_US";

std::string_view without_outer_apostrophes(std::string_view word)
{
    while (!word.empty() && word.front() == '\'') word.remove_prefix(1);
    while (!word.empty() && word.back() == '\'') word.remove_suffix(1);
    return word;
}

bool is_number(std::string_view word)
{
    for (char c : word)
        if (c < '0' || c > '9') return false;
    return !word.empty();
}

}  // namespace

std::vector<std::string> hunspell_directories(const std::string& own_dir)
{
    std::vector<std::string> dirs;
    if (!own_dir.empty()) dirs.push_back(own_dir);
    dirs.push_back("/usr/share/hunspell");
    dirs.push_back("/usr/share/myspell");
    dirs.push_back("/usr/share/myspell/dicts");
    return dirs;
}

bool open_spelling_dictionary(SpellingDictionary& dictionary,
                              const std::vector<std::string>& directories, std::string& error)
{
    close_spelling_dictionary(dictionary);
    std::string looked_in;
    for (const std::string& dir : directories) {
        std::string affix = join_path(dir, std::string(dictionary_language) + ".aff");
        std::string words = join_path(dir, std::string(dictionary_language) + ".dic");
        if (!looked_in.empty()) looked_in += ", ";
        looked_in += dir;
        if (!is_readable_file(affix) || !is_readable_file(words)) continue;
        Hunspell* hunspell = new Hunspell(affix.c_str(), words.c_str());
        if (!hunspell->spell(std::string("the"))) {
            delete hunspell;
            error = "The Hunspell dictionary " + words + " is not usable.";
            return false;
        }
        dictionary.hunspell = hunspell;
        dictionary.affix_path = affix;
        return true;
    }
    error = "The Hunspell dictionary " + std::string(dictionary_language) +
            " is not installed (looked in " + looked_in + ").";
    return false;
}

void add_accepted_words(SpellingDictionary& dictionary, const std::vector<std::string>& words)
{
    if (dictionary.hunspell == nullptr) return;
    for (const std::string& entry : words) {
        std::string_view word = without_outer_apostrophes(entry);
        if (!word.empty()) dictionary.hunspell->add(std::string(word));
    }
}

bool is_questionable_word(const SpellingDictionary& dictionary, std::string_view word)
{
    std::string_view core = without_outer_apostrophes(word);
    if (core.empty() || is_number(core)) return false;
    if (dictionary.hunspell == nullptr) return true;
    if (dictionary.hunspell->spell(std::string(core))) return false;
    if (core.size() != word.size() && dictionary.hunspell->spell(std::string(word))) return false;
    return true;
}

void close_spelling_dictionary(SpellingDictionary& dictionary)
{
    delete dictionary.hunspell;
    dictionary.hunspell = nullptr;
    dictionary.affix_path.clear();
}
