// Finding the files the program needs outside the document: its own data
// files (QL.OVL, the checker's DICTNARY.SPL) and the programs it starts
// (SPELL.EXE). The two searches differ on purpose: a data file in the
// current folder is the user's own set-up, while a program picked up from
// the current folder would run whatever a folder of received files holds.
#pragma once
#include <cstddef>

// The data-file search: first under the plain name, then in each directory
// of PATH (':'-separated, joined with '/'). flags are open(2) flags
// (O_RDONLY, or O_WRONLY for the setup save); the file is never created or
// truncated here. The buffer receives the path tried last. Returns a file
// descriptor or -1.
int find_on_path(const char* name, int flags, char* buffer, size_t buffer_size);
int open_on_path(const char* name, int flags);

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

// The program search: the executable regular file `name` in program_folder,
// else in the first directory of PATH that holds one. Never the current
// folder unless PATH names it: an empty entry of PATH is passed over, and
// the plain name is not tried. True, with the path in buffer, when found.
bool find_program(const char* name, char* buffer, size_t buffer_size);
