// Full redraw of the text window on the headless screen: the plain case in
// the middle of a long document, and the slow case near its end with page
// preview and a block selection, where every row walks from the first line;
// and the whole screen drawn again after a resize, at several sizes.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "platform/device.h"
#include "platform/headless_backend.h"
#include "platform/setup_record.h"
#include "screen/screen_hooks.h"
#include "screen/text_window.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

// A document of `count` lines of ordinary prose, some of it typestyled.
std::vector<LineRecord*> build_document(long count)
{
    install_screen_hooks();
    headless_install(80, true);
    window_rows = 24;
    highlight_attribute = 0x0F00;
    setup = default_setup_record();
    reset_document(DocumentReset::start_up);
    std::vector<LineRecord*> lines;
    lines.reserve(static_cast<size_t>(count));
    for (long i = 0; i < count; ++i) {
        unsigned char text[128];
        int n = std::snprintf(reinterpret_cast<char*>(text), sizeof text,
                              "Line %ld of the document, with enough words to fill most of a row.", i + 1);
        if (i % 7 == 0)
            for (int k = 5; k < 12 && k < n; ++k)
                text[k] |= 0x80;
        LineRecord* line = make_line_of_bytes(text);
        if (line == nullptr)
            break;
        if (!lines.empty())
            lines.back()->next = line;
        lines.push_back(line);
    }
    first_line = top_line = cursor_line = lines.front();
    edited_line = nullptr;
    buffer_dirty = 0;
    cursor_column = 0;
    return lines;
}

void BM_WindowRedraw(benchmark::State& state)
{
    auto lines = build_document(100000);
    top_line = cursor_line = lines[50000];
    for (auto _ : state) {
        redraw_from(top_line);
        benchmark::DoNotOptimize(grid_cells[23][0]);
    }
    state.SetItemsProcessed(state.iterations() * window_rows);
}
BENCHMARK(BM_WindowRedraw);

// The same window of lines beyond ASCII: accented letters, CJK characters
// (two columns each) and an emoji, 60 characters a line.
void BM_WindowRedrawBeyondAscii(benchmark::State& state)
{
    auto lines = build_document(24);
    Char text[61];
    for (int k = 0; k < 60; ++k)
        text[k] = k % 3 == 0 ? 0xE9 : k % 3 == 1 ? 0x4E2D : 'a';
    text[30] = 0x1F600;
    text[60] = 0;
    LineRecord* previous = nullptr;
    for (size_t i = 0; i < lines.size(); ++i) {
        lines[i] = make_line(text);
        if (previous != nullptr)
            previous->next = lines[i];
        previous = lines[i];
    }
    first_line = top_line = cursor_line = lines.front();
    for (auto _ : state) {
        redraw_from(top_line);
        benchmark::DoNotOptimize(grid_cells[23][0]);
    }
    state.SetItemsProcessed(state.iterations() * window_rows);
}
BENCHMARK(BM_WindowRedrawBeyondAscii);

void BM_WindowRedrawPreviewAndSelectionAtEnd(benchmark::State& state)
{
    auto lines = build_document(100000);
    setup.page_preview = 1;
    setup.line_spacing = 2;
    top_line = lines[lines.size() - 24];
    cursor_line = lines[lines.size() - 2];
    cursor_column = 10;
    mark_line = lines[lines.size() - 20];
    mark_column = 3;
    for (auto _ : state) {
        redraw_from(top_line);
        benchmark::DoNotOptimize(grid_cells[23][0]);
    }
    state.SetItemsProcessed(state.iterations() * window_rows);
}
BENCHMARK(BM_WindowRedrawPreviewAndSelectionAtEnd);

// A resize as the program follows it: the grid takes the size, blank, and
// the window with its message and status lines is drawn whole. The width
// alternates by one column, so that every iteration is a change.
void BM_FollowResize(benchmark::State& state)
{
    auto lines = build_document(100000);
    top_line = cursor_line = lines[50000];
    const int columns = static_cast<int>(state.range(0));
    const int rows = static_cast<int>(state.range(1));
    bool narrower = false;
    for (auto _ : state) {
        device_note_size(narrower ? columns - 1 : columns, rows);
        narrower = !narrower;
        device_follow_size();
        benchmark::DoNotOptimize(grid_cells[0][0]);
    }
    state.SetItemsProcessed(state.iterations() * rows);
}
BENCHMARK(BM_FollowResize)->Args({80, 24})->Args({132, 43})->Args({255, 255});

}  // namespace
