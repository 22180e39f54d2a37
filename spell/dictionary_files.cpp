#include "spell/dictionary_files.h"

#include "spell/program_paths.h"
#include "spell/word_list_file.h"

#include <climits>
#include <cstdlib>
#include <unistd.h>

namespace {

// The directory (with its '/', or empty for the current one) in which the
// word processor creates ADDDICT.SPL: where it finds DICTNARY.SPL, trying
// the plain name first and then each PATH directory.
std::string editor_additions_directory(const char* path_value)
{
    if (is_readable_file(main_word_list_name)) return {};
    for (const std::string& dir : path_directories(path_value)) {
        std::string candidate = join_path(dir, main_word_list_name);
        if (is_readable_file(candidate)) return directory_part(candidate);
    }
    return {};
}

std::string canonical_name(const std::string& path)
{
    char buffer[PATH_MAX];
    if (::realpath(path.c_str(), buffer) == nullptr) return path;
    return buffer;
}

}  // namespace

std::string find_main_word_list(const std::string& own_dir, const char* path_value)
{
    return find_beside_or_on_path(main_word_list_name, own_dir, path_value, false);
}

std::vector<std::string> find_additions_word_lists(const std::string& own_dir,
                                                   const std::string& main_list,
                                                   const char* path_value)
{
    std::vector<std::string> candidates;
    if (!own_dir.empty()) candidates.push_back(join_path(own_dir, additions_word_list_name));
    if (!main_list.empty())
        candidates.push_back(directory_part(main_list) + additions_word_list_name);
    candidates.push_back(editor_additions_directory(path_value) + additions_word_list_name);

    std::vector<std::string> found;
    std::vector<std::string> seen;
    for (const std::string& candidate : candidates) {
        if (!is_readable_file(candidate)) continue;
        std::string canonical = canonical_name(candidate);
        bool already = false;
        for (const std::string& s : seen) already = already || s == canonical;
        if (already) continue;
        seen.push_back(canonical);
        found.push_back(candidate);
    }
    return found;
}

std::string user_word_list_path(const std::string& main_list)
{
    if (main_list.empty()) return {};
    std::string dir = directory_part(main_list);
    if (::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) != 0) return {};
    return dir + user_word_list_name;
}

bool keep_added_words(const std::string& main_list, const std::vector<std::string>& additions_lists,
                      std::string& error)
{
    std::vector<std::string> words;
    for (const std::string& list : additions_lists) {
        std::string ignored;
        read_word_list(list, words, ignored);
    }
    if (words.empty()) return true;
    std::string user_list = user_word_list_path(main_list);
    if (user_list.empty()) {
        std::string dir = directory_part(main_list);
        error = "Cannot keep the words added to the dictionary: " +
                (dir.empty() ? std::string("the current directory") : dir) + " cannot be written.";
        return false;
    }
    return add_to_word_list(user_list, words, error);
}
