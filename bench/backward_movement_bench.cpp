// Steps backwards and what shares their search for a predecessor, at the
// start and at the end of documents of 1, 10 and 100 MiB of prose: Up and
// PgUp (each with the Down or PgDn that brings the window back), Enter on
// the window's first row (with the Backspace that joins the line again), a
// window drawn with a block marked in it, and PgUp with page preview on.
// Every case at the end should cost about what it costs at the start.
#include <benchmark/benchmark.h>

#include <climits>
#include <cstdlib>
#include <string>

#include "bench/bench_documents.h"
#include "files/document_file.h"
#include "files/text_stream.h"
#include "platform/setup_record.h"
#include "screen/text_window.h"
#include "text/cursor_movement.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/typing.h"
#include "text/view.h"

namespace {

enum Place { at_start = 0, at_end = 1 };

// The MiB of the document read in now; the cases share one reading.
long loaded_mib = 0;
long loaded_lines = 0;
bool loaded_whole = false;

// Reads a prose document of `mib` MiB unless it is read in already. False
// when the pool would not hold all of it.
bool load_document(long mib)
{
    if (mib != loaded_mib) {
        bench_start_program();
        const std::string name = prose_file("back" + std::to_string(mib) + ".txt", static_cast<size_t>(mib) << 20, 3);
        reset_document(DocumentReset::erase);
        TextStream* s = open_document_stream(name.c_str(), "r");
        if (s == nullptr)
            std::abort();
        const uint32_t free_before = pool_free_bytes();
        read_document(name.c_str(), s, 0);
        // A read the pool cut short leaves it (nearly) full.
        loaded_whole = pool_free_bytes() > free_before / 64;
        loaded_mib = mib;
        loaded_lines = line_number(move_lines(first_line, LONG_MAX));
    }
    setup = default_setup_record();
    setup.insert_mode = 1;
    mark_line = nullptr;
    return loaded_whole;
}

// Puts the window at the start (some pages in, so that PgUp has pages to
// go back) or at the end, the cursor on `row`.
void place_window(Place place, int row)
{
    const long top = place == at_start ? 5L * window_rows : loaded_lines - window_rows;
    top_line = move_lines(first_line, top - 1);
    go_to(move_lines(top_line, row - 1), 0);
    redraw_from(top_line);
    update_screen();
}

bool prepare(benchmark::State& state, int row)
{
    if (!load_document(state.range(0))) {
        state.SkipWithError("the pool does not hold a document of this size");
        return false;
    }
    place_window(static_cast<Place>(state.range(1)), row);
    return true;
}

void sizes_and_places(benchmark::internal::Benchmark* b)
{
    for (long mib : {1, 10, 100})
        for (long place : {at_start, at_end})
            b->Args({mib, place});
    b->ArgNames({"MiB", "end"})->Unit(benchmark::kMicrosecond);
}

void BM_UpAndDown(benchmark::State& state)
{
    if (!prepare(state, 12))
        return;
    for (auto _ : state) {
        cursor_up();
        update_screen();
        cursor_down();
        update_screen();
    }
}
BENCHMARK(BM_UpAndDown)->Apply(sizes_and_places);

// Up from the window's first row scrolls the window down a row.
void BM_UpAndDownAtTheTop(benchmark::State& state)
{
    if (!prepare(state, 1))
        return;
    for (auto _ : state) {
        cursor_up();
        update_screen();
        cursor_down();
        update_screen();
        // Down from row 2 leaves the window where Up put it: back to row 1.
        scroll_window_up(1);
    }
}
BENCHMARK(BM_UpAndDownAtTheTop)->Apply(sizes_and_places);

void BM_PgUpAndPgDn(benchmark::State& state)
{
    if (!prepare(state, 12))
        return;
    for (auto _ : state) {
        page_up();
        update_screen();
        page_down();
        update_screen();
    }
}
BENCHMARK(BM_PgUpAndPgDn)->Apply(sizes_and_places);

void BM_PgUpAndPgDnWithPreview(benchmark::State& state)
{
    if (!prepare(state, 12))
        return;
    setup.page_preview = 1;
    setup.line_spacing = 2;
    for (auto _ : state) {
        page_up();
        update_screen();
        page_down();
        update_screen();
    }
    setup.page_preview = 0;
}
BENCHMARK(BM_PgUpAndPgDnWithPreview)->Apply(sizes_and_places);

void BM_EnterOnTheFirstRowAndJoin(benchmark::State& state)
{
    if (!prepare(state, 1))
        return;
    cursor_column = 10;
    for (auto _ : state) {
        enter_key();  // splits the window's first line at column 10
        update_screen();
        backspace_key();  // and joins it again
        update_screen();
    }
}
BENCHMARK(BM_EnterOnTheFirstRowAndJoin)->Apply(sizes_and_places);

// The window drawn with a block from row 3 to the cursor on row 20.
void BM_RedrawWithBlock(benchmark::State& state)
{
    if (!prepare(state, 20))
        return;
    cursor_column = 7;
    mark_line = move_lines(top_line, 2);
    mark_column = 4;
    for (auto _ : state) {
        redraw_from(top_line);
        benchmark::ClobberMemory();
    }
    mark_line = nullptr;
}
BENCHMARK(BM_RedrawWithBlock)->Apply(sizes_and_places);

}  // namespace
