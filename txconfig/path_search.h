// Finding a file in the current directory and then along PATH.
#pragma once

#include <string>

inline constexpr int path_candidate_size = 100;  // directory + '/' + name + NUL

// Returned instead of a descriptor when the name found is a FIFO, a device
// or a socket: reading one may never end (a FIFO with no writer, an
// endless device), so it is refused rather than used.
inline constexpr int not_a_regular_file = -2;

// Opens `name` with the open(2) `flags` (never creating it): first as
// given, relative to the current directory, then in each directory of
// PATH in turn (':'-separated; empty entries and directories whose
// candidate would not fit the 100-byte buffer are passed over; so is a
// directory of that name). Returns the descriptor, -1 when no attempt
// succeeded, or not_a_regular_file when the first name found is not a
// regular file (the search ends there). `opened_path`, when given,
// receives the name that was opened or refused.
int open_along_path(const char* name, int flags, std::string* opened_path = nullptr);

// Opens exactly `path` with `flags`, never creating it and never waiting
// (a FIFO does not hold the open up); -1 on failure or for a directory,
// not_a_regular_file for anything else that is not a regular file.
int open_existing(const std::string& path, int flags);
