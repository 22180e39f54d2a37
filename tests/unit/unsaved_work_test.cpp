// Unsaved work written out when the program is made to end: the name it
// gets, never overwriting a file, nothing written without changes, the
// places tried in turn, never a part of a file, and the line that says
// where the work went.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "files/unsaved_work.h"
#include "platform/program_exit.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "text/document_name.h"
#include "text/line_store.h"

TEST(UnsavedWork, NothingIsWrittenWithoutChanges)
{
    scenario_start();
    std::strcpy(document_name, "LETTER.txt");
    use_document({"text"});
    EXPECT_EQ(save_unsaved_work(), nullptr);
    EXPECT_NE(access("LETTER.SAV", F_OK), 0);
}

TEST(UnsavedWork, SavedBesideTheDocumentWithoutOverwriting)
{
    scenario_start();
    std::string dir = scenario_temp_dir();
    std::string name = dir + "/LETTER.txt";
    std::strcpy(document_name, name.c_str());
    use_document({"Dear Sir,", "", "yours"});
    document_modified = true;
    write_file(dir + "/LETTER.SAV", "older work");

    const char* saved = save_unsaved_work();
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(std::string(saved), dir + "/LETTER1.SAV");
    EXPECT_EQ(read_file(dir + "/LETTER.SAV"), "older work");
    std::string bytes = read_file(dir + "/LETTER1.SAV");
    EXPECT_EQ(bytes.substr(0, 24), "Dear Sir,\r\n\r\nyours\r\n\x1a"
                                   "QL1");
    EXPECT_STREQ(document_name, name.c_str());  // the document keeps its name
}

TEST(UnsavedWork, AnUnnamedDocumentGoesToQuilletSav)
{
    scenario_start();
    document_name[0] = 0;
    use_document({"draft"});
    load_line(cursor_line);
    edit_buffer[5] = '!';
    buffer_dirty = 1;  // typed into the line, not yet written back
    const char* saved = save_unsaved_work();
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved, "QUILLET.SAV");
    EXPECT_EQ(read_file("QUILLET.SAV").substr(0, 9), "draft!\r\n\x1a");
}

namespace {

// Files in a folder whose names start with prefix (hidden ones too).
std::vector<std::string> files_starting(const std::string& folder, const std::string& prefix)
{
    std::vector<std::string> found;
    DIR* d = opendir(folder.c_str());
    if (d == nullptr)
        return found;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.compare(0, prefix.size(), prefix) == 0 || n.compare(0, prefix.size() + 1, "." + prefix) == 0)
            found.push_back(n);
    }
    closedir(d);
    return found;
}

// The private folders the save makes in /tmp, with what they hold.
std::vector<std::string> private_saves(const std::string& prefix)
{
    std::vector<std::string> found;
    DIR* d = opendir("/tmp");
    if (d == nullptr)
        return found;
    while (dirent* e = readdir(d)) {
        std::string n = e->d_name;
        if (n.size() == 14 && n.compare(0, 8, "quillet-") == 0)
            for (const std::string& f : files_starting("/tmp/" + n, prefix))
                found.push_back("/tmp/" + n + "/" + f);
    }
    closedir(d);
    return found;
}

}  // namespace

