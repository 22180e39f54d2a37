// The SETUP menu: BAK_file, Display (the setup information screen),
// Ext, Menu_delay, Remember and Write.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "app/main_loop.h"
#include "commands/help.h"
#include "commands/settings_file.h"
#include "commands/setup_menu.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/document_name.h"
#include "text/line_store.h"

namespace {

// Runs the SETUP menu on the keys; when they run out inside it, the screen
// is taken as it is then.
ScenarioResult run_setup(const std::string& keys)
{
    // The keys must be queued before the menu is called, because setup_menu reads them itself,
    // without the main loop. A script without a final answer therefore stops the menu at the
    // prompt it has reached.
    scenario_queue(keys);
    // Running out of keys throws out of the menu at the point where it waits, so nothing it would
    // do on leaving is done and the open prompt stays on the screen. Other exceptions still fail
    // the test.
    try {
        setup_menu();
    } catch (const HeadlessInputExhausted&) {
    }
    return scenario_snapshot();
}

// The screen while the setup information waits for its key.
ScenarioResult information_screen()
{
    // With no key queued after the d, the wait for a key throws and the information is still there
    // for the snapshot.
    return run_setup("d");
}

// Row r's text from the value column of an 80-column screen (column 44:
// label at 17, a tab to 40, four blanks).
std::string value_at(const ScenarioResult& r, int row)
{
    // Rows count from 1 here and positions from 0 in the string, so column 44 is index 43. A
    // 40-column row is shorter than that and substr would throw, so the tests on narrow screens
    // index the rows themselves.
    return trimmed(r.rows[row - 1].substr(43));
}

// A run folder holding the built QL.OVL byte for byte, as it is installed.
ScenarioOptions shipped_overlay(int columns)
{
    ScenarioOptions o;
    o.columns = columns;
    o.directory = scenario_temp_dir();
    o.no_overlay_file = true;  // the run keeps the file copied here
    // The environment variable, when set, takes precedence over the folder compiled in.
    const char* bin = std::getenv("QUILLET_BIN_DIR");
    std::string image = read_file(std::string(bin ? bin : QUILLET_BIN_DIR) + "/QL.OVL");
    // Throwing here makes a build without a usable overlay fail under its own message instead of
    // as a wrong margin or a wrong record later on.
    if (image.size() <= 850)
        throw std::runtime_error("no built QL.OVL");
    // The tests write to this copy in a fresh folder, so the built file stays as it is for the
    // next test.
    write_file(o.directory + "/QL.OVL", image);
    return o;
}

}  // namespace

// The prompt puts the answer that would change the setting first and highlights it, so Enter alone
// switches: off offers Yes, on offers No.
TEST(SetupBakFile, EnterTogglesTheSetting)
{
    scenario_start();
    ScenarioResult r = run_setup("b");
    EXPECT_EQ(r.rows[24].substr(0, 26), "Create .BAK files? Yes No ");
    // reversed() counts rows from 1, unlike r.rows: its row 25 is r.rows[24].
    EXPECT_EQ(reversed(r, 25).substr(0, 3), "Yes");

    run_setup("b<Enter>");
    // The unary plus passes a promoted temporary instead of the record's field itself, and makes a
    // character-sized field print as a number when the check fails.
    EXPECT_EQ(+setup.create_backup, 1);
    EXPECT_TRUE(document_modified);

    r = run_setup("b");
    EXPECT_EQ(r.rows[24].substr(0, 26), "Create .BAK files? No Yes ");
    EXPECT_EQ(reversed(r, 25).substr(0, 2), "No");
    run_setup("b<Enter>");
    EXPECT_EQ(+setup.create_backup, 0);
    // The answer has closed the prompt by now, so the message line must no longer hold any of it.
    r = scenario_snapshot();
    EXPECT_EQ(r.rows[24].find("BAK"), std::string::npos);
}

