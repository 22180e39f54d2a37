// Finding the program's data files under their plain name and along PATH,
// and the programs it starts beside it and along PATH only.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>
#include <sys/stat.h>

#include "platform/path_search.h"
#include "tests/support/temp_files.h"

// Exercises the lookups by building small folder trees, pointing the current folder, PATH and
// program_folder at them, and checking both the result and the path left in the caller's buffer.
// find_on_path looks for data files and tries the plain name first, while find_program wants
// something executable and starts from program_folder. installed_folders and user_folder are
// checked on the names they compute, make_user_folder on what it creates. The environment, the
// current folder and program_folder belong to the whole process, so a value left behind reaches
// later tests in the same run; the tests that copy a path into program_folder empty it at their
// end.
TEST(PathSearch, PlainNameFirstThenEachPathEntryInOrder)
{
    std::string top = scenario_temp_dir();
    ASSERT_EQ(chdir(top.c_str()), 0);
    mkdir((top + "/one").c_str(), 0755);
    mkdir((top + "/two").c_str(), 0755);
    write_file(top + "/two/FILE.DAT", "two");
    char buffer[200];

    // The first entry exists but lacks the file, so the search must go on to the second, whose
    // trailing slash tests how folder and name are joined.
    setenv("PATH", (top + "/one:" + top + "/two/").c_str(), 1);
    int fd = find_on_path("FILE.DAT", O_RDONLY, buffer, sizeof buffer);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(std::string(buffer), top + "/two/FILE.DAT");  // no doubled slash

    // The copy in the current folder now wins over PATH, and the buffer receives the name as
    // given, not an absolute path.
    write_file(top + "/FILE.DAT", "here");
    fd = find_on_path("FILE.DAT", O_RDONLY, buffer, sizeof buffer);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_STREQ(buffer, "FILE.DAT");

    // two/FILE.DAT still exists, but with PATH unset nothing leads to it.
    unlink((top + "/FILE.DAT").c_str());
    unsetenv("PATH");
    EXPECT_EQ(find_on_path("FILE.DAT", O_RDONLY, buffer, sizeof buffer), -1);
}

TEST(PathSearch, EntriesThatDoNotFitTheBufferAreSkipped)
{
    std::string top = scenario_temp_dir();
    // Moving away from top keeps the plain name X from matching there, so only PATH can find it.
    ASSERT_EQ(chdir("/"), 0);
    write_file(top + "/X", "x");
    // This entry is 121 characters long; with "/X" and the terminating null it needs 124 bytes,
    // and the buffer has 64. The search must pass over it, not stop or cut it short.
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
    // On Linux, open with O_RDONLY succeeds on a folder, so getting a descriptor does not prove
    // that a file was found. This folder is reachable both by its plain name and through PATH.
    mkdir("QL.OVL", 0755);
    setenv("PATH", top.c_str(), 1);
    EXPECT_EQ(open_on_path("QL.OVL", O_RDONLY), -1);
}

// ---------------------------------------------------------------------------
// The program search

namespace {

// The mode is set by chmod after writing, so the umask does not alter it. Passing 0644 makes a
// file that exists but cannot be run.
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
    for (std::string path :
         {elsewhere, ":" + elsewhere, elsewhere + ":", elsewhere + "::" + elsewhere, std::string()}) {
        // By shell custom an empty PATH entry means the current folder. A leading, trailing or
        // doubled colon makes one, and the last value is empty altogether; PROG is runnable here,
        // so following any of them would find it.
        setenv("PATH", path.c_str(), 1);
        EXPECT_FALSE(find_program("PROG", buffer, sizeof buffer)) << "PATH=" << path;
    }
    unsetenv("PATH");
    EXPECT_FALSE(find_program("PROG", buffer, sizeof buffer));

