// Undo and redo: every kind of change undone to the document before it and
// redone to the one after, runs of keys as one step, the changed flag
// following the history, a new history on Read, the bound, and macros
// undone command by command.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/setup_record.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_files.h"
#include "tests/support/test_helpers.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/undo_history.h"

namespace {

ScenarioOptions with_document(const std::string& bytes)
{
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    write_file(o.directory + "/doc.txt", bytes);
    write_file(o.directory + "/ins.txt", "inserted\r\nlines\r\n");
    o.args = {"doc.txt"};
    return o;
}

struct Place {
    Lines lines;
    int line;
    int column;
};

Place place()
{
    return {document_lines(), cursor_line_index(), cursor_column};
}

void expect_place(const Place& want, const char* what)
{
    EXPECT_EQ(document_lines(), want.lines) << what;
    EXPECT_EQ(cursor_line_index(), want.line) << what;
    EXPECT_EQ(cursor_column, want.column) << what;
}

const char* const paragraph = "The quick brown fox jumps over the lazy dog and runs far away\r\n"
                              "into the wood where\r\nnobody can see it.\r\n\r\nsecond paragraph\r\n";

struct UndoCase {
    const char* what;
    const char* document;
    const char* setup;    // keys that bring the cursor in place (and may change things)
    const char* command;  // keys of the one step
    // Where redo leaves the cursor when not where the command did: a step
    // that ends inside a command has the cursor where it ended.
    int redo_column = -1;
};

const std::vector<UndoCase>& undo_cases()
{
    static const std::vector<UndoCase> cases = {
        {"typed run", "one\r\ntwo\r\n", "<Down><Right>", "abc"},
        {"typed run inserting", "one\r\ntwo\r\n", "<Ins><Right>", "xyz"},
        {"Enter splitting a line", "one\r\ntwo\r\n", "<Ins><Right>", "<Enter>"},
        {"Bksp run", "one\r\ntwo\r\n", "<Down><Right><Right>", "<Bksp><Bksp>"},
        {"Bksp joining lines", "one\r\ntwo\r\n", "<Ins><Down>", "<Bksp>"},
        {"Del run", "one two\r\nthree\r\n", "<Right>", "<Del><Del><Del>"},
        {"Del joining lines", "one\r\ntwo\r\n", "<Ins><C-End>", "<Del>"},
        {"Cut of lines", "a\r\nb\r\nc\r\nd\r\n", "<Down>", "<Esc>2C"},
        {"Paste", "a\r\nb\r\nc\r\nd\r\n", "<Esc>C<Down>", "<Esc>P"},
        {"Typestyle", "one\r\ntwo\r\n", "", "<Esc>2tb"},
        {"Center", "short\r\nline\r\n", "", "<Esc>ac"},
        {"Fill", paragraph, "", "<Esc>af"},
        {"Justify", paragraph, "", "<Esc>aj"},
        {"Quote", "one\r\n", "<Right>", "<Esc>aq<0x01>"},
        {"Change, one confirmed", "a a a\r\n", "", "<Esc>SCSa<Enter>b<Enter>Y<Esc>", 0},
        {"Change All", "a b a\r\nb a\r\n", "", "<Esc>SCAa<Enter>xy<Enter>"},
        {"File Insert", "one\r\ntwo\r\n", "<Down>", "<Esc>FIins.txt<Enter>"},
    };
    return cases;
}

}  // namespace

TEST(Undo, EachCommandIsUndoneToBeforeAndRedoneToAfter)
{
    for (const UndoCase& c : undo_cases()) {
        SCOPED_TRACE(c.what);
        run_scenario(with_document(c.document), c.setup);
        const Place before = place();
        scenario_queue(c.command);
        scenario_run_loop();
        Place after = place();
        ASSERT_NE(after.lines, before.lines) << "the command changed nothing: the case would prove nothing";

        scenario_queue("<C-Z>");
        scenario_run_loop();
        expect_place(before, "after undo");
        EXPECT_TRUE(line_store_consistent());

        scenario_queue("<C-Y>");
        scenario_run_loop();
        if (c.redo_column >= 0)
            after.column = c.redo_column;
        expect_place(after, "after redo");
        EXPECT_TRUE(line_store_consistent());
    }
}

