// Finding the program's data files under their plain name and along PATH,
// and the programs it starts beside it and along PATH only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <sys/stat.h>

#include "platform/path_search.h"
#include "tests/support/temp_files.h"

TEST(PathSearch, PlainNameFirstThenEachPathEntryInOrder)
{
    std::string top = scenario_temp_dir();
    ASSERT_EQ(chdir(top.c_str()), 0);
    mkdir((top + "/one").c_str(), 0755);
    mkdir((top + "/two").c_str(), 0755);
    write_file(top + "/two/FILE.DAT", "two");
    char buffer[200];

    setenv("PATH", (top + "/one:" + top + "/two/").c_str(), 1);
    int fd = find_on_path("FILE.DAT", O_RDONLY, buffer, sizeof buffer);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(std::string(buffer), top + "/two/FILE.DAT");   // no doubled slash

    write_file(top + "/FILE.DAT", "here");
    fd = find_on_path("FILE.DAT", O_RDONLY, buffer, sizeof buffer);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_STREQ(buffer, "FILE.DAT");

    unlink((top + "/FILE.DAT").c_str());
    unsetenv("PATH");
    EXPECT_EQ(find_on_path("FILE.DAT", O_RDONLY, buffer, sizeof buffer), -1);
}

TEST(PathSearch, EntriesThatDoNotFitTheBufferAreSkipped)
{
    std::string top = scenario_temp_dir();
    ASSERT_EQ(chdir("/"), 0);
    write_file(top + "/X", "x");
    std::string long_dir = "/" + std::string(120, 'd');
    setenv("PATH", (long_dir + ":" + top).c_str(), 1);
    char small[64];
    int fd = find_on_path("X", O_RDONLY, small, sizeof small);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(std::string(small), top + "/X");
}

TEST(PathSearch, DirectoriesAreNotFiles)
{
    std::string top = scenario_temp_dir();
    ASSERT_EQ(chdir(top.c_str()), 0);
    mkdir("QL.OVL", 0755);
    setenv("PATH", top.c_str(), 1);
    EXPECT_EQ(open_on_path("QL.OVL", O_RDONLY), -1);
}

// ---------------------------------------------------------------------------
// The program search

namespace {

void make_program(const std::string& path, mode_t mode = 0755)
{
    write_file(path, "#!/bin/sh\n");
    chmod(path.c_str(), mode);
}

}  // namespace

TEST(FindProgram, NeverTheCurrentFolderUnlessPathNamesIt)
{
    std::string here = scenario_temp_dir();
    std::string elsewhere = scenario_temp_dir();
    ASSERT_EQ(chdir(here.c_str()), 0);
    make_program(here + "/PROG");
    program_folder[0] = 0;
    char buffer[program_path_size];
    // Neither the plain name nor an empty entry of PATH leads here.
    for (std::string path : {elsewhere, ":" + elsewhere, elsewhere + ":", elsewhere + "::" + elsewhere,
                             std::string()}) {
        setenv("PATH", path.c_str(), 1);
        EXPECT_FALSE(find_program("PROG", buffer, sizeof buffer)) << "PATH=" << path;
    }
    unsetenv("PATH");
    EXPECT_FALSE(find_program("PROG", buffer, sizeof buffer));

    setenv("PATH", (elsewhere + ":.").c_str(), 1);
    ASSERT_TRUE(find_program("PROG", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "./PROG");
}

TEST(FindProgram, BesideTheProgramFirstThenTheFirstRunnableOneAlongPath)
{
    std::string own = scenario_temp_dir();
    std::string plain = scenario_temp_dir();
    std::string runnable = scenario_temp_dir();
    make_program(plain + "/PROG", 0644);
    mkdir((plain + "/DIR").c_str(), 0755);
    make_program(runnable + "/PROG");
    make_program(runnable + "/DIR");
    setenv("PATH", (plain + ":" + runnable + "/").c_str(), 1);
    char buffer[program_path_size];

    program_folder[0] = 0;
    ASSERT_TRUE(find_program("PROG", buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), runnable + "/PROG") << "not executable, not taken";
    ASSERT_TRUE(find_program("DIR", buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), runnable + "/DIR") << "a folder is no program";

    std::strcpy(program_folder, own.c_str());
    make_program(own + "/PROG");
    ASSERT_TRUE(find_program("PROG", buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), own + "/PROG");
    program_folder[0] = 0;
}

TEST(FindProgram, ProgramFolderIsTheFolderOfTheRunningExecutable)
{
    learn_program_folder();
    std::filesystem::path exe = std::filesystem::canonical("/proc/self/exe");
    EXPECT_EQ(std::string(program_folder), exe.parent_path().string());
}
