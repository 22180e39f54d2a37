// Undo and redo: steps found at the command boundary against the lines'
// fingerprints, their old texts kept at the line store's seam, applied back
// through the line store.
#include "text/undo_history.h"

#include <sys/random.h>

#include <algorithm>
#include <array>
#include <cassert>
#include <cstring>
#include <ctime>
#include <iterator>
#include <new>
#include <optional>
#include <random>
#include <unordered_map>

#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "text/line_store.h"
#include "text/repeat_count.h"
#include "text/view.h"

UndoHistoryState undo_history_state;
UndoScratch undo_scratch;

namespace {

// The open step's cursor line and the open run's line follow their records
// as the line store replaces them.
const bool undo_references_registered = [] {
    register_line_reference(&undo_history_state.start_line);
    register_line_reference(&undo_history_state.typing_line);
    register_line_reference(&undo_history_state.before_first);
    return true;
}();

}  // namespace

bool UndoStep::operator==(const UndoStep&) const = default;
bool UndoHistoryState::operator==(const UndoHistoryState&) const = default;

void reset_undo_history()
{
    undo_history_state = UndoHistoryState{};
}

void release_undo_scratch()
{
    undo_scratch = UndoScratch{};
}

namespace {

UndoHistoryState& history = undo_history_state;
using HistoryCaptured = UndoHistoryState::Captured;
static_assert(sizeof(HistoryCaptured) == 24);

// The coarse clock: the pause that ends a typed run is a second, and the
// clock is read twice a key, where the fine one costs a fifth of what the
// history adds to a step of typing.
int64_t steady_ms()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC_COARSE, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

int64_t now_ms()
{
    return history.clock_ms != nullptr ? history.clock_ms() : steady_ms();
}

long absolute_done()
{
    return history.dropped + static_cast<long>(history.done);
}

// A line as a kept line (KeptLines says the form): the record form,
// after a 0 byte when wide.
// Into a string the caller keeps, so that a step of typing, which asks for
// the edited line's text a few times, allocates nothing once it has grown.
void text_of_into(const LineRecord* line, std::string& s)
{
    Char text[max_line_length + 1];
    const size_t length = static_cast<size_t>(line_chars(line, text));
    const bool wide = needs_wide_form(text, length);
    s.assign(wide ? 1 + length * wide_char_bytes : length, '\0');
    put_record_form(text, length, wide, reinterpret_cast<unsigned char*>(s.data()) + (wide ? 1 : 0));
}

// The characters of a kept line; returns how many.
int chars_of(std::string_view s, Char* out)
{
    const bool wide = !s.empty() && s[0] == '\0';
    const auto* bytes = reinterpret_cast<const unsigned char*>(s.data()) + (wide ? 1 : 0);
    const size_t length = std::min<size_t>(wide ? (s.size() - 1) / wide_char_bytes : s.size(), max_line_length);
    for (size_t i = 0; i < length; ++i)
        out[i] = record_form_char(bytes, wide, i);
    out[length] = 0;
    return static_cast<int>(length);
}

uint64_t load8(const unsigned char* p)
{
    uint64_t w;
    std::memcpy(&w, p, 8);
    return w;
}

uint64_t load4(const unsigned char* p)
{
    uint32_t w;
    std::memcpy(&w, p, 4);
    return w;
}

// The secret the fingerprints are made with: random for each run of the
// program, so that no pair of texts shares a fingerprint in every run.
const std::array<uint64_t, 4>& fingerprint_secret()
{
    static const std::array<uint64_t, 4> secret = [] {
        std::array<uint64_t, 4> s{};
        if (getrandom(s.data(), sizeof s, 0) != static_cast<ssize_t>(sizeof s)) {
            std::random_device device;
            for (uint64_t& word : s)
                word = uint64_t{device()} << 32 ^ device();
        }
        // An odd word, so that no multiplier made from it is 0 for a text
        // of zeros.
        for (uint64_t& word : s)
            word |= 1;
        return s;
    }();
    return secret;
}

// The full product of two words folded to one: every bit of each factor
// reaches every bit of the result.
uint64_t fold_product(uint64_t a, uint64_t b)
{
    const unsigned __int128 r = static_cast<unsigned __int128>(a) * b;
    return static_cast<uint64_t>(r) ^ static_cast<uint64_t>(r >> 64);
}

// The fingerprint of a kept line's text: sixteen bytes at a time, the two
// words of each mixed by a full product with the state and the secret; the
// last 0 to 15 bytes read as two words that may overlap (the length, mixed
// in, tells the overlaps apart) rather than copied byte by byte. Two
// different lines share one with a chance of about 1 in 2^63 whatever
// their texts, because the factors depend on the secret: a hash of
// multiplications by constants let a difference in a word's top bit pass
// through unchanged and be cancelled by the next word, so that two lines
// told apart only by the typestyle of a few characters always shared a
// fingerprint. Bit 0 is always set, so that 0 can stand for a fingerprint
// not made.
uint64_t hash_bytes(const unsigned char* p, size_t n)
{
    const std::array<uint64_t, 4>& k = fingerprint_secret();
    const uint64_t length = n;
    uint64_t h = k[0] ^ length;
    for (; n >= 16; p += 16, n -= 16)
        h = fold_product(load8(p) ^ k[1], load8(p + 8) ^ h);
    uint64_t w1 = 0, w2 = 0;
    if (n >= 8) {
        w1 = load8(p);
        w2 = load8(p + n - 8);
    } else if (n >= 4) {
        w1 = load4(p);
        w2 = load4(p + n - 4);
    } else if (n > 0) {
        w1 = uint64_t{p[0]} | uint64_t{p[n / 2]} << 8 | uint64_t{p[n - 1]} << 16;
    }
    h = fold_product(w1 ^ k[2], w2 ^ h);
    return fold_product(h ^ k[3], length ^ k[1]) | 1;
}

// A wide line's string starts with a 0 byte; its fingerprint is that of
// the rest, told apart, so that a record's bytes can be hashed where they
// are (even, to keep bit 0).
constexpr uint64_t wide_salt = 0x5851F42D4C957F2Cull;

// The fingerprint of a kept line given as a record holds it: its bytes,
// without the 0 byte a wide kept line starts with.
uint64_t fingerprint_of_bytes(const unsigned char* bytes, size_t n, bool wide)
{
    return wide ? hash_bytes(bytes, n) ^ wide_salt : hash_bytes(bytes, n);
}

uint64_t fingerprint(std::string_view s)
{
    const auto* p = reinterpret_cast<const unsigned char*>(s.data());
    const bool wide = !s.empty() && s[0] == '\0';
    return wide ? fingerprint_of_bytes(p + 1, s.size() - 1, true) : fingerprint_of_bytes(p, s.size(), false);
}

// How many bytes a record's text takes (three a character when wide).
size_t record_text_bytes(const LineRecord* line)
{
    return static_cast<size_t>(line->size - line_header_size - 1);
}

// Buffers of an entry a line are reserved once for as many lines as the
// document can hold, so that they never grow by copying: reserved room
// costs address space only until it is written, where a buffer doubled
// while a document's lines are added one by one writes fresh pages for
// every copy (for a 10 MB document read and then changed, a third of the
// page faults of a first Change All). No more lines than pool_line_bytes
// over 7 can stand in the document (every record counts at least its
// header and its NUL); the room is held to 2^24 lines (128 MiB of address
// space for a buffer), past which a buffer grows as before, and a system
// that will not give the room makes it grow as before too.
constexpr size_t most_reserved_lines = size_t{1} << 24;

template <class Buffer>
void reserve_for_lines(Buffer& buffer, size_t lines)
{
    lines = std::min(lines, most_reserved_lines);
    if (buffer.capacity() >= lines)
        return;
    try {
        buffer.reserve(lines);
    } catch (const std::bad_alloc&) {
    }
}

template <class Buffer>
void reserve_for_document(Buffer& buffer)
{
    reserve_for_lines(buffer, static_cast<size_t>(pool_line_bytes() / (line_header_size + 1)) + 1);
}

// The fingerprint of a record's own text, whatever the edit buffer holds.
uint64_t record_fingerprint(const LineRecord* line)
{
    return fingerprint_of_bytes(line->text, record_text_bytes(line), line->wide != 0);
}

// The fingerprint of a line as it stands (the edit buffer for the edited
// line), the same as that of its text_of.
uint64_t fingerprint_of(const LineRecord* line)
{
    if (line == nullptr || line == edited_line) {
        text_of_into(line, undo_scratch.line_text);
        return fingerprint(undo_scratch.line_text);
    }
    return record_fingerprint(line);
}

// Adds a line as it stands (the edit buffer for the edited line).
void keep_line(KeptLines& out, const LineRecord* line)
{
    if (line == edited_line) {
        text_of_into(line, undo_scratch.line_text);
        out.push_back(undo_scratch.line_text);
        return;
    }
    out.push_back(line->text, record_text_bytes(line), line->wide != 0);
}

// record, when given, is the record the text is from, and its text is the
// line's text at the last boundary.
void keep_captured(const unsigned char* bytes, size_t n, bool wide, const LineRecord* record)
{
    const size_t at = history.captured.add(reinterpret_cast<const char*>(bytes), n, wide);
    const uint64_t print = record != nullptr ? 0 : fingerprint_of_bytes(bytes, n, wide);
    // Each line of the last boundary is kept at most once, and the edit
    // buffer's text then.
    if (history.captured_lines.size() == history.captured_lines.capacity())
        reserve_for_lines(history.captured_lines, history.copy.size() + 2);
    history.captured_lines.push_back({print, record, at, n + (wide ? 1 : 0)});
}

// texts: where the kept texts are (history.captured, or the step that
// took them over).
uint64_t captured_print(HistoryCaptured& kept, const KeptText& texts)
{
    if (kept.print == 0)
        kept.print = fingerprint(texts.at(kept.at, kept.length));
    return kept.print;
}

// Keeps the texts a line may have had at the last boundary: its record's,
// and the edit buffer's then when the buffer was on it and changed. False
// when the record was made in the open step and holds no such text.
// A record not made in the open step was made before the last boundary
// and has lived since (a record is never changed in place), so that when
// the copy names it for a position, it stood there then with this text;
// the edited line's record is the exception when the buffer held other
// text then, and is known by its fingerprint.
bool capture(const LineRecord* line)
{
    if (line->made == line_store_state.making_step)
        return false;
    const bool buffer_kept = line == history.buffer_line && history.buffer_text_kept;
    keep_captured(line->text, record_text_bytes(line), line->wide, buffer_kept ? nullptr : line);
    if (buffer_kept) {
        const std::string& s = history.buffer_text;
        const bool wide = !s.empty() && s[0] == '\0';
        keep_captured(reinterpret_cast<const unsigned char*>(s.data()) + (wide ? 1 : 0), s.size() - (wide ? 1 : 0),
                      wide, nullptr);
    }
    return true;
}


size_t step_cost(const UndoStep& step)
{
    return sizeof(UndoStep) + step.lines.cost();
}

// The fingerprints and records of the document's lines, in one walk. The
// edited line's text is the edit buffer's now, or with at_boundary its
// text at the last boundary: the buffer's then when it was kept, else its
// record's.
void make_copy(bool at_boundary)
{
    history.copy.clear();
    history.copy_records.clear();
    reserve_for_document(history.copy);
    reserve_for_document(history.copy_records);
    for (const LineRecord* p = first_line; p != nullptr; p = p->next) {
        // Records made one after another lie one after another in the
        // pool: the ones a few lines on are asked for before the links
        // reach them (the document is most often out of the caches when
        // its first change comes).
        __builtin_prefetch(reinterpret_cast<const char*>(p) + 512);
        history.copy_records.push_back(p);
        if (p != edited_line)
            history.copy.push_back(record_fingerprint(p));
        else if (!at_boundary)
            history.copy.push_back(fingerprint_of(p));
        else if (p == history.buffer_line && history.buffer_text_kept)
            history.copy.push_back(fingerprint(history.buffer_text));
        else
            history.copy.push_back(record_fingerprint(p));
    }
    history.records_sure = true;
}

void take_copy()
{
    make_copy(false);
    history.copy_valid = true;
    history.copy_pending = false;
}

// Makes the fingerprints of the document as it stood at the last boundary,
// when they are still to be made: before the first change to its lines,
// which may follow a change to the edit buffer only.
void ensure_copy()
{
    if (!history.copy_pending)
        return;
    history.copy_pending = false;
    make_copy(true);
}

// The line after `predecessor`, or the first line when there is none.
LineRecord* line_after(LineRecord* predecessor)
{
    return predecessor != nullptr ? static_cast<LineRecord*>(predecessor->next) : first_line;
}

// The line at 0-based position n, or the last one: found from the line the
// line store numbered last, most often the step's own.
LineRecord* line_at(long n)
{
    return numbered_line(n + 1);
}

void drop_redo_steps()
{
    while (history.steps.size() > history.done) {
        history.bytes -= history.steps.back().bytes;
        history.steps.pop_back();
    }
    // A saved state among the dropped steps can no longer be reached.
    if (history.saved > absolute_done())
        history.saved = -1;
}

void keep_within_bound()
{
    while (history.steps.size() > 1 &&
           (history.bytes > history.byte_budget || history.steps.size() > history.step_limit)) {
        history.bytes -= history.steps.front().bytes;
        history.steps.pop_front();
        history.dropped++;
        history.done--;
    }
    if (history.saved >= 0 && history.saved < history.dropped)
        history.saved = -1;
}

void push_step(UndoStep step)
{
    drop_redo_steps();
    step.bytes = step_cost(step);
    history.bytes += step.bytes;
    history.steps.push_back(std::move(step));
    history.done++;
    keep_within_bound();
}

// The fingerprints [first, first + count) become those of `lines`, which
// now stand in the document from `line` on.
// A line the same as before keeps its fingerprint.
void splice_copy(long first, size_t count, const KeptLines& lines, const LineRecord* line)
{
    const size_t at = static_cast<size_t>(first);
    if (count != lines.size()) {
        // The fingerprints of the lines that stay are taken before the
        // others move.
        std::vector<uint64_t>& prints = undo_scratch.prints;
        prints.assign(lines.size(), 0);
        for (size_t i = 0; i < lines.size(); i++)
            prints[i] = lines.same(i) ? history.copy[at + i] : fingerprint(lines[i]);
        history.copy.replace(at, count, lines.size(), 0);
        for (size_t i = 0; i < lines.size(); i++)
            history.copy[at + i] = prints[i];
    } else {
        for (size_t i = 0; i < lines.size(); i++)
            if (!lines.same(i))
                history.copy[at + i] = fingerprint(lines[i]);
    }
    history.copy_records.replace(at, count, lines.size(), nullptr);
    for (size_t i = 0; i < lines.size(); i++, line = line != nullptr ? line->next : nullptr)
        history.copy_records[at + i] = line;
}

// The document as it is now matches the copy: the edit buffer and the
// start of the next step are taken from here. edited_text, when given, is
// the edited line's text as a kept line, made already.
void start_afresh(const std::string* edited_text = nullptr)
{
    history.shape_at_boundary = line_store_state.shape_count;
    next_making_step();
    history.changed = false;
    history.unchanged_before = 0;
    history.before_first = nullptr;
    history.captured.clear();
    history.captured_lines.clear();
    history.left_lines = 0;
    history.buffer_line = edited_line;
    history.buffer_count = buffer_dirty;
    // A changed edit buffer's text is not its record's: kept, for the step
    // that changes the line further (one line, whatever the document).
    history.buffer_text_kept = edited_line != nullptr && buffer_dirty != 0;
    if (history.buffer_text_kept && edited_text != nullptr)
        history.buffer_text = *edited_text;
    else if (history.buffer_text_kept)
        text_of_into(edited_line, history.buffer_text);
    else
        history.buffer_text.clear();
    history.start_line = cursor_line;
    history.start_column = cursor_column;
    history.start_number = -1;
    history.run = no_run;
}

// Where the document stands against its file, taken at each boundary: an
// unchanged document is the saved state; a change that left no step (a
// setting) leaves no point of the history saved.
void follow_saved_state()
{
    const unsigned char* settings = reinterpret_cast<const unsigned char*>(&setup);
    const bool settings_changed =
        !history.settings_seen.empty() && !std::equal(settings, settings + sizeof setup, history.settings_seen.begin());
    history.settings_seen.assign(settings, settings + sizeof setup);
    const bool unchanged = !document_modified && buffer_dirty == 0;
    if (unchanged)
        history.saved = absolute_done();
    else if (history.saved == absolute_done() || settings_changed)
        history.saved = -1;
}

// A record holding the text exactly, trailing blanks and all; none when
// memory is short ("Out of Memory!" posted).
LineRecord* record_of(std::string_view s)
{
    Char text[max_line_length + 1] = {};
    chars_of(s, text);
    keep_blanks = true;
    return make_line(text);
}

// Puts the text `to` in place of the line after `predecessor` (the first
// line when none) and returns the new line; none when memory is short.
LineRecord* replace_text(LineRecord* predecessor, std::string_view to)
{
    LineRecord* line = line_after(predecessor);
    LineRecord* fresh = record_of(to);
    if (fresh == nullptr)
        return nullptr;
    // The first line's place is first_line itself, which replace_line
    // moves with the other references.
    swap_record(line, fresh, predecessor);
    release_line(line);
    return fresh;
}

// Puts back the `from` texts of the first `count` lines from `predecessor`
// on, where `to` stands; false when memory could not hold even that.
// Whether line i of `from` and of `to` hold the same text (a line the same
// on both sides is so on both).
bool same_text(const KeptLines& from, const KeptLines& to, size_t i)
{
    return to.same(i) || from.same(i) || from[i] == to[i];
}

bool put_back(LineRecord* predecessor, const KeptLines& from, const KeptLines& to, size_t count)
{
    for (size_t i = 0; i < count; i++) {
        if (same_text(from, to, i))
            predecessor = line_after(predecessor);
        else if ((predecessor = replace_text(predecessor, from[i])) == nullptr)
            return false;
    }
    return true;
}

// Puts `to` in place of `from` at step.first, and the cursor where the
// step puts it. Line by line, each old record released as its new one is
// made, so that a step over the whole document needs no second copy of it
// in the pool; lines removed go before lines added. Should memory run out
// all the same, the lines changed so far are put back.
enum class LinesChanged { done, refused, lost };
LinesChanged change_lines(const UndoStep& step, const KeptLines& from, const KeptLines& to)
{
    LineRecord* const start = step.first == 0 ? nullptr : line_at(step.first - 1);
    const size_t common = std::min(from.size(), to.size());
    LineRecord* predecessor = start;
    for (size_t i = 0; i < common; i++) {
        if (same_text(from, to, i)) {
            predecessor = line_after(predecessor);
            continue;
        }
        LineRecord* fresh = replace_text(predecessor, to[i]);
        if (fresh == nullptr) {
            return put_back(start, from, to, i) ? LinesChanged::refused : LinesChanged::lost;
        }
        predecessor = fresh;
    }
    // The replaced lines go one by one, each moving the references to it
    // onto the line before it.
    for (size_t i = common; i < from.size(); i++)
        delete_line(line_after(predecessor), predecessor);
    for (size_t i = common; i < to.size(); i++) {
        LineRecord* fresh = record_of(to[i]);
        if (fresh == nullptr) {
            LineRecord* before_added = start;
            for (size_t k = 0; k < common; k++)
                before_added = line_after(before_added);
            for (size_t j = common; j < i; j++)
                delete_line(line_after(before_added), before_added);
            return put_back(start, from, to, common) ? LinesChanged::refused : LinesChanged::lost;
        }
        LineRecord* next = line_after(predecessor);
        if (predecessor != nullptr) {
            link_lines(predecessor, fresh);
        } else {
            first_line = fresh;
            fresh->previous = nullptr;
        }
        link_lines(fresh, next);
        predecessor = fresh;
    }
    return LinesChanged::done;
}

void lose_history();

bool apply(UndoStep& step, bool undo)
{
    // The step's lines in the document go into the step, and the step's
    // own lines take their place. They are read as they stand, the edit
    // buffer's blanks included, before the buffer goes back to its record.
    KeptLines from;
    from.reserve(step.in_document, 0);
    const LineRecord* p = line_at(step.first);
    if (step.first > 0 && p != nullptr && line_number(p) != step.first + 1)
        p = nullptr;  // the document is shorter than the step says
    for (size_t i = 0; i < step.in_document && p != nullptr; i++, p = p->next)
        if (i < step.lines.size() && step.lines.same(i))
            from.push_same();
        else
            keep_line(from, p);
    if (from.size() != step.in_document) {
        // The document does not hold the lines the step says it does: no
        // step fits it, and the history starts again from it as it stands.
        lose_history();
        return false;
    }
    from.shrink();
    history.applying = true;
    if (load_line(nullptr) == 0) {
        history.applying = false;
        return false;
    }
    const LinesChanged changed = change_lines(step, from, step.lines);
    history.applying = false;
    if (changed == LinesChanged::lost) {
        // Not even the old lines could be put back: the document is partly
        // changed, and no step fits it any more. The history starts again
        // from the document as it stands.
        reset_undo_history();
        take_copy();
        start_afresh();
        history.saved = -1;
        document_modified = true;
        return false;
    }
    if (changed == LinesChanged::refused)
        return false;
    history.applying = true;
    history.bytes -= step.bytes;
    splice_copy(step.first, from.size(), step.lines, line_at(step.first));
    step.in_document = step.lines.size();
    step.lines = std::move(from);
    step.bytes = step_cost(step);
    history.bytes += step.bytes;

    cursor_line = line_at(undo ? step.cursor_line_before : step.cursor_line_after);
    cursor_column = undo ? step.cursor_column_before : step.cursor_column_after;
    mark_line = nullptr;
    line_store_state.append_hint = nullptr;
    if (window_row(cursor_line) == 0)
        top_line = centred_top();
    document_modified = absolute_done() != history.saved;
    history.applying = false;
    start_afresh();
    view_hooks.ensure_cursor_visible();
    view_hooks.redraw_from(top_line);
    return true;
}

// Whether a record made in the open step stands at the line or a little
// before it. Each such record was made where a change was told, at or after
// the first line the step touched, and the lines before that one have not
// moved since: so a change at this line cannot touch lines before the
// first, and needs no line number to tell (a command working down the
// document is told of a change a line, and numbering each would walk
// through the document again whenever a line went in or out).
bool follows_line_made_in_step(const LineRecord* line)
{
    constexpr int reach = 64;
    const uint16_t step = line_store_state.making_step;
    for (int i = 0; i < reach && line != nullptr; i++, line = linked_predecessor(line))
        if (line->made == step)
            return true;
    return false;
}

void post(const char* message)
{
    view_hooks.post_message(message);
    view_hooks.restore_message_line();
}

}  // namespace

