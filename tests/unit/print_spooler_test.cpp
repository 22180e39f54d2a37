// Where printing to a printer port finds the spooler `lp`: by the program
// search, so never in the current folder (the document's) unless PATH
// names it.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "files/print_device.h"
#include "platform/path_search.h"
#include "tests/support/temp_files.h"

namespace {

void make_spooler(const std::string& folder)
{
    write_file(folder + "/lp", "#!/bin/sh\nexit 0\n");
    chmod((folder + "/lp").c_str(), 0755);
}

std::string spooler_found()
{
    char path[print_path_size];
    return find_print_spooler(path, sizeof path) ? std::string(path) : std::string();
}

}  // namespace

// The spooler had a PATH walk of its own, which took /bin and /usr/bin
// when PATH was not set and never looked beside the program.
TEST(FindPrintSpooler, TheProgramSearchAlongPathNeverTheCurrentFolder)
{
    std::string here = scenario_temp_dir();
    std::string elsewhere = scenario_temp_dir();
    std::string other = scenario_temp_dir();
    ASSERT_EQ(chdir(here.c_str()), 0);
    make_spooler(here);
    program_folder[0] = 0;

    // An empty PATH entry, or none at all, does not lead to the current
    // folder (nor to folders PATH does not name).
    for (std::string path : {other, ":" + other, other + ":", std::string()}) {
        setenv("PATH", path.c_str(), 1);
        EXPECT_EQ(spooler_found(), "") << "PATH=" << path;
    }
    unsetenv("PATH");
    EXPECT_EQ(spooler_found(), "");

    make_spooler(elsewhere);
    setenv("PATH", (other + "::" + elsewhere).c_str(), 1);
    EXPECT_EQ(spooler_found(), elsewhere + "/lp");
    setenv("PATH", (other + ":.").c_str(), 1);
    EXPECT_EQ(spooler_found(), "./lp") << "PATH names the current folder";

    // Beside the program comes first, as for every program it starts.
    std::string own = scenario_temp_dir();
    make_spooler(own);
    std::strcpy(program_folder, own.c_str());
    setenv("PATH", elsewhere.c_str(), 1);
    EXPECT_EQ(spooler_found(), own + "/lp");
    program_folder[0] = 0;
}
