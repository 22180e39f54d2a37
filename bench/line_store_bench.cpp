// The line store: making and releasing records, and the backward search of
// move_lines on a 100,000-line document, from a line inside the window (the
// search starts at the window's top) and from one outside it (the search
// walks from the first line).
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/headless_backend.h"
#include "platform/setup_record.h"
#include "screen/screen_hooks.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/view.h"

namespace {

constexpr long document_size = 100000;

void start_store()
{
    install_screen_hooks();
    headless_install(80, false);
    window_rows = 24;
    setup = default_setup_record();
    reset_document(DocumentReset::start_up);
}

// A document of `count` short lines; returns every record in order.
std::vector<LineRecord*> build_document(long count)
{
    start_store();
    std::vector<LineRecord*> lines;
    lines.reserve(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) {
        unsigned char text[80];
        std::snprintf(reinterpret_cast<char*>(text), sizeof text, "Line %ld of the document.", i + 1);
        LineRecord* line = make_line_of_bytes(text);
        if (line == nullptr)
            break;
        if (!lines.empty())
            lines.back()->next = line;
        lines.push_back(line);
    }
    release_line(first_line);
    first_line = top_line = cursor_line = lines.front();
    cursor_column = 0;
    load_line(cursor_line);
    return lines;
}

void BM_MakeReleaseLine(benchmark::State& state)
{
    start_store();
    const size_t length = static_cast<size_t>(state.range(0));
    unsigned char source[256] = {};
    std::memset(source, 'x', length);
    for (auto _ : state) {
        unsigned char text[256];
        std::memcpy(text, source, length + 1);
        LineRecord* line = make_line_of_bytes(text);
        benchmark::DoNotOptimize(line);
        release_line(line);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_MakeReleaseLine)->Arg(0)->Arg(60)->Arg(255);

// Many records alive at once, made and released in batches, so the pool's
// free lists hold blocks of every size.
void BM_MakeReleaseLineBatch(benchmark::State& state)
{
    start_store();
    std::vector<LineRecord*> lines(1000);
    for (auto _ : state) {
        for (size_t i = 0; i < lines.size(); ++i) {
            unsigned char text[256] = {};
            std::memset(text, 'y', i % 200);
            lines[i] = make_line_of_bytes(text);
        }
        for (LineRecord* line : lines)
            release_line(line);
    }
    state.SetItemsProcessed(state.iterations() * static_cast<long>(lines.size()));
}
BENCHMARK(BM_MakeReleaseLineBatch);

void BM_MoveLinesBackInsideWindow(benchmark::State& state)
{
    auto lines = build_document(document_size);
    top_line = lines[50000];
    LineRecord* from = lines[50020];
    for (auto _ : state)
        benchmark::DoNotOptimize(move_lines(from, -5));
    if (move_lines(from, -5) != lines[50015])
        state.SkipWithError("wrong line");
}
BENCHMARK(BM_MoveLinesBackInsideWindow);

void BM_MoveLinesBackOutsideWindow(benchmark::State& state)
{
    auto lines = build_document(document_size);
    top_line = lines[0];
    LineRecord* from = lines[static_cast<size_t>(state.range(0))];
    for (auto _ : state)
        benchmark::DoNotOptimize(move_lines(from, -1));
    if (move_lines(from, -1) != lines[static_cast<size_t>(state.range(0)) - 1])
        state.SkipWithError("wrong line");
}
BENCHMARK(BM_MoveLinesBackOutsideWindow)->Arg(50000)->Arg(99999);

}  // namespace