    // A dot is an explicit request for the current folder, and it is joined to the name as
    // written, giving "./PROG".
    setenv("PATH", (elsewhere + ":.").c_str(), 1);
    ASSERT_TRUE(find_program("PROG", buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "./PROG");
}

TEST(FindProgram, BesideTheProgramFirstThenTheFirstRunnableOneAlongPath)
{
    std::string own = scenario_temp_dir();
    std::string plain = scenario_temp_dir();
    std::string runnable = scenario_temp_dir();
    // The folder searched first holds only decoys: a file without execute permission and a folder
    // whose 0755 mode has the execute bits, so testing those bits alone would accept it.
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

    // own is not on PATH, so a hit there can only come from program_folder, ahead of the runnable
    // copy still on PATH.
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

// ---------------------------------------------------------------------------
// An installation's folders and the user's own

TEST(InstalledFolders, EachProgramFolderLeadsToTheOthers)
{
    struct Case {
        const char* folder;
        InstalledKind kind;
        // Expected folders in search order, the program's own first.
        std::vector<std::string> folders;
    };
    // With "/usr/bin" the prefix is "/usr", which leads to "/usr/share/quillet" for data and
    // "/usr/libexec/quillet" for programs. For "/bin" the prefix is empty and the result must
    // still start with a single slash. "bin-asan" shows that the last component has to match as a
    // whole.
    const Case cases[] = {
        {"/usr/bin", InstalledKind::data, {"/usr/bin", "/usr/share/quillet"}},
        {"/usr/bin", InstalledKind::programs, {"/usr/bin", "/usr/libexec/quillet"}},
        {"/opt/q/libexec/quillet", InstalledKind::data, {"/opt/q/libexec/quillet", "/opt/q/share/quillet"}},
        {"/opt/q/libexec/quillet", InstalledKind::programs, {"/opt/q/libexec/quillet", "/opt/q/bin"}},
        {"/bin", InstalledKind::data, {"/bin", "/share/quillet"}},
        // The build tree, or any other folder: that folder alone.
        {"/src/build/bin-asan", InstalledKind::data, {"/src/build/bin-asan"}},
        {"/home/u/quillet", InstalledKind::programs, {"/home/u/quillet"}},
        {"", InstalledKind::programs, {}},
    };
    for (const Case& c : cases) {
        // One row more than the longest expected list, so a surplus folder would show up in the
        // comparison.
        char folders[3][program_path_size];
        int n = installed_folders(c.folder, c.kind, folders, 3);
        std::vector<std::string> got(folders, folders + n);
        EXPECT_EQ(got, c.folders) << c.folder;
    }
}

TEST(InstalledFolders, DataFilesOfTheInstallationComeAfterPath)
{
    std::string prefix = scenario_temp_dir();
    std::string other = scenario_temp_dir();
    ASSERT_EQ(chdir(other.c_str()), 0);
    std::filesystem::create_directories(prefix + "/bin");
    std::filesystem::create_directories(prefix + "/share/quillet");
    std::filesystem::create_directories(prefix + "/libexec/quillet");
    write_file(prefix + "/share/quillet/QL.OVL", "installed");
    make_program(prefix + "/libexec/quillet/SPELL.EXE");
    // bin itself stays empty: both hits below must come from the folders derived from it, as PATH
    // names nothing that exists.
    std::strcpy(program_folder, (prefix + "/bin").c_str());
    setenv("PATH", "/nonexistent", 1);
    char buffer[program_path_size];
    int fd = find_on_path("QL.OVL", O_RDONLY, buffer, sizeof buffer);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(std::string(buffer), prefix + "/share/quillet/QL.OVL");
    ASSERT_TRUE(find_program("SPELL.EXE", buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), prefix + "/libexec/quillet/SPELL.EXE");

    // One along PATH, and the user's own copy before it.
    write_file(other + "/QL.OVL", "on path");
    // other now holds a QL.OVL that the plain name would match, so the test moves to prefix, where
    // only PATH leads to that copy.
    ASSERT_EQ(chdir(prefix.c_str()), 0);
    setenv("PATH", other.c_str(), 1);
    fd = find_on_path("QL.OVL", O_RDONLY, buffer, sizeof buffer);
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(std::string(buffer), other + "/QL.OVL");
    std::filesystem::create_directories(prefix + "/own");
    write_file(prefix + "/own/QL.OVL", "own");
    // Three copies exist by now: the user's own, the one on PATH and the installed one. The folder
    // in the last argument is searched before the other two.
    fd = find_on_path("QL.OVL", O_RDONLY, buffer, sizeof buffer, (prefix + "/own").c_str());
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_EQ(std::string(buffer), prefix + "/own/QL.OVL");
    program_folder[0] = 0;
}

TEST(UserFolder, XdgVariablesElseTheHomeDefaults)
{
    char buffer[program_path_size];
    setenv("HOME", "/home/someone", 1);
    unsetenv("XDG_CONFIG_HOME");
    unsetenv("XDG_DATA_HOME");
    ASSERT_TRUE(user_folder(UserPlace::settings, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "/home/someone/.config/quillet");
    ASSERT_TRUE(user_folder(UserPlace::words, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "/home/someone/.local/share/quillet");
    setenv("XDG_CONFIG_HOME", "/x/config", 1);
    // A relative value is treated as unset, so the words folder falls back to the default under
    // HOME.
    setenv("XDG_DATA_HOME", "relative/is/ignored", 1);
    ASSERT_TRUE(user_folder(UserPlace::settings, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "/x/config/quillet");
    ASSERT_TRUE(user_folder(UserPlace::words, buffer, sizeof buffer));
    EXPECT_STREQ(buffer, "/home/someone/.local/share/quillet");
    unsetenv("HOME");
    unsetenv("XDG_DATA_HOME");
    EXPECT_FALSE(user_folder(UserPlace::words, buffer, sizeof buffer));
    // XDG_CONFIG_HOME is still set, so only the size can fail here: "/x/config/quillet" needs 18
    // bytes with its null.
    char small[8];
    EXPECT_FALSE(user_folder(UserPlace::settings, small, sizeof small));
}

TEST(UserFolder, MadePrivateAndNeverThroughASymlink)
{
    std::string home = scenario_temp_dir();
    std::string elsewhere = scenario_temp_dir();
    // Neither deep nor config exists yet, so the missing parents must be made too.
    setenv("XDG_CONFIG_HOME", (home + "/deep/config").c_str(), 1);
    char buffer[program_path_size];
    ASSERT_TRUE(make_user_folder(UserPlace::settings, buffer, sizeof buffer));
    EXPECT_EQ(std::string(buffer), home + "/deep/config/quillet");
    struct stat st;
    // lstat reports on the name itself without following a link, and the 0777 mask below drops the
    // file type bits from the mode.
    ASSERT_EQ(lstat(buffer, &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    EXPECT_TRUE(make_user_folder(UserPlace::settings, buffer, sizeof buffer)) << "an existing folder will do";

    // A symlink put where the folder belongs is refused.
    setenv("XDG_CONFIG_HOME", home.c_str(), 1);
    // The link leads to a real folder, so a check that followed it would be satisfied; the refusal
    // depends on looking at the link itself.
    ASSERT_EQ(symlink(elsewhere.c_str(), (home + "/quillet").c_str()), 0);
    EXPECT_FALSE(make_user_folder(UserPlace::settings, buffer, sizeof buffer));
    unsetenv("XDG_CONFIG_HOME");
}
