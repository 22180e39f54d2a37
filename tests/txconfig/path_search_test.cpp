// The search for TX.OVL: current directory first, then PATH in order.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "scratch_dir.h"
#include "txconfig/path_search.h"

namespace {

class PathSearch : public ::testing::Test {
protected:
    void SetUp() override
    {
        enter_scratch_dir(dir);
    }
    void TearDown() override
    {
        leave_scratch_dir(dir);
    }

    // The name open_along_path opened, or "" when it found nothing.
    std::string found(int flags = O_RDONLY)
    {
        std::string path;
        int fd = open_along_path("TX.OVL", flags, &path);
        if (fd < 0)
            return "";
        close(fd);
        return path;
    }
    ScratchDir dir;
};

TEST_F(PathSearch, CurrentDirectoryComesFirst)
{
    write_file("TX.OVL", "here");
    write_file(dir.root + "/a/TX.OVL", "a");
    EXPECT_EQ(found(), "TX.OVL");
}

TEST_F(PathSearch, DirectoriesInOrderWithOneSlash)
{
    write_file(dir.root + "/a/TX.OVL", "a");
    write_file(dir.root + "/b/TX.OVL", "b");
    setenv("PATH", (dir.root + "/b/:" + dir.root + "/a").c_str(), 1);
    EXPECT_EQ(found(), dir.root + "/b/TX.OVL");
}

TEST_F(PathSearch, EmptyEntriesAndDirectoriesNamedLikeTheFileArePassedOver)
{
    mkdir("TX.OVL", 0755);
    mkdir((dir.root + "/a/TX.OVL").c_str(), 0755);
    write_file(dir.root + "/b/TX.OVL", "b");
    setenv("PATH", ("::" + dir.root + "/a::" + dir.root + "/b:").c_str(), 1);
    EXPECT_EQ(found(), dir.root + "/b/TX.OVL");
}

// Directory, '/', name and NUL must fit the 100-byte candidate buffer; a
// longer directory is skipped whole, never shortened.
TEST_F(PathSearch, OverlongDirectoryIsSkipped)
{
    if (dir.root.size() > 80)
        GTEST_SKIP() << "temporary directory name too long";
    std::string fits = dir.root + "/" + std::string(91 - dir.root.size(), 'z');
    std::string too_long = fits + "z";
    ASSERT_EQ(fits.size() + 1 + 6 + 1, 100u);
    mkdir(fits.c_str(), 0755);
    mkdir(too_long.c_str(), 0755);
    write_file(fits + "/TX.OVL", "fits");
    write_file(too_long + "/TX.OVL", "too long");
    write_file(dir.root + "/b/TX.OVL", "b");
    setenv("PATH", (too_long + ":" + dir.root + "/b").c_str(), 1);
    EXPECT_EQ(found(), dir.root + "/b/TX.OVL");
    setenv("PATH", (fits + ":" + dir.root + "/b").c_str(), 1);
    EXPECT_EQ(found(), fits + "/TX.OVL");
}

TEST_F(PathSearch, NothingFoundOrNoPath)
{
    EXPECT_EQ(found(), "");
    unsetenv("PATH");
    EXPECT_EQ(found(), "");
}

// A FIFO, a device or a socket is refused, never waited on (a FIFO that
// nobody writes would hold the open up for ever): the search ends there.
TEST_F(PathSearch, WhatIsNotARegularFileIsRefusedAtOnce)
{
    alarm(20);  // a wait that never ends fails the test by its signal
    ASSERT_EQ(mkfifo((dir.root + "/a/TX.OVL").c_str(), 0644), 0);
    write_file(dir.root + "/b/TX.OVL", "b");
    for (int flags : {O_RDONLY, O_WRONLY}) {
        std::string path;
        EXPECT_EQ(open_along_path("TX.OVL", flags, &path), not_a_regular_file) << flags;
        EXPECT_EQ(path, dir.root + "/a/TX.OVL");
        EXPECT_EQ(open_existing(path, flags), not_a_regular_file) << flags;
    }
    ASSERT_EQ(symlink("/dev/null", "TX.OVL"), 0);
    std::string path;
    EXPECT_EQ(open_along_path("TX.OVL", O_RDONLY, &path), not_a_regular_file);
    EXPECT_EQ(path, "TX.OVL");
    alarm(0);
}

// Opening for writing never creates the file, here or along PATH.
TEST_F(PathSearch, WriteOpenNeverCreates)
{
    EXPECT_EQ(open_along_path("TX.OVL", O_WRONLY | O_CREAT, nullptr), -1);
    bool exists_here = true, exists_a = true;
    read_file("TX.OVL", &exists_here);
    read_file(dir.root + "/a/TX.OVL", &exists_a);
    EXPECT_FALSE(exists_here);
    EXPECT_FALSE(exists_a);
}

}  // namespace
