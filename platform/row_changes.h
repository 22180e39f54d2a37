// What changed between the rows a terminal shows and the rows the grid
// holds now, found so that a presenter gives its terminal library as few
// cells as it can: rows that moved up or down together (a window scrolled
// by a line, a line put in or taken out) are moved as rows rather than
// drawn again, and a row that changed is given from its first changed cell
// to its last. Pure functions of cells, kept apart from curses so that
// they can be tested as tables.
#pragma once
#include <cstdint>

#include "platform/screen_cell.h"

// A number for a row's cells: rows with the same cells have the same one.
// Different rows may share one too, so a row found by it must still be
// compared cell for cell before it is trusted.
uint64_t row_fingerprint(const ScreenCell* cells, int columns);

// Rows top to bottom (0-based, inclusive) move by `by` rows, down when it
// is positive: row r then shows what row r - by showed, the rows the move
// leaves behind show nothing known, and those moved past the bottom or
// the top of the span are gone. `by` is 0 when no move helps.
struct RowShift {
    int top = 0;
    int bottom = 0;
    int by = 0;

    bool operator==(const RowShift&) const = default;
};

// The move that brings the most of the shown rows (`shown`, fingerprints)
// to where the grid wants them (`wanted`), within the span from the first
// row that differs to the last: taken only when it leaves more rows right
// than staying still does, and of two equally good the shorter. The rows
// right afterwards are then the only ones not drawn again.
RowShift find_row_shift(const uint64_t* shown, const uint64_t* wanted, int rows);

// The cells of a row from the first that differs to the last (0-based,
// inclusive); empty (first > last) when the row is the same. A span that
// would start on the right-hand column of a two-column character (shown
// or wanted) starts on the character, so that what is drawn always begins
// with a whole one.
// (The grid never holds half a character, so the span's end never cuts
// one: a character whose first column differs is drawn whole.)
struct CellSpan {
    int first = 0;
    int last = -1;

    bool empty() const
    {
        return first > last;
    }
    bool operator==(const CellSpan&) const = default;
};

CellSpan changed_span(const ScreenCell* shown, const ScreenCell* wanted, int columns);
