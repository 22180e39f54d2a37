#include "platform/row_changes.h"

uint64_t row_fingerprint(const ScreenCell* cells, int columns)
{
    // Two cells at a time in four lanes of multiply and xor, so that the
    // multiplications of a row do not wait on each other: it is done for
    // every row that changed in an update.
    constexpr uint64_t k = 0x9E3779B97F4A7C15ull;
    uint64_t lane[4] = {1, 2, 3, 4};
    int c = 0;
    for (; c + 8 <= columns; c += 8)
        for (int i = 0; i < 4; ++i) {
            const uint64_t pair = uint64_t(cells[c + 2 * i]) << 32 | cells[c + 2 * i + 1];
            lane[i] = (lane[i] ^ pair) * k;
        }
    uint64_t h =
        lane[0] ^ (lane[1] << 1 | lane[1] >> 63) ^ (lane[2] << 2 | lane[2] >> 62) ^ (lane[3] << 3 | lane[3] >> 61);
    for (; c < columns; ++c)
        h = (h ^ cells[c]) * k;
    return (h ^ (h >> 29)) * k ^ uint64_t(columns);
}

namespace {

// The rows of top..bottom that show what the grid wants there once the
// span has moved by `by` (0: stays still).
int rows_right_after(const uint64_t* shown, const uint64_t* wanted, int top, int bottom, int by)
{
    int right = 0;
    for (int r = top; r <= bottom; ++r) {
        const int from = r - by;
        if (from >= top && from <= bottom && shown[from] == wanted[r])
            ++right;
    }
    return right;
}

}  // namespace

RowShift find_row_shift(const uint64_t* shown, const uint64_t* wanted, int rows)
{
    int top = 0;
    while (top < rows && shown[top] == wanted[top])
        ++top;
    int bottom = rows - 1;
    while (bottom > top && shown[bottom] == wanted[bottom])
        --bottom;
    RowShift best;
    if (bottom <= top)
        return best;
    int best_right = rows_right_after(shown, wanted, top, bottom, 0);
    const int span = bottom - top + 1;
    // A move by k leaves at most span - k rows right: once that is no
    // better than the best found, no longer move can beat it.
    for (int k = 1; span - k > best_right; ++k) {
        for (int by : {k, -k}) {
            const int right = rows_right_after(shown, wanted, top, bottom, by);
            if (right > best_right) {
                best_right = right;
                best = {top, bottom, by};
            }
        }
    }
    return best;
}

CellSpan changed_span(const ScreenCell* shown, const ScreenCell* wanted, int columns)
{
    int first = 0;
    while (first < columns && shown[first] == wanted[first])
        ++first;
    if (first == columns)
        return {};
    int last = columns - 1;
    while (last > first && shown[last] == wanted[last])
        --last;
    if (first > 0 && (is_continuation_cell(wanted[first]) || is_continuation_cell(shown[first])))
        --first;
    return {first, last};
}