TEST(SetupMenu, ReachedFromTheAppearMenu)
{
    ScenarioResult r = run_scenario({}, "<Esc>AS");
    EXPECT_EQ(r.rows[24].substr(0, 54), "SETUP: BAK_file Display Ext Menu_delay Remember Write ");
    // Two trips through the menus in one script: the first switches the setting on, the second
    // shows it, so the information is seen to follow a change made through the menu.
    r = run_scenario({}, "<Esc>ASB<Enter><Esc>ASD");
    EXPECT_EQ(+setup.create_backup, 1);
    EXPECT_EQ(r.rows[0].substr(20, 17), "SETUP INFORMATION");
    EXPECT_EQ(value_at(r, 18), "On");
}

TEST(SetupBakFile, LettersAndEsc)
{
    // Y and N answer at once, without Enter, and set the value they name whichever answer is
    // offered first.
    scenario_start();
    run_setup("by");
    EXPECT_EQ(+setup.create_backup, 1);
    run_setup("bn");
    EXPECT_EQ(+setup.create_backup, 0);
    // Cleared by hand so that the check below sees what Esc does and not what the two answers
    // before it did.
    document_modified = false;
    run_setup("b<Esc>");
    EXPECT_EQ(+setup.create_backup, 0);
    EXPECT_FALSE(document_modified);
}

TEST(SetupRemember, DefaultOnOffersNoFirst)
{
    scenario_start();
    ScenarioResult r = run_setup("r");
    // The setting starts as on, so No comes first. The two Enters below take it to 0 and back to
    // 1, and Esc then leaves the 1 alone.
    EXPECT_EQ(r.rows[24].substr(0, 36), "Remember setup in each file? No Yes ");
    run_setup("r<Enter>");
    EXPECT_EQ(+setup.remember_setup, 0);
    run_setup("r<Enter>");
    EXPECT_EQ(+setup.remember_setup, 1);
    run_setup("r<Esc>");
    EXPECT_EQ(+setup.remember_setup, 1);
}

TEST(SetupExt, PromptAndEcho)
{
    scenario_start();
    // The script stops in the middle of the typing, so the line holds the prompt, the dot it
    // supplies and the two letters echoed so far.
    ScenarioResult r = run_setup("edo");
    EXPECT_EQ(r.rows[24].substr(0, 28), "Default file extension: .do ");
}

TEST(SetupExt, Cases)
{
    // The first letter of keys picks Ext from the menu and is not part of the name: "edoc" types
    // doc. In the backspace case two of the three erase d and o, and the third finds nothing left
    // and leaves the prompt as Esc does.
    struct Case {
        const char* keys;
        const char* extension;
        bool modified;
        int bells;
    } cases[] = {
        {"edoc<Enter>", "doc", true, 0},
        {"e<Enter>", "", true, 0},  // no default extension at all
        {"e<Esc>", "txt", false, 0},
        {"edo<Bksp><Bksp><Bksp>", "txt", false, 0},  // backspace past the start cancels
        {"eabcd<Enter>", "abc", true, 1},            // the fourth character is refused
    };
    for (const Case& c : cases) {
        scenario_start();
        document_modified = false;
        // Bells are compared as a difference, so rings from earlier cases do not count.
        int bells = headless_bell_count();
        run_setup(c.keys);
        EXPECT_STREQ(setup.default_extension, c.extension) << c.keys;
        EXPECT_EQ(document_modified, c.modified) << c.keys;
        EXPECT_EQ(headless_bell_count() - bells, c.bells) << c.keys;
        ScenarioResult r = scenario_snapshot();
        EXPECT_EQ(r.rows[24].find("Default"), std::string::npos) << c.keys;
        std::memcpy(setup.default_extension, "txt\0\0\0\0\0\0\0\0\0\0\0\0", 16);
    }
}