void note_document_change(const LineRecord* line, long leaving)
{
    if (history.applying)
        return;
    ensure_copy();
    if (history.copy_valid)
        for (const LineRecord* p = line; leaving > 0 && p != nullptr; leaving--, p = p->next)
            if (capture(p))
                history.left_lines++;
    // The first line a change touches is numbered while it stands before
    // the change; the numbers cost a short walk from the last one given.
    if (history.copy_valid && !(history.changed && history.unchanged_before == 0) &&
        !(history.changed && line != nullptr && follows_line_made_in_step(line))) {
        const long position = line != nullptr ? line_number(line) - 1 : -1;
        const long before = position < 0 ? 0 : position;
        if (!history.changed || before < history.unchanged_before) {
            history.unchanged_before = before;
            history.before_first = position > 0 ? linked_predecessor(line) : nullptr;
        }
    }
    if (history.changed)
        return;
    history.changed = true;
    // Nothing has moved yet: the step's cursor still has its line number.
    if (history.copy_valid && history.start_line != nullptr)
        history.start_number = line_number(history.start_line) - 1;
}

bool note_line_rewrite(const LineRecord* line)
{
    const size_t n = text_length(edit_buffer);
    const bool kept = history.copy_valid && line == history.buffer_line && buffer_dirty == history.buffer_count &&
                      !keep_blanks && (n == 0 || edit_buffer[n - 1] != ' ');
    if (!kept)
        note_document_change(line, 1);
    // The line's record is about to be released without a change being
    // told (or while undo or redo changes the document): its entry in
    // copy_records is cleared, at the line's place when every line is
    // still where it was at the boundary.
    if ((kept || history.applying) && history.copy_valid && !history.copy_pending) {
        const long position = history.shape_at_boundary == line_store_state.shape_count ? line_number(line) - 1 : -1;
        if (position >= 0 && static_cast<size_t>(position) < history.copy_records.size() &&
            history.copy_records[static_cast<size_t>(position)] == line)
            history.copy_records[static_cast<size_t>(position)] = nullptr;
        else
            history.records_sure = false;
    }
    return !kept;
}

