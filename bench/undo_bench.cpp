// What the undo history costs the big commands: Change All over a 10 MB
// document (of a word in nearly every line, and of a phrase in few) and
// Justify of a whole 10 MB document, each without a history (argument 0),
// with one just begun (argument 1: the command is the first change since
// reading, so the lines' fingerprints are made in it, and the step is found
// and kept at its end) and with one under way (argument 2: the fingerprints
// made by an earlier change), and the undo of each; and what it costs
// typing in such a document: a character typed, then the cursor moved down
// (a step ends). The counters give the memory the history holds (the copy
// of the document and the steps) and the part of the time the step's close
// took.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <string>

#include "bench/bench_documents.h"
#include "commands/paragraph_format.h"
#include "commands/search.h"
#include "files/document_file.h"
#include "files/text_stream.h"
#include "text/line_store.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "text/cursor_movement.h"
#include "text/repeat_count.h"
#include "text/typing.h"
#include "text/undo_history.h"

namespace {

constexpr size_t document_bytes = 10u << 20;

// Prose in paragraphs of nine lines, each followed by an empty line.
const std::string& paragraph_file()
{
    static std::string path;
    if (path.empty()) {
        const std::string& folder = bench_start_program();
        path = folder + "/paragraphs.txt";
        unsigned seed = 11;
        std::string text;
        text.reserve(document_bytes + 100);
        for (int n = 0; text.size() < document_bytes; n++)
            text += n % 10 == 9 ? std::string("\r\n") : prose_line(&seed) + "\r\n";
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd < 0 || write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size()))
            std::abort();
        close(fd);
    }
    return path;
}

void load(const std::string& path, int history)
{
    reset_document(DocumentReset::erase);
    TextStream* s = open_document_stream(path.c_str(), "r");
    if (s == nullptr)
        std::abort();
    read_document(path.c_str(), s, 0);
    reset_undo_history();
    if (history == 0)
        return;
    undo_command_boundary(no_run);  // the history begins
    if (history == 2) {
        // A change that changes nothing makes the fingerprints.
        note_document_change(first_line);
        close_undo_step();
    }
}

// What the history keeps of the document itself: a fingerprint and a
// record a line.
size_t copy_bytes()
{
    return undo_history_state.copy.size() * sizeof(uint64_t) +
           undo_history_state.copy_records.size() * sizeof(const LineRecord*);
}

void change_all()
{
    change_from(0, first_line, 0, "the", "THE");
}

// A phrase in one line of about 130, spread through the document: the step
// reaches from near its start to near its end but changes little of it.
void change_all_rare()
{
    change_from(0, first_line, 0, "lazy dog the", "LAZY DOG THE");
}

void justify_all()
{
    cursor_line = first_line;
    cursor_column = 0;
    repeat_count = 65535;
    format_paragraphs(1);
    repeat_count = 1;
}

void run_command(benchmark::State& state, const std::string& path, void (*command)())
{
    const int history = static_cast<int>(state.range(0));
    const bool with_history = history != 0;
    double close_seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        load(path, history);
        state.ResumeTiming();
        command();
        if (with_history) {
            const auto start = std::chrono::steady_clock::now();
            close_undo_step();
            close_seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        }
    }
    // Of the time, what finding and keeping the step took at its end.
    state.counters["close_ms"] = 1000 * close_seconds / static_cast<double>(state.iterations());
    if (with_history && undo_count() != 1)
        state.SkipWithError("the command left no step");
    state.counters["copy_MB"] = static_cast<double>(copy_bytes()) / (1 << 20);
    state.counters["steps_MB"] = static_cast<double>(undo_history_state.bytes) / (1 << 20);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document_bytes));
}

void run_undo(benchmark::State& state, const std::string& path, void (*command)())
{
    for (auto _ : state) {
        state.PauseTiming();
        load(path, 1);
        command();
        close_undo_step();
        state.ResumeTiming();
        if (!undo_step())
            state.SkipWithError("nothing to undo");
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document_bytes));
}

void BM_ChangeAll(benchmark::State& state)
{
    run_command(state, prose_file("search.txt", document_bytes, 7), change_all);
}
BENCHMARK(BM_ChangeAll)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_ChangeAllRare(benchmark::State& state)
{
    run_command(state, prose_file("search.txt", document_bytes, 7), change_all_rare);
}
BENCHMARK(BM_ChangeAllRare)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_UndoChangeAll(benchmark::State& state)
{
    run_undo(state, prose_file("search.txt", document_bytes, 7), change_all);
}
BENCHMARK(BM_UndoChangeAll)->Unit(benchmark::kMillisecond);

void BM_UndoChangeAllRare(benchmark::State& state)
{
    run_undo(state, prose_file("search.txt", document_bytes, 7), change_all_rare);
}
BENCHMARK(BM_UndoChangeAllRare)->Unit(benchmark::kMillisecond);

void BM_JustifyDocument(benchmark::State& state)
{
    run_command(state, paragraph_file(), justify_all);
}
BENCHMARK(BM_JustifyDocument)->Arg(0)->Arg(1)->Arg(2)->Unit(benchmark::kMillisecond);

void BM_UndoJustify(benchmark::State& state)
{
    run_undo(state, paragraph_file(), justify_all);
}
BENCHMARK(BM_UndoJustify)->Unit(benchmark::kMillisecond);

// The first change after reading: the fingerprints of every line of a
// 10 MB document are made then, before the change.
void BM_FirstChange(benchmark::State& state)
{
    const std::string& path = prose_file("search.txt", document_bytes, 7);
    for (auto _ : state) {
        state.PauseTiming();
        load(path, 1);
        state.ResumeTiming();
        note_document_change(first_line);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * document_bytes));
}
BENCHMARK(BM_FirstChange)->Unit(benchmark::kMillisecond);

void BM_TypeAndMoveDown(benchmark::State& state)
{
    const bool with_history = state.range(0) != 0;
    load(prose_file("search.txt", document_bytes, 7), with_history ? 1 : 0);
    cursor_line = first_line;
    for (auto _ : state) {
        last_key = 'x';
        if (with_history)
            undo_command_boundary(typed_run);
        type_char();
        if (with_history)
            undo_command_boundary(no_run);
        cursor_down();
        // From the last line back to the first, as a user would go on
        // typing in the document rather than at its end.
        if (cursor_line->next == nullptr)
            set_cursor_line(first_line);
    }
}
BENCHMARK(BM_TypeAndMoveDown)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Enter near the start of the document, then a step boundary: a line goes
// in, so the step is found by comparing the lines after it.
void BM_EnterNearTheStart(benchmark::State& state)
{
    const bool with_history = state.range(0) != 0;
    load(prose_file("search.txt", document_bytes, 7), with_history ? 1 : 0);
    setup.insert_mode = 1;  // Enter splits the line
    set_cursor_line(first_line->next);
    cursor_column = 5;
    for (auto _ : state) {
        last_key = key::enter;
        if (with_history)
            undo_command_boundary(no_run);
        enter_key();
        if (with_history)
            undo_command_boundary(no_run);
        cursor_column = 5;
    }
    setup.insert_mode = 0;
}
BENCHMARK(BM_EnterNearTheStart)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace
