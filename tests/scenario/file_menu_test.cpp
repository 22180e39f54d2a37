// The FILE menu and Quit, run through the main loop: Read over a changed
// document, Write with and without a backup, Transfer keeping the paste
// buffer, Insert, Erase_memory, the Quit questions, and the failures of
// writing.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

#include "app/key_input.h"
#include "app/main_loop.h"
#include "app/settings.h"
#include "files/file_menu.h"
#include "screen/message_line.h"
#include "tests/support/scenario.h"
#include "text/line_store.h"
#include "text/memory_pool.h"

namespace {

using Lines = std::vector<std::string>;

// A run folder holding a.txt and b.txt; the program starts on a.txt.
ScenarioOptions with_files()
{
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    write_file(o.directory + "/a.txt", "one\r\ntwo\r\n");
    write_file(o.directory + "/b.txt", "bee\r\n");
    o.args = {"a.txt"};
    return o;
}

// The text part of a document file: up to and including the end mark.
std::string text_part(const std::string& file)
{
    size_t end = file.find('\x1a');
    return end == std::string::npos ? file : file.substr(0, end + 1);
}

std::string message_row_text(const ScenarioResult& r)
{
    return r.rows[24];
}

bool starts_with(const std::string& s, const std::string& prefix)
{
    return s.compare(0, prefix.size(), prefix) == 0;
}

}  // namespace

TEST(FileMenu, ReadOverAChangedDocumentAsksFirst)
{
    ScenarioOptions o = with_files();
    ScenarioResult r = run_scenario(o, "X<Esc>FR");
    EXPECT_TRUE(starts_with(message_row_text(r), "Read over changed file? No Yes")) << message_row_text(r);

    o = with_files();
    run_scenario(o, "X<Esc>FR<Enter>");
    EXPECT_EQ(document_lines(), (Lines{"Xne", "two", ""})) << "No is the default: nothing read";
    EXPECT_TRUE(document_modified);

    o = with_files();
    run_scenario(o, "X<Esc>FRYb.txt<Enter>");
    EXPECT_EQ(document_lines(), (Lines{"bee", ""}));
    EXPECT_STREQ(document_name, "b.txt");
    EXPECT_FALSE(document_modified);
}

TEST(FileMenu, ReadOfAnUnchangedDocumentOffersItsName)
{
    ScenarioOptions o = with_files();
    ScenarioResult r = run_scenario(o, "<Esc>FR");
    EXPECT_TRUE(starts_with(message_row_text(r), "File to Read <a.txt>: ")) << message_row_text(r);

    // The document is erased before the name is asked for.
    o = with_files();
    run_scenario(o, "<Esc>FR<Esc>");
    EXPECT_EQ(document_lines(), Lines{""});
    EXPECT_STREQ(document_name, "a.txt");

    o = with_files();
    run_scenario(o, "<Esc>FRb<Enter>");
    EXPECT_STREQ(document_name, "b.txt") << "the default extension is added";
    EXPECT_EQ(document_lines(), (Lines{"bee", ""}));
}

TEST(FileMenu, ReadOfAMissingFileBeginsANewDocument)
{
    ScenarioOptions o = with_files();
    ScenarioResult r = run_scenario(o, "<Esc>FRnotes<Enter>");
    EXPECT_TRUE(starts_with(message_row_text(r), "New File")) << message_row_text(r);
    EXPECT_STREQ(document_name, "notes.txt");
    EXPECT_EQ(document_lines(), Lines{""});

    scenario_queue("abc<Esc>FW<Enter>");
    r = scenario_run_loop();
    std::string file = read_file(o.directory + "/notes.txt");
    EXPECT_EQ(text_part(file), "abc\r\n\x1a");
    EXPECT_EQ(file.size(), 6u + 610u) << "Remember is on: the settings follow";
    EXPECT_FALSE(document_modified);
}

TEST(FileMenu, WriteWithAndWithoutBackup)
{
    // A run that ends at a prompt leaves it there; the commands themselves
    // run in scripts of their own.
    ScenarioOptions o = with_files();
    ScenarioResult r = run_scenario(o, "X<Esc>FW");
    EXPECT_TRUE(starts_with(message_row_text(r), "Write to File <a.txt>: ")) << message_row_text(r);

    o = with_files();
    run_scenario(o, "X<Esc>FW<Enter>");
    EXPECT_EQ(text_part(read_file(o.directory + "/a.txt")), "Xne\r\ntwo\r\n\x1a");
    EXPECT_NE(access((o.directory + "/a.BAK").c_str(), F_OK), 0);
    EXPECT_FALSE(document_modified);

    setup.create_backup = 1;
    scenario_queue("<C-Home>Y<Esc>FW<Enter>");
    scenario_run_loop();
    EXPECT_EQ(text_part(read_file(o.directory + "/a.BAK")), "Xne\r\ntwo\r\n\x1a");
    EXPECT_EQ(text_part(read_file(o.directory + "/a.txt")), "Yne\r\ntwo\r\n\x1a");

    // A new name given at the prompt becomes the document's name.
    scenario_queue("<Esc>FWcopy<Enter>");
    scenario_run_loop();
    EXPECT_STREQ(document_name, "copy.txt");
    EXPECT_EQ(text_part(read_file(o.directory + "/copy.txt")), "Yne\r\ntwo\r\n\x1a");
}

