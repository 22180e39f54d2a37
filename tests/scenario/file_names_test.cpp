// File names as Linux has them: names far longer than DOS allowed, kept
// whole from the command line and the prompts to the file opened; stored
// fields that refuse a name too long for them; name prompts that take only
// characters; and SPELL.EXE looked for where programs belong.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "files/file_menu.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/document_name.h"
#include "text/line_store.h"

namespace {

const char scrolled_mark = static_cast<char>(scrolled_text_mark);

// A folder whose path alone is longer than the 59 characters DOS names had.
std::string deep_folder()
{
    std::string folder = scenario_temp_dir() + "/" + std::string(70, 'f');
    EXPECT_EQ(mkdir(folder.c_str(), 0700), 0);
    return folder;
}

}  // namespace

TEST(LongFileNames, CommandLineNameOpensTheFileAndWriteWritesIt)
{
    std::string path = deep_folder() + "/letter.txt";
    write_file(path, "hello\r\n");
    ScenarioOptions o;
    o.args = {path};
    ScenarioResult r = run_scenario(o, "X<Esc>FW<Enter>");
    EXPECT_EQ(std::string(document_name), path);
    EXPECT_FALSE(starts_with(r.rows[24], "New File")) << r.rows[24];
    EXPECT_EQ(document_lines()[0], "Xello");  // overtype, the default
    EXPECT_TRUE(starts_with(read_file(path), "Xello\r\n")) << read_file(path);
    EXPECT_FALSE(document_modified) << "written";

    // Without an extension, the default one is added to the whole name.
    std::string bare = deep_folder() + "/notes";
    write_file(bare + ".txt", "notes\r\n");
    o.args = {bare};
    run_scenario(o, "");
    EXPECT_EQ(std::string(document_name), bare + ".txt");
    EXPECT_EQ(document_lines()[0], "notes");
}

TEST(LongFileNames, CommandLineNameTooLongToKeepWholeIsRefused)
{
    // The longest name taken still has room for its extension.
    ScenarioOptions o;
    o.args = {std::string(file_name_length_limit, 'n')};
    run_scenario(o, "");
    EXPECT_EQ(std::string(document_name), std::string(file_name_length_limit, 'n') + ".txt");

    std::memset(document_name, 0, sizeof document_name);
    o.args = {std::string(file_name_length_limit + 1, 'n')};
    ScenarioResult r = run_scenario(o, "");
    EXPECT_TRUE(starts_with(r.rows[24], "Name too long")) << r.rows[24];
    EXPECT_EQ(document_name[0], 0) << "no part of the name was taken";
}

TEST(LongFileNames, NameTypedAtAPromptIsKeptWhole)
{
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    std::string name(150, 'w');
    run_scenario(o, "Text<Esc>FW" + name + "<Enter>");
    EXPECT_EQ(std::string(document_name), name + ".txt");
    EXPECT_TRUE(starts_with(read_file(o.directory + "/" + name + ".txt"), "Text\r\n"));

    // Insert, whose name buffer was shorter still.
    std::string other(120, 'i');
    write_file(o.directory + "/" + other + ".txt", "inserted\r\n");
    run_scenario(o, "<Esc>FI" + other + "<Enter>");
    EXPECT_EQ(std::string(insert_file_name), other + ".txt");
    EXPECT_EQ(document_lines()[0], "inserted");
}

TEST(LongFileNames, NameWithCharactersBeyondAsciiIsWrittenUnderItsName)
{
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    run_scenario(o, "Text<Esc>FWcaf\xC3\xA9.txt<Enter>");
    EXPECT_EQ(std::string(document_name), "caf\xC3\xA9.txt");
    EXPECT_TRUE(starts_with(read_file(o.directory + "/caf\xC3\xA9.txt"), "Text\r\n"));
}

TEST(LongFileNames, EchoOfALongNameShowsItsEndWithTheCursor)
{
    std::string name;
    for (int i = 0; i < 15; i++)
        name += "abcdefghi/";
    ScenarioResult r = run_scenario({}, "<Esc>FW" + name);
    // "Write to File: " takes 15 columns; the other 65 show the mark and
    // the last 63 characters, with the cursor in the last column.
    EXPECT_EQ(r.rows[24], "Write to File: " + std::string(1, scrolled_mark) + name.substr(name.size() - 63) + " ");
    EXPECT_EQ(r.cursor_row, 25);
    EXPECT_EQ(r.cursor_column, 80);
}

