// Which DICTNARY.SPL and ADDDICT.SPL files the checker reads, and where it
// keeps the words added to them.

#include "spell/dictionary_files.h"
#include "spell/word_list_file.h"
#include "spell_test_support.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Runs the test body inside the scratch directory and goes back afterwards.
struct InDirectory {
    std::filesystem::path previous = std::filesystem::current_path();
    explicit InDirectory(const std::string& dir)
    {
        std::filesystem::current_path(dir);
    }
    ~InDirectory()
    {
        std::filesystem::current_path(previous);
    }
};

// Points XDG_DATA_HOME somewhere for the test's time.
struct UserFolders {
    std::string previous;
    bool had;
    explicit UserFolders(const std::string& data_home)
    {
        const char* value = std::getenv("XDG_DATA_HOME");
        had = value != nullptr;
        if (had)
            previous = value;
        ::setenv("XDG_DATA_HOME", data_home.c_str(), 1);
    }
    ~UserFolders()
    {
        if (had)
            ::setenv("XDG_DATA_HOME", previous.c_str(), 1);
        else
            ::unsetenv("XDG_DATA_HOME");
    }
};

struct DictionaryFiles : ::testing::Test {
    ScratchDirectory scratch;
    std::string own = scratch.path + "/bin", work = scratch.path + "/work", shared = scratch.path + "/shared dir";
    void SetUp() override
    {
        for (const std::string& d : {own, work, shared})
            std::filesystem::create_directory(d);
    }
};

TEST_F(DictionaryFiles, MainListBesideTheProgramElseAlongPath)
{
    std::string path_value = work + ":" + shared;
    EXPECT_EQ(find_main_word_list(own, path_value.c_str()), "");
    write_whole_file(shared + "/DICTNARY.SPL", "#\n");
    EXPECT_EQ(find_main_word_list(own, path_value.c_str()), shared + "/DICTNARY.SPL");
    write_whole_file(own + "/DICTNARY.SPL", "#\n");
    EXPECT_EQ(find_main_word_list(own, path_value.c_str()), own + "/DICTNARY.SPL");
}

TEST_F(DictionaryFiles, AdditionsBesideProgramAndDictionaryEachOnce)
{
    InDirectory in(work);
    write_whole_file(own + "/DICTNARY.SPL", "#\n");
    write_whole_file(own + "/ADDDICT.SPL", "a\n");
    write_whole_file(work + "/ADDDICT.SPL", "b\n");  // not where the editor writes: not read
    std::string path_value = own;
    std::vector<std::string> found = find_additions_word_lists(own, own + "/DICTNARY.SPL", path_value.c_str());
    EXPECT_EQ(found, std::vector<std::string>{own + "/ADDDICT.SPL"});
}

TEST_F(DictionaryFiles, AdditionsWhereTheEditorWritesThem)
{
    InDirectory in(work);
    write_whole_file(own + "/DICTNARY.SPL", "#\n");
    write_whole_file(own + "/ADDDICT.SPL", "a\n");
    write_whole_file(shared + "/DICTNARY.SPL", "#\n");
    write_whole_file(shared + "/ADDDICT.SPL", "b\n");
    write_whole_file(work + "/ADDDICT.SPL", "c\n");

    // The editor finds the DICTNARY.SPL along PATH and writes beside it.
    std::string path_value = "/nonexistent:" + shared;
    std::vector<std::string> found = find_additions_word_lists(own, own + "/DICTNARY.SPL", path_value.c_str());
    EXPECT_EQ(found, (std::vector<std::string>{own + "/ADDDICT.SPL", shared + "/ADDDICT.SPL"}));

    // Finding none, it writes in the current directory.
    found = find_additions_word_lists(own, own + "/DICTNARY.SPL", "/nonexistent");
    EXPECT_EQ(found, (std::vector<std::string>{own + "/ADDDICT.SPL", "ADDDICT.SPL"}));

    // One in the current directory comes first for the editor.
    write_whole_file(work + "/DICTNARY.SPL", "#\n");
    found = find_additions_word_lists(own, own + "/DICTNARY.SPL", path_value.c_str());
    EXPECT_EQ(found, (std::vector<std::string>{own + "/ADDDICT.SPL", "ADDDICT.SPL"}));
}

