// The spelling round trip from the word processor's side: the SPELL
// correction mode on marked files as the checker hands them back (Ignore,
// Change, Add_to_Dictionary, ExitSpell, Esc), the start with one or two
// arguments, and File Spelling up to the hand-off.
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
#include "platform/headless_backend.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

using Lines = std::vector<std::string>;

const std::string spell_menu = "SPELL: Ignore Change Add_to_Dictionary ExitSpell";

// Text with '^' standing for the mark byte 0x10.
std::string marked(std::string text)
{
    for (char& c : text)
        if (c == '^')
            c = '\x10';
    return text;
}

// A file as the checker writes it: the text (with '^' for marks), the end
// mark, and the settings record with the hand-off flag.
std::string checked_file(const std::string& text, int16_t spelling_state = 1)
{
    SetupRecord r = default_setup_record();
    r.spelling_state = spelling_state;
    r.remember_setup = 1;  // File Spelling turns it on for the hand-off
    r.saved_line = 1;
    r.saved_column = 0;
    std::string file = marked(text) + "\x1a";
    file.append(reinterpret_cast<const char*>(&r), sizeof r);
    return file;
}

// The name the checker gives its marked copy (see spell/marked_copy_name.h).
const std::string checked_name = "SPLa1B2c3.TMP";

// A run folder holding the checked file; the program starts as the
// checker starts it: the checked file, then the document's own name.
ScenarioOptions returning(const std::string& text, int16_t spelling_state = 1)
{
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    write_file(o.directory + "/" + checked_name, checked_file(text, spelling_state));
    o.args = {checked_name, "letter.txt"};
    return o;
}

// As run_scenario, with PATH set to `path` once the run folder is made.
ScenarioResult run_with_path(const ScenarioOptions& o, const std::string& script, const std::string& path)
{
    scenario_start(o);
    setenv("PATH", path.c_str(), 1);
    scenario_queue(script);
    std::vector<std::string> args = {"quillet"};
    args.insert(args.end(), o.args.begin(), o.args.end());
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    try {
        startup_document(static_cast<int>(args.size()), argv.data());
    } catch (const HeadlessInputExhausted&) {
        return scenario_snapshot();
    }
    return scenario_run_loop();
}

bool in_spell_menu(const ScenarioResult& r)
{
    return starts_with(r.rows[24], spell_menu);
}

// The columns (1-based) of row 1 shown in reverse video.
std::vector<int> reversed_columns(const ScenarioResult& r, int row = 1)
{
    std::vector<int> columns;
    for (size_t c = 0; c < r.attributes[row - 1].size(); c++)
        if (r.attributes[row - 1][c] == 0x70)
            columns.push_back(static_cast<int>(c) + 1);
    return columns;
}

bool has_marks()
{
    for (const std::string& line : document_lines())
        for (char c : line)
            if ((c & 0x7F) == 0x10)
                return true;
    return false;
}

// The settings record at the end of a written document.
SetupRecord trailer_of(const std::string& file)
{
    SetupRecord r{};
    if (file.size() >= sizeof r)
        std::memcpy(&r, file.data() + file.size() - sizeof r, sizeof r);
    return r;
}

}  // namespace

// ---------------------------------------------------------------------------
// The correction mode

TEST(SpellingCorrection, FirstMarkedWordIsOfferedHighlighted)
{
    ScenarioResult r = run_scenario(returning("A ^teh cat\r\n"), "");
    EXPECT_TRUE(in_spell_menu(r)) << r.rows[24];
    EXPECT_EQ(r.rows[0].substr(0, 10), "A \x10teh cat");
    EXPECT_EQ(reversed_columns(r), (std::vector<int>{4, 5, 6})) << "the word, not the mark";
    EXPECT_EQ(cursor_line, first_line);
    EXPECT_EQ(cursor_column, 6) << "just behind the word";
}

TEST(SpellingCorrection, OneIgnoreHandlesEveryOccurrence)
{
    ScenarioResult r = run_scenario(returning("^teh cat ^teh\r\nand ^teh.\r\n"), "I");
    EXPECT_FALSE(in_spell_menu(r)) << "the menu comes once: " << r.rows[24];
    EXPECT_EQ(document_lines(), (Lines{"teh cat teh", "and teh.", ""}));
    EXPECT_FALSE(document_modified) << "removing marks is no change";
    EXPECT_EQ(r.cursor_row, 1);
    EXPECT_EQ(r.cursor_column, 1);
    EXPECT_STREQ(document_name, "letter.txt");
}

