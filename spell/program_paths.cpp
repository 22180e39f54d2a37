/*
 * Answers where programs, data files and the user's words are, by building candidate paths and
 * testing them against the file system. find_beside_or_on_path joins the pieces: it takes folders
 * from installed_folders_of and path_entries, forms names with join_path and returns the first
 * that passes the readable or executable test. Throughout, an empty string means either not found
 * or, for a directory part, the current directory.
 */
#include "spell/program_paths.h"

#include "platform/path_search.h"

#include <climits>
#include <sys/stat.h>
#include <unistd.h>

std::string own_directory()
{
    char buffer[PATH_MAX];
    ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    // readlink adds no NUL, so the string is built from the returned length.
    if (n <= 0)
        return {};
    std::string path(buffer, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return {};
    // For a program directly in the root, cutting at the slash would give an empty string, which
    // means unknown here.
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

namespace {

// The entries of a PATH value as they stand, empty ones included.
std::vector<std::string> path_entries(const char* path_value)
{
    std::vector<std::string> entries;
    if (path_value == nullptr)
        return entries;
    std::string value = path_value;
    std::size_t start = 0;
    for (;;) {
        std::size_t colon = value.find(':', start);
        // Empty pieces are kept: "a::b" gives "a", "" and "b", and an empty value gives one empty
        // entry. For the last piece, npos as the count takes the rest.
        entries.push_back(value.substr(start, colon == std::string::npos ? colon : colon - start));
        if (colon == std::string::npos)
            break;
        start = colon + 1;
    }
    return entries;
}

}  // namespace

std::vector<std::string> path_directories(const char* path_value)
{
    std::vector<std::string> dirs = path_entries(path_value);
    for (std::string& dir : dirs)
        if (dir.empty())
            dir.push_back('.');
    return dirs;
}

std::string join_path(const std::string& dir, const std::string& name)
{
    if (dir.empty())
        return name;
    if (dir.back() == '/')
        return dir + name;
    return dir + "/" + name;
}

std::string directory_part(const std::string& file_name)
{
    std::size_t slash = file_name.rfind('/');
    return slash == std::string::npos ? std::string{} : file_name.substr(0, slash + 1);
}

bool is_readable_file(const std::string& path)
{
    struct stat info {};
    // access alone would also accept a directory, hence the check for a regular file; stat follows
    // symbolic links, so a link to one passes.
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), R_OK) == 0;
}

bool is_executable_file(const std::string& path)
{
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && ::access(path.c_str(), X_OK) == 0;
}

std::string find_beside_or_on_path(const std::string& name, const std::string& own_dir, const char* path_value,
                                   bool executable)
{
    auto usable = [executable](const std::string& path) {
        return executable ? is_executable_file(path) : is_readable_file(path);
    };
    // A program is taken from the installation's folders before PATH, a
    // data file after it, as the word processor does.
    std::vector<std::string> installed =
        installed_folders_of(own_dir, executable ? InstalledKind::programs : InstalledKind::data);
    // The first folder is tried before PATH for both kinds; the loops over the others start at 1
    // because of this.
    if (!installed.empty()) {
        std::string beside = join_path(installed.front(), name);
        if (usable(beside))
            return beside;
    }
    if (executable)
        for (std::size_t i = 1; i < installed.size(); i++)
            if (usable(join_path(installed[i], name)))
                return join_path(installed[i], name);
    // Uses path_entries, since path_directories would turn an empty entry into "." and hide the
    // difference the next test needs.
    for (const std::string& dir : path_entries(path_value)) {
        // To a shell an empty entry is the current directory: no place to
        // pick up a program from, whatever a data file may do.
        if (dir.empty() && executable)
            continue;
        std::string candidate = join_path(dir.empty() ? "." : dir, name);
        if (usable(candidate))
            return candidate;
    }
    if (!executable)
        for (std::size_t i = 1; i < installed.size(); i++)
            if (usable(join_path(installed[i], name)))
                return join_path(installed[i], name);
    return {};
}

std::vector<std::string> installed_folders_of(const std::string& own_dir, InstalledKind kind)
{
    std::vector<std::string> result;
    char folders[3][program_path_size];
    // The 3 must match the number of rows in folders.
    int count = installed_folders(own_dir.c_str(), kind, folders, 3);
    for (int i = 0; i < count; i++)
        result.emplace_back(folders[i]);
    return result;
}

std::string user_words_folder(bool create)
{
    char folder[program_path_size];
    bool found = create ? make_user_folder(UserPlace::words, folder, sizeof folder)
                        : user_folder(UserPlace::words, folder, sizeof folder);
    // The added '/' lets callers append a file name directly.
    return found ? std::string(folder) + "/" : std::string{};
}

bool is_writable_folder_of(const std::string& file_name)
{
    std::string dir = directory_part(file_name);
    // Creating a file takes both write and search permission on the folder. A bare name such as
    // "DICTNARY.SPL" has an empty directory part and tests ".".
    return ::access(dir.empty() ? "." : dir.c_str(), W_OK | X_OK) == 0;
}
