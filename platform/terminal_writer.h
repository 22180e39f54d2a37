// The bytes a terminal is sent to bring what it shows to what the grid
// holds: rows moved with the terminal's own scrolling, changed cells
// written from the first that changed to the last, the rest of a row
// cleared, the cursor put in its place. Pure: it is given the terminal's
// control sequences (from terminfo, by the terminal back end) and appends
// to a buffer that the back end sends in one write.
//
// Why not curses' own update: for a key that scrolls the window a line,
// curses copies the scrolled rows' cells three times over (moving its
// screen, copying it to its next screen, moving its picture of the
// terminal) and compares every cell of every row it moved, which was a
// third of the CPU such a key costs. The presenter already knows what
// moved and which cells changed (row_changes), so it says so directly.
// Curses still sets the terminal up and gives it back (modes, the
// alternate screen) and supplies terminfo.
#pragma once
#include <cstdint>
#include <string>

#include "platform/cell_look.h"
#include "platform/row_changes.h"
#include "platform/screen_cell.h"

// The terminal's control sequences as its terminfo entry gives them; a
// sequence it lacks is null.
struct TerminalSequences {
    // A parameterised sequence with its parameters filled in (tparm).
    std::string (*format)(const char* sequence, int first, int second) = nullptr;
    const char* cursor_address = nullptr;  // cup: row, column (0-based)
    const char* scroll_region = nullptr;   // csr: top and bottom rows
    const char* scroll_reverse = nullptr;  // ri: the region down a row (at its top)
    const char* scroll_forward = nullptr;  // ind: the region up a row (at its bottom)
    const char* clear_to_end = nullptr;    // el
    const char* clear_all = nullptr;       // clear: blanks everything, the cursor home
    const char* plain = nullptr;           // sgr0
    const char* bold = nullptr;
    const char* underline = nullptr;   // smul
    const char* reverse = nullptr;     // rev
    const char* foreground = nullptr;  // setaf: a colour
    const char* background = nullptr;  // setab
    const char* bell = nullptr;
    bool auto_margins = false;     // am: writing the last column moves to the next row
    bool newline_glitch = false;   // xenl: ... only once another character comes
    bool erase_in_colour = false;  // bce: clearing fills with the background set
    int lines = 25;
    int columns = 80;
};

// How cells are drawn: the glyphs of the code page 437 codes, whether the
// locale is UTF-8, the terminal's width of a character (wcwidth), and the
// colours.
struct CellDrawing {
    const wchar_t* glyphs = nullptr;  // 256 of them
    bool utf8 = false;
    int (*terminal_width)(wchar_t) = nullptr;
    ColourChoice colour_choice = ColourChoice::terminal;
    int colour_pairs = 0;
    // The terminal's colour numbers of the PC's eight (black, blue, green,
    // cyan, red, magenta, brown, light grey).
    const short* pc_colours = nullptr;
};

// A terminfo sequence without the padding of older terminals' entries
// ("$<5>": wait 5 ms, which tputs does and no terminal of today needs), so
// that the writer can send it as it is.
std::string without_padding(const char* sequence);

// What the writer knows of the terminal between updates.
struct TerminalWriter {
    std::string out;  // the bytes of the update being made
    int row = -1;     // where the cursor is; -1: not known
    int column = -1;
    int look = -1;  // the attribute the terminal draws in; -1: not known
    std::string look_sequences[256];
    bool look_made[256] = {};
};

// Forgets what the terminal draws in and where its cursor is (after it has
// been given back, or on a new set of sequences).
void writer_forget(TerminalWriter* w);

// Blanks the whole terminal in the plain look; false when it cannot, and
// then nothing is sent.
bool writer_clear(TerminalWriter* w, const TerminalSequences& seq, const CellDrawing& drawing);

// Moves rows shift.top..shift.bottom by shift.by (down when positive) with
// the terminal's scrolling; the rows it leaves behind are blank in the
// plain look. False, and nothing sent, when the terminal cannot.
bool writer_shift_rows(TerminalWriter* w, const TerminalSequences& seq, const CellDrawing& drawing,
                       const RowShift& shift);

// Writes `span` of a row of `columns` cells (the grid's width) so that the
// terminal shows `wanted` there; its cells outside the span must show what
// `wanted` holds already. `shown` (null: not known) is what it shows now:
// a run of cells inside the span that it shows already is passed over. Where the row is blank in the plain look from
// some cell of the span to its end, the terminal's row is cleared from
// there rather than written, when that takes fewer bytes.
void writer_row(TerminalWriter* w, const TerminalSequences& seq, const CellDrawing& drawing, int row,
                const ScreenCell* shown, const ScreenCell* wanted, int columns, CellSpan span);

// Puts the cursor at (row, column); `shown` (null: not known) is what the
// terminal shows on that row, so that a move of a cell or two to the right
// can write them again rather than send an address.
void writer_cursor(TerminalWriter* w, const TerminalSequences& seq, const CellDrawing& drawing, int row, int column,
                   const ScreenCell* shown);

// Sounds the bell.
void writer_bell(TerminalWriter* w, const TerminalSequences& seq);
