// What the presenter pays to find what changed on the grid before it gives
// curses anything: the rows' fingerprints and the search for rows that
// moved, for a window scrolled by a line (the move found) and for a page
// of new rows (the longest search: no move helps), at 80x25 and at the
// largest grid; and the changed span of each row.
#include <benchmark/benchmark.h>

#include <vector>

#include "platform/device.h"
#include "platform/row_changes.h"

namespace {

// Rows of prose-like cells, each its own text; `first` numbers the top one.
// The letters alone repeat every other row, so the first two cells hold
// the row's number: no two rows of a grid are alike.
std::vector<ScreenCell> screen_rows(int rows, int columns, int first)
{
    std::vector<ScreenCell> cells(static_cast<size_t>(rows) * columns, blank_cell);
    for (int r = 0; r < rows; ++r) {
        ScreenCell* row = &cells[static_cast<size_t>(r) * columns];
        const int number = first + r;
        for (int c = 0; c < columns * 3 / 4; ++c)
            row[c] = glyph_cell(static_cast<uint8_t>('a' + (c * 7 + number * 13) % 26), attr_normal);
        row[0] = glyph_cell(static_cast<uint8_t>(number >> 8), attr_normal);
        row[1] = glyph_cell(static_cast<uint8_t>(number & 0xFF), attr_normal);
    }
    return cells;
}

// args: rows, columns, lines the window moved by (a window's worth: all new)
void BM_FindRowShift(benchmark::State& state)
{
    const int rows = static_cast<int>(state.range(0));
    const int columns = static_cast<int>(state.range(1));
    const int moved = static_cast<int>(state.range(2));
    const std::vector<ScreenCell> shown = screen_rows(rows, columns, moved);
    const std::vector<ScreenCell> wanted = screen_rows(rows, columns, 0);
    std::vector<uint64_t> shown_prints(rows);
    for (int r = 0; r < rows; ++r)
        shown_prints[r] = row_fingerprint(&shown[static_cast<size_t>(r) * columns], columns);
    std::vector<uint64_t> wanted_prints(rows);
    for (auto _ : state) {
        for (int r = 0; r < rows; ++r)
            wanted_prints[r] = row_fingerprint(&wanted[static_cast<size_t>(r) * columns], columns);
        benchmark::DoNotOptimize(find_row_shift(shown_prints.data(), wanted_prints.data(), rows));
    }
}
BENCHMARK(BM_FindRowShift)
    ->Args({25, 80, 1})
    ->Args({25, 80, 25})
    ->Args({max_screen_rows, max_screen_columns, 1})
    ->Args({max_screen_rows, max_screen_columns, max_screen_rows});

void BM_ChangedSpans(benchmark::State& state)
{
    const int rows = 25;
    const int columns = 80;
    const std::vector<ScreenCell> shown = screen_rows(rows, columns, 25);
    const std::vector<ScreenCell> wanted = screen_rows(rows, columns, 0);
    for (auto _ : state)
        for (int r = 0; r < rows; ++r)
            benchmark::DoNotOptimize(changed_span(&shown[static_cast<size_t>(r) * columns],
                                                  &wanted[static_cast<size_t>(r) * columns], columns));
}
BENCHMARK(BM_ChangedSpans);

}  // namespace
