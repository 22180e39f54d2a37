/*
 * Makes temporary folders, remembering each so that all are removed at process exit, and reads and
 * writes whole files as raw bytes.
 */
#include "tests/support/temp_files.h"

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<std::string> temp_dirs;

// Defined after temp_dirs and so destroyed before it, while the list can still be read. The error
// code keeps remove_all from throwing out of a destructor.
struct TempCleanup {
    ~TempCleanup()
    {
        std::error_code ec;
        for (auto& d : temp_dirs)
            fs::remove_all(d, ec);
    }
} temp_cleanup;

}  // namespace

std::string scenario_temp_dir()
{
    char pattern[] = "/tmp/quillet-test-XXXXXX";
    char* d = mkdtemp(pattern);
    if (d == nullptr)
        throw std::runtime_error("mkdtemp failed");
    temp_dirs.push_back(d);
    return d;
}

void write_file(const std::string& path, const std::string& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

std::string read_file(const std::string& path)
{
    // A file that cannot be opened gives an empty string, not an exception.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}