TEST(SpellingCorrection, IgnoreLeavesALongerMarkedWordMarked)
{
    // "teh" must not take the start of "tehran" (nor "teh's") with it.
    ScenarioOptions o = returning("^teh ^tehran ^teh's ^teh\r\n^Teh, ^teh9\r\n");
    ScenarioResult r = run_scenario(o, "I");
    ASSERT_TRUE(in_spell_menu(r)) << r.rows[24];
    EXPECT_EQ(document_lines(), (Lines{marked("teh ^tehran ^teh's teh"), marked("Teh, ^teh9"), ""}));
    EXPECT_EQ(reversed_columns(r), (std::vector<int>{6, 7, 8, 9, 10, 11})) << "tehran comes next";

    r = run_scenario(returning("^teh ^tehran ^teh's ^teh\r\n^Teh, ^teh9\r\n"), "IIII");
    EXPECT_FALSE(in_spell_menu(r)) << r.rows[24];
    EXPECT_EQ(document_lines(), (Lines{"teh tehran teh's teh", "Teh, teh9", ""}));
}

TEST(SpellingCorrection, ChangeReplacesEveryOccurrenceAndCounts)
{
    ScenarioResult r = run_scenario(returning("^teh cat, ^teh.\r\n^teh\r\n"), "Cthe<Enter>");
    EXPECT_FALSE(in_spell_menu(r)) << r.rows[24];
    EXPECT_EQ(document_lines(), (Lines{"the cat, the.", "the", ""}));
    EXPECT_TRUE(document_modified);

    // The answer may be longer or shorter, and hold the word itself.
    r = run_scenario(returning("^wrd ^wrd ^x\r\n"), "Cwords wrd<Enter>Cy<Enter>");
    EXPECT_EQ(document_lines(), (Lines{"words wrd words wrd y", ""}));
    EXPECT_TRUE(document_modified);
}

TEST(SpellingCorrection, EachCorrectionIsUndoneOnItsOwn)
{
    run_scenario(returning("^wrd ^x\r\n"), "Cword<Enter>I");
    EXPECT_EQ(document_lines(), (Lines{"word x", ""}));
    run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{marked("word ^x"), ""})) << "the removed mark comes back";
    run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{marked("^wrd ^x"), ""}));
    run_keys("<Esc>2<C-Y>");
    EXPECT_EQ(document_lines(), (Lines{"word x", ""}));
}

TEST(SpellingCorrection, ChangeWithNoAnswerOffersTheWordAgain)
{
    for (const char* script : {"C<Enter>", "C<Esc>"}) {
        ScenarioResult r = run_scenario(returning("^teh ^teh\r\n"), script);
        EXPECT_TRUE(in_spell_menu(r)) << script << ": " << r.rows[24];
        EXPECT_EQ(reversed_columns(r), (std::vector<int>{2, 3, 4})) << script;
        EXPECT_EQ(document_lines(), (Lines{marked("^teh ^teh"), ""})) << script;
    }
    ScenarioResult r = run_scenario(returning("^teh ^teh\r\n"), "C<Enter>I");
    EXPECT_FALSE(in_spell_menu(r));
    EXPECT_EQ(document_lines(), (Lines{"teh teh", ""}));
    EXPECT_FALSE(document_modified) << "nothing was changed";
}

TEST(SpellingCorrection, ChangeThenIgnoreStillCountsAsChanged)
{
    ScenarioResult r = run_scenario(returning("^teh ^dgo\r\n"), "Cthe<Enter>I");
    EXPECT_EQ(document_lines(), (Lines{"the dgo", ""}));
    EXPECT_TRUE(document_modified);
}

TEST(SpellingCorrection, ExitSpellAtTheFirstWordRemovesEveryMark)
{
    ScenarioResult r = run_scenario(returning("^teh ^cat\r\n\r\n^dgo ^tehran\r\n"), "E");
    EXPECT_FALSE(in_spell_menu(r)) << r.rows[24];
    EXPECT_EQ(document_lines(), (Lines{"teh cat", "", "dgo tehran", ""}));
    EXPECT_FALSE(document_modified);
    EXPECT_EQ(r.cursor_row, 1);
    EXPECT_EQ(r.cursor_column, 1);

    // After a Change, ExitSpell keeps the change and its count.
    r = run_scenario(returning("^teh ^cat\r\n"), "Cthe<Enter>E");
    EXPECT_EQ(document_lines(), (Lines{"the cat", ""}));
    EXPECT_TRUE(document_modified);
}