TEST(SetupExt, NewExtensionClearsTheWholeField)
{
    scenario_start();
    // The field is filled to its last byte, with no NUL. Storing just "ab" and a terminator would
    // leave z from byte 3 on, which the loop below would find.
    std::memset(setup.default_extension, 'z', sizeof setup.default_extension);
    run_setup("eab<Enter>");
    for (size_t i = 2; i < sizeof setup.default_extension; i++)
        EXPECT_EQ(+setup.default_extension[i], 0) << i;
}

// An arrow or function key typed at the prompt used to become part of the
// default extension, and so of every name given without one.
TEST(SetupExt, KeysThatAreNotCharactersRingTheBellAndAreNotStored)
{
    // Four of these keys are not characters, so four bells are due, while the d and the o around
    // them are kept.
    const std::string typed = "ed<Up><F1><Alt-X><C-G>o";
    scenario_start();
    int bells = headless_bell_count();
    ScenarioResult r = run_setup(typed);
    EXPECT_EQ(headless_bell_count() - bells, 4);
    EXPECT_EQ(r.rows[24].substr(0, 28), "Default file extension: .do ");

    // The first run was cut off inside the prompt to show the echo; a new start and the same keys
    // with Enter show what is stored.
    scenario_start();
    run_setup(typed + "<Enter>");
    EXPECT_STREQ(setup.default_extension, "do");
}

TEST(SetupMenuDelay, PromptShowsTheCurrentValue)
{
    scenario_start();
    setup.menu_delay = 500;
    ScenarioResult r = run_setup("m");
    EXPECT_EQ(r.rows[24].substr(0, 18), "Menu delay <500>: ");

    document_modified = false;
    r = run_setup("m250<Enter>");
    EXPECT_EQ(+setup.menu_delay, 250);
    // The confirmation stays on the message line after the menu has returned, where the other
    // settings leave it cleared.
    EXPECT_EQ(r.rows[24].substr(0, 22), "Menu delay set to 250 ");
    EXPECT_TRUE(document_modified);
}

TEST(SetupMenuDelay, ZeroEmptyAndEsc)
{
    scenario_start();
    // 77 is neither 0 nor the default of 500, so a value that was cleared or reset instead of kept
    // would show.
    setup.menu_delay = 77;
    run_setup("m<Esc>");
    EXPECT_EQ(+setup.menu_delay, 77);
    ScenarioResult r = scenario_snapshot();
    EXPECT_EQ(r.rows[24].find("Menu"), std::string::npos);

    // Enter without digits does not keep the value shown in the prompt, as it might seem to; Esc
    // is the key that does.
    run_setup("m<Enter>");  // no digits: 0
    EXPECT_EQ(+setup.menu_delay, 0);
    run_setup("m9999<Enter>");
    EXPECT_EQ(+setup.menu_delay, 9999);
}

TEST(SetupMenu, OtherKeysRestoreTheMessageLine)
{
    scenario_start();
    ScenarioResult r = run_setup("");
    EXPECT_EQ(r.rows[24].substr(0, 54), "SETUP: BAK_file Display Ext Menu_delay Remember Write ");
    r = run_setup("<Esc>");
    EXPECT_EQ(r.rows[24].find("SETUP"), std::string::npos);
}

