// Keeps a fuzzed program's files inside one directory (see file_guard.cpp).
#pragma once
#include <string>

// While true, file operations outside the directory fail with EACCES.
extern bool file_guard_on;
// The directory whose plain names, with or without its path, are allowed.
void file_guard_set_directory(const std::string& dir);