TEST(SpellingCorrection, EscOffersTheSameWordAgain)
{
    ScenarioResult r = run_scenario(returning("^teh ^dgo\r\n"), "<Esc>");
    EXPECT_TRUE(in_spell_menu(r));
    EXPECT_EQ(reversed_columns(r), (std::vector<int>{2, 3, 4}));
    r = run_scenario(returning("^teh ^dgo\r\n"), "<Esc>I");
    EXPECT_TRUE(in_spell_menu(r));
    EXPECT_EQ(reversed_columns(r), (std::vector<int>{6, 7, 8})) << "then the next word";
}

TEST(SpellingCorrection, EscTypedDuringTheReplacementsStopsThem)
{
    // The Esc is taken by the replacements, not by the next menu: nothing
    // is replaced and the same word comes again.
    ScenarioResult r = run_scenario(returning("^teh ^teh ^dgo\r\n"), "I<Esc>");
    EXPECT_TRUE(in_spell_menu(r)) << r.rows[24];
    EXPECT_EQ(document_lines(), (Lines{marked("^teh ^teh ^dgo"), ""}));
    EXPECT_EQ(reversed_columns(r), (std::vector<int>{2, 3, 4}));
    EXPECT_STREQ(pending_message, "Escape detected -- no more changes made.");

    r = run_scenario(returning("^teh ^teh ^dgo\r\n"), "I<Esc>II");
    EXPECT_FALSE(in_spell_menu(r)) << r.rows[24];
    EXPECT_EQ(document_lines(), (Lines{"teh teh dgo", ""}));
    EXPECT_EQ(r.rows[24].substr(0, 42), " Escape detected -- no more changes made. ") << "shown once editing starts";
}

TEST(SpellingCorrection, WordEndsBeforePunctuationAndKeepsApostrophes)
{
    struct {
        const char* text;
        std::vector<int> highlighted;
        int cursor_column;
        Lines after_change;  // Change to "X"
    } cases[] = {
        {"^teh, cat\r\n", {2, 3, 4}, 4, {"X, cat", ""}},
        {"^teh.\r\n", {2, 3, 4}, 4, {"X.", ""}},
        {"a ^don't go\r\n", {4, 5, 6, 7, 8}, 8, {"a X go", ""}},
        {"^rock'n'roll!\r\n", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, 12, {"X!", ""}},
        {"^teh\r\n", {2, 3, 4}, 4, {"X", ""}},
    };
    for (auto& c : cases) {
        ScenarioResult r = run_scenario(returning(c.text), "");
        EXPECT_EQ(reversed_columns(r), c.highlighted) << c.text;
        EXPECT_EQ(cursor_column, c.cursor_column) << c.text;
        run_scenario(returning(c.text), "CX<Enter>");
        EXPECT_EQ(document_lines(), c.after_change) << c.text;
    }
}

// The checker hands back a UTF-8 document with its marks before words of
// any script: each is offered whole (its characters, not its bytes),
// ignored, changed and added as UTF-8.
TEST(SpellingCorrection, Utf8WordsAreWalkedIgnoredChangedAndAdded)
{
    const std::string text = "A ^K\xC3\xA4se, ^K\xC3\xA4se ^na\xC3\xAFve ^teh\xE2\x80\x99s\r\n";
    ScenarioResult r = run_scenario(returning(text), "");
    ASSERT_TRUE(in_spell_menu(r)) << r.rows[24];
    EXPECT_EQ(reversed_columns(r), (std::vector<int>{4, 5, 6, 7})) << "four characters, not five bytes";
    EXPECT_EQ(cursor_column, 7);

    ScenarioOptions o = returning(text);
    r = run_scenario(o, "IAA");
    EXPECT_FALSE(in_spell_menu(r)) << r.rows[24];
    EXPECT_EQ(document_lines(), (Lines{"A K\xC3\xA4se, K\xC3\xA4se na\xC3\xAFve teh\xE2\x80\x99s", ""}));
    EXPECT_EQ(read_file(o.directory + "/ADDDICT.SPL"), "na\xC3\xAFve\r\nteh\xE2\x80\x99s\r\n");
    EXPECT_FALSE(document_modified);

    run_scenario(returning(text), "Ccheese<Enter>II");
    EXPECT_EQ(document_lines(), (Lines{"A cheese, cheese na\xC3\xAFve teh\xE2\x80\x99s", ""}));
    EXPECT_TRUE(document_modified);
}

