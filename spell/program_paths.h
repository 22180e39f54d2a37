// Finding the checker's own directory and files beside it or along PATH.
#pragma once

#include <string>
#include <vector>

// The directory SPELL.EXE was started from (from /proc/self/exe), without a
// trailing '/'; empty when it cannot be learnt.
std::string own_directory();

// The directories of a PATH value, in order; ':' separates them and an
// empty entry stands for the current directory ("."). A null value gives none.
std::vector<std::string> path_directories(const char* path_value);

// dir + '/' + name (no second '/' when dir ends in one); name alone when dir is empty.
std::string join_path(const std::string& dir, const std::string& name);

// The directory part of a file name, up to and including its last '/'
// (empty for a name without one).
std::string directory_part(const std::string& file_name);

bool is_readable_file(const std::string& path);
bool is_executable_file(const std::string& path);

// The first of own_dir/name and dir/name for each PATH directory that is a
// readable (or, with executable set, executable) regular file; empty when
// there is none. A program (executable set) is never taken from the
// current directory for an empty PATH entry: only a PATH that names the
// directory itself (".") leads there.
std::string find_beside_or_on_path(const std::string& name, const std::string& own_dir, const char* path_value,
                                   bool executable);

// The folders of the installation SPELL.EXE belongs to that hold a kind of
// file, own_dir first (platform/path_search.h's installed_folders).
enum class InstalledKind;
std::vector<std::string> installed_folders_of(const std::string& own_dir, InstalledKind kind);

// The user's folder for the words added to the dictionary (with its '/'),
// created when `create` is set; empty when there is none.
std::string user_words_folder(bool create);

// True when files can be made in the folder of file_name (its directory
// part, or the current directory).
bool is_writable_folder_of(const std::string& file_name);
