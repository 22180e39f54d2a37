// Undo and redo: the document's history as steps, one per command as the
// user sees it.
//
// The history keeps, for each line of the document as it stood at the last
// step boundary, a 64-bit fingerprint of its text and the record it had,
// in ordinary heap memory and never in the pool, so that it cannot take
// room the text needs: 16 bytes a line, not a second copy of the document.
// The line store's mutation points tell it what is about to change
// (note_document_change), and the texts of the lines about to be replaced
// or taken out are kept then, at the seam, before they are gone. At the
// main loop's command boundary the changed lines are found against the
// fingerprints and kept as one step: the lines from a position, before and
// after (only the side not in the document is kept, and of it only the
// lines that changed or moved: a line that stayed where it was between two
// changed ones is a count in a run), the old ones taken from what was kept
// at the seam, whose texts a big step takes over rather than copies. Lines
// are identified by position, never by record, since records are replaced
// as lines change; a record is never changed in place, though, so that one
// the copy names for a position that has lived since the boundary still
// holds that line's text, and needs no fingerprint to be known.
//
// A step that puts lines in or takes them out near the start of a large
// document is found without the rest of it: the close walks from the first
// line a change touched until it has met every record the step made, and
// when the line there is the one the boundary had where the old lines
// resume, the rest is as it was (the mutation points say which lines
// leave). Whatever the counts do not explain makes it compare the whole
// document, as a step always could.
//
// A typed run of characters on one line, and a run of Bksp or of Del, stays
// one step until a cursor move, another command or a pause ends it. The
// history is bounded: its steps together keep at most undo_byte_budget
// bytes and undo_step_limit steps, the oldest dropped first (the newest is
// always kept).
#pragma once
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "text/gap_vector.h"

struct LineRecord;

constexpr size_t undo_byte_budget = size_t{32} << 20;
constexpr size_t undo_step_limit = 10000;
// Texts kept at the seam of at least this many bytes become the step's own
// rather than being copied into it (a command over many lines): that saves
// a copy of every changed line and the memory it would take. Below it they
// are copied, and their block stays for the next step, so that a step of
// typing holds only its own line.
constexpr size_t undo_adopt_at = size_t{64} << 10;
// A pause this long (milliseconds) ends a typed run.
constexpr int64_t typing_pause_ms = 1000;

// Texts kept one after another in blocks that never grow past block_size:
// keeping the lines of a whole document copies each once, where one
// growing string would copy them again each time it grew. A text is found
// by the place add gave it. The first block grows as texts are added, from
// the size reserve plans for (or the first text's), so that the few lines
// of a small step take no more than they need; later ones are made whole.
class KeptText {
public:
    static constexpr size_t block_size = size_t{1} << 20;
    // Each block made at its full size at once (texts kept a line at a
    // time, up to a whole document's).
    struct WholeBlocks {};
    KeptText() = default;
    explicit KeptText(WholeBlocks) : whole_blocks_(true) {}
    void reserve(size_t bytes)
    {
        planned_ = bytes;
    }
    // n is at most a line's kept length, far less than a block.
    size_t add(const char* bytes, size_t n, bool zero_first)
    {
        const size_t length = n + (zero_first ? 1 : 0);
        if (blocks_.empty() || blocks_.back().size() + length > block_size) {
            blocks_.emplace_back();
            // Past its first block a text is a large one: its blocks are
            // made whole.
            const bool whole = whole_blocks_ || blocks_.size() > 1;
            blocks_.back().reserve(whole ? block_size : std::min(block_size, std::max(planned_, length)));
        }
        planned_ -= std::min(planned_, length);
        std::string& block = blocks_.back();
        const size_t at = (blocks_.size() - 1) * block_size + block.size();
        if (zero_first)
            block.push_back('\0');
        block.append(bytes, n);
        return at;
    }
    std::string_view at(size_t place, size_t length) const
    {
        return std::string_view(blocks_[place / block_size]).substr(place % block_size, length);
    }
    // The bytes held, room to grow included.
    size_t capacity() const
    {
        size_t bytes = 0;
        for (const std::string& block : blocks_)
            bytes += block.capacity();
        return bytes;
    }
    size_t size() const
    {
        size_t bytes = 0;
        for (const std::string& block : blocks_)
            bytes += block.size();
        return bytes;
    }
    // Gives back the room blocks have to grow (the first, grown a line at
    // a time, and the last, which may be a whole block barely begun), so
    // that kept texts hold about what they keep.
    void shrink()
    {
        for (std::string& block : blocks_)
            if (block.capacity() - block.size() > block.size() / 8)
                block.shrink_to_fit();
    }
    // Empties it, keeping the first block for the next texts.
    void clear()
    {
        if (blocks_.size() > 1)
            blocks_.resize(1);
        if (!blocks_.empty())
            blocks_[0].clear();
        planned_ = 0;
    }
    bool operator==(const KeptText&) const = default;

private:
    std::vector<std::string> blocks_;
    size_t planned_ = 0;
    bool whole_blocks_ = false;
};