TEST(SetupInformation, EveryRowOnAWideScreen)
{
    scenario_start();
    // A value other than the default shows that the row reads the record.
    setup.menu_delay = 321;
    ScenarioResult r = information_screen();
    EXPECT_EQ(r.rows[0].substr(20, 17), "SETUP INFORMATION");
    // Row 2 stays blank on a wide screen. The 22 entries then fill rows 3 to 24, and the prompt
    // for a key takes row 25.
    EXPECT_EQ(trimmed(r.rows[1]), "");
    struct Row {
        const char* label;
        const char* value;
    } rows[] = {
        {"Current filename:", ""},
        {"Current Line/Col:", "1/1"},
        {"Lines in file:", "1"},
        {"Insert mode:", "Off"},
        {"Appear Page Footer:", "2/Blank/2"},
        {"Appear Page Header:", "2/Blank/2"},
        {"Appear Page Indent:", "8 columns"},
        {"Appear Preview:", "Off"},
        {"Appear Page Length:", "66 lines"},
        {"Appear Page Spacing:", "Single"},
        {"Appear Page Wait:", "Off"},
        {"Appear Ruler On/Off:", "Off"},
        {"Appear Ruler Margin:", "column 65"},
        {"Appear Setup Menu_delay:", "321"},
        {"Appear Wrap:", "Off"},
        {"Create .BAK file:", "Off"},
        {"Remember Setup:", "On"},
        {"File Print Device:", "LPT1:"},
        {"Default extension:", "txt"},
        {"Typestyle:", "None"},
        {"Function keys:", ""},
        {"Paste buffer:", ""},
    };
    int row = 3;
    // The table is in screen order, and the row is counted along with it, so an entry added or
    // moved shifts the rows that the other tests pass to value_at. Columns are stored from 0 and
    // shown from 1: the margin of 64 reads as column 65.
    for (const Row& e : rows) {
        std::string text = r.rows[row - 1];
        EXPECT_EQ(text.substr(0, 16), std::string(16, ' ')) << e.label;
        EXPECT_EQ(text.substr(16, std::strlen(e.label)), e.label) << row;
        // Function keys and Paste buffer end their labels with tabs only:
        // their values start at columns 32 and 40.
        size_t column = row == 23 ? 31 : row == 24 ? 39 : 43;
        EXPECT_EQ(trimmed(text.substr(column)), e.value) << e.label;
        row++;
    }
    EXPECT_EQ(r.rows[24].substr(0, 28), "Type any key to continue... ");
}

TEST(SetupInformation, AnyKeyEndsIt)
{
    scenario_start();
    scenario_queue("dx");
    // Called without a catch, unlike run_setup: the x has to end the wait and let the menu return
    // by itself, or the exception fails the test.
    setup_menu();
    ScenarioResult r = scenario_snapshot();
    EXPECT_EQ(r.rows[0].find("SETUP"), std::string::npos);
    EXPECT_EQ(r.rows[24].find("Type any key"), std::string::npos);
    EXPECT_EQ(document_lines(), std::vector<std::string>{""});  // the key was used up
}

TEST(SetupInformation, ValuesFollowTheState)
{
    scenario_start();
    setup.insert_mode = 1;
    // Three lines, with the cursor moved back from index 5 to index 4 on the last one, which the
    // information shows as 3/5.
    scenario_queue("one<Enter>two<Enter>three<Left>");
    scenario_run_loop();
    std::strcpy(document_name, "LETTER.txt");
    setup.insert_mode = 1;
    setup.footer_above = 3;
    setup.footer_below = 4;
    std::strcpy(setup.footer_text, "Page \x15");
    setup.body_lines = 0;
    setup.line_spacing = 3;
    setup.right_margin = 9;
    setup.create_backup = 1;
    setup.remember_setup = 0;
    std::strcpy(setup.print_device, "COM2:");
    // A zero in the first byte makes the extension empty even though the rest of the old one still
    // follows it.
    setup.default_extension[0] = 0;
    document_typestyle = Typestyle::bold;
    // A start other than 0 marks a key as defined and is the place of its text in macro_pool. The
    // pool below holds a at 1, b at 3 and c at 5, each ended by a NUL, so the entries 0, 2 and 11
    // are listed as keys 1, 3 and 12.
    setup.macro_starts[0] = 1;
    setup.macro_starts[2] = 3;
    setup.macro_starts[11] = 5;
    std::memcpy(setup.macro_pool, "\0a\0b\0c", 7);
    unsigned char pasted[] = "  pasted text";
    // The two leading blanks come out as two dots inside the quotes.
    paste_buffer = make_line_of_bytes(pasted);
    ScenarioResult r = information_screen();
    EXPECT_EQ(value_at(r, 3), "LETTER.txt");
    EXPECT_EQ(value_at(r, 4), "3/5");
    EXPECT_EQ(value_at(r, 5), "3");
    EXPECT_EQ(value_at(r, 6), "On");
    EXPECT_EQ(value_at(r, 7), "3/\"Page \x15\"/4");
    EXPECT_EQ(value_at(r, 11), "None");
    EXPECT_EQ(value_at(r, 12), "Triple");
    EXPECT_EQ(value_at(r, 15), "column 10");
    EXPECT_EQ(value_at(r, 18), "On");
    EXPECT_EQ(value_at(r, 19), "Off");
    EXPECT_EQ(value_at(r, 20), "COM2:");
    EXPECT_EQ(value_at(r, 21), "");
    EXPECT_EQ(value_at(r, 22), "Bold");
    EXPECT_EQ(trimmed(r.rows[22].substr(31)), "1 3 12");
    EXPECT_EQ(trimmed(r.rows[23].substr(39)), "\"..pasted text\"");
}