TEST(Undo, MixedSequenceUndoneAndRedoneStepByStep)
{
    run_scenario(with_document(paragraph), "<Ins>");
    std::vector<Place> places{place()};
    for (const char* keys : {"Hello ", "<Enter>", "<Down><Del><Del>", "<Esc>C", "<Down><Esc>P", "<Home><Esc>aj",
                             "<Home><Esc>SCAthe<Enter>THE<Enter>", "<Up>x", "<Bksp><Bksp>"}) {
        scenario_queue(keys);
        scenario_run_loop();
        ASSERT_NE(document_lines(), places.back().lines) << keys << " changed nothing";
        places.push_back(place());
    }
    for (size_t i = places.size() - 1; i > 0; i--) {
        scenario_queue("<C-Z>");
        scenario_run_loop();
        EXPECT_EQ(document_lines(), places[i - 1].lines) << "undo to step " << i - 1;
    }
    ScenarioResult r = run_keys("<C-Z>");
    EXPECT_EQ(message_row_text(), " Nothing to undo");
    // A repeat count redoes them all at once.
    scenario_queue("<Esc>20<C-Y>");
    scenario_run_loop();
    expect_place(places.back(), "after redo of all");
    run_keys("<C-Y>");
    EXPECT_EQ(message_row_text(), " Nothing to redo");
    EXPECT_TRUE(line_store_consistent());
}

TEST(Undo, RepeatCountUndoesThatManySteps)
{
    run_scenario(with_document("one\r\n"), "<Ins>");
    const Lines start = document_lines();
    scenario_queue("a<Enter>b<Enter>c<Enter>");
    scenario_run_loop();
    scenario_queue("<Esc>5<C-Z>");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), (Lines{"aone", ""})) << "five of the six steps undone";
    run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), start);
}

TEST(Undo, NewChangeAfterUndoDropsTheRedoSteps)
{
    run_scenario(with_document("one\r\n"), "abc<Enter>");
    run_keys("<C-Z>x");
    const Lines now = document_lines();
    run_keys("<C-Y>");
    EXPECT_EQ(document_lines(), now);
    EXPECT_EQ(message_row_text(), " Nothing to redo");
}

TEST(Undo, BackToTheSavedStateClearsTheChangedFlag)
{
    ScenarioOptions o = with_document("one\r\ntwo\r\n");
    run_scenario(o, "X<Enter><Esc>C");
    EXPECT_TRUE(document_modified || buffer_dirty != 0);
    run_keys("<Esc>3<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{"one", "two", ""}));
    EXPECT_FALSE(document_modified);
    ScenarioResult r = run_keys("<Esc>Q");
    EXPECT_TRUE(r.exited) << "Quit asks nothing of an unchanged document";

    // Redo moves away from the saved state again.
    o = with_document("one\r\n");
    run_scenario(o, "X<C-Z><C-Y>");
    EXPECT_TRUE(document_modified);
    r = run_keys("<Esc>Q");
    EXPECT_FALSE(r.exited);
    EXPECT_TRUE(starts_with(message_row_text(), "Save file before quitting?")) << message_row_text();
}

TEST(Undo, ASettingChangedAfterAnEditKeepsTheDocumentChangedWhenTheEditIsUndone)
{
    // The margin goes into the document's file but not into the history:
    // undoing the typing leaves a document that differs from its file.
    ScenarioOptions o = with_document("one\r\n");
    run_scenario(o, "Xone two three four five six");
    const int margin = setup.right_margin;
    run_keys("<Esc>ARM");
    EXPECT_NE(int{setup.right_margin}, margin) << "the margin moved to the cursor";
    run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{"one", ""}));
    EXPECT_TRUE(document_modified);
    ScenarioResult r = run_keys("<Esc>Q");
    EXPECT_FALSE(r.exited);
    EXPECT_TRUE(starts_with(message_row_text(), "Save file before quitting?")) << message_row_text();
}

TEST(Undo, WriteMakesTheCurrentStateTheSavedOne)
{
    ScenarioOptions o = with_document("one\r\n");
    run_scenario(o, "X<Esc>FW<Enter>");
    EXPECT_FALSE(document_modified);
    run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{"one", ""}));
    EXPECT_TRUE(document_modified) << "the written file holds the X";
    run_keys("<C-Y>");
    EXPECT_FALSE(document_modified);
}

