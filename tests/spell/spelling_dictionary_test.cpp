// Which words the checker questions, with Hunspell's en_US and its own lists.

#include "spell/spelling_dictionary.h"
#include "spell/word_list_file.h"
#include "spell_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Opens the dictionary before a test and closes it after. GoogleTest builds a new fixture object
// for each test, so words accepted in one test are unknown again in the next.
struct SpellingDictionaryTest : ::testing::Test {
    SpellingDictionary dictionary;
    void SetUp() override
    {
        std::string error;
        // A failed ASSERT here keeps the test body from running, while TearDown still runs and
        // closes the dictionary.
        ASSERT_TRUE(open_spelling_dictionary(dictionary, hunspell_directories(""), error)) << error;
    }
    void TearDown() override
    {
        close_spelling_dictionary(dictionary);
    }
    bool questionable(const char* word)
    {
        return is_questionable_word(dictionary, word);
    }
};

TEST_F(SpellingDictionaryTest, QuestionsUnknownWordsOnly)
{
    for (const char* word :
         {"hello", "Hello", "HELLO", "don't", "'hello'", "dogs'", "1st", "22nd", "123", "007", "''", "'"})
        EXPECT_FALSE(questionable(word)) << word;
    // Digits alone or in an ordinal such as 22nd pass, but digits joined to other letters do not;
    // hELLO is questioned although hello, Hello and HELLO pass.
    for (const char* word : {"teh", "recieve", "wrold", "abc123", "1abc", "hELLO", "'teh'"})
        EXPECT_TRUE(questionable(word)) << word;
}

TEST_F(SpellingDictionaryTest, AcceptsListedWordsInTheirCapitalisedForms)
{
    ASSERT_TRUE(questionable("zorblax"));
    // One entry comes in quotes and is accepted below without them; the entry of two apostrophes
    // holds no letters and must do no harm.
    add_accepted_words(dictionary, {"zorblax", "Frimbleton", "'quuxly'", "''"});
    for (const char* word : {"zorblax", "Zorblax", "ZORBLAX", "Frimbleton", "FRIMBLETON", "quuxly"})
        EXPECT_FALSE(questionable(word)) << word;
    // Capitals in an entry are binding: zorblax also covers Zorblax and ZORBLAX, while Frimbleton
    // covers itself and FRIMBLETON but not the lower-case form.
    EXPECT_TRUE(questionable("frimbleton"));
}

TEST_F(SpellingDictionaryTest, TakesUtf8WordsAndTypographicApostrophes)
{
    // E2 80 99 is the typographic apostrophe in UTF-8; inside a word, around it and after it, it
    // has to count like the ASCII one.
    for (const char* word :
         {"don\xE2\x80\x99t", "hello\xE2\x80\x99", "\xE2\x80\x99hello\xE2\x80\x99", "dogs\xE2\x80\x99"})
        EXPECT_FALSE(questionable(word)) << word;
    ASSERT_TRUE(questionable("K\xC3\xA4se"));
    add_accepted_words(dictionary, {"K\xC3\xA4se", "\xC3\xA9t\xC3\xA9"});
    // Capitals must be formed by character, not by byte: C3 A4 becomes C3 84 in the all-capitals
    // form, and C3 A9 becomes C3 89 in the capitalised one.
    for (const char* word : {"K\xC3\xA4se", "K\xC3\x84SE", "\xC3\xA9t\xC3\xA9", "\xC3\x89t\xC3\xA9"})
        EXPECT_FALSE(questionable(word)) << word;
    EXPECT_TRUE(questionable("\xE6\x97\xA5\xE6\x9C\xAC"));
}

// A dictionary in another encoding than UTF-8 (its .aff file's SET) gets
// the words converted; a word it has no room for is questionable.
TEST(SpellingDictionary, WordsAreConvertedToTheDictionarysEncoding)
{
    ScratchDirectory scratch;
    write_whole_file(scratch.path + "/xx_XX.aff", "SET ISO8859-1\n");
    // The leading 2 is the entry count. E4 is one byte in ISO 8859-1 for the letter that the
    // checked word below spells as C3 A4, so the lookup succeeds only after conversion.
    write_whole_file(scratch.path + "/xx_XX.dic", "2\nK\xE4se\nHund\n");
    SpellingDictionary dictionary;
    std::string error;
    ASSERT_TRUE(open_spelling_dictionary(dictionary, {scratch.path}, "xx_XX", error)) << error;
    EXPECT_FALSE(is_questionable_word(dictionary, "K\xC3\xA4se"));
    EXPECT_FALSE(is_questionable_word(dictionary, "Hund"));
    EXPECT_TRUE(is_questionable_word(dictionary, "Kase"));
    EXPECT_TRUE(is_questionable_word(dictionary, "\xE6\x97\xA5\xE6\x9C\xAC"));
    // The first word fits ISO 8859-1, its capital as the byte D6, and is accepted once added; the
    // second has no byte there, so adding it changes nothing.
    add_accepted_words(dictionary, {"\xC3\x96l", "\xE6\x97\xA5"});
    EXPECT_FALSE(is_questionable_word(dictionary, "\xC3\x96l"));
    EXPECT_TRUE(is_questionable_word(dictionary, "\xE6\x97\xA5"));
    close_spelling_dictionary(dictionary);
}

