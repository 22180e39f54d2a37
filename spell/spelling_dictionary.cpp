#include "spell/spelling_dictionary.h"

#include "spell/program_paths.h"

#include <hunspell.hxx>

#include <cctype>
#include <cstring>

namespace {

constexpr char default_language[] = "en_US";
constexpr char system_dictionary_folder[] = "/usr/share/hunspell";

std::string_view without_outer_apostrophes(std::string_view word)
{
    while (!word.empty() && word.front() == '\'')
        word.remove_prefix(1);
    while (!word.empty() && word.back() == '\'')
        word.remove_suffix(1);
    return word;
}

bool is_number(std::string_view word)
{
    for (char c : word)
        if (c < '0' || c > '9')
            return false;
    return !word.empty();
}

}  // namespace

std::vector<std::string> hunspell_directories(const std::string& own_dir)
{
    std::vector<std::string> dirs;
    if (!own_dir.empty())
        dirs.push_back(own_dir);
    dirs.push_back("/usr/share/hunspell");
    dirs.push_back("/usr/share/myspell");
    dirs.push_back("/usr/share/myspell/dicts");
    return dirs;
}

namespace {

// The language part of a locale name: "de_DE" of "de_DE.UTF-8@euro";
// empty for C, POSIX or anything that is not letters and one '_' (a
// name that could lead out of the dictionary folder).
std::string locale_language(const char* locale)
{
    if (locale == nullptr)
        return {};
    std::string name(locale, std::strcspn(locale, ".@"));
    if (name.empty() || name.size() > 16 || name == "C" || name == "POSIX")
        return {};
    int underscores = 0;
    for (char c : name) {
        if (c == '_')
            underscores++;
        else if (!std::isalpha(static_cast<unsigned char>(c)))
            return {};
    }
    return underscores <= 1 && name.front() != '_' ? name : std::string{};
}

bool has_dictionary(const std::string& dir, const std::string& language)
{
    return is_readable_file(join_path(dir, language + ".aff")) && is_readable_file(join_path(dir, language + ".dic"));
}

}  // namespace

std::string spelling_language(const char* lc_all, const char* lc_messages, const char* lang,
                              const std::string& dictionary_folder)
{
    // The locale's own precedence: LC_ALL, then LC_MESSAGES, then LANG;
    // the first one set decides.
    const char* locale = lc_all != nullptr && *lc_all != 0             ? lc_all
                         : lc_messages != nullptr && *lc_messages != 0 ? lc_messages
                                                                       : lang;
    std::string language = locale_language(locale);
    std::string folder = dictionary_folder.empty() ? std::string(system_dictionary_folder) : dictionary_folder;
    if (!language.empty() && has_dictionary(folder, language))
        return language;
    return default_language;
}

bool open_spelling_dictionary(SpellingDictionary& dictionary, const std::vector<std::string>& directories,
                              std::string& error)
{
    return open_spelling_dictionary(dictionary, directories, default_language, error);
}

bool open_spelling_dictionary(SpellingDictionary& dictionary, const std::vector<std::string>& directories,
                              const std::string& language, std::string& error)
{
    close_spelling_dictionary(dictionary);
    std::string looked_in;
    for (const std::string& dir : directories) {
        std::string affix = join_path(dir, language + ".aff");
        std::string words = join_path(dir, language + ".dic");
        if (!looked_in.empty())
            looked_in += ", ";
        looked_in += dir;
        if (!is_readable_file(affix) || !is_readable_file(words))
            continue;
        Hunspell* hunspell = new Hunspell(affix.c_str(), words.c_str());
        // A dictionary that does not know the commonest English word is a
        // broken one; other languages' are taken as they are.
        if (language == default_language && !hunspell->spell(std::string("the"))) {
            delete hunspell;
            error = "The Hunspell dictionary " + words + " is not usable.";
            return false;
        }
        dictionary.hunspell = hunspell;
        dictionary.affix_path = affix;
        return true;
    }
    error = "The Hunspell dictionary " + language + " is not installed (looked in " + looked_in + ").";
    return false;
}

void add_accepted_words(SpellingDictionary& dictionary, const std::vector<std::string>& words)
{
    if (dictionary.hunspell == nullptr)
        return;
    for (const std::string& entry : words) {
        std::string_view word = without_outer_apostrophes(entry);
        if (!word.empty())
            dictionary.hunspell->add(std::string(word));
    }
}

bool is_questionable_word(const SpellingDictionary& dictionary, std::string_view word)
{
    std::string_view core = without_outer_apostrophes(word);
    if (core.empty() || is_number(core))
        return false;
    if (dictionary.hunspell == nullptr)
        return true;
    if (dictionary.hunspell->spell(std::string(core)))
        return false;
    if (core.size() != word.size() && dictionary.hunspell->spell(std::string(word)))
        return false;
    return true;
}

void close_spelling_dictionary(SpellingDictionary& dictionary)
{
    delete dictionary.hunspell;
    dictionary.hunspell = nullptr;
    dictionary.affix_path.clear();
}
