// Finding the files the program needs outside the document: its own data
// files (QL.OVL, the checker's DICTNARY.SPL) and the programs it starts
// (SPELL.EXE). The two searches differ on purpose: a data file in the
// current folder is the user's own set-up, while a program picked up from
// the current folder would run whatever a folder of received files holds.
#pragma once
#include <cstddef>

// The data-file search: first under the plain name, then in user_folder
// when one is given (the user's own copy, see user_folder below), then in
// each directory of PATH (':'-separated, joined with '/'), and last in the
// data folders of the installation the program belongs to
// (installed_folders). flags are open(2) flags (O_RDONLY, or O_WRONLY for
// the setup save); the file is never created or truncated here. The buffer
// receives the path tried last. Returns a file descriptor or -1.
int find_on_path(const char* name, int flags, char* buffer, size_t buffer_size, const char* user_folder = nullptr);
int open_on_path(const char* name, int flags, const char* user_folder = nullptr);

// Room for any Linux path (4,095 bytes and the NUL).
constexpr int program_path_size = 4096;

// The folder of the running program's own executable, symlinks resolved;
// empty until learn_program_folder has run (the test harness never runs it,
// so tests find no programs but the ones they put on PATH).
struct PathSearchState {
    char program_folder[program_path_size] = {};

    bool operator==(const PathSearchState&) const = default;
};

extern PathSearchState path_search_state;
// Forgets the program folder, as before learn_program_folder.
void reset_path_search_state();

inline char (&program_folder)[program_path_size] = path_search_state.program_folder;

// Fills program_folder from /proc/self/exe; leaves it empty when that
// cannot be learnt.
void learn_program_folder();

// The program search: the executable regular file `name` in program_folder
// or the installation's other program folder (installed_folders), else in
// the first directory of PATH that holds one. Never the current
// folder unless PATH names it: an empty entry of PATH is passed over, and
// the plain name is not tried. True, with the path in buffer, when found.
bool find_program(const char* name, char* buffer, size_t buffer_size);

// What an installation keeps where. `cmake --install` puts quillet and
// txconfig in PREFIX/bin, SPELL.EXE in PREFIX/libexec/quillet and the data
// files in PREFIX/share/quillet; the build tree keeps all of them in its
// bin/ folder. From the folder of any one of the programs (no trailing
// '/'), the folders that hold a kind of file, in search order: that folder
// itself first, then the installation's own folder for the kind, when the
// program lies in one of the installed program folders.
enum class InstalledKind { data, programs };
int installed_folders(const char* program_folder, InstalledKind kind, char folders[][program_path_size], int room);

// The user's own places, the XDG base directories: the settings (a copy of
// QL.OVL) in $XDG_CONFIG_HOME/quillet, by default ~/.config/quillet, and
// the words added to the dictionary in $XDG_DATA_HOME/quillet, by default
// ~/.local/share/quillet. A relative XDG value is ignored, as the XDG rules
// ask. False when there is no such place (no HOME) or it does not fit.
enum class UserPlace { settings, words };
bool user_folder(UserPlace place, char* buffer, size_t buffer_size);
// As user_folder, creating the folder (mode 0700, and its missing parents)
// when it is not there. The folder itself must be a real directory of this
// user: a symlink put in its place, or someone else's folder, is refused.
bool make_user_folder(UserPlace place, char* buffer, size_t buffer_size);
