// Reading the plain word lists DICTNARY.SPL and ADDDICT.SPL, and adding
// words to the user's list USERDICT.SPL.

#include "spell/word_list_file.h"
#include "spell_test_support.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {

TEST(WordListFile, SkipsCommentsAndBlankLinesAndTakesCrLf)
{
    std::vector<std::string> words;
    // Blanks around txconfig are cut, the line holding a tab counts as blank, and the last line is
    // taken although no line end follows it.
    parse_word_list("# a comment\r\nQuillet\r\n\r\n  txconfig  \n\t\n#x\nlast", words);
    std::vector<std::string> expected = {"Quillet", "txconfig", "last"};
    EXPECT_EQ(words, expected);
}

TEST(WordListFile, AppendsToTheWordsAlreadyRead)
{
    ScratchDirectory dir;
    write_whole_file(dir.path + "/ADDDICT.SPL", "zorblax\r\nfrimble\r\n");
    std::vector<std::string> words = {"first"};
    std::string error;
    ASSERT_TRUE(read_word_list(dir.path + "/ADDDICT.SPL", words, error));
    std::vector<std::string> expected = {"first", "zorblax", "frimble"};
    EXPECT_EQ(words, expected);
}

TEST(WordListFile, MissingFileIsReported)
{
    ScratchDirectory dir;
    std::vector<std::string> words;
    std::string error;
    EXPECT_FALSE(read_word_list(dir.path + "/none.SPL", words, error));
    EXPECT_NE(error.find("none.SPL"), std::string::npos);
    // On Linux a directory can be opened for reading and fails at the first read, so a check of
    // the open alone would not catch this.
    EXPECT_FALSE(read_word_list(dir.path, words, error));  // a directory
}

TEST(WordListFile, ShippedListHasWordsAndAComment)
{
    std::string text = read_whole_file(SPELL_WORD_LIST_PATH);
    EXPECT_EQ(text.substr(0, 1), "#");
    std::vector<std::string> words;
    parse_word_list(text, words);
    EXPECT_GE(words.size(), 10u);
    for (const std::string& word : words) {
        EXPECT_EQ(word.find_first_of(" \t\r#"), std::string::npos) << word;
    }
}

struct AddToWordList : ::testing::Test {
    ScratchDirectory dir;
    std::string list = dir.path + "/USERDICT.SPL";

    // Leaves the message in last_error for the tests to print; the local string starts empty at
    // each call, so no older message is seen.
    bool add(const std::vector<std::string>& words)
    {
        std::string error;
        bool ok = add_to_word_list(list, words, error);
        last_error = error;
        return ok;
    }
    std::string last_error;

    // Shows whether adding left a temporary file beside the list. The names are sorted because
    // directory_iterator gives them in no set order.
    std::vector<std::string> names_in_dir() const
    {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
};

TEST_F(AddToWordList, CreatesTheListAndAddsEachNewWordOnce)
{
    ASSERT_TRUE(add({"lazzy", "frimble", "lazzy"})) << last_error;
    EXPECT_EQ(read_whole_file(list), "lazzy\nfrimble\n");
    // Words compare by case: frimble is there already, but Lazzy is not the same as lazzy and is
    // added.
    ASSERT_TRUE(add({"frimble", "zorblax", "Lazzy"})) << last_error;
    EXPECT_EQ(read_whole_file(list), "lazzy\nfrimble\nzorblax\nLazzy\n");
    EXPECT_EQ(names_in_dir(), std::vector<std::string>{"USERDICT.SPL"});
}

TEST_F(AddToWordList, KeepsWhatTheListHeldCommentsAndLineEndsIncluded)
{
    // The last line has no line end, so one must be written before the new word, or the two would
    // join as lastnew.
    write_whole_file(list, "# my words\r\nquux\r\n\n  spaced  \nlast");
    ASSERT_EQ(::chmod(list.c_str(), 0640), 0);
    ASSERT_TRUE(add({"spaced", "last", "quux", "new"})) << last_error;
    EXPECT_EQ(read_whole_file(list), "# my words\r\nquux\r\n\n  spaced  \nlast\nnew\n");
    struct stat info {};
    ASSERT_EQ(::stat(list.c_str(), &info), 0);
    // The mask drops the file type bits, leaving the permissions that a replaced list has to take
    // over.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
}

TEST_F(AddToWordList, NothingWrittenWhenEveryWordIsThere)
{
    write_whole_file(list, "lazzy\n");
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(list.c_str(), &before), 0);
    ASSERT_TRUE(add({"lazzy"})) << last_error;
    ASSERT_TRUE(add({})) << last_error;
    ASSERT_EQ(::stat(list.c_str(), &after), 0);
    // A new file put in the list's place would have another inode number.
    EXPECT_EQ(before.st_ino, after.st_ino);
}

// What would not read back as the same one word is not added.
TEST_F(AddToWordList, SkipsEntriesThatAreNotOneWord)
{
    // #hash would read back as a comment, the second last of these without its blank, and the one
    // with a line feed as two words. Such entries are passed over and the call still succeeds.
    ASSERT_TRUE(add({"", "#hash", " lead", "two\nlines", "ok"})) << last_error;
    EXPECT_EQ(read_whole_file(list), "ok\n");
}

// A list that cannot be read or replaced is left as it was, with nothing
// left behind beside it; a FIFO in its place is refused at once.
TEST_F(AddToWordList, FailuresLeaveTheListAlone)
{
    // Opening a FIFO for reading normally waits for a writer, and none comes here, so an unchecked
    // open would hang the test.
    ASSERT_EQ(::mkfifo(list.c_str(), 0600), 0);
    EXPECT_FALSE(add({"lazzy"}));
    EXPECT_NE(last_error.find("not a regular file"), std::string::npos) << last_error;
    EXPECT_EQ(names_in_dir(), std::vector<std::string>{"USERDICT.SPL"});
    ::unlink(list.c_str());

    ASSERT_EQ(::mkdir(list.c_str(), 0700), 0);
    EXPECT_FALSE(add({"lazzy"}));
    EXPECT_EQ(names_in_dir(), std::vector<std::string>{"USERDICT.SPL"});
    ::rmdir(list.c_str());

    list = dir.path + "/no such dir/USERDICT.SPL";
    EXPECT_FALSE(add({"lazzy"}));
    EXPECT_NE(last_error.find(list), std::string::npos) << last_error;
    EXPECT_TRUE(names_in_dir().empty());
}

// A directory the user may not write: the new list cannot be made beside
// the old one, which keeps every word.
TEST_F(AddToWordList, UnwritableDirectoryKeepsTheOldList)
{
    if (::geteuid() == 0)
        GTEST_SKIP() << "root may write any directory";
    write_whole_file(list, "lazzy\n");
    ASSERT_EQ(::chmod(dir.path.c_str(), 0555), 0);
    // Not an ASSERT, whose early return would leave the directory read-only and keep the
    // ScratchDirectory from removing the list.
    EXPECT_FALSE(add({"frimble"}));
    ::chmod(dir.path.c_str(), 0755);
    EXPECT_EQ(read_whole_file(list), "lazzy\n");
    EXPECT_EQ(names_in_dir(), std::vector<std::string>{"USERDICT.SPL"});
}

}  // namespace
