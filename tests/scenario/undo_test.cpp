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
#include "text/view.h"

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

// From the last of `places`: each Ctrl-Z gives back the one before, and
// then each Ctrl-Y the one after.
void expect_undone_and_redone_step_by_step(const std::vector<Place>& places)
{
    for (size_t i = places.size() - 1; i > 0; i--) {
        run_keys("<C-Z>");
        EXPECT_EQ(document_lines(), places[i - 1].lines) << "undo to step " << i - 1;
    }
    for (size_t i = 1; i < places.size(); i++) {
        run_keys("<C-Y>");
        EXPECT_EQ(document_lines(), places[i].lines) << "redo of step " << i;
    }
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

TEST(Undo, TransferStartsANewHistory)
{
    // The changed document is written first, then the other one read.
    ScenarioOptions o = with_document("one\r\n");
    run_scenario(o, "X<Esc>FT<Enter>ins.txt<Enter>");
    EXPECT_EQ(document_lines(), (Lines{"inserted", "lines", ""}));
    EXPECT_TRUE(starts_with(read_file(o.directory + "/doc.txt"), "Xne\r\n\x1a"));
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

// The step marks of the records go round: a line made long ago, whose
// mark the counter comes back to, must still have its text kept when a
// command changes it, or its undo would be lost.
TEST(Undo, ALineMadeAsManyStepsAgoAsTheMarksGoRoundIsStillKept)
{
    run_scenario(with_document("keep me\r\nother\r\n"), "<Ins>");
    line_store_state.making_step = (1u << 15) - 1;
    run_keys("<Down>");  // a step: the marks go round, every record is marked as old
    EXPECT_EQ(line_store_state.making_step, 1u);
    for (const LineRecord* p = first_line; p != nullptr; p = p->next)
        EXPECT_EQ(p->made, 0u);
    // A change of a line made before the marks went round keeps its text.
    run_keys("<Up><Esc>C");
    EXPECT_EQ(document_lines(), (Lines{"other", ""}));
    run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), (Lines{"keep me", "other", ""}));
}