TEST(LongFileNames, LongDefaultNameShowsItsEndAndLeavesRoomToType)
{
    std::string path = deep_folder() + "/letter.txt";
    ScenarioOptions o;
    o.args = {path};
    ScenarioResult r = run_scenario(o, "<Esc>FWab");
    // The prompt keeps 20 cells for the answer: "Write to File <", the
    // mark, the name's last 41 characters, ">: ", and the answer.
    std::string expected = "Write to File <" + std::string(1, scrolled_mark) + path.substr(path.size() - 41) + ">: ab";
    EXPECT_EQ(r.rows[24].substr(0, expected.size()), expected);
    EXPECT_EQ(r.cursor_column, static_cast<int>(expected.size()) + 1);
    // Enter keeps the whole name, not what was shown of it.
    run_scenario(o, "<Esc>FW<Enter>");
    EXPECT_EQ(std::string(document_name), path);
    EXPECT_TRUE(leads_somewhere(path));

    // On a narrow screen the prompt runs on to row 25 and keeps the room.
    o.columns = 40;
    r = run_scenario(o, "<Esc>FWab");
    std::string shown = "Write to File <" + std::string(1, scrolled_mark) + path.substr(path.size() - 41) + ">: ab";
    EXPECT_EQ(r.rows[23], shown.substr(0, 40));
    EXPECT_EQ(r.rows[24].substr(0, shown.size() - 40), shown.substr(40));
    EXPECT_EQ(r.cursor_row, 25);
    EXPECT_EQ(r.cursor_column, static_cast<int>(shown.size()) - 40 + 1);
}

TEST(LongFileNames, DefaultThatABreakAtAWordWouldCrowdIsShownUnbroken)
{
    // Whole, the name fits the two message rows of a narrow screen, but
    // broken before it onto row 25 it would leave the answer no room.
    std::string name = std::string(36, 'q') + ".txt";
    ScenarioOptions o;
    o.columns = 40;
    o.args = {name};
    ScenarioResult r = run_scenario(o, "<Esc>FWab");
    std::string shown = "Write to File <" + name + ">: ab";
    EXPECT_EQ(r.rows[23], shown.substr(0, 40));
    EXPECT_EQ(r.rows[24].substr(0, shown.size() - 40 + 1), shown.substr(40) + " ");
    EXPECT_EQ(r.cursor_column, static_cast<int>(shown.size()) - 40 + 1);
}

TEST(LongFileNames, DeviceNameLongerThanItsStoredFieldIsRefused)
{
    // The settings record keeps the device in 64 bytes: 63 characters,
    // the default extension included.
    struct Case {
        std::string typed;
        bool taken;
    } cases[] = {
        {std::string(59, 'p'), true},   // 59 + ".txt" = 63
        {std::string(60, 'p'), false},  // the extension would not fit
        {std::string(200, 'p'), false},
        {std::string(62, 'p') + ".", true},
    };
    for (const Case& c : cases) {
        ScenarioOptions o;
        o.directory = scenario_temp_dir();
        ScenarioResult r = run_scenario(o, "<Esc>FPD" + c.typed + "<Enter>");
        std::string device(setup.print_device, strnlen(setup.print_device, sizeof setup.print_device));
        if (c.taken) {
            EXPECT_TRUE(starts_with(device, c.typed)) << c.typed.size();
        } else {
            EXPECT_EQ(device, "LPT1:") << "the device stays as it was";
            EXPECT_TRUE(starts_with(r.rows[24], " Name too long ")) << r.rows[24];
            EXPECT_EQ(r.attributes[24][1], 0x70);
        }
    }
}

// ---------------------------------------------------------------------------
// Keys that are not characters at the name prompts

namespace {

struct NamePrompt {
    const char* command;  // name of the command, for the test's name
    const char* keys;     // the keys that open the prompt
    const char* prompt;   // what the message row shows before the name
};

// The name each prompt stored.
std::string stored_name(const std::string& command)
{
    if (command == "Insert")
        return insert_file_name;
    if (command == "PrintDevice")
        return std::string(setup.print_device, strnlen(setup.print_device, sizeof setup.print_device));
    return document_name;
}

void PrintTo(const NamePrompt& prompt, std::ostream* out)
{
    *out << prompt.command;
}

class NamePromptKeys : public testing::TestWithParam<NamePrompt> {};

}  // namespace