// Read-only folders are out of reach of a test run as root, which may write
// anywhere: a folder that is gone refuses new files from root too.
TEST(UnsavedWork, AFolderThatCannotTakeItGivesWayToTheNext)
{
    enum Place { document_folder, working_folder, home_folder, private_folder };
    struct Case {
        bool document_folder_gone;
        bool working_folder_gone;
        const char* home;  // "ok", "gone" or nullptr (not set)
        Place want;
    };
    const Case cases[] = {
        {false, false, "ok", document_folder}, {true, false, "ok", working_folder},
        {true, true, "ok", home_folder},       {true, true, "gone", private_folder},
        {true, true, nullptr, private_folder}, {false, true, "gone", document_folder},
    };
    scenario_start();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "document folder gone " << c.document_folder_gone << ", working folder gone "
                                        << c.working_folder_gone << ", HOME " << (c.home ? c.home : "unset"));
        std::string documents = scenario_temp_dir();
        std::string working = scenario_temp_dir();
        std::string home = scenario_temp_dir();
        std::string folder = c.document_folder_gone ? documents + "/gone" : documents;
        std::strcpy(document_name, (folder + "/LETTER.txt").c_str());
        ASSERT_EQ(chdir(working.c_str()), 0);
        if (c.working_folder_gone) {
            ASSERT_EQ(rmdir(working.c_str()), 0);
        }
        if (c.home == nullptr)
            unsetenv("HOME");
        else
            setenv("HOME", std::string(c.home).compare("ok") == 0 ? home.c_str() : (home + "/gone").c_str(), 1);
        use_document({"Dear Sir,", "yours"});
        document_modified = true;

        const char* saved = save_unsaved_work();
        ASSERT_NE(saved, nullptr);
        std::string path = saved;
        switch (c.want) {
        case document_folder: EXPECT_EQ(path, documents + "/LETTER.SAV"); break;
        case working_folder:
            EXPECT_EQ(path, "LETTER.SAV");
            path = working + "/LETTER.SAV";
            break;
        case home_folder: EXPECT_EQ(path, home + "/LETTER.SAV"); break;
        case private_folder: {
            ASSERT_EQ(path.compare(0, 13, "/tmp/quillet-"), 0) << path;
            EXPECT_EQ(path.substr(path.size() - 11), "/LETTER.SAV");
            struct stat st;
            ASSERT_EQ(stat(path.substr(0, path.size() - 11).c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & 0777, 0700u) << "the folder is the user's alone";
            break;
        }
        }
        EXPECT_EQ(read_file(path).substr(0, 19), "Dear Sir,\r\nyours\r\n\x1a");
        // Nothing half-made is left where the save was tried.
        EXPECT_EQ(files_starting(documents, "LETTER.SAV").size(), c.want == document_folder ? 1u : 0u);
        EXPECT_EQ(files_starting(home, "LETTER").size(), c.want == home_folder ? 1u : 0u);
        if (c.want == private_folder) {
            unlink(path.c_str());
            rmdir(path.substr(0, path.size() - 11).c_str());
        }
        ASSERT_EQ(chdir("/"), 0);
    }
}

// A full disk (here: a file-size limit, which every folder shares) cut the
// .SAV short and left it so. A save is complete or absent: when no place
// takes it whole, none keeps a part of it, and the user is told.
TEST(UnsavedWork, AWriteThatFailsEverywhereLeavesNoPartAndSaysSo)
{
    scenario_start();
    std::string documents = scenario_temp_dir();
    std::string home = scenario_temp_dir();
    setenv("HOME", home.c_str(), 1);
    ASSERT_EQ(chdir(documents.c_str()), 0);
    std::strcpy(document_name, (documents + "/FSIZETEST.txt").c_str());
    Lines lines(200, "a line of text that makes the document larger than the limit");
    use_document(lines);
    document_modified = true;
    exit_message[0] = 0;

    struct rlimit old_limit;
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old_limit), 0);
    struct rlimit limit = old_limit;
    limit.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limit), 0);
    keep_unsaved_work();
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &old_limit), 0);

    EXPECT_STREQ(exit_message, "Unsaved work could not be written: File too large\n");
    EXPECT_TRUE(files_starting(documents, "FSIZETEST").empty());
    EXPECT_TRUE(files_starting(home, "FSIZETEST").empty());
    EXPECT_TRUE(private_saves("FSIZETEST").empty());
    EXPECT_TRUE(document_modified);
}

TEST(UnsavedWork, TheLineForStandardErrorSaysWhere)
{
    scenario_start();
    std::string dir = scenario_temp_dir();
    std::strcpy(document_name, (dir + "/NOTES.txt").c_str());
    use_document({"notes"});
    exit_message[0] = 0;
    keep_unsaved_work();
    EXPECT_STREQ(exit_message, "") << "nothing to save, nothing to say";
    document_modified = true;
    keep_unsaved_work();
    EXPECT_EQ(std::string(exit_message), "Unsaved work written to " + dir + "/NOTES.SAV\n");
}
