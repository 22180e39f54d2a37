// The new file that takes the marked document back to the word processor.

#include "spell/marked_file.h"
#include "spell/marked_copy_name.h"
#include "spell_test_support.h"

#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <sys/stat.h>

namespace {

// Of the document's name only the part up to and including the last slash survives; file name and
// extension are dropped. Without a slash the template is relative to the current directory.
TEST(MarkedFile, NameBesideTheDocumentWithAnExtension)
{
    EXPECT_EQ(marked_file_template("letter.txt"), "SPLXXXXXX.TMP");
    EXPECT_EQ(marked_file_template("docs/my letter.txt"), "docs/SPLXXXXXX.TMP");
    EXPECT_EQ(marked_file_template("/a/b/c"), "/a/b/SPLXXXXXX.TMP");
}

TEST(MarkedFile, TooLongForTheEditorGoesToTheCurrentDirectory)
{
    // The name "SPLXXXXXX.TMP" takes 13 characters behind the directory.
    const std::size_t fits = editor_name_limit - 13;
    // With its slash this directory is exactly fits characters long, so 13 more land on
    // editor_name_limit itself, which is still allowed. The directory in longer has one character
    // more and is dropped from the template.
    std::string longest = std::string(fits - 1, 'd') + "/";
    EXPECT_EQ(marked_file_template(longest + "x.txt"), longest + "SPLXXXXXX.TMP");
    EXPECT_EQ((longest + "SPLXXXXXX.TMP").size(), editor_name_limit);
    std::string longer = std::string(fits, 'd') + "/";
    EXPECT_EQ(marked_file_template(longer + "x.txt"), "SPLXXXXXX.TMP");
    // Far longer than DOS names: still beside the document.
    std::string deep = std::string(100, 'd') + "/";
    EXPECT_EQ(marked_file_template(deep + "x.txt"), deep + "SPLXXXXXX.TMP");
}

TEST(MarkedFile, WritesANewFileWithTheContents)
{
    ScratchDirectory scratch;
    std::string document = scratch.path + "/my letter.txt";
    write_whole_file(document, "old");
    // The explicit length carries the bytes behind the NUL into the string; built from the bare
    // literal it would end after 8 bytes, and a writer that stops at a NUL would go unnoticed.
    std::string contents("a\x10teh\r\n\x1A\0trailer", 15);
    std::string error;
    // Two calls for one document must give two files, so that a later copy cannot overwrite an
    // earlier one.
    std::string first = write_marked_file(document, contents, error);
    std::string second = write_marked_file(document, contents, error);
    ASSERT_FALSE(first.empty()) << error;
    ASSERT_FALSE(second.empty()) << error;
    EXPECT_NE(first, second);
    for (const std::string& name : {first, second}) {
        EXPECT_EQ(name.substr(0, scratch.path.size() + 4), scratch.path + "/SPL");
        EXPECT_EQ(name.substr(name.size() - 4), ".TMP");
        EXPECT_EQ(read_whole_file(name), contents);
        struct stat info {};
        ASSERT_EQ(::stat(name.c_str(), &info), 0);
        // The mask drops the file type bits that st_mode also holds; what is left must let the
        // owner alone read and write.
        EXPECT_EQ(info.st_mode & 0777, 0600u);
    }
    EXPECT_EQ(read_whole_file(document), "old");
}

// The word processor deletes the first of the two names it is started with
// only when that name has the shape the marked copy gets here.
TEST(MarkedFile, NameHasTheShapeTheEditorRecognises)
{
    ScratchDirectory scratch;
    std::string error;
    std::string name = write_marked_file(scratch.path + "/letter.txt", "x", error);
    ASSERT_FALSE(name.empty()) << error;
    std::string base = name.substr(scratch.path.size() + 1);
    const std::string prefix = marked_copy_prefix, suffix = marked_copy_suffix;
    // A wrong length has to stop the test here, because the substr calls below count on it and
    // throw when a start position lies past the end.
    ASSERT_EQ(base.size(), prefix.size() + marked_copy_random_length + suffix.size()) << base;
    EXPECT_EQ(base.substr(0, prefix.size()), prefix);
    EXPECT_EQ(base.substr(base.size() - suffix.size()), suffix);
    for (char c : base.substr(prefix.size(), marked_copy_random_length))
        EXPECT_TRUE(std::isalnum(static_cast<unsigned char>(c))) << base;
}

TEST(MarkedFile, ReportsADirectoryThatCannotTakeIt)
{
    ScratchDirectory scratch;
    std::string error;
    // The directory "gone" is never created, so no file can be made in it. Failure shows as an
    // empty name, with the reason in error.
    std::string name = write_marked_file(scratch.path + "/gone/letter.txt", "x", error);
    EXPECT_EQ(name, "");
    EXPECT_NE(error.find("gone"), std::string::npos) << error;
}

}  // namespace