namespace {

// The step when no line was linked in, taken out or replaced: only the
// edited line's text can have changed. False when it is not in the
// document (the whole document is compared then).
// The kept texts by fingerprint: an open-addressed table of their indexes,
// made once per step in one allocation (a command may keep a line for
// every line of the document).
class PrintTable {
public:
    PrintTable(std::vector<HistoryCaptured>& lines, const KeptText& texts) : lines_(lines)
    {
        size_t size = 16;
        while (size < 2 * lines.size())
            size *= 2;
        slots_.assign(size, 0);
        for (size_t i = 0; i < lines.size(); i++) {
            size_t at = captured_print(lines[i], texts) & (size - 1);
            while (slots_[at] != 0)
                at = (at + 1) & (size - 1);
            slots_[at] = static_cast<uint32_t>(i + 1);
        }
    }
    const HistoryCaptured* find(uint64_t print) const
    {
        const size_t mask = slots_.size() - 1;
        for (size_t at = print & mask; slots_[at] != 0; at = (at + 1) & mask)
            if (lines_[slots_[at] - 1].print == print)
                return &lines_[slots_[at] - 1];
        return nullptr;
    }

private:
    const std::vector<HistoryCaptured>& lines_;
    std::vector<uint32_t> slots_;
};

// Gives up the history (a state it cannot describe) and starts a new one
// from the document as it stands; nothing of the document changes.
void lose_history()
{
    const long saved = history.saved;
    const bool same_as_saved = saved == absolute_done() && !document_modified;
    reset_undo_history();
    take_copy();
    start_afresh();
    history.saved = same_as_saved ? 0 : -1;
}

bool close_line_step()
{
    if (edited_line == nullptr)
        return true;
    // Numbers come from the line store, which keeps the last one it gave:
    // the edited line is most often the one numbered at the last step or
    // next to it, so that a step of typing costs no walk through the
    // document.
    const long position = line_number(edited_line) - 1;
    if (position < 0 || static_cast<size_t>(position) >= history.copy.size())
        return false;
    const uint64_t now = fingerprint_of(edited_line);
    // No mutation point was passed, so the line is where it was and its
    // record is the one it has now (write_back may have made it anew).
    history.copy_records[static_cast<size_t>(position)] = edited_line;
    if (now == history.copy[position])
        return true;
    // No mutation point was passed: the line's text at the boundary is the
    // buffer's then, or else its record's, which nothing has replaced.
    const bool buffer_kept = edited_line == history.buffer_line && history.buffer_text_kept;
    const uint64_t old_print = buffer_kept ? fingerprint(history.buffer_text) : record_fingerprint(edited_line);
    if (old_print != history.copy[position])
        return false;
    long start = -1;
    if (history.start_line == edited_line)
        start = position;
    else if (history.start_line != nullptr)
        start = line_number(history.start_line) - 1;
    UndoStep step;
    step.first = position;
    if (buffer_kept)
        step.lines.push_back(history.buffer_text);
    else
        step.lines.push_back(edited_line->text, record_text_bytes(edited_line), edited_line->wide != 0);
    step.in_document = 1;
    history.copy[position] = now;
    step.cursor_line_before = start >= 0 ? start : position;
    step.cursor_column_before = start >= 0 ? history.start_column : 0;
    step.cursor_line_after = cursor_line == edited_line ? position : line_number(cursor_line) - 1;
    step.cursor_column_after = cursor_column;
    push_step(std::move(step));
    return true;
}

}  // namespace

