// Reading the plain word lists DICTNARY.SPL and ADDDICT.SPL.

#include "spell/word_list_file.h"
#include "spell_test_support.h"

#include <gtest/gtest.h>

namespace {

TEST(WordListFile, SkipsCommentsAndBlankLinesAndTakesCrLf)
{
    std::vector<std::string> words;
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

}  // namespace
