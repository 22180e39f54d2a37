/*
 * Locates the checker's word lists and saves the words added during correction. The path of the
 * main list comes first, because it decides both where additions are looked for and where the
 * user's list is kept. keep_added_words then reads the additions lists and passes their words on
 * to the path that kept_words_path picks. No result is remembered: each call asks the file system
 * again.
 */
#include "spell/dictionary_files.h"

#include "spell/program_paths.h"
#include "platform/path_search.h"
#include "spell/word_list_file.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

// The directory (with its '/', or empty for the current one) in which the
// word processor creates ADDDICT.SPL: where it finds DICTNARY.SPL (the
// plain name, each PATH directory, the installation's data folder) when
// that folder can be written, else the user's folder for words; the
// current one when it finds no DICTNARY.SPL.
std::string editor_additions_directory(const std::string& own_dir, const char* path_value)
{
    std::string found;
    // A bare name is looked up in the current directory, which therefore wins over PATH and the
    // installation.
    if (is_readable_file(main_word_list_name)) {
        found = main_word_list_name;
    } else {
        for (const std::string& dir : path_directories(path_value)) {
            std::string candidate = join_path(dir, main_word_list_name);
            if (is_readable_file(candidate)) {
                found = candidate;
                break;
            }
        }
        std::vector<std::string> installed = installed_folders_of(own_dir, InstalledKind::data);
        // Starts at 1 because entry 0 is own_dir, which find_additions_word_lists adds as a
        // candidate itself. Testing found.empty() lets a PATH hit win and stops at the first
        // folder that has the list.
        for (std::size_t i = 1; found.empty() && i < installed.size(); i++)
            if (is_readable_file(join_path(installed[i], main_word_list_name)))
                found = join_path(installed[i], main_word_list_name);
    }
    if (found.empty())
        return {};
    if (is_writable_folder_of(found))
        return directory_part(found);
    return user_words_folder(false);
}

std::string canonical_name(const std::string& path)
{
    char buffer[PATH_MAX];
    // Resolves symbolic links, "." and "..". On failure the path is returned as given, so it can
    // still be compared by its spelling.
    if (::realpath(path.c_str(), buffer) == nullptr)
        return path;
    return buffer;
}

}  // namespace

std::string find_main_word_list(const std::string& own_dir, const char* path_value)
{
    return find_beside_or_on_path(main_word_list_name, own_dir, path_value, false);
}

std::vector<std::string> find_additions_word_lists(const std::string& own_dir, const std::string& main_list,
                                                   const char* path_value)
{
    std::vector<std::string> candidates;
    if (!own_dir.empty())
        candidates.push_back(join_path(own_dir, additions_word_list_name));
    // directory_part keeps the final '/', or is empty for a bare name, so the two strings join
    // without a separator.
    if (!main_list.empty())
        candidates.push_back(directory_part(main_list) + additions_word_list_name);
    candidates.push_back(editor_additions_directory(own_dir, path_value) + additions_word_list_name);

    std::vector<std::string> found;
    std::vector<std::string> seen;
    for (const std::string& candidate : candidates) {
        if (!is_readable_file(candidate))
            continue;
        // Compares real locations, not spellings: with /opt/q as current directory,
        // "/opt/q/ADDDICT.SPL" and "ADDDICT.SPL" are one file, listed once under the earlier
        // candidate's spelling.
        std::string canonical = canonical_name(candidate);
        bool already = false;
        for (const std::string& s : seen)
            already = already || s == canonical;
        if (already)
            continue;
        seen.push_back(canonical);
        found.push_back(candidate);
    }
    return found;
}

std::string user_word_list_path(const std::string& main_list)
{
    // The empty test must come first, since is_writable_folder_of would take an empty name to mean
    // the current directory.
    if (main_list.empty() || !is_writable_folder_of(main_list))
        return {};
    return directory_part(main_list) + user_word_list_name;
}

std::string kept_words_path(const std::string& main_list, bool create)
{
    std::string beside = user_word_list_path(main_list);
    if (!beside.empty() || main_list.empty())
        return beside;
    std::string folder = user_words_folder(create);
    return folder.empty() ? folder : folder + user_word_list_name;
}

bool keep_added_words(const std::string& main_list, const std::vector<std::string>& additions_lists, std::string& error)
{
    std::vector<std::string> words;
    for (const std::string& list : additions_lists) {
        std::string ignored;
        // The result and message are dropped on purpose, so one unreadable list does not keep the
        // others from being read.
        read_word_list(list, words, ignored);
    }
    if (words.empty())
        return true;
    // Reached only when there are words to keep, so the user's folder is not created for nothing.
    std::string user_list = kept_words_path(main_list, true);
    if (user_list.empty()) {
        std::string dir = directory_part(main_list);
        error = "Cannot keep the words added to the dictionary: " +
                (dir.empty() ? std::string("the current directory") : dir) +
                " cannot be written, and there is no folder of the user's to keep them in.";
        return false;
    }
    return add_to_word_list(user_list, words, error);
}