// A command may link records itself, telling the line store the first line
// it touches and the lines it moves elsewhere or takes out: lines it pushes
// down are neither kept nor in their old places, and the step finds them
// by their order, or by a table of the region's lines when they are
// further than the search by order reaches. Lines told as leaving that
// stay, and lines moved out of order, make the step compare the whole
// document rather than trust the counts.
TEST(Undo, LinesRelinkedWithoutBeingKeptAreFoundWhereverTheyWent)
{
    struct Case {
        const char* what;
        std::vector<int> order;  // the old lines' indexes in their new order; -1: a new line
        int told = 0;            // the first line the change is told at
        int leaving = 0;         // the lines from it told as leaving
    };
    const std::vector<Case> cases = {
        {"two lines swapped", {0, 3, 2, 1, 4}, 1, 3},
        {"lines told as leaving that stay", {0, -1, 1, 2, 3, 4}, 1, 2},
        {"lines pushed down past a hundred new ones",
         [] {
             std::vector<int> order = {0};
             order.insert(order.end(), 100, -1);
             for (int i = 1; i < 5; i++)
                 order.push_back(i);
             order.push_back(-1);
             return order;
         }()},
        {"new lines between every old one, kept in order", {0, -1, 1, -1, 2, -1, 3, -1, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        run_scenario(with_document("a\r\nb\r\nc\r\nd\r\ne\r\n"), "");
        reset_undo_history();
        close_undo_step();
        const Lines before = document_lines();
        std::vector<LineRecord*> old;
        for (LineRecord* p = first_line; p != nullptr; p = p->next)
            old.push_back(p);
        ASSERT_EQ(old.size(), 6u);  // the five lines and the empty last one
        note_document_change(old[static_cast<size_t>(c.told)], c.leaving);
        LineRecord* previous = nullptr;
        for (int index : c.order) {
            LineRecord* line = index >= 0 ? old[static_cast<size_t>(index)]
                                          : make_line_of_bytes(reinterpret_cast<const unsigned char*>("new"));
            ASSERT_NE(line, nullptr);
            if (previous == nullptr) {
                first_line = line;
                line->previous = nullptr;
            } else {
                link_lines(previous, line);
            }
            previous = line;
        }
        link_lines(previous, old[5]);
        cursor_line = top_line = first_line;
        ASSERT_TRUE(line_store_consistent());
        const Lines after = document_lines();
        ASSERT_NE(after, before);

        close_undo_step();
        if (undo_count() != 1u) {
            ADD_FAILURE() << "the step was lost";
            continue;
        }
        ASSERT_TRUE(undo_step());
        EXPECT_EQ(document_lines(), before);
        ASSERT_TRUE(redo_step());
        EXPECT_EQ(document_lines(), after);
        EXPECT_TRUE(line_store_consistent());
    }
}

// A step that puts lines in or takes them out is found from the records it
// made and the lines it said were leaving, without walking the rest of the
// document; steps near the start, far below and back again, with a line
// typed and then split (its record replaced by one of the same text
// without a change being told), are each undone and redone exactly.
TEST(Undo, StepsThatMoveLinesInALongDocumentAreFoundWithoutTheRest)
{
    std::string document;
    for (int i = 1; i <= 300; i++)
        document += "line " + std::to_string(i) + "\r\n";
    run_scenario(with_document(document), "<Ins><Down><Right><Right>");
    std::vector<Place> places{place()};
    const std::string far_down = "<Esc>SL250<Enter>";
    for (const std::string& keys :
         {std::string("<Enter>"), far_down + "xy", std::string("<Enter>"), std::string("<Esc>C"),
          std::string("<C-Home><Down>ab"), std::string("<Esc>2C"), far_down + "<Esc>P", std::string("<Bksp>"),
          std::string("<C-Home><Del><Del><Del><Del><Del><Del><Del>"), std::string("<Esc>SL2<Enter><Esc>P")}) {
        scenario_queue(keys);
        scenario_run_loop();
        ASSERT_NE(document_lines(), places.back().lines) << keys << " changed nothing";
        ASSERT_TRUE(line_store_consistent()) << keys;
        places.push_back(place());
    }
    expect_undone_and_redone_step_by_step(places);
    EXPECT_TRUE(line_store_consistent());
}

// Commands over many lines: the texts kept as their lines were replaced
// become the step's own (a step takes them over when they are many) rather
// than being copied, a step that uses few of what it took over keeps only
// what it uses, and the lines between changed ones that did not move are
// not kept at all. So each step costs about what it changed: a Change All
// of a word in two lines far apart costs those lines; of a word in nearly
// every line, about the document; a Justify of a document justified
// already, which replaces every line but changes one paragraph, about that
// paragraph.
TEST(Undo, CommandsOverManyLinesAreUndoneAndKeepOnlyWhatTheyChanged)
{
    std::string document;
    for (int i = 1; i <= 3000; i++)
        document += i % 5 == 0 ? std::string("\r\n")
                               : "the line " + std::to_string(i) + (i == 11 || i == 2989 ? " marked" : "") +
                                     " of a paragraph that the command reflows\r\n";
    ASSERT_GT(document.size(), size_t{100} << 10);
    run_scenario(with_document(document), "");
    struct Step {
        const char* keys;
        size_t most_bytes;
    };
    const std::vector<Step> steps = {
        {"<Esc>SCAmarked<Enter>MARKED<Enter>", document.size() / 8},
        {"<C-Home><Esc>SCAthe<Enter>THE<Enter>", 2 * document.size()},
        {"<C-Home><Esc>9999aj", 2 * document.size()},
        {"<Esc>SL1001<Enter><Ins>more words <Ins>", document.size() / 8},
        {"<C-Home><Esc>9999aj", document.size() / 8},
    };
    std::vector<Place> places{place()};
    for (const Step& step : steps) {
        const size_t bytes_before = undo_history_state.bytes;
        scenario_queue(step.keys);
        scenario_run_loop();
        close_undo_step();  // as the next key would
        ASSERT_NE(document_lines(), places.back().lines) << step.keys << " changed nothing";
        ASSERT_TRUE(line_store_consistent()) << step.keys;
        places.push_back(place());
        EXPECT_LT(undo_history_state.bytes - bytes_before, step.most_bytes) << step.keys;
    }
    std::vector<size_t> step_bytes;
    for (const UndoStep& step : undo_history_state.steps)
        step_bytes.push_back(step.bytes);
    expect_undone_and_redone_step_by_step(places);
    // Undone and redone, each step holds what it held, and no more.
    ASSERT_EQ(undo_history_state.steps.size(), step_bytes.size());
    for (size_t i = 0; i < step_bytes.size(); i++)
        EXPECT_LE(undo_history_state.steps[i].bytes, step_bytes[i] + step_bytes[i] / 2 + 1024) << steps[i].keys;
    for (size_t i = places.size() - 1; i > 0; i--)
        run_keys("<C-Z>");
    EXPECT_EQ(document_lines(), places[0].lines);
    EXPECT_TRUE(line_store_consistent());
}

// Two lines that differ only in the typestyle of characters 7, 19 and 23
// had the same fingerprint whatever the document (a flipped top bit of one
// word of a line went through the hash's multiplication unchanged, and the
// next word could flip it back), so that cutting one of them was undone
// with the two lines in the wrong order.
TEST(Undo, LinesThatDifferOnlyInTheTypestyleOfAFewCharactersAreToldApart)
{
    const std::string plain = "0123456789abcdefghijklmnopqrstuvwxyz0123";
    const std::string styled = "0123456\\<7\\>89abcdefghi\\<j\\>klm\\<n\\>opqrstuvwxyz0123";
    run_scenario(with_document("first\r\n" + plain + "\r\n" + styled + "\r\nlast\r\n"), "<Down>");
    const Place before = place();
    scenario_queue("<Esc>C");
    scenario_run_loop();
    const Place after = place();
    ASSERT_NE(after.lines, before.lines);
    run_keys("<C-Z>");
    expect_place(before, "after undo");
    run_keys("<C-Y>");
    expect_place(after, "after redo");
}