TEST(SpellingCorrection, ReplacementTakesTheMarksTypestyle)
{
    // The checker puts the mark inside the bold run that covers the word.
    ScenarioResult r = run_scenario(returning("\\<^teh\\> ^cat\r\n"), "CThe<Enter>I");
    EXPECT_FALSE(in_spell_menu(r));
    EXPECT_EQ(document_lines(), (Lines{"\xD4\xE8\xE5 cat", ""}));
    EXPECT_TRUE(document_modified);

    run_scenario(returning("\\<^teh\\> ^cat\r\n"), "II");
    EXPECT_EQ(document_lines(), (Lines{"\xF4\xE5\xE8 cat", ""})) << "Ignore keeps the bold word bold";
}

TEST(SpellingCorrection, MarksOutsideTheWindowAreBroughtIntoView)
{
    std::string text;
    for (int i = 1; i <= 60; i++)
        text += i == 45 ? "line ^teh\r\n" : "line\r\n";
    ScenarioResult r = run_scenario(returning(text), "");
    ASSERT_TRUE(in_spell_menu(r));
    int row = window_row(cursor_line);
    ASSERT_GT(row, 0);
    EXPECT_EQ(r.rows[row - 1].substr(0, 9), "line \x10teh");
    EXPECT_EQ(reversed_columns(r, row), (std::vector<int>{7, 8, 9}));

    r = run_scenario(returning(text), "I");
    EXPECT_FALSE(has_marks());
    EXPECT_EQ(cursor_line, first_line) << "back to the start when done";
    EXPECT_EQ(r.rows[0].substr(0, 5), "line ");
}

TEST(SpellingCorrection, RememberSettingComesBackFromTheHandOff)
{
    // Bit 4 of the hand-off word holds Remember as it was before File
    // Spelling turned it on.
    run_scenario(returning("^teh\r\n", 1), "");
    EXPECT_EQ(int{setup.remember_setup}, 0);
    EXPECT_EQ(int{setup.spelling_state}, 0);

    run_scenario(returning("^teh\r\n", 17), "");
    EXPECT_EQ(int{setup.remember_setup}, 1);
    EXPECT_EQ(int{setup.spelling_state}, 0);

    // With Remember off again, the next plain Write writes no settings.
    ScenarioOptions o = returning("^teh\r\n", 1);
    run_scenario(o, "Cthe<Enter>");
    // (Queued apart: an Esc typed ahead would stop the change.)
    scenario_queue("<Esc>FW<Enter>");
    scenario_run_loop();
    EXPECT_EQ(read_file(o.directory + "/letter.txt"), "the\r\n\x1a");
}

TEST(SpellingCorrection, OneOrTwoArgumentsOnTheWayBack)
{
    // Two: the checked file is deleted and the second name becomes the
    // document's, with the default extension.
    ScenarioOptions o = returning("^teh\r\n");
    o.args = {checked_name, "letter"};
    run_scenario(o, "I");
    EXPECT_FALSE(leads_somewhere(o.directory + "/" + checked_name));
    EXPECT_STREQ(document_name, "letter.txt");
    EXPECT_EQ(document_lines(), (Lines{"teh", ""}));

    // One: the document keeps that file's name and nothing is deleted.
    o = returning("^teh\r\n");
    o.args = {checked_name};
    ScenarioResult r = run_scenario(o, "");
    EXPECT_TRUE(in_spell_menu(r));
    EXPECT_TRUE(leads_somewhere(o.directory + "/" + checked_name));
    EXPECT_EQ(std::string(document_name), checked_name);

    // A file without the hand-off flag is an ordinary document: no
    // correction mode, and nothing is deleted either.
    o = returning("^teh\r\n", 0);
    r = run_scenario(o, "");
    EXPECT_FALSE(in_spell_menu(r));
    EXPECT_TRUE(leads_somewhere(o.directory + "/" + checked_name));
    EXPECT_EQ(std::string(document_name), checked_name);

    // A document the checker found nothing in comes back unmarked.
    o = returning("all good\r\n");
    r = run_scenario(o, "");
    EXPECT_FALSE(in_spell_menu(r));
    EXPECT_FALSE(document_modified);
    EXPECT_EQ(document_lines(), (Lines{"all good", ""}));
    EXPECT_STREQ(document_name, "letter.txt");
}

