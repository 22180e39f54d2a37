// Which DICTNARY.SPL and ADDDICT.SPL files the checker reads.

#include "spell/dictionary_files.h"
#include "spell_test_support.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

// Runs the test body inside the scratch directory and goes back afterwards.
struct InDirectory {
    std::filesystem::path previous = std::filesystem::current_path();
    explicit InDirectory(const std::string& dir) { std::filesystem::current_path(dir); }
    ~InDirectory() { std::filesystem::current_path(previous); }
};

struct DictionaryFiles : ::testing::Test {
    ScratchDirectory scratch;
    std::string own = scratch.path + "/bin", work = scratch.path + "/work",
                shared = scratch.path + "/shared dir";
    void SetUp() override
    {
        for (const std::string& d : {own, work, shared}) std::filesystem::create_directory(d);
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
    std::vector<std::string> found =
        find_additions_word_lists(own, own + "/DICTNARY.SPL", path_value.c_str());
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
    std::vector<std::string> found =
        find_additions_word_lists(own, own + "/DICTNARY.SPL", path_value.c_str());
    EXPECT_EQ(found, (std::vector<std::string>{own + "/ADDDICT.SPL", shared + "/ADDDICT.SPL"}));

    // Finding none, it writes in the current directory.
    found = find_additions_word_lists(own, own + "/DICTNARY.SPL", "/nonexistent");
    EXPECT_EQ(found, (std::vector<std::string>{own + "/ADDDICT.SPL", "ADDDICT.SPL"}));

    // One in the current directory comes first for the editor.
    write_whole_file(work + "/DICTNARY.SPL", "#\n");
    found = find_additions_word_lists(own, own + "/DICTNARY.SPL", path_value.c_str());
    EXPECT_EQ(found, (std::vector<std::string>{own + "/ADDDICT.SPL", "ADDDICT.SPL"}));
}

}  // namespace