TEST_P(NamePromptKeys, KeysThatAreNotCharactersRingTheBellAndAreNotStored)
{
    const NamePrompt& p = GetParam();
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    const std::string typed = "ab<Left>c<F1><Up><Alt-X><S-F2><C-G><Del>d";
    ScenarioResult r = run_scenario(o, std::string(p.keys) + typed);
    EXPECT_EQ(r.bells, 7);
    std::string echo = std::string(p.prompt) + "abcd ";
    EXPECT_EQ(r.rows[24].substr(0, echo.size()), echo);

    run_scenario(o, std::string(p.keys) + typed + "<Enter>");
    EXPECT_EQ(stored_name(p.command), "abcd.txt");
}

// A name with characters beyond ASCII is kept whole in UTF-8; Backspace
// takes a whole character away and the echo shows one cell for each.
TEST_P(NamePromptKeys, CharactersBeyondAsciiAreTakenWhole)
{
    const NamePrompt& p = GetParam();
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    const std::string typed = "caf\xC3\xA9<Bksp>\xC3\xA9";
    ScenarioResult r = run_scenario(o, std::string(p.keys) + typed);
    EXPECT_EQ(r.bells, 0);
    std::string echo = std::string(p.prompt) + "caf\xC3\xA9 ";
    EXPECT_EQ(r.rows[24].substr(0, echo.size()), echo);

    run_scenario(o, std::string(p.keys) + typed + "<Enter>");
    EXPECT_EQ(stored_name(p.command), "caf\xC3\xA9.txt");
}

INSTANTIATE_TEST_SUITE_P(Prompts, NamePromptKeys,
                         testing::Values(NamePrompt{"Read", "<Esc>FR", "File to Read: "},
                                         NamePrompt{"Write", "<Esc>FW", "Write to File: "},
                                         NamePrompt{"Transfer", "<Esc>FT", "TRANSFER--File to Read: "},
                                         NamePrompt{"Insert", "<Esc>FI", "File to Insert: "},
                                         NamePrompt{"Spelling", "<Esc>FS", "Check spelling of File: "},
                                         NamePrompt{"PrintDevice", "<Esc>FPD", "Print to Device <LPT1:>: "}),
                         [](const testing::TestParamInfo<NamePrompt>& prompt) {
                             return std::string(prompt.param.command);
                         });

// ---------------------------------------------------------------------------
// Where SPELL.EXE is looked for

namespace {

// Runs File Spelling on letter.txt in a run folder that also holds a
// SPELL.EXE, with PATH set to `path` once the folder is made. Runs in a
// child process, since a checker that starts replaces the program: its
// status is 42 when the planted checker ran, 0 when the hand-off ended
// with "Couldn't run SPELL.EXE", 1 otherwise.
int hand_off_status(const std::string& folder, const std::string& path)
{
    write_file(folder + "/letter.txt", "Teh cat\r\n");
    write_file(folder + "/SPELL.EXE", "#!/bin/sh\necho ran > \"" + folder + "/ran\"\nexit 42\n");
    chmod((folder + "/SPELL.EXE").c_str(), 0755);
    std::fflush(nullptr);
    pid_t child = fork();
    if (child == 0) {
        ScenarioOptions o;
        o.directory = folder;
        o.args = {"letter.txt"};
        scenario_start(o);
        setenv("PATH", path.c_str(), 1);
        scenario_queue("<Esc>FS<Enter>");
        char name[] = "quillet";
        char letter[] = "letter.txt";
        char* argv[] = {name, letter, nullptr};
        startup_document(2, argv);
        ScenarioResult r = scenario_run_loop();
        _exit(starts_with(r.rows[24], " Couldn't run SPELL.EXE.  No spelling check performed. ") ? 0 : 1);
    }
    int status = 0;
    waitpid(child, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(SpellingCheckerSearch, APlantedCheckerInTheCurrentFolderIsNotRun)
{
    std::string elsewhere = scenario_temp_dir();
    for (std::string path :
         {elsewhere, ":" + elsewhere, elsewhere + ":", elsewhere + "::" + elsewhere, std::string()}) {
        std::string folder = scenario_temp_dir();
        EXPECT_EQ(hand_off_status(folder, path), 0) << "PATH=" << path;
        EXPECT_FALSE(leads_somewhere(folder + "/ran")) << "PATH=" << path;
    }
}

TEST(SpellingCheckerSearch, ACurrentFolderThatPathNamesIsSearched)
{
    std::string folder = scenario_temp_dir();
    EXPECT_EQ(hand_off_status(folder, "/nowhere:."), 42);
    EXPECT_TRUE(leads_somewhere(folder + "/ran"));

    folder = scenario_temp_dir();
    EXPECT_EQ(hand_off_status(folder, folder), 42);
    EXPECT_TRUE(leads_somewhere(folder + "/ran"));
}