// Lines kept by the history: their texts in a KeptText, and each line's
// place and length there, so that a step over a whole document costs a
// few allocations, not one a line, and can take over the texts the seam
// kept instead of copying them. A kept line is its characters in the
// records' forms (a byte each, the mark in bit 7, when all are ASCII; else
// a 0 byte, which no line of bytes holds, and three bytes each). Lines the
// same as the document's are kept as runs, a count for each, so that a
// step of a few changes far apart costs those changes. Lines are asked for
// in order, so each is found from where the last one was.
class KeptLines {
public:
    KeptLines() = default;
    // Lines to be placed in texts kept already (add_place).
    explicit KeptLines(KeptText&& text) : text_(std::move(text)) {}
    size_t size() const
    {
        return size_;
    }
    // Line i's text; not for a line that is the document's (same).
    std::string_view operator[](size_t i) const
    {
        const uint64_t e = entry(i);
        return text_.at(e >> length_bits, e & length_mask);
    }
    // Whether line i is the same as the document's line at the same place
    // of the step, so that no text is kept for it (a line between two
    // changed ones that did not move).
    bool same(size_t i) const
    {
        return (entry(i) & run_flag) != 0;
    }
    void push_same()
    {
        if (!entries_.empty() && (entries_.back() & run_flag) != 0)
            entries_.back()++;
        else
            entries_.push_back(run_flag | 1);
        size_++;
    }
    void reserve(size_t lines, size_t bytes)
    {
        entries_.reserve(lines);
        text_.reserve(bytes);
    }
    void push_back(std::string_view line)
    {
        add_place(text_.add(line.data(), line.size(), false), line.size());
    }
    // A line given as a record's bytes: a 0 byte first when wide.
    void push_back(const unsigned char* bytes, size_t n, bool wide)
    {
        add_place(text_.add(reinterpret_cast<const char*>(bytes), n, wide), n + (wide ? 1 : 0));
    }
    // A line already in the texts, at a place add gave.
    void add_place(size_t at, size_t length)
    {
        entries_.push_back(static_cast<uint64_t>(at) << length_bits | length);
        size_++;
    }
    // What the lines cost the history's bound.
    size_t cost() const
    {
        return text_.capacity() + entries_.capacity() * sizeof(uint64_t);
    }
    const KeptText& text() const
    {
        return text_;
    }
    // Gives back the room reserved and not used.
    void shrink()
    {
        text_.shrink();
        entries_.shrink_to_fit();
    }
    // The same lines in texts of their own, without what else text() holds.
    KeptLines compacted() const
    {
        size_t bytes = 0;
        for (uint64_t e : entries_)
            bytes += (e & run_flag) != 0 ? 0 : e & length_mask;
        KeptLines out;
        out.reserve(entries_.size(), bytes);
        for (size_t i = 0; i < size(); i++)
            if (same(i))
                out.push_same();
            else
                out.push_back((*this)[i]);
        return out;
    }
    bool operator==(const KeptLines& other) const
    {
        if (size() != other.size())
            return false;
        for (size_t i = 0; i < size(); i++)
            if (same(i) != other.same(i) || (!same(i) && (*this)[i] != other[i]))
                return false;
        return true;
    }

private:
    // A kept line is at most 1 + 3 x 255 bytes long; a place is far below
    // 2^47, so that the top bit tells a run of lines the same.
    static constexpr int length_bits = 16;
    static constexpr uint64_t length_mask = (uint64_t{1} << length_bits) - 1;
    static constexpr uint64_t run_flag = uint64_t{1} << 63;
    // The entry that holds line i, found on from the last one asked for.
    uint64_t entry(size_t i) const
    {
        if (i < found_line_) {
            found_entry_ = 0;
            found_line_ = 0;
        }
        for (;;) {
            const uint64_t e = entries_[found_entry_];
            const size_t lines = (e & run_flag) != 0 ? static_cast<size_t>(e & ~run_flag) : 1;
            if (i < found_line_ + lines)
                return e;
            found_line_ += lines;
            found_entry_++;
        }
    }
    KeptText text_;
    std::vector<uint64_t> entries_;  // a place and length, or a run of lines the same
    size_t size_ = 0;
    // The entry the last line asked for was in, and its first line.
    mutable size_t found_entry_ = 0;
    mutable size_t found_line_ = 0;
};

