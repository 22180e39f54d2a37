// Temporary folders and whole files for tests. Needs nothing of the word
// processor, so the unit tests of every layer can use it.
#pragma once
#include <string>

// A fresh empty temporary directory (removed at process exit).
std::string scenario_temp_dir();
// Writes / reads a whole file.
void write_file(const std::string& path, const std::string& bytes);
std::string read_file(const std::string& path);