TEST(SetupInformation, TypestyleAndSpacingWords)
{
    // The last case has a typestyle and a spacing outside the known ones: their values must stay
    // blank instead of showing some other word.
    struct Case {
        Typestyle typestyle;
        int16_t spacing;
        const char* style_word;
        const char* spacing_word;
    } cases[] = {
        {Typestyle::underline, 1, "Underline", "Single"},
        {Typestyle::bold, 2, "Bold", "Double"},
        {Typestyle::none, 3, "None", "Triple"},
        {static_cast<Typestyle>(0x1234), 7, "", ""},
    };
    for (const Case& c : cases) {
        scenario_start();
        document_typestyle = c.typestyle;
        setup.line_spacing = c.spacing;
        ScenarioResult r = information_screen();
        EXPECT_EQ(value_at(r, 22), c.style_word);
        EXPECT_EQ(value_at(r, 12), c.spacing_word);
    }
}

TEST(SetupInformation, NarrowScreen)
{
    ScenarioOptions o;
    o.columns = 40;
    scenario_start(o);
    ScenarioResult r = information_screen();
    EXPECT_EQ(r.rows[0].substr(0, 21), "    SETUP INFORMATION");
    // On the 23-row window the entries follow the title directly, so the
    // last one stays above the message line.
    EXPECT_EQ(r.rows[1].substr(0, 17), "Current filename:");
    // Here the 22 entries run from row 2 to row 23 and the prompt is on row 24, one row higher
    // than on a wide screen.
    EXPECT_EQ(r.rows[22].substr(0, 13), "Paste buffer:");
    EXPECT_EQ(r.rows[23].substr(0, 27), "Type any key to continue...");
}

TEST(ShowQuoted, LeadingBlanksAndCutting)
{
    // The header's value starts at column 44 after "2/": the quoted text
    // has columns 47 to 75 before it must be cut.
    struct Case {
        // Blanks and tabs at the start are replaced by one pair of dots, which uses up two of the
        // 29 columns. That is why the 40 letters after two blanks are cut to 27.
        std::string text;
        std::string shown;
    } cases[] = {
        {"", "2/Blank/2"},
        {"Title", "2/\"Title\"/2"},
        {"   Title", "2/\"..Title\"/2"},
        {" \t Title", "2/\"..Title\"/2"},
        {std::string(29, 'h'), "2/\"" + std::string(29, 'h') + "\"/2"},
        {std::string(30, 'h'), "2/\"" + std::string(29, 'h') + "..\"/2"},
        {std::string(80, 'h'), "2/\"" + std::string(29, 'h') + "..\"/2"},
        {"  " + std::string(40, 'h'), "2/\".." + std::string(27, 'h') + "..\"/2"},
    };
    for (const Case& c : cases) {
        scenario_start();
        // The copy below brings no terminator; the zeros put here first end the shorter texts.
        std::memset(setup.header_text, 0, sizeof setup.header_text);
        std::memcpy(setup.header_text, c.text.data(), c.text.size());
        ScenarioResult r = information_screen();
        // The longest form just fits: 29 letters in columns 47 to 75, the dots in 76 and 77, the
        // quote in 78 and "/2" in 79 and 80.
        EXPECT_EQ(value_at(r, 8), c.shown) << c.text;
    }
}

