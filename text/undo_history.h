// Undo and redo: the document's history as steps, one per command as the
// user sees it.
//
// The history keeps a copy of the document's text as it stood at the last
// step boundary, in ordinary heap memory and never in the pool, so that it
// cannot take room the text needs. The line store's mutation points tell
// it that something changed (note_document_change); at the main loop's
// command boundary the changed lines are found against the copy and kept
// as one step: the lines from a position, before and after (only the side
// not in the document is kept). Lines are
// identified by position, never by record, since records are replaced as
// lines change.
//
// A typed run of characters on one line, and a run of Bksp or of Del, stays
// one step until a cursor move, another command or a pause ends it. The history is bounded: its
// steps together keep at most undo_byte_budget bytes and undo_step_limit
// steps, the oldest dropped first (the newest is always kept).
#pragma once
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

struct LineRecord;

constexpr size_t undo_byte_budget = size_t{32} << 20;
constexpr size_t undo_step_limit = 10000;
// A pause this long (milliseconds) ends a typed run.
constexpr int64_t typing_pause_ms = 1000;

struct UndoStep {
    long first = 0;  // 0-based position of the first changed line
    // The step's lines that are not in the document: those it replaced
    // while it is done, those it put there while it is undone. The others
    // are the `in_document` lines from `first`, held in the copy.
    std::vector<std::string> lines;
    size_t in_document = 0;
    long cursor_line_before = 0;  // 0-based
    int cursor_column_before = 0;
    long cursor_line_after = 0;
    int cursor_column_after = 0;
    size_t bytes = 0;

    bool operator==(const UndoStep&) const;
};

struct UndoHistoryState {
    // steps[0, done) are undone by Ctrl-Z, steps[done, end) redone by Ctrl-Y.
    std::deque<UndoStep> steps;
    size_t done = 0;
    size_t bytes = 0;
    // Steps dropped from the front: a step's absolute number is its index
    // plus this, so that the saved state keeps its number.
    long dropped = 0;
    // The absolute number of steps done when the document was last the
    // one read or written; -1 when no point of the history is.
    long saved = 0;
    // The document's text at the last boundary; not valid until the first
    // boundary after a new history.
    std::vector<std::string> copy;
    bool copy_valid = false;
    // A mutation point was passed since the last boundary.
    bool changed = false;
    // Set while undo or redo changes the document, so that it records
    // nothing.
    bool applying = false;
    // The open step's start: the cursor, and its line number once known.
    LineRecord* start_line = nullptr;
    int start_column = 0;
    long start_number = -1;
    // The edit buffer at the last boundary: a change of binding or of the
    // dirty count means its text may have changed.
    LineRecord* buffer_line = nullptr;
    int buffer_count = 0;
    // The open run (a typed run, or one of Bksp or Del): its kind, its
    // line and the time of its last key.
    int run = 0;
    LineRecord* typing_line = nullptr;
    int64_t typing_time = 0;
    // The clock the pause is measured by (tests set their own).
    int64_t (*clock_ms)() = nullptr;
    // The bound (tests set smaller ones).
    size_t byte_budget = undo_byte_budget;
    size_t step_limit = undo_step_limit;

    // The settings record's bytes at the last boundary (empty before the
    // first): settings are not undone, so one changed since the document
    // was last saved keeps the saved text from being the saved state.
    std::vector<unsigned char> settings_seen;

    bool operator==(const UndoHistoryState&) const;
};

extern UndoHistoryState undo_history_state;
// A new, empty history; the copy is taken at the next boundary.
void reset_undo_history();

// Called by the mutation points before they change the document's lines.
// A change to the edit buffer needs no call: its binding and dirty count
// tell (buffer_line, buffer_count).
void note_document_change();
// Called by write_back before the edited line's record is replaced by one
// made from the edit buffer: no change of the text when the buffer's text
// was kept at the last boundary, else a change like any other.
void note_line_rewrite(const LineRecord* line);
// What kind of run a command's key continues: none, a typed run, or a run
// of the same key (Bksp, Del).
constexpr int no_run = 0, typed_run = 1;
int run_of_key(int key);
// Called by the main loop before each command: ends the open step unless
// the command continues the open run (run: run_of_key of its key).
void undo_command_boundary(int run);
// Ends the open step now.
void close_undo_step();
// Undoes or redoes one step; false (and nothing changed) when there is none
// or memory could not hold the text.
bool undo_step();
bool redo_step();
// The number of steps that can be undone and redone.
size_t undo_count();
size_t redo_count();

// Ctrl-Z and Ctrl-Y: repeat_count steps, or "Nothing to undo" /
// "Nothing to redo".
void undo_command();
void redo_command();
