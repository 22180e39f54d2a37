// Finding a file in the current directory and then along PATH.
#pragma once

#include <string>

inline constexpr int path_candidate_size = 100;  // directory + '/' + name + NUL

// Opens `name` with the open(2) `flags` (never creating it): first as
// given, relative to the current directory, then in each directory of
// PATH in turn (':'-separated; empty entries and directories whose
// candidate would not fit the 100-byte buffer are passed over). Returns
// the descriptor, or -1 when no attempt succeeded. `opened_path`, when
// given, receives the name that was opened.
int open_along_path(const char* name, int flags, std::string* opened_path = nullptr);

// Opens exactly `path` with `flags`, never creating it; -1 on failure.
int open_existing(const std::string& path, int flags);