TEST(ShowQuoted, NarrowScreenCutsAtItsWidth)
{
    ScenarioOptions o;
    o.columns = 40;
    scenario_start(o);
    std::memset(setup.footer_text, 'f', 80);
    ScenarioResult r = information_screen();
    // The footer on row 6: its value from column 28, the quoted text in
    // columns 31 to 35.
    EXPECT_EQ(r.rows[5].substr(0, 19), "Appear Page Footer:");
    // Counted out, the five letters are followed by the dots in columns 36 and 37, the quote in 38
    // and "/2" in 39 and 40, the last column.
    EXPECT_EQ(r.rows[5].substr(27), "2/\"fffff..\"/2");
}

// Fields that come from a file need not hold their terminating NUL, and may
// hold bytes that put_char takes as control codes.
TEST(SetupInformation, DamagedFieldsStayInsideTheirBytes)
{
    scenario_start();
    std::memset(setup.default_extension, 'e', sizeof setup.default_extension);
    setup.line_spacing = 0x4141;  // "AA", the bytes after the extension
    std::memset(setup.print_device, 'p', sizeof setup.print_device);
    setup.menu_delay = 0x4242;  // "BB", the bytes after the device
    setup.right_margin = 30000;
    std::memset(setup.header_text, 'h', sizeof setup.header_text);
    std::memset(setup.footer_text, 'F', sizeof setup.footer_text);
    ScenarioResult r = information_screen();
    // Exactly the 16 bytes of the field: an A after them would come from the line spacing.
    EXPECT_EQ(value_at(r, 21), std::string(16, 'e'));
    EXPECT_EQ(r.rows[19].find('B'), std::string::npos);
    // From column 44 to column 80 there are 37 cells.
    EXPECT_EQ(value_at(r, 20), std::string(37, 'p'));  // cut at the screen's edge
    EXPECT_EQ(r.rows[7].find('F'), std::string::npos);
    EXPECT_EQ(value_at(r, 15), "column 255");  // the margin column the program can use
}

TEST(SetupInformation, ControlBytesShowAsOneCellEach)
{
    scenario_start();
    // The literal is split because a hexadecimal escape takes in every hex digit that follows it,
    // and d is one.
    std::strcpy(setup.header_text, "a\nb\a\tc\xFE"
                                   "d");
    int bells = headless_bell_count();
    ScenarioResult r = information_screen();
    std::string expected = "2/\"a\nb\a\tc";
    expected += static_cast<char>(0x7E);  // 0xFE is a typestyled character
    expected += "d\"/2";
    EXPECT_EQ(value_at(r, 8), expected);
    // The value starts at index 43 with 2, a slash and a quote; a, newline, b, bell, tab and c
    // fill 46 to 51, so the typestyled character is at 52.
    EXPECT_EQ(r.attributes[7][52], 0x01);  // shown with the highlight attribute
    EXPECT_EQ(headless_bell_count(), bells);
    // The newline in the header has not moved the output down: the next entry is still on its own
    // row.
    EXPECT_EQ(r.rows[8].substr(16, 19), "Appear Page Indent:");
    EXPECT_EQ(reversed(r, 9), "");
}

