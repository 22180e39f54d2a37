// Finding the program's files under their plain name and along PATH.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <sys/stat.h>

#include "app/path_search.h"
#include "tests/support/scenario.h"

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