TEST(FileMenu, WriteThatCannotOpenShowsCannotWrite)
{
    ScenarioOptions o = with_files();
    ASSERT_EQ(mkdir((o.directory + "/d.txt").c_str(), 0755), 0);
    ScenarioResult r = run_scenario(o, "X<Esc>FWd<Enter>");
    EXPECT_TRUE(starts_with(message_row_text(r), " Cannot write to d.txt ")) << message_row_text(r);
    EXPECT_GE(r.bells, 1);
    EXPECT_EQ(document_lines(), (Lines{"Xne", "two", ""}));

    // Quit's Write fails the same way: the program goes on.
    scenario_queue("<Esc>QY<Enter>");
    r = scenario_run_loop();
    EXPECT_FALSE(r.exited);
    EXPECT_TRUE(starts_with(message_row_text(r), " Cannot write to d.txt ")) << message_row_text(r);
    EXPECT_TRUE(document_modified);
}

TEST(FileMenu, WriteErrorKeepsTheDocumentChanged)
{
    ScenarioOptions o = with_files();
    ASSERT_EQ(symlink("/dev/full", (o.directory + "/full.txt").c_str()), 0);
    ScenarioResult r = run_scenario(o, "X<Down><Esc>FWfull.txt<Enter>");
    EXPECT_TRUE(starts_with(message_row_text(r), " File write error! ")) << message_row_text(r);
    EXPECT_TRUE(document_modified);
    EXPECT_EQ(document_lines(), (Lines{"Xne", "two", ""}));
}

TEST(FileMenu, TransferSwitchesFilesAndKeepsThePasteBuffer)
{
    ScenarioOptions o = with_files();
    ScenarioResult r = run_scenario(o, "<Esc>D<Esc>FT");
    EXPECT_TRUE(starts_with(message_row_text(r), "TRANSFER--File to Read: ")) << message_row_text(r);

    o = with_files();
    run_scenario(o, "<Esc>D<Esc>FTb.txt<Enter>");
    EXPECT_STREQ(document_name, "b.txt");
    EXPECT_STREQ(other_file_name, "a.txt");
    EXPECT_EQ(document_lines(), (Lines{"bee", ""}));
    ASSERT_NE(paste_buffer, nullptr);
    EXPECT_STREQ(reinterpret_cast<const char*>(paste_buffer->text), "one");
    EXPECT_TRUE(line_store_consistent());

    // Text taken in one file is pasted into the other; the next Transfer
    // saves it first and offers the first name again.
    scenario_queue("<Esc>P");
    scenario_run_loop();
    ASSERT_TRUE(document_modified);
    Lines pasted = document_lines();
    EXPECT_EQ(pasted, (Lines{"one", "bee", ""}));

    o = with_files();
    r = run_scenario(o, "<Esc>D<Esc>FTb.txt<Enter><Esc>P<Esc>FT");
    EXPECT_TRUE(starts_with(message_row_text(r), "TRANSFER--Write to File <b.txt>: ")) << message_row_text(r);
    o = with_files();
    r = run_scenario(o, "<Esc>D<Esc>FTb.txt<Enter><Esc>P<Esc>FT<Enter>");
    EXPECT_TRUE(starts_with(message_row_text(r), "TRANSFER--File to Read <a.txt>: ")) << message_row_text(r);

    o = with_files();
    run_scenario(o, "<Esc>D<Esc>FTb.txt<Enter><Esc>P<Esc>FT<Enter><Enter>");
    EXPECT_STREQ(document_name, "a.txt");
    EXPECT_STREQ(other_file_name, "b.txt");
    EXPECT_EQ(document_lines(), (Lines{"one", "two", ""}));
    pasted.pop_back();
    std::string expected;
    for (const std::string& line : pasted)
        expected += line + "\r\n";
    EXPECT_EQ(text_part(read_file(o.directory + "/b.txt")), expected + "\x1a");
}

TEST(FileMenu, InsertOffersTheNameGivenLastTime)
{
    ScenarioOptions o = with_files();
    ScenarioResult r = run_scenario(o, "<Down><Esc>FI");
    EXPECT_TRUE(starts_with(message_row_text(r), "File to Insert: ")) << message_row_text(r);

    o = with_files();
    run_scenario(o, "<Down><Esc>FIb<Enter>");
    EXPECT_EQ(document_lines(), (Lines{"one", "bee", "", "two", ""}));
    EXPECT_TRUE(document_modified);
    EXPECT_STREQ(insert_file_name, "b.txt");
    EXPECT_STREQ(document_name, "a.txt");

    o = with_files();
    r = run_scenario(o, "<Down><Esc>FIb<Enter><Esc>FI");
    EXPECT_TRUE(starts_with(message_row_text(r), "File to Insert <b.txt>: ")) << message_row_text(r);

    // Enter takes the offered name; a missing file inserts nothing.
    o = with_files();
    run_scenario(o, "<Down><Esc>FIb<Enter><Esc>FI<Enter><Esc>FImissing<Enter>");
    EXPECT_EQ(document_lines(), (Lines{"one", "bee", "bee", "", "", "two", ""}));
}