TEST(SetupWrite, OverwritesTheLastRecordBytesOfQlOvl)
{
    scenario_start(ScenarioOptions{.with_overlay = true});
    std::string path = scenario_snapshot().directory + "/QL.OVL";
    std::string before = read_file(path);
    ASSERT_GT(before.size(), 850u);
    setup.insert_mode = 1;
    scenario_queue("ab<Enter>cd");
    scenario_run_loop();
    setup.create_backup = 1;
    // Start 1 and the m at place 1 of the pool give one key a macro of a single character, so the
    // record written holds more than plain settings.
    setup.macro_starts[4] = 1;
    setup.macro_pool[1] = 'm';
    run_setup("w");
    std::string after = read_file(path);
    ASSERT_EQ(after.size(), before.size());
    // What precedes the last 610 bytes has to come through unchanged, and those 610 have to equal
    // the record in memory.
    size_t keep = before.size() - 610;
    EXPECT_EQ(after.compare(0, keep, before, 0, keep), 0);
    EXPECT_EQ(std::memcmp(after.data() + keep, &setup, 610), 0);
    // Write also puts the cursor's place into the record. The line counts from 1 and the column
    // from 0, so the place after "cd" on the second line is 2 and 2.
    EXPECT_EQ(+setup.saved_line, 2);
    EXPECT_EQ(+setup.saved_column, 2);
    EXPECT_STREQ(pending_message, "");
    ScenarioResult r = scenario_snapshot();
    EXPECT_EQ(r.rows[24].find("SETUP"), std::string::npos);
}

TEST(SetupWrite, FindsQlOvlAlongThePath)
{
    scenario_start();
    std::string path = scenario_snapshot().directory + "/QL.OVL";
    std::string elsewhere = scenario_temp_dir();
    // Once the current folder is one without the file, QL.OVL has to be found through the search
    // path. The last check shows that no new file was made here instead.
    ASSERT_EQ(chdir(elsewhere.c_str()), 0);
    setup.menu_delay = 1234;
    run_setup("w");
    std::string after = read_file(path);
    SetupRecord stored;
    // Without this check a short file would make the unsigned subtraction below wrap round.
    ASSERT_GE(after.size(), sizeof stored);
    std::memcpy(&stored, after.data() + after.size() - sizeof stored, sizeof stored);
    EXPECT_EQ(+stored.menu_delay, 1234);
    EXPECT_NE(access((elsewhere + "/QL.OVL").c_str(), F_OK), 0);
}

// An installed QL.OVL belongs to root: the user's own copy, help pages and
// all, goes to the XDG settings folder, and start-up takes it from there.
TEST(SetupWrite, ReadOnlyQlOvlGivesTheUsersOwnCopy)
{
    if (geteuid() == 0)
        GTEST_SKIP() << "root may write any file (the e2e install test runs this as nobody)";
    scenario_start(ScenarioOptions{.with_overlay = true});
    std::string dir = scenario_snapshot().directory;
    std::string before = read_file(dir + "/QL.OVL");
    ASSERT_EQ(chmod((dir + "/QL.OVL").c_str(), 0444), 0);
    std::string shared = scenario_temp_dir();
    // Moving the file needs write permission on the folders, not on the file, so it works after
    // the chmod. It also takes the file out of the run folder, leaving the one along PATH to be
    // found.
    ASSERT_EQ(rename((dir + "/QL.OVL").c_str(), (shared + "/QL.OVL").c_str()), 0);
    setenv("PATH", shared.c_str(), 1);
    setup.menu_delay = 4321;
    run_setup("w");
    EXPECT_STREQ(pending_message, "");
    std::string own = std::string(getenv("XDG_CONFIG_HOME")) + "/quillet/QL.OVL";
    std::string copy = read_file(own);
    ASSERT_EQ(copy.size(), before.size());
    EXPECT_EQ(copy.compare(0, before.size() - 610, before, 0, before.size() - 610), 0) << "help pages kept";
    SetupRecord stored;
    std::memcpy(&stored, copy.data() + copy.size() - sizeof stored, sizeof stored);
    EXPECT_EQ(+stored.menu_delay, 4321);
    EXPECT_EQ(read_file(shared + "/QL.OVL"), before);

    // Overwritten so that 4321 can come from nowhere but the file read by load_overlay.
    setup.menu_delay = 1;
    load_overlay();
    EXPECT_EQ(+setup.menu_delay, 4321) << "start-up takes the user's copy before PATH's";
}