TEST_F(SpellingDictionaryTest, ShippedListCoversWordsHunspellLacks)
{
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(read_word_list(SPELL_WORD_LIST_PATH, words, error)) << error;
    // These samples are looked up before the list is added, which shows that Hunspell itself does
    // not accept them.
    for (const char* word : {"txconfig", "Tabulex", "typestyle"})
        EXPECT_TRUE(questionable(word)) << word;
    add_accepted_words(dictionary, words);
    for (const std::string& word : words)
        EXPECT_FALSE(questionable(word.c_str())) << word;
    EXPECT_FALSE(questionable("Txconfig"));
}

TEST(SpellingDictionary, MissingHunspellDictionaryIsReported)
{
    ScratchDirectory scratch;
    SpellingDictionary dictionary;
    std::string error;
    EXPECT_FALSE(open_spelling_dictionary(dictionary, {scratch.path + "/none"}, error));
    EXPECT_NE(error.find("en_US"), std::string::npos) << error;
    EXPECT_NE(error.find(scratch.path + "/none"), std::string::npos) << error;
    EXPECT_EQ(dictionary.hunspell, nullptr);

    // Files that are there but hold no dictionary are not taken either.
    write_whole_file(scratch.path + "/en_US.aff", "");
    write_whole_file(scratch.path + "/en_US.dic", "0\n");
    EXPECT_FALSE(open_spelling_dictionary(dictionary, {scratch.path}, error));
    EXPECT_NE(error.find("not usable"), std::string::npos) << error;
}

TEST(SpellingDictionary, FirstDirectoryWithTheDictionaryWins)
{
    ScratchDirectory scratch;
    SpellingDictionary dictionary;
    std::string error;
    // The empty scratch directory comes first and is passed over. The test needs en_US installed
    // in /usr/share/hunspell, and the later myspell directory must not win.
    ASSERT_TRUE(
        open_spelling_dictionary(dictionary, {scratch.path, "/usr/share/hunspell", "/usr/share/myspell"}, error))
        << error;
    EXPECT_EQ(dictionary.affix_path, "/usr/share/hunspell/en_US.aff");
    close_spelling_dictionary(dictionary);
}

}  // namespace

// The language comes from the locale when Hunspell has its dictionary.
TEST(SpellingLanguage, TheLocalesWhenItsDictionaryIsInstalled)
{
    ScratchDirectory scratch;
    write_whole_file(scratch.path + "/de_DE.aff", "SET UTF-8\n");
    write_whole_file(scratch.path + "/de_DE.dic", "1\nHund\n");
    write_whole_file(scratch.path + "/fr_FR.aff", "SET UTF-8\n");  // no .dic
    struct Case {
        const char* lc_all;
        const char* lc_messages;
        const char* lang;
        const char* language;
    };
    // The values are tried in the order of the fields. In the second case de_DE@euro wins over
    // en_GB and loses its @ part; empty strings are passed over like unset ones. A value with
    // other parts, such as ../de_DE or de_DE_x, falls back to en_US.
    const Case cases[] = {
        {nullptr, nullptr, "de_DE.UTF-8", "de_DE"}, {nullptr, "de_DE@euro", "en_GB.UTF-8", "de_DE"},
        {"de_DE", "en_GB", "en_GB", "de_DE"},       {"", "", "de_DE.ISO-8859-1", "de_DE"},
        {nullptr, "fr_FR.UTF-8", "de_DE", "en_US"},  // the first one set decides; fr_FR lacks its .dic
        {nullptr, nullptr, "en_GB.UTF-8", "en_US"},  // not installed here
        {nullptr, nullptr, "C", "en_US"},           {nullptr, nullptr, "POSIX", "en_US"},
        {nullptr, nullptr, nullptr, "en_US"},       {nullptr, nullptr, "../de_DE", "en_US"},
        {nullptr, nullptr, "de_DE_x", "en_US"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(spelling_language(c.lc_all, c.lc_messages, c.lang, scratch.path), c.language)
            << (c.lc_all ? c.lc_all : "-") << " " << (c.lc_messages ? c.lc_messages : "-") << " "
            << (c.lang ? c.lang : "-");

    SpellingDictionary dictionary;
    std::string error;
    ASSERT_TRUE(open_spelling_dictionary(dictionary, {scratch.path}, "de_DE", error)) << error;
    EXPECT_FALSE(is_questionable_word(dictionary, "Hund"));
    EXPECT_TRUE(is_questionable_word(dictionary, "Katze"));
    close_spelling_dictionary(dictionary);
}
