// A private directory tree for one test: the test runs inside it with
// PATH pointing at its subdirectories "a" and "b"; everything is put back
// and removed afterwards.
#pragma once

#include <string>

struct ScratchDir {
    std::string root;  // the current directory during the test
    std::string saved_cwd;
    std::string saved_path;
    bool had_path = false;
};

// Creates <tmp>/txconfig-XXXXXX with subdirectories a and b (all readable
// by any user), changes into it and sets PATH to "<root>/a:<root>/b".
void enter_scratch_dir(ScratchDir& dir);
// Back to the previous directory and PATH; removes the tree.
void leave_scratch_dir(ScratchDir& dir);

void write_file(const std::string& path, const std::string& bytes, unsigned mode = 0644);
// The file's bytes; `exists` (when given) says whether it was there.
std::string read_file(const std::string& path, bool* exists = nullptr);