TEST(SetupWrite, MissingQlOvl)
{
    ScenarioOptions o;
    o.no_overlay_file = true;
    scenario_start(o);
    std::string dir = scenario_snapshot().directory;
    // A failed save must say so and must not create a file holding nothing but the record.
    run_setup("w");
    EXPECT_STREQ(pending_message, "QL.OVL not present or writable -- unable to save!");
    EXPECT_NE(access((dir + "/QL.OVL").c_str(), F_OK), 0);
}

// The shipped QL.OVL used to carry the 80-column defaults as its record, so a
// 40-column screen started with its margin at column 65, off the screen.
TEST(ShippedOverlay, NarrowScreenStartsWithTheMarginOnTheScreen)
{
    scenario_start(shipped_overlay(40));
    EXPECT_EQ(+setup.right_margin, 34);
    EXPECT_EQ(+setup.menu_delay, 500);   // the built-in defaults are in force
    EXPECT_NE(help_page_offsets[1], 0);  // the help table is still read
    ScenarioResult r = information_screen();
    // On the narrow screen the entries start at row 2, so the margin, the thirteenth, is on row
    // 14. The stored 34 is shown as 35.
    EXPECT_EQ(trimmed(r.rows[13]), "Appear Ruler Margin:       column 35");
}

TEST(ShippedOverlay, SetupWriteStoresARecordTheNextStartUpLoads)
{
    scenario_start(shipped_overlay(40));
    std::string path = scenario_snapshot().directory + "/QL.OVL";
    std::string before = read_file(path);
    // Kept aside because the table in memory is cleared below, before it is read again.
    std::vector<uint16_t> table(help_page_offsets, help_page_offsets + 60);
    // Margin and delay differ from the 34 and 500 in force before, so finding them after the
    // restart means the stored record was loaded.
    setup.right_margin = 29;
    setup.menu_delay = 200;
    setup.macro_starts[0] = 1;
    setup.macro_pool[1] = 'm';
    run_setup("w");
    EXPECT_STREQ(pending_message, "");
    std::string after = read_file(path);
    ASSERT_EQ(after.size(), before.size());
    size_t keep = before.size() - 610;
    EXPECT_EQ(after.compare(0, keep, before, 0, keep), 0) << "the help pages and tables stay";

    // Memory is put back as before a start. Without this the checks after startup_prepare would
    // pass on values that had merely stayed there.
    setup = default_setup_record();
    std::memset(help_page_offsets, 0, sizeof help_page_offsets);
    startup_prepare();
    EXPECT_EQ(+setup.right_margin, 29);
    EXPECT_EQ(+setup.menu_delay, 200);
    EXPECT_EQ(+setup.macro_starts[0], 1);
    EXPECT_EQ(+setup.macro_pool[1], 'm');
    // The record went into its own place, not over the help-page tables.
    EXPECT_EQ(std::vector<uint16_t>(help_page_offsets, help_page_offsets + 60), table);
    // With no key to read, show_help throws once it waits for one, and its page is still on the
    // screen for the snapshot.
    scenario_queue("");
    try {
        show_help(23);
    } catch (const HeadlessInputExhausted&) {
    }
    ScenarioResult r = scenario_snapshot();
    // rfind with position 0 matches at the start of the row alone. The right page here means that
    // the table and the help text in the file still fit each other after the write.
    EXPECT_EQ(r.rows[0].rfind("MARGIN", 0), 0u) << r.rows[0];
    EXPECT_NE(r.rows[0].find("page 23"), std::string::npos) << r.rows[0];
}
