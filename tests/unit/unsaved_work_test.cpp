// Unsaved work written out when the program is made to end: the name it
// gets, never overwriting a file, and nothing written without changes.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "app/main_loop.h"
#include "files/unsaved_work.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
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
    EXPECT_EQ(bytes.substr(0, 24), "Dear Sir,\r\n\r\nyours\r\n\x1a" "QL1");
    EXPECT_STREQ(document_name, name.c_str());   // the document keeps its name
}

TEST(UnsavedWork, AnUnnamedDocumentGoesToQuilletSav)
{
    scenario_start();
    document_name[0] = 0;
    use_document({"draft"});
    load_line(cursor_line);
    edit_buffer[5] = '!';
    buffer_dirty = 1;   // typed into the line, not yet written back
    const char* saved = save_unsaved_work();
    ASSERT_NE(saved, nullptr);
    EXPECT_STREQ(saved, "QUILLET.SAV");
    EXPECT_EQ(read_file("QUILLET.SAV").substr(0, 9), "draft!\r\n\x1a");
}
