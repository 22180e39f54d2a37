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

#include "files/file_menu.h"
#include "platform/key_input.h"
#include "platform/program_exit.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/document_name.h"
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
    macro_state = MacroState::recording;
    quit_command();
    EXPECT_STREQ(pending_message, "Can't quit while recording a macro.");
    EXPECT_EQ(macro_state, MacroState::recording) << "the recording goes on";
}

// A change that could not become a record for want of memory lives only in
// the edit buffer; Quit must still ask before it is lost.
TEST(FileMenu, QuitAsksWhenTheChangeIsOnlyInTheEditBuffer)
{
    ScenarioOptions o = with_files();
    run_scenario(o, "X");
    ASSERT_NE(buffer_dirty, 0);
    document_modified = false;
    pool_set_capacity(pool_total_bytes() - pool_free_bytes());  // nothing free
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
        flagged.remember_setup = 1;  // the hand-off turns it on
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

// ---------------------------------------------------------------------------
// The trailer attack

namespace {

// A received document whose settings trailer names a file of the user's as
// the print device and puts on F1 a macro that writes the document over
// another file.
std::string attacking_document()
{
    SetupRecord r = default_setup_record();
    std::memset(r.print_device, 0, sizeof r.print_device);
    std::strcpy(r.print_device, "victim.txt");
    const char keys[] = "\x1b"
                        "FWvictim2.txt\r";
    r.macro_starts[0] = 1;
    std::memcpy(r.macro_pool + 1, keys, sizeof keys);
    r.right_margin = 40;
    std::string file = "Dear user\r\n\x1a";
    file.append(reinterpret_cast<const char*>(&r), sizeof r);
    return file;
}

const std::string settings_question = "This document brings its own macros and print device. Use them? No Yes";

}  // namespace

// The print device and macros of a document's trailer were taken as they
// were: Print Begin would fill victim.txt with the printout, and F1 would
// write the document over victim2.txt. Now they are asked about, No being
// the default, on every path that reads a trailer.
TEST(TrailerAttack, DocumentCannotTakeOverThePrintDeviceAndMacrosUnasked)
{
    struct Case {
        const char* what;
        bool start_with_it;
        const char* reading;  // keys up to the question
    } cases[] = {
        {"start-up", true, ""},
        {"File Read", false, "<Esc>FRattack.txt<Enter>"},
        {"Transfer", false, "<Esc>FTattack.txt<Enter>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScenarioOptions o = with_files();
        write_file(o.directory + "/attack.txt", attacking_document());
        write_file(o.directory + "/victim2.txt", "precious");
        if (c.start_with_it)
            o.args = {"attack.txt"};
        ScenarioResult r = run_scenario(o, c.reading);
        EXPECT_TRUE(starts_with(message_row_text(r), settings_question)) << message_row_text(r);

        // The default answer: the print device and macros stay.
        r = run_scenario(o, std::string(c.reading) + "<Enter><F1>");
        EXPECT_EQ(document_lines(), (Lines{"Dear user", ""}));
        EXPECT_STREQ(setup.print_device, "LPT1:");
        EXPECT_EQ(int{setup.macro_starts[0]}, 0);
        EXPECT_EQ(int{setup.right_margin}, 40) << "the rest of the settings is taken";
        EXPECT_EQ(read_file(o.directory + "/victim2.txt"), "precious");

        // Yes takes them: what the user agreed to.
        r = run_scenario(o, std::string(c.reading) + "Y");
        EXPECT_STREQ(setup.print_device, "victim.txt");
        EXPECT_EQ(int{setup.macro_starts[0]}, 1);
    }
}

// File Insert takes no trailer at all, so it asks nothing.
TEST(TrailerAttack, InsertTakesNoSettings)
{
    ScenarioOptions o = with_files();
    write_file(o.directory + "/attack.txt", attacking_document());
    ScenarioResult r = run_scenario(o, "<Esc>FIattack.txt<Enter>");
    EXPECT_FALSE(starts_with(message_row_text(r), settings_question)) << message_row_text(r);
    EXPECT_EQ(document_lines(), (Lines{"Dear user", "", "one", "two", ""}));
    EXPECT_STREQ(setup.print_device, "LPT1:");
    EXPECT_EQ(int{setup.macro_starts[0]}, 0);
}

// ---------------------------------------------------------------------------
// A document read in part

// A document cut short when read (here: a line longer than 255 characters)
// was written over its own file after any edit, with no warning.
TEST(FileMenu, DocumentReadInPartAsksBeforeWritingOverItsFile)
{
    const std::string original = std::string(300, 'L') + "\r\nshort\r\n";
    auto cut_file = [&] {
        ScenarioOptions o = with_files();
        write_file(o.directory + "/a.txt", original);
        return o;
    };
    ScenarioOptions o = cut_file();
    ScenarioResult r = run_scenario(o, "");
    EXPECT_TRUE(starts_with(message_row_text(r), " Lines longer than 255 characters were cut ")) << message_row_text(r);

    o = cut_file();
    r = run_scenario(o, "X<Esc>FW<Enter>");
    EXPECT_TRUE(starts_with(message_row_text(r), "Only part of a.txt was read. Overwrite it? No Yes"))
        << message_row_text(r);

    // No (the default), Esc: nothing written; Write reports failure, so Quit
    // goes on too.
    for (const char* answer : {"<Enter>", "N", "<Esc>"}) {
        o = cut_file();
        r = run_scenario(o, std::string("X<Esc>FW<Enter>") + answer);
        EXPECT_EQ(read_file(o.directory + "/a.txt"), original) << answer;
        EXPECT_TRUE(document_modified || buffer_dirty != 0) << answer;
    }
    o = cut_file();
    r = run_scenario(o, "X<Esc>QY<Enter><Enter>");
    EXPECT_FALSE(r.exited);
    EXPECT_EQ(read_file(o.directory + "/a.txt"), original);

    // Yes writes, and asks no more.
    o = cut_file();
    run_scenario(o, "X<Esc>FW<Enter>Y");
    EXPECT_EQ(text_part(read_file(o.directory + "/a.txt")).substr(0, 1), "X");
    scenario_queue("Z<Esc>FW<Enter>");
    scenario_run_loop();
    EXPECT_EQ(text_part(read_file(o.directory + "/a.txt")).substr(0, 2), "XZ");

    // Another name needs no question; the file itself still does.
    o = cut_file();
    run_scenario(o, "X<Esc>FWcopy<Enter>");
    EXPECT_FALSE(document_modified);
    EXPECT_EQ(text_part(read_file(o.directory + "/copy.txt")).size(), 255u + 2 + 7 + 1);
    r = run_scenario(o, "X<Esc>FWcopy<Enter><Esc>FWa<Enter>");
    EXPECT_TRUE(starts_with(message_row_text(r), "Only part of a.txt was read. Overwrite it? No Yes"))
        << message_row_text(r);

    // Reading another file, or erasing the text, ends it.
    for (const char* keys : {"<Esc>FRb<Enter>", "<Esc>FTb<Enter>", "<Esc>FEY"}) {
        o = cut_file();
        run_scenario(o, std::string(keys) + "X<Esc>FWa<Enter>");
        EXPECT_EQ(text_part(read_file(o.directory + "/a.txt")).substr(0, 1), "X") << keys;
    }
}

// The emergency copy of such a document is written as usual.
TEST(FileMenu, DocumentReadInPartStillMakesItsSav)
{
    ScenarioOptions o = with_files();
    write_file(o.directory + "/a.txt", std::string(300, 'L') + "\r\n");
    run_scenario(o, "X");
    ASSERT_NE(program_hangup_hook, nullptr);
    program_hangup_hook();
    EXPECT_EQ(read_file(o.directory + "/a.SAV").substr(0, 2), "XL");
}

// ---------------------------------------------------------------------------
// What is not a regular file

TEST(FileMenu, PipesAreRefusedWithAMessage)
{
    alarm(20);  // reading a pipe used to wait for a writer for ever
    struct Case {
        const char* what;
        bool start_with_it;
        const char* keys;
    } cases[] = {
        {"start-up", true, ""},
        {"File Read", false, "<Esc>FRpipe.txt<Enter>"},
        {"Transfer", false, "<Esc>FTpipe.txt<Enter>"},
        {"File Insert", false, "<Esc>FIpipe.txt<Enter>"},
    };
    for (const Case& c : cases) {
        ScenarioOptions o = with_files();
        ASSERT_EQ(mkfifo((o.directory + "/pipe.txt").c_str(), 0644), 0);
        if (c.start_with_it)
            o.args = {"pipe.txt"};
        ScenarioResult r = run_scenario(o, c.keys);
        EXPECT_TRUE(starts_with(message_row_text(r), " Not a regular file ")) << c.what << ": " << message_row_text(r);
        EXPECT_GE(r.bells, 1) << c.what;
    }
    alarm(0);
}

TEST(FileMenu, OverlayFileThatIsAPipeIsRefused)
{
    alarm(20);
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    o.no_overlay_file = true;
    ASSERT_EQ(mkfifo((o.directory + "/QL.OVL").c_str(), 0644), 0);
    write_file(o.directory + "/a.txt", "one\r\n");
    o.args = {"a.txt"};
    ScenarioResult r = run_scenario(o, "");
    EXPECT_FALSE(r.exited);
    EXPECT_TRUE(starts_with(message_row_text(r), " Not a regular file: QL.OVL ")) << message_row_text(r);
    // Help and Setup Write do not wait on it either.
    r = run_scenario(o, "<Esc>?");
    EXPECT_TRUE(starts_with(message_row_text(r), " Overlay file missing -- no help available! "))
        << message_row_text(r);
    r = run_scenario(o, "<Esc>ASW");
    EXPECT_TRUE(starts_with(message_row_text(r), " QL.OVL not present or writable -- unable to save! "))
        << message_row_text(r);
    alarm(0);
}
