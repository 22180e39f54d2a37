// Finding files beside SPELL.EXE and along PATH.

#include "spell/program_paths.h"
#include "spell_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

namespace {

TEST(ProgramPaths, PathEntriesInOrderWithEmptyOnesAsCurrentDirectory)
{
    using V = std::vector<std::string>;
    // An empty entry stands for the current directory wherever it occurs: in front, between two
    // colons or at the end. An empty value is thus one such entry, while a null pointer, which
    // getenv returns for an unset PATH, gives no directories at all.
    EXPECT_EQ(path_directories("/a:/b/"), (V{"/a", "/b/"}));
    EXPECT_EQ(path_directories("/a::/b"), (V{"/a", ".", "/b"}));
    EXPECT_EQ(path_directories(":/a"), (V{".", "/a"}));
    EXPECT_EQ(path_directories("/a:"), (V{"/a", "."}));
    EXPECT_EQ(path_directories(""), (V{"."}));
    EXPECT_EQ(path_directories(nullptr), V{});
}

TEST(ProgramPaths, JoinsAndSplitsNames)
{
    // A slash is added only where one is missing, and none after an empty directory, where it
    // would turn a relative name into one in the root.
    EXPECT_EQ(join_path("/usr/bin", "quillet"), "/usr/bin/quillet");
    EXPECT_EQ(join_path("/usr/bin/", "quillet"), "/usr/bin/quillet");
    EXPECT_EQ(join_path("", "quillet"), "quillet");
    // The slash stays on the directory, so a file name can be appended directly and the root does
    // not become an empty string.
    EXPECT_EQ(directory_part("docs/my letter.txt"), "docs/");
    EXPECT_EQ(directory_part("/letter.txt"), "/");
    EXPECT_EQ(directory_part("letter.txt"), "");
}

TEST(ProgramPaths, OwnDirectoryHoldsTheRunningProgram)
{
    std::string dir = own_directory();
    ASSERT_FALSE(dir.empty());
    EXPECT_TRUE(std::filesystem::is_directory(dir));
}

TEST(ProgramPaths, BesideFirstThenPathAndExecutableOnlyWhenAsked)
{
    ScratchDirectory scratch;
    std::string own = scratch.path + "/own", plain = scratch.path + "/plain", runnable = scratch.path + "/run able";
    for (const std::string& d : {own, plain, runnable})
        std::filesystem::create_directory(d);
    write_whole_file(plain + "/quillet", "#!/bin/sh\n");
    write_whole_file(runnable + "/quillet", "#!/bin/sh\n");
    ::chmod((runnable + "/quillet").c_str(), 0755);
    // The first entry does not exist and must simply be passed over. The folder plain comes before
    // runnable, but its quillet has no execute permission, so the last argument decides which of
    // the two is found.
    std::string path_value = scratch.path + "/missing:" + plain + ":" + runnable;

    EXPECT_EQ(find_beside_or_on_path("quillet", own, path_value.c_str(), true), runnable + "/quillet");
    EXPECT_EQ(find_beside_or_on_path("quillet", own, path_value.c_str(), false), plain + "/quillet");
    EXPECT_EQ(find_beside_or_on_path("quillet", own, nullptr, false), "");
    // A directory of the name is not a file.
    std::filesystem::create_directory(own + "/quillet");
    EXPECT_EQ(find_beside_or_on_path("quillet", own, path_value.c_str(), false), plain + "/quillet");

    // Both folders hold the list now, and own wins although runnable is on the path.
    write_whole_file(runnable + "/DICTNARY.SPL", "x\n");
    write_whole_file(own + "/DICTNARY.SPL", "x\n");
    EXPECT_EQ(find_beside_or_on_path("DICTNARY.SPL", own, path_value.c_str(), false), own + "/DICTNARY.SPL");
}

// SPELL.EXE installed in PREFIX/libexec/quillet: quillet in PREFIX/bin
// before PATH, the word list in PREFIX/share/quillet after it.
TEST(ProgramPaths, TheInstallationsFoldersFromLibexec)
{
    ScratchDirectory scratch;
    std::string prefix = scratch.path + "/usr", own = prefix + "/libexec/quillet",
                elsewhere = scratch.path + "/elsewhere";
    // Nothing is ever written into own, so no result below can come from beside the program.
    for (const std::string& d : {own, prefix + "/bin", prefix + "/share/quillet", elsewhere})
        std::filesystem::create_directories(d);
    for (const std::string& p : {prefix + "/bin/quillet", elsewhere + "/quillet"}) {
        write_whole_file(p, "#!/bin/sh\n");
        ::chmod(p.c_str(), 0755);
    }
    write_whole_file(prefix + "/share/quillet/DICTNARY.SPL", "x\n");
    EXPECT_EQ(find_beside_or_on_path("quillet", own, elsewhere.c_str(), true), prefix + "/bin/quillet");
    EXPECT_EQ(find_beside_or_on_path("DICTNARY.SPL", own, elsewhere.c_str(), false),
              prefix + "/share/quillet/DICTNARY.SPL");
    // The same search now stops at the path entry, which shows that the share folder is only a
    // fallback.
    write_whole_file(elsewhere + "/DICTNARY.SPL", "x\n");
    EXPECT_EQ(find_beside_or_on_path("DICTNARY.SPL", own, elsewhere.c_str(), false), elsewhere + "/DICTNARY.SPL");
}

}  // namespace