// `quillet A B` deleted A whenever A's trailer still carried the hand-off
// flag, which a finished spelling run leaves on disk: typing two names, as
// with other editors, destroyed a document. Only the checker's own copy
// (its name pattern, a file of the user's, the flag) goes now.
TEST(SpellingCorrection, FirstOfTwoNamesIsDeletedOnlyWhenItIsTheCheckersCopy)
{
    struct Case {
        const char* what;
        std::string first;  // file name given first
        int16_t spelling_state;
        bool link;     // the name is a symbolic link to the flagged file
        bool foreign;  // the file is somebody else's
        bool deleted;
    } cases[] = {
        {"the checker's copy", checked_name, 1, false, false, true},
        {"a flagged document", "notes.txt", 17, false, false, false},
        {"a flagged document named almost like a copy", "SPLa1B2c.TMP", 1, false, false, false},
        {"another character in the copy's pattern", "SPLa1B2c-.TMP", 1, false, false, false},
        {"a copy's name without the flag", checked_name, 0, false, false, false},
        {"a copy's name leading elsewhere", checked_name, 1, true, false, false},
        {"a copy's name on somebody else's file", checked_name, 1, false, true, false},
    };
    for (const Case& c : cases) {
        if (c.foreign && geteuid() != 0)
            continue;  // only the super-user can give a file away
        SCOPED_TRACE(c.what);
        ScenarioOptions o;
        o.directory = scenario_temp_dir();
        std::string file = checked_file("^teh\r\n", c.spelling_state);
        if (c.link) {
            write_file(o.directory + "/elsewhere.txt", file);
            ASSERT_EQ(symlink("elsewhere.txt", (o.directory + "/" + c.first).c_str()), 0);
        } else {
            write_file(o.directory + "/" + c.first, file);
        }
        if (c.foreign) {
            ASSERT_EQ(chown((o.directory + "/" + c.first).c_str(), 4321, 4321), 0);
        }
        o.args = {c.first, "letter.txt"};
        run_scenario(o, "I");
        struct stat st;
        EXPECT_EQ(lstat((o.directory + "/" + c.first).c_str(), &st) != 0, c.deleted);
        EXPECT_EQ(std::string(document_name), c.deleted ? "letter.txt" : c.first);
        if (c.link) {
            EXPECT_TRUE(leads_somewhere(o.directory + "/elsewhere.txt"));
        }
    }
}

// The flag stayed in the trailer of the document's own file once the
// correction mode was over; it is cleared there now.
TEST(SpellingCorrection, EndClearsTheHandOffFlagOfTheDocumentsFile)
{
    struct Case {
        int16_t spelling_state;  // as File Spelling wrote it into letter.txt
        bool trailer_stays;      // Remember was on before the hand-off
    } cases[] = {{17, true}, {1, false}};
    for (const Case& c : cases) {
        ScenarioOptions o = returning("^teh\r\n");
        const std::string written = checked_file("teh\r\n", c.spelling_state);
        write_file(o.directory + "/letter.txt", written);
        run_scenario(o, "I");
        std::string after = read_file(o.directory + "/letter.txt");
        if (c.trailer_stays) {
            ASSERT_EQ(after.size(), written.size());
            EXPECT_EQ(int{trailer_of(after).spelling_state}, 0);
            EXPECT_EQ(after.substr(0, 6), "teh\r\n\x1a");
        } else {
            EXPECT_EQ(after, "teh\r\n\x1a");
        }
        // Named first again, with a second name, it is an ordinary document.
        o.args = {"letter.txt", "other.txt"};
        ScenarioResult r = run_scenario(o, "");
        EXPECT_FALSE(in_spell_menu(r));
        EXPECT_TRUE(leads_somewhere(o.directory + "/letter.txt"));
    }

    // With one name the flagged file is the document: its flag goes too.
    ScenarioOptions o = returning("^teh\r\n", 17);
    o.args = {checked_name};
    run_scenario(o, "I");
    EXPECT_EQ(int{trailer_of(read_file(o.directory + "/" + checked_name)).spelling_state}, 0);
}

