#include "spell/spelling_dictionary.h"

#include "spell/program_paths.h"

#include <hunspell.hxx>
#include <iconv.h>

#include <cctype>
#include <cstring>

namespace {

constexpr char default_language[] = "en_US";
constexpr char system_dictionary_folder[] = "/usr/share/hunspell";

// The typographic apostrophe (U+2019) in UTF-8.
constexpr std::string_view right_quote = "\xE2\x80\x99";

std::string_view without_outer_apostrophes(std::string_view word)
{
    for (;;) {
        if (!word.empty() && word.front() == '\'')
            word.remove_prefix(1);
        else if (word.substr(0, right_quote.size()) == right_quote)
            word.remove_prefix(right_quote.size());
        else
            break;
    }
    for (;;) {
        if (!word.empty() && word.back() == '\'')
            word.remove_suffix(1);
        else if (word.size() >= right_quote.size() && word.substr(word.size() - right_quote.size()) == right_quote)
            word.remove_suffix(right_quote.size());
        else
            break;
    }
    return word;
}

bool is_utf8_name(const std::string& encoding)
{
    std::string name;
    for (char c : encoding)
        if (c != '-' && c != '_')
            name.push_back(static_cast<char>(std::toupper(static_cast<unsigned char>(c))));
    return name.empty() || name == "UTF8";
}

const iconv_t no_converter = reinterpret_cast<iconv_t>(-1);

// The text converted by the dictionary's converter, from its initial state
// each time (the state a converter opened for this text alone would be
// in); false when the encoding has no room for a character of the text.
bool convert(iconv_t cd, std::string_view text, std::string& out)
{
    iconv(cd, nullptr, nullptr, nullptr, nullptr);
    out.assign(text.size() * 4 + 4, '\0');
    // iconv only reads the input; a null one would ask it to end a shift
    // sequence instead of converting nothing.
    char* from = const_cast<char*>(text.data() != nullptr ? text.data() : "");
    size_t from_left = text.size();
    char* to = out.data();
    size_t to_left = out.size();
    const bool ok = iconv(cd, &from, &from_left, &to, &to_left) != static_cast<size_t>(-1) && from_left == 0;
    out.resize(out.size() - to_left);
    return ok;
}

// The word in the dictionary's encoding; false when it has no room for a
// character of the word (or knows no such encoding).
bool in_dictionary_encoding(const SpellingDictionary& dictionary, std::string_view word, std::string& out)
{
    if (dictionary.encoding.empty()) {
        out.assign(word);
        return true;
    }
    if (dictionary.converter == no_converter)
        return false;
    return convert(dictionary.converter, word, out);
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
        const std::string& encoding = hunspell->get_dict_encoding();
        dictionary.encoding = is_utf8_name(encoding) ? std::string() : encoding;
        if (!dictionary.encoding.empty()) {
            dictionary.converter = iconv_open(dictionary.encoding.c_str(), "UTF-8");
        }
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
        std::string converted;
        if (!word.empty() && in_dictionary_encoding(dictionary, word, converted))
            dictionary.hunspell->add(converted);
    }
}

bool is_questionable_word(const SpellingDictionary& dictionary, std::string_view word)
{
    std::string_view core = without_outer_apostrophes(word);
    if (core.empty() || is_number(core))
        return false;
    if (dictionary.hunspell == nullptr)
        return true;
    std::string converted;
    if (!in_dictionary_encoding(dictionary, core, converted))
        return true;
    if (dictionary.hunspell->spell(converted))
        return false;
    if (core.size() != word.size() && in_dictionary_encoding(dictionary, word, converted) &&
        dictionary.hunspell->spell(converted))
        return false;
    return true;
}

void close_spelling_dictionary(SpellingDictionary& dictionary)
{
    delete dictionary.hunspell;
    dictionary.hunspell = nullptr;
    dictionary.affix_path.clear();
    dictionary.encoding.clear();
    if (dictionary.converter != no_converter)
        iconv_close(dictionary.converter);
    dictionary.converter = no_converter;
}