void close_undo_step()
{
    if (!history.copy_valid) {
        history.copy_valid = true;
        history.copy_pending = true;
        history.copy.clear();
        history.copy_records.clear();
        start_afresh();
        return;
    }
    const bool buffer_moved = edited_line != history.buffer_line || buffer_dirty != history.buffer_count;
    if (!history.changed && !buffer_moved) {
        start_afresh();
        return;
    }
    ensure_copy();
    if (!history.changed && close_line_step()) {
        // Its fingerprint made the edited line's text just now.
        start_afresh(edited_line != nullptr ? &undo_scratch.line_text : nullptr);
        return;
    }
    // The lines before the first one a change touched are as they were;
    // the rest are walked and compared. The first touched line is the one
    // after the line kept before it, which no change has moved.
    size_t skipped = static_cast<size_t>(std::max(0L, history.unchanged_before));
    LineRecord* from =
        history.before_first != nullptr ? static_cast<LineRecord*>(history.before_first->next) : first_line;
    if (skipped > history.copy.size() || (skipped > 0 && history.before_first == nullptr) || !history.records_sure) {
        skipped = 0;  // compared whole (the records are named again from the first line)
        from = first_line;
    }
    // The walk stops, where it can, once it has met every record the step
    // made and the edited line (whose text may have changed without a
    // mutation point): from there on the document holds only records of
    // the last boundary, in their order, so that when the line there is
    // the one the boundary had where the old lines resume, after the lines
    // the step took out, the rest is as it was and need not be walked or
    // compared. A step that puts a line in near the start of a large
    // document then costs what it changed, not the document. Should the
    // line there be another one, the counts did not tell the whole story
    // (a change the mutation points did not describe), and the walk goes
    // on to the end to compare everything. The lines walked are held from
    // `skipped` on: line_of(i) is the line at 0-based position i.
    std::vector<const LineRecord*>& lines = undo_scratch.lines;
    long cursor_number = -1;
    const GapVector<uint64_t>& copy = history.copy;
    const size_t m = copy.size();
    const uint16_t step_mark = line_store_state.making_step;
    const long made_total = line_store_state.made_in_step;
    size_t known_tail = 0;
    bool edited_seen = false;
    const LineRecord* rest_line = nullptr;  // where the walk stopped, at walked_end
    // Every line walked is compared, so its fingerprint is made as it is
    // met: its record is in the cache then, where a second pass over a
    // large step would fetch each record from memory again.
    std::vector<uint64_t>& prints = undo_scratch.prints;
    auto walk = [&] {
        lines.clear();
        prints.clear();
        reserve_for_document(lines);
        reserve_for_document(prints);
        cursor_number = -1;
        known_tail = 0;
        rest_line = nullptr;
        long made_seen = 0;
        edited_seen = edited_line == nullptr || !buffer_moved;
        bool rest_tried = false;
        for (const LineRecord* p = from; p != nullptr; p = p->next) {
            // Records made one after another lie one after another in the
            // pool: the ones a few lines on are asked for before the links
            // reach them.
            __builtin_prefetch(reinterpret_cast<const char*>(p) + 512);
            const size_t at = skipped + lines.size();
            if (!rest_tried && history.records_sure && made_seen >= made_total && edited_seen && p->made != step_mark &&
                p != edited_line) {
                rest_tried = true;
                const long resume =
                    static_cast<long>(at) - made_total + history.left_lines;  // where the old lines resume
                if (resume >= static_cast<long>(skipped) && resume < static_cast<long>(m) &&
                    history.copy_records[static_cast<size_t>(resume)] == p) {
                    known_tail = m - static_cast<size_t>(resume);
                    rest_line = p;
                    break;
                }
            }
            if (p == cursor_line)
                cursor_number = static_cast<long>(at);
            if (p->made == step_mark)
                made_seen++;
            if (p == edited_line)
                edited_seen = true;
            lines.push_back(p);
            // A record the copy names for this place that was not made in
            // the step stood here at the boundary with the same text: its
            // fingerprint is the copy's (the edited line's and the buffer
            // line's may hold other text, and are hashed).
            const bool same_record = history.records_sure && at < m && p->made != step_mark && p != edited_line &&
                                     !(p == history.buffer_line && history.buffer_text_kept) &&
                                     history.copy_records[at] == p;
            assert(!same_record || copy[at] == fingerprint_of(p));
            prints.push_back(same_record ? copy[at] : fingerprint_of(p));
        }
    };
    walk();
    if (!edited_seen) {
        // The edited line stands before the first line a change touched,
        // and its text may have changed without a mutation point: the walk
        // starts from it.
        const long edited = line_number(edited_line) - 1;
        if (edited >= 0 && static_cast<size_t>(edited) < skipped) {
            skipped = static_cast<size_t>(edited);
            from = edited_line;
            walk();
        }
    }
    const size_t walked_end = skipped + lines.size();
    if (cursor_number < 0) {
        // The cursor stands outside the lines walked, most often below the
        // line the walk stopped at (a command that ends under its last
        // change): numbered from there, not from the first line.
        if (rest_line != nullptr)
            note_line_number(rest_line, static_cast<long>(walked_end) + 1);
        cursor_number = line_number(cursor_line) - 1;
    }
    auto line_of = [&](size_t i) { return lines[i - skipped]; };
    // With the rest known, the document's lines beyond those walked are
    // counted, not held: the indexes of lines looked at stay below
    // walked_end.
    const size_t n = walked_end + known_tail;
    auto print_of = [&](size_t i) { return prints[i - skipped]; };
    // The lines known to be as they were are not matched again from the
    // front: the front stops where the old lines resume.
    size_t head = skipped;
    while (head < walked_end && head < m - known_tail && print_of(head) == copy[head])
        head++;
    size_t tail = known_tail;
    while (tail < n - head && tail < m - head && print_of(n - 1 - tail) == copy[m - 1 - tail])
        tail++;
    if (n - tail == head && m - tail == head) {
        // Nothing changed: the lines walked stand where they did, each the
        // record it is now.
        for (size_t i = skipped; i < walked_end && i < m; i++)
            history.copy_records[i] = line_of(i);
        if (known_tail == 0 && skipped == 0)
            history.records_sure = true;
        start_afresh();
        return;
    }
    // The old lines of the step: each one kept at the seam, or one still in
    // the document as it was (a line between two changed ones).
    if (buffer_moved && edited_line != nullptr)
        capture(edited_line);
    // Each old line of the region is looked for where it is cheapest first.
    // Lines are most often kept in the order they stood in (a command works
    // down the document), so the next kept line is tried first; then the
    // line in its old place; then a line a little further on that still
    // stands in the document, moved by the lines put in or taken out before
    // it (such lines keep their order, so each is looked for after the last
    // one found). Tables of all the kept lines, and of every line of the
    // region, by fingerprint, are made only when those fail (a command that
    // kept lines out of order, or linked records elsewhere as they were).
    const size_t region_end = n - tail;
    std::vector<HistoryCaptured>& captured_lines = history.captured_lines;
    size_t next_captured = 0;
    UndoStep step;
    step.first = static_cast<long>(head);
    step.in_document = region_end - head;
    // The step's lines are made as they are found: the kept texts become
    // the step's own when there are many of them, and the other lines are
    // copied after them.
    const bool adopt = history.captured.size() >= history.adopt_at;
    if (adopt) {
        step.lines = KeptLines(std::move(history.captured));
        history.captured = KeptText(KeptText::WholeBlocks{});
    }
    const KeptText& kept_texts = adopt ? step.lines.text() : history.captured;
    step.lines.reserve(m - tail - head, 0);
    size_t kept_bytes = 0;
    auto take_kept = [&](const HistoryCaptured& found) {
        kept_bytes += found.length;
        if (adopt)
            step.lines.add_place(found.at, found.length);
        else
            step.lines.push_back(kept_texts.at(found.at, found.length));
    };
    // Whether the next kept line is old line i: known by its record while
    // the copy names every line's record, else by its fingerprint. Another
    // record may hold the same text (an empty line, say), but line i is
    // then found by the steps below all the same.
    const bool records_sure = history.records_sure;
    auto next_kept_is = [&](size_t i) {
        HistoryCaptured& kept_line = captured_lines[next_captured];
        const LineRecord* old_record = history.copy_records[i];
        if (records_sure && kept_line.record != nullptr && old_record != nullptr) {
            assert(kept_line.record != old_record || captured_print(kept_line, kept_texts) == copy[i]);
            return kept_line.record == old_record;
        }
        return captured_print(kept_line, kept_texts) == copy[i];
    };
    std::optional<PrintTable> kept;
    size_t next_standing = head;
    std::unordered_map<uint64_t, size_t> standing;
    bool standing_made = false;
    constexpr size_t standing_reach = 64;
    auto find_standing = [&](uint64_t print) -> const LineRecord* {
        for (size_t j = next_standing; j < region_end && j < next_standing + standing_reach; j++)
            if (print_of(j) == print) {
                next_standing = j + 1;
                return line_of(j);
            }
        return nullptr;
    };
    auto find_kept = [&](uint64_t print) -> const HistoryCaptured* {
        if (!kept)
            kept.emplace(captured_lines, kept_texts);
        const HistoryCaptured* found = kept->find(print);
        if (found != nullptr)
            next_captured = static_cast<size_t>(found - captured_lines.data()) + 1;
        return found;
    };
    auto find_anywhere = [&](uint64_t print) -> const LineRecord* {
        if (!standing_made) {
            for (size_t j = head; j < region_end; j++)
                standing.emplace(print_of(j), j);
            standing_made = true;
        }
        const auto here = standing.find(print);
        return here != standing.end() ? line_of(here->second) : nullptr;
    };
    for (size_t i = head; i < m - tail; i++) {
        const uint64_t print = copy[i];
        if (next_captured < captured_lines.size() && next_kept_is(i)) {
            take_kept(captured_lines[next_captured++]);
            continue;
        }
        if (i < region_end && print_of(i) == print) {
            step.lines.push_same();
            continue;
        }
        if (const LineRecord* line = find_standing(print)) {
            keep_line(step.lines, line);
            continue;
        }
        if (const HistoryCaptured* found = find_kept(print)) {
            take_kept(*found);
            continue;
        }
        if (const LineRecord* line = find_anywhere(print)) {
            keep_line(step.lines, line);
            continue;
        }
        // A change that passed no mutation point: the old text is not to
        // be had, and no step may be made up. The history starts again
        // from the document as it stands.
        lose_history();
        return;
    }
    // Kept texts the step took over but mostly does not use (lines a
    // command replaced by the same text outside the region) are not held:
    // its lines are copied instead.
    if (adopt && 2 * kept_bytes < kept_texts.size())
        step.lines = step.lines.compacted();
    else
        step.lines.shrink();
    long start = history.start_number;
    step.cursor_line_before = start >= 0 ? start : step.first;
    step.cursor_column_before = start >= 0 ? history.start_column : 0;
    step.cursor_line_after = cursor_number;
    step.cursor_column_after = cursor_column;
    history.copy.replace(head, m - tail - head, step.in_document, 0);
    // Every line walked is the record it is now: a record the step put in
    // place of one of the same text is outside the region but is walked.
    GapVector<const LineRecord*>& records = history.copy_records;
    records.replace(head, m - tail - head, step.in_document, nullptr);
    for (size_t i = skipped; i < walked_end; i++)
        records[i] = line_of(i);
    if (known_tail == 0 && skipped == 0)
        history.records_sure = true;  // every line walked
    for (size_t i = 0; i < step.in_document; i++)
        history.copy[head + i] = print_of(head + i);
    push_step(std::move(step));
    // The cursor's number is known: the next step's first change, most
    // often at the cursor, is numbered from it.
    note_line_number(cursor_line, cursor_number + 1);
    start_afresh();
}