// The copy's trailer carries the user's own settings: their print device
// and macros are taken without the question a received document gets.
TEST(SpellingCorrection, TheCheckersCopyBringsTheUsersOwnSettingsUnasked)
{
    SetupRecord own = default_setup_record();
    own.spelling_state = 17;
    own.remember_setup = 1;
    std::strcpy(own.print_device, "my-printer.prn");
    own.macro_starts[0] = 1;
    own.macro_pool[1] = 'x';
    std::string file = marked("^teh\r\n") + "\x1a";
    file.append(reinterpret_cast<const char*>(&own), sizeof own);
    for (bool copy : {true, false}) {
        ScenarioOptions o;
        o.directory = scenario_temp_dir();
        const std::string first = copy ? checked_name : "notes.txt";
        write_file(o.directory + "/" + first, file);
        o.args = {first, "letter.txt"};
        ScenarioResult r = run_scenario(o, "");
        if (copy) {
            EXPECT_TRUE(in_spell_menu(r)) << r.rows[24];
            EXPECT_STREQ(setup.print_device, "my-printer.prn");
        } else {
            EXPECT_TRUE(starts_with(r.rows[24], "This document brings its own macros and print device. Use them? "))
                << r.rows[24];
        }
    }
}

// ---------------------------------------------------------------------------
// Add_to_Dictionary

TEST(SpellingAdditions, TwoAdditionsGiveTwoLinesAndANewRunEmptiesTheFile)
{
    // No DICTNARY.SPL anywhere: ADDDICT.SPL goes to the current directory.
    ScenarioOptions o = returning("^teh ^wrld ^teh\r\n");
    write_file(o.directory + "/ADDDICT.SPL", "older\r\nwords\r\n");
    ScenarioResult r = run_scenario(o, "AA");
    EXPECT_FALSE(in_spell_menu(r)) << r.rows[24];
    EXPECT_EQ(read_file(o.directory + "/ADDDICT.SPL"), "teh\r\nwrld\r\n");
    EXPECT_EQ(document_lines(), (Lines{"teh wrld teh", ""})) << "an added word is also ignored";
    EXPECT_FALSE(document_modified);

    // A second run starts the file again at its first addition.
    std::string dir = o.directory;
    o = returning("^qwx ^zzy\r\n");
    o.directory = dir;
    write_file(dir + "/" + checked_name, checked_file("^qwx ^zzy\r\n"));
    run_scenario(o, "IA");
    EXPECT_EQ(read_file(dir + "/ADDDICT.SPL"), "zzy\r\n");

    // A run that adds nothing leaves the file alone.
    write_file(dir + "/" + checked_name, checked_file("^qwx\r\n"));
    run_scenario(o, "I");
    EXPECT_EQ(read_file(dir + "/ADDDICT.SPL"), "zzy\r\n");
}

TEST(SpellingAdditions, FileGoesBesideTheDictionaryFoundAlongPath)
{
    ScenarioOptions o = returning("^teh\r\n");
    std::string other = scenario_temp_dir();
    std::string dictionaries = scenario_temp_dir();
    write_file(dictionaries + "/DICTNARY.SPL", "word\r\n");
    run_with_path(o, "A", other + ":" + dictionaries);
    EXPECT_EQ(read_file(dictionaries + "/ADDDICT.SPL"), "teh\r\n");
    EXPECT_FALSE(leads_somewhere(o.directory + "/ADDDICT.SPL"));
    EXPECT_FALSE(leads_somewhere(other + "/ADDDICT.SPL"));

    // One in the current directory comes first.
    o = returning("^teh\r\n");
    write_file(o.directory + "/DICTNARY.SPL", "word\r\n");
    run_with_path(o, "A", dictionaries);
    EXPECT_EQ(read_file(o.directory + "/ADDDICT.SPL"), "teh\r\n");

    // A directory of PATH longer than DOS paths ever were.
    o = returning("^wrld\r\n");
    std::string deep = scenario_temp_dir();
    for (int i = 0; i < 8; i++) {
        deep += "/" + std::string(20, 'd');
        ASSERT_EQ(mkdir(deep.c_str(), 0700), 0);
    }
    write_file(deep + "/DICTNARY.SPL", "word\r\n");
    run_with_path(o, "A", deep);
    EXPECT_EQ(read_file(deep + "/ADDDICT.SPL"), "wrld\r\n");
}