TEST_F(DictionaryFiles, UserListBesideTheMainList)
{
    EXPECT_EQ(user_word_list_path(shared + "/DICTNARY.SPL"), shared + "/USERDICT.SPL");
    EXPECT_EQ(user_word_list_path("DICTNARY.SPL"), "USERDICT.SPL");
    EXPECT_EQ(user_word_list_path(""), "");
    if (::geteuid() != 0) {
        ASSERT_EQ(::chmod(shared.c_str(), 0555), 0);
        EXPECT_EQ(user_word_list_path(shared + "/DICTNARY.SPL"), "");
        ::chmod(shared.c_str(), 0755);
    }
}

// A user who may not write the installed dictionary's folder keeps the
// added words in the user's folder for words, made 0700 at the first need.
TEST_F(DictionaryFiles, UserListInTheUserFolderWhenTheMainListsFolderIsReadOnly)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any directory";
    UserFolders data(scratch.path + "/data");
    std::string main_list = shared + "/DICTNARY.SPL", additions = work + "/ADDDICT.SPL";
    write_whole_file(main_list, "#\n");
    write_whole_file(additions, "lazzy\r\n");
    ASSERT_EQ(::chmod(shared.c_str(), 0555), 0);
    std::string kept = scratch.path + "/data/quillet/USERDICT.SPL";
    EXPECT_EQ(kept_words_path(main_list), kept);
    std::string error;
    EXPECT_TRUE(keep_added_words(main_list, {additions}, error)) << error;
    ::chmod(shared.c_str(), 0755);
    std::vector<std::string> words;
    EXPECT_TRUE(read_word_list(kept, words, error));
    EXPECT_EQ(words, std::vector<std::string>{"lazzy"});
    struct stat st {};
    ASSERT_EQ(::stat((scratch.path + "/data/quillet").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

// The word processor empties ADDDICT.SPL at the first addition of every
// correction run; each start of the checker copies what it holds first.
TEST_F(DictionaryFiles, AddedWordsOutliveTheAdditionsFile)
{
    std::string main_list = own + "/DICTNARY.SPL", user_list = own + "/USERDICT.SPL";
    std::string additions = work + "/ADDDICT.SPL", beside = own + "/ADDDICT.SPL";
    write_whole_file(main_list, "#\n");
    std::string error;

    // Nothing to keep: no list is made.
    EXPECT_TRUE(keep_added_words(main_list, {additions}, error)) << error;
    EXPECT_FALSE(file_exists(user_list));

    write_whole_file(additions, "lazzy\r\n");
    write_whole_file(beside, "quux\r\nlazzy\r\n");
    EXPECT_TRUE(keep_added_words(main_list, {additions, beside, work + "/missing"}, error)) << error;
    EXPECT_EQ(read_whole_file(user_list), "lazzy\nquux\n");

    // The next run's first addition empties the file.
    write_whole_file(additions, "frimble\r\n");
    EXPECT_TRUE(keep_added_words(main_list, {additions, beside}, error)) << error;
    EXPECT_EQ(read_whole_file(user_list), "lazzy\nquux\nfrimble\n");
    std::vector<std::string> everything;
    EXPECT_TRUE(read_word_list(user_word_list_path(main_list), everything, error));
    EXPECT_EQ(everything, (std::vector<std::string>{"lazzy", "quux", "frimble"}));
}

// With no place for the user's list the words stay where they are, and the
// caller hears why they could not be kept.
TEST_F(DictionaryFiles, NoPlaceForTheUserListIsReported)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any directory";
    std::string main_list = shared + "/DICTNARY.SPL", additions = work + "/ADDDICT.SPL";
    write_whole_file(main_list, "#\n");
    write_whole_file(additions, "lazzy\r\n");
    ASSERT_EQ(::chmod(shared.c_str(), 0555), 0);
    // Nor is there a folder of the user's to fall back on.
    UserFolders none(shared + "/data");
    std::string error;
    EXPECT_FALSE(keep_added_words(main_list, {additions}, error));
    ::chmod(shared.c_str(), 0755);
    EXPECT_NE(error.find(shared + "/"), std::string::npos) << error;
    EXPECT_EQ(read_whole_file(additions), "lazzy\r\n");
}

}  // namespace
