/*
 * Gives a test its own directory tree and PATH, with helpers to write and read whole files.
 * Entering stores the old current directory and PATH in the ScratchDir before changing either, and
 * leaving reads them back, so both calls need the same object. The current directory and the
 * environment belong to the whole process, so threads cannot each have a tree of their own.
 */
#include "scratch_dir.h"

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>

void enter_scratch_dir(ScratchDir& dir)
{
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/txconfig-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("mkdtemp failed");
    dir.root = pattern;
    // mkdtemp makes the directory with mode 0700, which would keep other users out.
    chmod(dir.root.c_str(), 0755);
    mkdir((dir.root + "/a").c_str(), 0755);
    mkdir((dir.root + "/b").c_str(), 0755);
    char cwd[PATH_MAX];
    dir.saved_cwd = getcwd(cwd, sizeof cwd) ? cwd : "/";
    const char* path = std::getenv("PATH");
    dir.had_path = path != nullptr;
    dir.saved_path = path ? path : "";
    if (chdir(dir.root.c_str()) != 0)
        throw std::runtime_error("chdir failed");
    setenv("PATH", (dir.root + "/a:" + dir.root + "/b").c_str(), 1);
}

void leave_scratch_dir(ScratchDir& dir)
{
    if (chdir(dir.saved_cwd.c_str()) != 0) {
        // Nothing sensible left to do; the tree is still removed below.
    }
    if (dir.had_path)
        setenv("PATH", dir.saved_path.c_str(), 1);
    else
        unsetenv("PATH");
    std::error_code ignored;
    if (!dir.root.empty())
        std::filesystem::remove_all(dir.root, ignored);
}

void write_file(const std::string& path, const std::string& bytes, unsigned mode)
{
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    // The stream is closed by now, so its bytes are written before the mode changes.
    chmod(path.c_str(), mode);
}

std::string read_file(const std::string& path, bool* exists)
{
    std::ifstream in(path, std::ios::binary);
    if (exists)
        *exists = static_cast<bool>(in);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}
