// Undo and redo: steps found at the command boundary against a copy of the
// document, applied back through the line store.
#include "text/undo_history.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>

#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "text/line_store.h"
#include "text/repeat_count.h"
#include "text/view.h"

UndoHistoryState undo_history_state;

namespace {

// The open step's cursor line and the open run's line follow their records
// as the line store replaces them.
const bool undo_references_registered = [] {
    register_line_reference(&undo_history_state.start_line);
    register_line_reference(&undo_history_state.typing_line);
    return true;
}();

}  // namespace

bool UndoStep::operator==(const UndoStep&) const = default;
bool UndoHistoryState::operator==(const UndoHistoryState&) const = default;

void reset_undo_history()
{
    undo_history_state = UndoHistoryState{};
}

namespace {

UndoHistoryState& history = undo_history_state;

int64_t steady_ms()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

int64_t now_ms()
{
    return history.clock_ms != nullptr ? history.clock_ms() : steady_ms();
}

long absolute_done()
{
    return history.dropped + static_cast<long>(history.done);
}

std::string text_of(const LineRecord* line)
{
    const unsigned char* t = line_text(line);
    return std::string(reinterpret_cast<const char*>(t), text_length(t));
}

bool same_text(const LineRecord* line, const std::string& s)
{
    const unsigned char* t = line_text(line);
    const size_t n = text_length(t);
    return n == s.size() && std::memcmp(t, s.data(), n) == 0;
}

// What a kept line costs: its text and the string that holds it.
size_t line_cost(const std::string& s)
{
    return sizeof(std::string) + s.size();
}

size_t step_cost(const UndoStep& step)
{
    size_t n = sizeof(UndoStep);
    for (const std::string& s : step.lines)
        n += line_cost(s);
    return n;
}

void take_copy()
{
    history.copy.clear();
    for (const LineRecord* p = first_line; p != nullptr; p = p->next)
        history.copy.push_back(text_of(p));
    history.copy_valid = true;
}

// The line at 0-based position n, or the last one.
LineRecord* line_at(long n)
{
    return move_lines(first_line, n);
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

// The lines [first, first + count) of the copy become `lines` (moved).
void splice_copy(long first, size_t count, std::vector<std::string>& lines)
{
    auto at = history.copy.begin() + first;
    history.copy.erase(at, at + static_cast<long>(count));
    history.copy.insert(history.copy.begin() + first, std::make_move_iterator(lines.begin()),
                        std::make_move_iterator(lines.end()));
}

// The document as it is now matches the copy: the edit buffer and the
// start of the next step are taken from here.
void start_afresh()
{
    history.changed = false;
    history.buffer_line = edited_line;
    history.buffer_count = buffer_dirty;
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
LineRecord* record_of(const std::string& s)
{
    unsigned char text[max_line_length + 1] = {};
    std::memcpy(text, s.data(), std::min(s.size(), static_cast<size_t>(max_line_length)));
    keep_blanks = true;
    return make_line(text);
}

// Puts the text `to` in place of the line after `predecessor` (the first
// line when none) and returns the new line; none when memory is short.
LineRecord* replace_text(LineRecord* predecessor, const std::string& to)
{
    LineRecord* line = predecessor != nullptr ? predecessor->next : first_line;
    LineRecord* fresh = record_of(to);
    if (fresh == nullptr)
        return nullptr;
    // The first line's place is first_line itself, which replace_line
    // moves with the other references.
    replace_line(line, fresh, predecessor, line->next);
    release_line(line);
    return fresh;
}

// Puts back the `from` texts of the first `count` lines from `predecessor`
// on, where `to` stands; false when memory could not hold even that.
bool put_back(LineRecord* predecessor, const std::vector<std::string>& from, const std::vector<std::string>& to,
              size_t count)
{
    for (size_t i = 0; i < count; i++) {
        if (from[i] != to[i] && (predecessor = replace_text(predecessor, from[i])) == nullptr)
            return false;
        if (from[i] == to[i])
            predecessor = predecessor != nullptr ? predecessor->next : first_line;
    }
    return true;
}

// Puts `to` in place of `from` at step.first, and the cursor where the
// step puts it. Line by line, each old record released as its new one is
// made, so that a step over the whole document needs no second copy of it
// in the pool; lines removed go before lines added. Should memory run out
// all the same, the lines changed so far are put back.
enum class LinesChanged { done, refused, lost };
LinesChanged change_lines(const UndoStep& step, const std::vector<std::string>& from,
                          const std::vector<std::string>& to)
{
    LineRecord* const start = step.first == 0 ? nullptr : line_at(step.first - 1);
    const size_t common = std::min(from.size(), to.size());
    LineRecord* predecessor = start;
    for (size_t i = 0; i < common; i++) {
        if (from[i] == to[i]) {
            predecessor = predecessor != nullptr ? predecessor->next : first_line;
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
        delete_line(predecessor != nullptr ? predecessor->next : first_line, predecessor);
    for (size_t i = common; i < to.size(); i++) {
        LineRecord* fresh = record_of(to[i]);
        if (fresh == nullptr) {
            LineRecord* before_added = start;
            for (size_t k = 0; k < common; k++)
                before_added = before_added != nullptr ? before_added->next : first_line;
            for (size_t j = common; j < i; j++)
                delete_line(before_added != nullptr ? before_added->next : first_line, before_added);
            return put_back(start, from, to, common) ? LinesChanged::refused : LinesChanged::lost;
        }
        LineRecord* next = predecessor != nullptr ? predecessor->next : first_line;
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

bool apply(UndoStep& step, bool undo)
{
    history.applying = true;
    if (load_line(nullptr) == 0) {
        history.applying = false;
        return false;
    }
    // The step's lines in the document leave the copy for the step, and
    // the step's own lines take their place.
    const auto at = history.copy.begin() + step.first;
    const auto end = at + static_cast<long>(step.in_document);
    std::vector<std::string> from(std::make_move_iterator(at), std::make_move_iterator(end));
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
    if (changed == LinesChanged::refused) {
        std::move(from.begin(), from.end(), history.copy.begin() + step.first);
        return false;
    }
    history.applying = true;
    history.bytes -= step.bytes;
    splice_copy(step.first, from.size(), step.lines);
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

void post(const char* message)
{
    view_hooks.post_message(message);
    view_hooks.restore_message_line();
}

}  // namespace

void note_document_change()
{
    if (history.applying || history.changed)
        return;
    history.changed = true;
    // Nothing has moved yet: the step's cursor still has its line number.
    if (history.copy_valid && history.start_line != nullptr)
        history.start_number = line_number(history.start_line) - 1;
}

void note_line_rewrite(const LineRecord* line)
{
    const size_t n = text_length(edit_buffer);
    const bool kept = history.copy_valid && line == history.buffer_line && buffer_dirty == history.buffer_count &&
                      !keep_blanks && (n == 0 || edit_buffer[n - 1] != ' ');
    if (!kept)
        note_document_change();
}

namespace {

// The step when no line was linked in, taken out or replaced: only the
// edited line's text can have changed. False when it is not in the
// document (the whole document is compared then).
bool close_line_step()
{
    if (edited_line == nullptr)
        return true;
    long position = 0;
    long start = -1;
    const LineRecord* p = first_line;
    for (; p != nullptr && p != edited_line; p = p->next, position++)
        if (p == history.start_line)
            start = position;
    if (p == nullptr || static_cast<size_t>(position) >= history.copy.size())
        return false;
    if (same_text(edited_line, history.copy[position]))
        return true;
    if (history.start_line == edited_line)
        start = position;
    else if (start < 0 && history.start_line != nullptr)
        start = line_number(history.start_line) - 1;
    UndoStep step;
    step.first = position;
    step.lines.push_back(std::move(history.copy[position]));
    step.in_document = 1;
    history.copy[position] = text_of(edited_line);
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
        take_copy();
        start_afresh();
        return;
    }
    const bool buffer_moved = edited_line != history.buffer_line || buffer_dirty != history.buffer_count;
    if (!history.changed && !buffer_moved) {
        start_afresh();
        return;
    }
    if (!history.changed && close_line_step()) {
        start_afresh();
        return;
    }
    std::vector<const LineRecord*> lines;
    lines.reserve(history.copy.size() + 16);
    long cursor_number = 0;
    for (const LineRecord* p = first_line; p != nullptr; p = p->next) {
        if (p == cursor_line)
            cursor_number = static_cast<long>(lines.size());
        lines.push_back(p);
    }
    const std::vector<std::string>& copy = history.copy;
    const size_t n = lines.size();
    const size_t m = copy.size();
    size_t head = 0;
    while (head < n && head < m && same_text(lines[head], copy[head]))
        head++;
    size_t tail = 0;
    while (tail < n - head && tail < m - head && same_text(lines[n - 1 - tail], copy[m - 1 - tail]))
        tail++;
    if (head == n && head == m) {
        start_afresh();
        return;
    }
    UndoStep step;
    step.first = static_cast<long>(head);
    step.lines.assign(std::make_move_iterator(history.copy.begin() + static_cast<long>(head)),
                      std::make_move_iterator(history.copy.begin() + static_cast<long>(m - tail)));
    step.in_document = n - tail - head;
    long start = history.start_number;
    step.cursor_line_before = start >= 0 ? start : step.first;
    step.cursor_column_before = start >= 0 ? history.start_column : 0;
    step.cursor_line_after = cursor_number;
    step.cursor_column_after = cursor_column;
    history.copy.erase(history.copy.begin() + static_cast<long>(head),
                       history.copy.begin() + static_cast<long>(m - tail));
    history.copy.insert(history.copy.begin() + static_cast<long>(head), step.in_document, std::string());
    for (size_t i = 0; i < step.in_document; i++)
        history.copy[head + i] = text_of(lines[head + i]);
    push_step(std::move(step));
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