struct UndoStep {
    long first = 0;  // 0-based position of the first changed line
    // The step's lines that are not in the document: those it replaced
    // while it is done, those it put there while it is undone. The others
    // are the `in_document` lines from `first`, held in the copy. A line
    // of both that did not move is kept as the same (KeptLines::same), so
    // that a change of a few lines far apart costs those lines.
    KeptLines lines;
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
    // The fingerprints of the document's lines at the last boundary; not
    // valid until the first boundary after a new history.
    GapVector<uint64_t> copy;
    // The record each of those lines had then: a record that still stands
    // in the document and was not made in the open step is that line, with
    // the text it had (records are replaced, never changed in place).
    GapVector<const LineRecord*> copy_records;
    // Whether copy_records names every line's record: a record put in a
    // line's place without a change being told (the edit buffer written
    // back as it stood at the boundary, or undo writing it back) leaves
    // that line's entry naming a released record, which is cleared when
    // the line's place is known and makes the entries unsure otherwise,
    // until a walk of the whole document names them again.
    bool records_sure = true;
    // The line store's shape count at the last boundary: while it stays,
    // every line is at the place it had then.
    uint64_t shape_at_boundary = 0;
    bool copy_valid = false;
    // The history has started but the fingerprints are not made yet: they
    // are made when the first change comes, so that a document only read,
    // looked through and written costs the history nothing.
    bool copy_pending = false;
    // The texts, as they stood at the last boundary, of lines a mutation
    // point was about to replace or take out since then: one after another
    // (a command may replace a line of every line), each found by its
    // place and length, and known by its record (when that record's text
    // is the line's text at the boundary) or else by its fingerprint. The
    // fingerprint is made only when the record does not tell: a command
    // over the whole document hashes no old line.
    KeptText captured{KeptText::WholeBlocks{}};
    struct Captured {
        uint64_t print;  // 0 until made
        const LineRecord* record;
        // A kept line is at most 1 + 3 x 255 bytes long: its place and its
        // length share a word (24 bytes a line, for a command that
        // replaces every line of a document).
        uint64_t at : 48;
        uint64_t length : 16;
        bool operator==(const Captured&) const = default;
    };
    std::vector<Captured> captured_lines;
    // How many lines of the document as it stood at the last boundary the
    // mutation points said were about to be replaced or taken out.
    long left_lines = 0;
    // The edit buffer's text at the last boundary, when it differed from
    // its record's then (a line being typed on across steps).
    std::string buffer_text;
    bool buffer_text_kept = false;
    // A mutation point was passed since the last boundary.
    bool changed = false;
    // The lines before this 0-based position are as in the copy (the
    // changes since the boundary all came after them).
    long unchanged_before = 0;
    // The line just before that position (none when it is 0): it stays
    // where it is while the step goes on, so that the first line a change
    // touched is found from it without a line number.
    LineRecord* before_first = nullptr;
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
    size_t adopt_at = undo_adopt_at;

    // The settings record's bytes at the last boundary (empty before the
    // first): settings are not undone, so one changed since the document
    // was last saved keeps the saved text from being the saved state.
    std::vector<unsigned char> settings_seen;

    bool operator==(const UndoHistoryState&) const;
};

extern UndoHistoryState undo_history_state;

// Buffers the close of a step works in, kept from one close to the next
// and across histories: what they hold never outlives a close, and a big
// command's close would otherwise take fresh pages from the system for
// them each time and give them back (for a step over a 10 MB document the
// kernel's part of that was about as much as the rest of the close).
struct UndoScratch {
    std::vector<const LineRecord*> lines;  // the lines compared
    std::vector<uint64_t> prints;          // their fingerprints
    std::string line_text;                 // a line's text as a kept line
};
extern UndoScratch undo_scratch;
// Gives the buffers' memory back (with the rest of the program's state).
void release_undo_scratch();
// A new, empty history; the copy is taken at the next boundary.
void reset_undo_history();

// Called by the mutation points before they change the document's lines.
// A change to the edit buffer needs no call: its binding and dirty count
// tell (buffer_line, buffer_count).
// line, when given, is the first line the change can touch: every line
// before it stays as it is, and the step's lines are looked for from there.
// The `leaving` lines from it are about to be replaced, taken out or moved
// elsewhere: their texts are kept for the step. Every line a change puts
// in is a record made for it, so that what the step did is known from the
// records it made and the lines it said were leaving.
void note_document_change(const LineRecord* line = nullptr, long leaving = 0);
// Called by write_back before the edited line's record is replaced by one
// made from the edit buffer: no change of the text when the buffer's text
// was kept at the last boundary, else a change like any other.
// Returns whether it is a change: when not, the new record holds the text
// the line had at the boundary.
bool note_line_rewrite(const LineRecord* line);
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