int run_of_key(int key)
{
    if (is_text_key(key))
        return typed_run;
    if (key == key::bksp || key == key::del)
        return key;
    return no_run;
}

void undo_command_boundary(int run)
{
    const int64_t now = now_ms();
    if (run != no_run && run == history.run && history.copy_valid && cursor_line == history.typing_line &&
        now - history.typing_time < typing_pause_ms) {
        history.typing_time = now;
        return;
    }
    close_undo_step();
    follow_saved_state();
    history.run = run;
    history.typing_line = cursor_line;
    history.typing_time = now;
}

bool undo_step()
{
    close_undo_step();
    if (history.done == 0)
        return false;
    history.done--;
    if (!apply(history.steps[history.done], true)) {
        if (!history.steps.empty())
            history.done++;
        return false;
    }
    return true;
}

bool redo_step()
{
    close_undo_step();
    if (history.done == history.steps.size())
        return false;
    history.done++;
    if (!apply(history.steps[history.done - 1], false)) {
        if (!history.steps.empty())
            history.done--;
        return false;
    }
    return true;
}

size_t undo_count()
{
    return history.done;
}

size_t redo_count()
{
    return history.steps.size() - history.done;
}

void undo_command()
{
    close_undo_step();
    if (undo_count() == 0) {
        post("Nothing to undo");
        return;
    }
    for (int i = 0; i < repeat_count && undo_step(); i++) {
    }
}

void redo_command()
{
    close_undo_step();
    if (redo_count() == 0) {
        post("Nothing to redo");
        return;
    }
    for (int i = 0; i < repeat_count && redo_step(); i++) {
    }
}