TEST(Undo, ReadStartsANewHistory)
{
    ScenarioOptions o = with_document("one\r\n");
    run_scenario(o, "X<Esc>FRYins.txt<Enter>");
    EXPECT_EQ(document_lines(), (Lines{"inserted", "lines", ""}));
    run_keys("<C-Z>");
    EXPECT_EQ(message_row_text(), " Nothing to undo");
    EXPECT_EQ(document_lines(), (Lines{"inserted", "lines", ""}));
    EXPECT_FALSE(document_modified);
}

TEST(Undo, EraseMemoryStartsANewHistory)
{
    run_scenario(with_document("one\r\n"), "X<Esc>FEY");
    run_keys("<C-Z>");
    EXPECT_EQ(message_row_text(), " Nothing to undo");
}

TEST(Undo, BoundDropsTheOldestSteps)
{
    run_scenario(with_document("one\r\n"), "<Ins>");
    undo_history_state.step_limit = 3;
    run_keys("a<Enter>b<Enter>c<Enter>");
    EXPECT_EQ(undo_count(), 3u);
    run_keys("<Esc>9<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{"a", "bone", ""})) << "the three newest steps undone, the older ones kept";

    // A byte budget smaller than a step keeps the newest step alone.
    run_scenario(with_document("one\r\n"), "");
    undo_history_state.byte_budget = 1;
    run_keys("a<Enter>b");
    EXPECT_EQ(undo_count(), 1u);
    EXPECT_LE(undo_history_state.bytes, 1000u);
}

TEST(Undo, MacroPlaybackIsUndoneCommandByCommand)
{
    run_scenario(with_document("\r\n"), "<Ins><Esc>Mab<Enter>cd<F1>");
    EXPECT_EQ(document_lines(), (Lines{"ab", "cd", ""}));
    run_keys("<Esc>3<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{"", ""}));
    run_keys("<F1>");
    EXPECT_EQ(document_lines(), (Lines{"ab", "cd", ""}));
    run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{"ab", "", ""}));
    run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{"ab", ""}));
    run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{"", ""}));
}

TEST(Undo, MacroRecordsAndReplaysUndo)
{
    run_scenario(with_document("\r\n"), "<Esc>Mxy<C-Z>z<F2>");
    EXPECT_EQ(document_lines(), (Lines{"z", ""}));
    // The replay types xy after the z, undoes them and types z.
    run_keys("<F2>");
    EXPECT_EQ(document_lines(), (Lines{"zz", ""}));
}

TEST(Undo, ShortOfMemoryChangesNothingAndKeepsTheStep)
{
    // Undoing the Change All makes every line longer again: with almost no
    // memory free the first lines succeed and a later one fails, and those
    // done must be put back.
    run_scenario(with_document("aaaaaaaaaa b\r\naaaaaaaaaa c\r\naaaaaaaaaa d\r\naaaaaaaaaa e\r\n"),
                 "<Esc>SCAa<Enter><Enter>");
    const Lines changed = document_lines();
    ASSERT_EQ(changed, (Lines{" b", " c", " d", " e", ""}));
    pool_set_capacity(pool_total_bytes() - pool_free_bytes() + 40);
    run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), changed);
    EXPECT_TRUE(starts_with(message_row_text(), " Out of Memory!")) << message_row_text();
    EXPECT_EQ(undo_count(), 1u);
    EXPECT_TRUE(line_store_consistent());

    pool_set_capacity(pool_capacity());
    run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{"aaaaaaaaaa b", "aaaaaaaaaa c", "aaaaaaaaaa d", "aaaaaaaaaa e", ""}));
    EXPECT_TRUE(line_store_consistent());
}

namespace {

int64_t fake_now = 0;

int64_t fake_clock()
{
    return fake_now;
}

}  // namespace

TEST(Undo, PauseEndsATypedRun)
{
    run_scenario(with_document("\r\n"), "");
    undo_history_state.clock_ms = fake_clock;
    fake_now = 0;
    run_keys("ab");
    fake_now = typing_pause_ms - 1;
    run_keys("c");
    fake_now += typing_pause_ms;
    run_keys("de");
    EXPECT_EQ(document_lines(), (Lines{"abcde", ""}));
    run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{"abc", ""})) << "the pause ended the first run";
    run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{"", ""}));
}