TEST(SpellingAdditions, FileThatCannotBeCreatedIsReportedAndTheWordStays)
{
    ScenarioOptions o = returning("^teh ^dgo\r\n");
    ASSERT_EQ(mkdir((o.directory + "/ADDDICT.SPL").c_str(), 0700), 0);
    ScenarioResult r = run_scenario(o, "A");
    EXPECT_TRUE(starts_with(r.rows[24], "Cannot open dictionary addition file.")) << r.rows[24];
    EXPECT_EQ(r.attributes[24][0], 0x70);
    EXPECT_EQ(r.bells, 1);
    EXPECT_EQ(document_lines(), (Lines{marked("^teh ^dgo"), ""}));

    // The next key is the menu's: the same word is offered again.
    r = run_scenario(returning("^teh ^dgo\r\n"), "");
    o = returning("^teh ^dgo\r\n");
    ASSERT_EQ(mkdir((o.directory + "/ADDDICT.SPL").c_str(), 0700), 0);
    r = run_scenario(o, "AI");
    EXPECT_TRUE(in_spell_menu(r)) << r.rows[24];
    EXPECT_EQ(document_lines(), (Lines{marked("teh ^dgo"), ""}));
    EXPECT_EQ(reversed_columns(r), (std::vector<int>{6, 7, 8}));
}

// ---------------------------------------------------------------------------
// File Spelling

namespace {

// A run folder with a document to check; a SPELL.EXE in it records its
// arguments (NUL-separated) and a copy of the file it was given, and ends
// with status `status`.
ScenarioOptions to_check(const std::string& name, int status)
{
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    write_file(o.directory + "/" + name, "Teh cat\r\n");
    o.args = {name};
    std::string script = "#!/bin/sh\n"
                         "printf '%s\\0' \"$0\" \"$@\" > \"" +
                         o.directory +
                         "/arguments\"\n"
                         "/bin/cp \"$2\" \"" +
                         o.directory +
                         "/handed\"\n"
                         "exit " +
                         std::to_string(status) + "\n";
    write_file(o.directory + "/SPELL.EXE", script);
    chmod((o.directory + "/SPELL.EXE").c_str(), 0755);
    return o;
}

}  // namespace

TEST(SpellingHandOff, StartsTheCheckerOnTheWrittenDocument)
{
    // The checker replaces the program: run it in a child process.
    ScenarioOptions o = to_check("my letter.txt", 0);
    std::fflush(nullptr);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        run_scenario(o, "<Esc>FS<Enter>");
        _exit(99);  // the checker did not start
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "99: the checker was not started";

    std::vector<std::string> argv = split_nul(read_file(o.directory + "/arguments"));
    ASSERT_EQ(argv.size(), 4u);
    EXPECT_TRUE(argv[0].ends_with("SPELL.EXE")) << argv[0];
    EXPECT_EQ(argv[1], "-w\x10");
    EXPECT_EQ(argv[2], "my letter.txt");
    EXPECT_EQ(argv[3], "my letter.txt");

    // The file handed over: text, end mark, and the settings with the
    // hand-off flag (Remember was on: bit 4 keeps it).
    std::string handed = read_file(o.directory + "/handed");
    EXPECT_EQ(handed.substr(0, 10), "Teh cat\r\n\x1a");
    ASSERT_EQ(handed.size(), 10u + sizeof(SetupRecord));
    SetupRecord r = trailer_of(handed);
    EXPECT_EQ(int{r.spelling_state}, 17);
    EXPECT_EQ(int{r.remember_setup}, 1);
    EXPECT_EQ(std::string(r.signature), "QL1.04");
}

