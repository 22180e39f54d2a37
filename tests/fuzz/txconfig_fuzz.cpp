// txconfig fed any TX.OVL and any console input, through its in-process
// scripted runner.
//
// Input: two bytes (little-endian) giving the length of TX.OVL (0: there is
// no TX.OVL), the TX.OVL bytes, then everything typed at the console.
//
// Whatever is typed, the dialogue must end, TX.OVL must keep its length and
// every byte in front of its configuration block, and only a dialogue that
// was answered to its end may change the block.
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>

#include "txconfig/config_block.h"
#include "txconfig/configuration_run.h"
#include "tests/fuzz/fuzz_rule.h"

namespace {

std::string scratch;
std::string nowhere;
int home_fd = -1;

std::string make_temp_dir(const char* pattern)
{
    std::string p = pattern;
    require(mkdtemp(p.data()) != nullptr, "a scratch directory can be made");
    return p;
}

struct Cleanup {
    ~Cleanup()
    {
        if (scratch.empty())
            return;
        unlink((scratch + "/TX.OVL").c_str());
        rmdir(scratch.c_str());
        rmdir(nowhere.c_str());
    }
} cleanup;

std::string read_all(const char* name)
{
    std::ifstream in(name, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    size_t length = data[0] | data[1] << 8;
    data += 2;
    size -= 2;
    if (length > size)
        length = size;
    const std::string overlay(reinterpret_cast<const char*>(data), length);
    const std::string typed(reinterpret_cast<const char*>(data + length), size - length);

    if (scratch.empty()) {
        scratch = make_temp_dir("/tmp/txconfig-fuzz-XXXXXX");
        nowhere = make_temp_dir("/tmp/txconfig-fuzz-path-XXXXXX");
        home_fd = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    }
    require(chdir(scratch.c_str()) == 0, "the scratch directory can be entered");
    const char* path = std::getenv("PATH");
    std::string saved_path = path ? path : "";
    setenv("PATH", nowhere.c_str(), 1);

    unlink("TX.OVL");
    bool have_file = length > 0;
    if (have_file) {
        std::ofstream out("TX.OVL", std::ios::binary);
        out.write(overlay.data(), static_cast<std::streamsize>(overlay.size()));
    }

    std::string printed = run_scripted_configuration(typed);

    const char* ending = "Exiting to DOS...\n";
    bool ended = printed.size() >= std::strlen(ending) &&
                 printed.compare(printed.size() - std::strlen(ending), std::string::npos, ending) == 0;
    bool broken_off = printed.size() >= 3 && printed.compare(printed.size() - 3, 3, "^C\n") == 0;
    require(ended || broken_off, "the dialogue ends with its last message");

    if (have_file) {
        std::string after = read_all("TX.OVL");
        require(after.size() == overlay.size(), "TX.OVL keeps its length");
        if (overlay.size() >= static_cast<size_t>(config_block_size)) {
            size_t front = overlay.size() - config_block_size;
            require(after.compare(0, front, overlay, 0, front) == 0, "TX.OVL keeps every byte before its block");
            // Only a dialogue that went to its end writes the block.
            if (printed.find("Update of TX.OVL complete.") == std::string::npos)
                require(after == overlay, "TX.OVL is written only by a finished dialogue");
        } else {
            require(after == overlay, "a TX.OVL too short for a block is left alone");
        }
    } else {
        struct stat st;
        require(stat("TX.OVL", &st) != 0, "no TX.OVL is made");
    }

    setenv("PATH", saved_path.c_str(), 1);
    if (home_fd >= 0 && fchdir(home_fd) != 0)
        std::perror("fchdir");
    return 0;
}