TEST(FileMenu, EraseMemoryAsksAndKeepsTheName)
{
    ScenarioOptions o = with_files();
    ScenarioResult r = run_scenario(o, "<Esc>D<Esc>FE");
    EXPECT_TRUE(starts_with(message_row_text(r), "Erase ENTIRE Memory? No Yes")) << message_row_text(r);
    scenario_queue("<Enter>");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), (Lines{"one", "two", ""}));

    scenario_queue("<Esc>FEY");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), Lines{""});
    EXPECT_EQ(paste_buffer, nullptr);
    EXPECT_STREQ(document_name, "a.txt");
    EXPECT_FALSE(document_modified);
}

TEST(Quit, UnchangedDocumentEndsAtOnce)
{
    ScenarioOptions o = with_files();
    ScenarioResult r = run_scenario(o, "<Esc>Q");
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(r.rows[23], std::string(80, ' '));
    EXPECT_EQ(r.rows[24], std::string(80, ' '));
}

TEST(Quit, ChangedDocumentAsksToSave)
{
    ScenarioOptions o = with_files();
    ScenarioResult r = run_scenario(o, "X<Esc>Q");
    EXPECT_TRUE(starts_with(message_row_text(r), "Save file before quitting? Yes No")) << message_row_text(r);

    o = with_files();
    r = run_scenario(o, "X<Esc>QN");
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(read_file(o.directory + "/a.txt"), "one\r\ntwo\r\n") << "No: nothing written";

    o = with_files();
    r = run_scenario(o, "X<Esc>QY<Esc>");
    EXPECT_FALSE(r.exited) << "Esc at the name prompt: the program goes on";

    o = with_files();
    r = run_scenario(o, "X<Esc>Q<Esc>");
    EXPECT_FALSE(r.exited);
    EXPECT_TRUE(document_modified);

    o = with_files();
    r = run_scenario(o, "X<Esc>Q<Enter><Enter>");
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_EQ(text_part(read_file(o.directory + "/a.txt")), "Xne\r\ntwo\r\n\x1a");
}

TEST(Quit, NotWhileRecordingAMacro)
{
    scenario_start();
    macro_state = 1;
    quit_command();
    EXPECT_STREQ(pending_message, "Can't quit while recording a macro.");
    EXPECT_EQ(macro_state, 1) << "the recording goes on";
}

// A change that could not become a record for want of memory lives only in
// the edit buffer; Quit must still ask before it is lost.
TEST(FileMenu, QuitAsksWhenTheChangeIsOnlyInTheEditBuffer)
{
    ScenarioOptions o = with_files();
    run_scenario(o, "X");
    ASSERT_NE(buffer_dirty, 0);
    document_modified = false;
    pool_set_capacity(pool_total_bytes() - pool_free_bytes());   // nothing free
    scenario_queue("<Esc>Q");
    ScenarioResult r = scenario_run_loop();
    EXPECT_FALSE(r.exited);
    EXPECT_TRUE(starts_with(message_row_text(r), "Save file before quitting? Yes No")) << message_row_text(r);
}

// A file left flagged for the spelling checker (the checker never ran on
// it), read with File Read or Transfer: the flag goes no further.
TEST(FileMenu, ReadOfAFileStillFlaggedForSpellingDropsTheFlag)
{
    struct Case {
        int16_t spelling_state;
        int16_t remember_after;
        const char* keys;
    };
    const Case cases[] = {
        {0x11, 1, "<Esc>FRflagged.txt<Enter><Esc>FWout.txt<Enter>"},
        {0x01, 0, "<Esc>FRflagged.txt<Enter><Esc>FWout.txt<Enter>"},
        {0x11, 1, "<Esc>FTflagged.txt<Enter><Esc>FWout.txt<Enter>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        ScenarioOptions o = with_files();
        SetupRecord flagged = default_setup_record();
        flagged.spelling_state = c.spelling_state;
        flagged.remember_setup = 1;   // the hand-off turns it on
        std::string file = "Teh cat\r\n\x1a";
        file.append(reinterpret_cast<const char*>(&flagged), sizeof flagged);
        write_file(o.directory + "/flagged.txt", file);

        run_scenario(o, c.keys);
        EXPECT_EQ(document_lines(), (Lines{"Teh cat", ""}));
        EXPECT_EQ(int{setup.spelling_state}, 0);
        EXPECT_EQ(int{setup.remember_setup}, int{c.remember_after});
        std::string written = read_file(o.directory + "/out.txt");
        if (c.remember_after == 0) {
            EXPECT_EQ(written, "Teh cat\r\n\x1a");
        } else {
            ASSERT_EQ(written.size(), 10u + sizeof(SetupRecord));
            SetupRecord r;
            std::memcpy(&r, written.data() + 10, sizeof r);
            EXPECT_EQ(int{r.spelling_state}, 0) << "a plain Write hands nothing to the checker";
        }
    }
}