TEST(SpellingHandOff, TheFileCarriesTheFlagEvenWithRememberOff)
{
    // A document whose own settings have Remember off.
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    SetupRecord settings = default_setup_record();
    settings.remember_setup = 0;
    settings.saved_line = 1;
    std::string file = "Teh cat\r\n\x1a";
    file.append(reinterpret_cast<const char*>(&settings), sizeof settings);
    write_file(o.directory + "/letter.txt", file);
    o.args = {"letter.txt"};

    // No SPELL.EXE: the hand-off stops after the write.
    ScenarioResult r = run_scenario(o, "<Esc>FS");
    EXPECT_TRUE(starts_with(r.rows[24], "Check spelling of File <letter.txt>: ")) << r.rows[24];
    r = run_scenario(o, "<Esc>FS<Enter>");
    EXPECT_TRUE(starts_with(r.rows[24], " Couldn't run SPELL.EXE.  No spelling check performed. ")) << r.rows[24];
    EXPECT_EQ(r.attributes[24][1], 0x70);
    std::string written = read_file(o.directory + "/letter.txt");
    ASSERT_EQ(written.size(), 10u + sizeof(SetupRecord));
    EXPECT_EQ(int{trailer_of(written).spelling_state}, 1) << "the flag stays in the file";
    EXPECT_EQ(int{trailer_of(written).remember_setup}, 1);
    EXPECT_EQ(int{setup.spelling_state}, 0);
    EXPECT_EQ(int{setup.remember_setup}, 0) << "Remember is off again at once";
    EXPECT_FALSE(document_modified) << "just written";

    // The next plain Write goes without settings.
    scenario_queue("<Esc>FW<Enter>");
    scenario_run_loop();
    EXPECT_EQ(read_file(o.directory + "/letter.txt"), "Teh cat\r\n\x1a");
}

// The hand-off file is the document's UTF-8 text as it was read: the
// checker gets its words whole, and the spelling trailer after the end mark.
TEST(SpellingHandOff, AUtf8DocumentIsHandedOverAsItsOwnBytes)
{
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    const std::string text = "Der K\xC3\xA4se \xE2\x80\x94 \\<gr\xC3\xB6\xC3\x9F"
                             "er\\> \xE6\x97\xA5\xE6\x9C\xAC\r\n\x1a";
    write_file(o.directory + "/letter.txt", text);
    o.args = {"letter.txt"};
    run_scenario(o, "<Esc>FS<Enter>");
    std::string written = read_file(o.directory + "/letter.txt");
    ASSERT_EQ(written.size(), text.size() + sizeof(SetupRecord));
    EXPECT_EQ(written.substr(0, text.size()), text);
    EXPECT_EQ(trailer_of(written).spelling_state & 1, 1) << "the hand-off flag";
}

TEST(SpellingHandOff, EscTypedAheadStopsTheHandOff)
{
    ScenarioOptions o = to_check("letter.txt", 3);
    ScenarioResult r = run_scenario(o, "<Esc>FS<Enter><Esc>");
    EXPECT_TRUE(starts_with(r.rows[24], " Esc detected--No spelling check performed. ")) << r.rows[24];
    EXPECT_FALSE(leads_somewhere(o.directory + "/arguments")) << "the checker did not run";
    EXPECT_EQ(int{trailer_of(read_file(o.directory + "/letter.txt")).spelling_state}, 17);
    EXPECT_EQ(int{setup.spelling_state}, 0);
    EXPECT_EQ(int{setup.remember_setup}, 1);

    // Any other key typed ahead is used up and the hand-off goes on; here
    // the checker is not runnable.
    o = to_check("letter.txt", 3);
    chmod((o.directory + "/SPELL.EXE").c_str(), 0644);
    r = run_scenario(o, "<Esc>FS<Enter>x");
    EXPECT_TRUE(starts_with(r.rows[24], " Couldn't run SPELL.EXE.  No spelling check performed. ")) << r.rows[24];
    EXPECT_EQ(document_lines(), (Lines{"Teh cat", ""})) << "the key was not typed";
}

TEST(SpellingHandOff, CancelledNameWritesNothing)
{
    ScenarioOptions o = to_check("letter.txt", 3);
    ScenarioResult r = run_scenario(o, "<Esc>FS<Esc>");
    EXPECT_EQ(read_file(o.directory + "/letter.txt"), "Teh cat\r\n");
    EXPECT_FALSE(leads_somewhere(o.directory + "/arguments"));
    EXPECT_EQ(int{setup.spelling_state}, 0);
    EXPECT_FALSE(starts_with(r.rows[24], " Couldn't")) << r.rows[24];
}

TEST(SpellingHandOff, FileThatCannotBeWrittenStopsTheHandOff)
{
    ScenarioOptions o = to_check("letter.txt", 3);
    ScenarioResult r = run_scenario(o, "<Esc>FSno/such/dir/x.txt<Enter>");
    EXPECT_TRUE(starts_with(r.rows[24], " Cannot write to no/such/dir/x.txt")) << r.rows[24];
    EXPECT_FALSE(leads_somewhere(o.directory + "/arguments"));
    EXPECT_EQ(int{setup.spelling_state}, 0);
    EXPECT_EQ(int{setup.remember_setup}, 1);
}
