// The bytes of a screen update (see terminal_writer.h).
#include "platform/terminal_writer.h"

#include <cctype>
#include <cstdio>
#include <cstring>

#include "platform/unicode.h"

namespace {

void put(TerminalWriter* w, const char* sequence)
{
    if (sequence != nullptr)
        w->out.append(sequence);
}

// Whether a cell shows nothing in the plain look: what clearing leaves.
bool plain_blank(ScreenCell cell)
{
    return cell == blank_cell || cell == glyph_cell(0, attr_normal);
}

// The sequence that makes the terminal draw in an attribute's look, made
// once for each attribute. The look is set from plain every time, so that
// it never depends on what the terminal drew in before.
const std::string& look_sequence(TerminalWriter* w, const TerminalSequences& seq, const CellDrawing& drawing,
                                 uint8_t attribute)
{
    std::string& s = w->look_sequences[attribute];
    if (w->look_made[attribute])
        return s;
    w->look_made[attribute] = true;
    s.clear();
    const CellLook look = cell_look(attribute, drawing.colour_choice, drawing.colour_pairs);
    if (seq.plain != nullptr)
        s += seq.plain;
    if (look.bold && seq.bold != nullptr)
        s += seq.bold;
    if (look.underline && seq.underline != nullptr)
        s += seq.underline;
    if (look.reverse && seq.reverse != nullptr)
        s += seq.reverse;
    // The PC colours are set for every look, pair 0 (light grey on black)
    // too: plain is the terminal's own colours.
    if (drawing.colour_pairs > 0 && drawing.pc_colours != nullptr && seq.format != nullptr &&
        seq.foreground != nullptr && seq.background != nullptr) {
        int foreground = 0;
        int background = 0;
        pc_pair_colours(look.pair, &foreground, &background);
        s += seq.format(seq.foreground, drawing.pc_colours[foreground], 0);
        s += seq.format(seq.background, drawing.pc_colours[background], 0);
    }
    return s;
}

void take_look(TerminalWriter* w, const TerminalSequences& seq, const CellDrawing& drawing, uint8_t attribute)
{
    if (w->look == attribute)
        return;
    w->out += look_sequence(w, seq, drawing, attribute);
    w->look = attribute;
}

// Clearing leaves the plain look only where the terminal clears in the
// terminal's own colours, or fills with the background set.
bool clearing_is_plain(const TerminalSequences& seq, const CellDrawing& drawing)
{
    return drawing.colour_pairs == 0 || seq.erase_in_colour;
}

// The cursor address in the common ECMA-48 form without the formatter.
void put_cursor_address(TerminalWriter* w, const TerminalSequences& seq, int row, int column)
{
    static const char ansi[] = "\033[%i%p1%d;%p2%dH";
    if (std::strcmp(seq.cursor_address, ansi) == 0) {
        char s[32];
        const int n = std::snprintf(s, sizeof s, "\033[%d;%dH", row + 1, column + 1);
        w->out.append(s, static_cast<size_t>(n));
    } else {
        w->out += seq.format(seq.cursor_address, row, column);
    }
}

// Appends a cell's characters in the locale's encoding (UTF-8, or the
// ASCII stand-ins that are all other locales are given).
void put_characters(TerminalWriter* w, const wchar_t* characters)
{
    for (int i = 0; i < 3 && characters[i] != 0; ++i) {
        const uint32_t c = static_cast<uint32_t>(characters[i]);
        if (c < 0x80) {
            w->out += static_cast<char>(c);
            continue;
        }
        if (utf8_append(&w->out, c) == 0)
            w->out += '?';
    }
}

// The longest run of cells the cursor is moved over by writing them again
// (what the terminal shows there): fewer bytes than a cursor address.
constexpr int rewrite_most = 4;

// Moves the cursor. `shown`, when given, is what the terminal shows on
// `row`: a move a few cells to the right writes them again instead.
void move_to(TerminalWriter* w, const TerminalSequences& seq, const CellDrawing& drawing, int row, int column,
             const ScreenCell* shown = nullptr)
{
    if (w->row == row && w->column == column)
        return;
    if (shown != nullptr && w->row == row && w->column >= 0 && column > w->column &&
        column - w->column <= rewrite_most) {
        bool plain_cells = true;
        for (int c = w->column; c < column && plain_cells; ++c)
            plain_cells =
                !is_code_point_cell(shown[c]) && !is_continuation_cell(shown[c]) && cell_attribute(shown[c]) == w->look;
        if (plain_cells) {
            for (int c = w->column; c < column; ++c) {
                const wchar_t text[3] = {drawing.glyphs[cell_content(shown[c]) & 0xFF], 0, 0};
                put_characters(w, text);
            }
            w->column = column;
            return;
        }
    }
    if (w->row >= 0 && column == 0 && row == w->row) {
        w->out += '\r';
    } else if (w->row >= 0 && column == 0 && row == w->row + 1 && row < seq.lines) {
        // Carriage return and line feed: two bytes. The line feed does not
        // scroll, since the scroll region is the whole screen between
        // updates and this is not its last row.
        w->out += "\r\n";
    } else {
        put_cursor_address(w, seq, row, column);
    }
    w->row = row;
    w->column = column;
}

}  // namespace

std::string without_padding(const char* sequence)
{
    std::string out;
    for (const char* p = sequence; *p != 0; ++p) {
        if (p[0] == '$' && p[1] == '<') {
            const char* q = p + 2;
            while (*q != 0 && (std::isdigit(static_cast<unsigned char>(*q)) || *q == '.' || *q == '*' || *q == '/'))
                ++q;
            if (*q == '>' && q > p + 2) {
                p = q;
                continue;
            }
        }
        out += *p;
    }
    return out;
}

void writer_forget(TerminalWriter* w)
{
    w->row = -1;
    w->column = -1;
    w->look = -1;
    for (bool& made : w->look_made)
        made = false;
}

bool writer_clear(TerminalWriter* w, const TerminalSequences& seq, const CellDrawing& drawing)
{
    if (seq.clear_all == nullptr || !clearing_is_plain(seq, drawing))
        return false;
    take_look(w, seq, drawing, attr_normal);
    put(w, seq.clear_all);
    w->row = 0;
    w->column = 0;
    return true;
}

bool writer_shift_rows(TerminalWriter* w, const TerminalSequences& seq, const CellDrawing& drawing,
                       const RowShift& shift)
{
    const int by = shift.by;
    const char* step = by > 0 ? seq.scroll_reverse : seq.scroll_forward;
    if (by == 0 || seq.scroll_region == nullptr || seq.format == nullptr || seq.cursor_address == nullptr ||
        step == nullptr || !clearing_is_plain(seq, drawing))
        return false;
    take_look(w, seq, drawing, attr_normal);
    w->out += seq.format(seq.scroll_region, shift.top, shift.bottom);
    // Setting the region puts the cursor at home on most terminals, not all.
    put_cursor_address(w, seq, by > 0 ? shift.top : shift.bottom, 0);
    for (int i = 0; i < (by > 0 ? by : -by); ++i)
        w->out += step;
    w->out += seq.format(seq.scroll_region, 0, seq.lines - 1);
    w->row = -1;
    w->column = -1;
    return true;
}

void writer_row(TerminalWriter* w, const TerminalSequences& seq, const CellDrawing& drawing, int row,
                const ScreenCell* shown, const ScreenCell* wanted, int columns, CellSpan span)
{
    // A cursor address costs about this many cells.
    constexpr int skip_least = 8;
    if (span.empty())
        return;
    // Where the row's plain blanks to its end begin.
    int end = columns;
    while (end > span.first && plain_blank(wanted[end - 1]))
        end--;
    const bool clear_rest = end <= span.last && seq.clear_to_end != nullptr && clearing_is_plain(seq, drawing) &&
                            static_cast<size_t>(span.last - end + 1) > std::strlen(seq.clear_to_end);
    const int last = clear_rest ? end - 1 : span.last;
    // A terminal that moves to the next row on writing its last column
    // scrolls when that column is the bottom row's: that cell is left.
    const bool bottom_corner = row == seq.lines - 1 && seq.auto_margins && !seq.newline_glitch;
    int c = span.first;
    if (c <= last) {
        move_to(w, seq, drawing, row, c);
        while (c <= last) {
            // Cells the terminal shows already are passed over when there
            // are more than a cursor address costs.
            if (shown != nullptr && shown[c] == wanted[c]) {
                int e = c;
                while (e <= last && shown[e] == wanted[e])
                    e++;
                while (e > c && e < columns && is_continuation_cell(wanted[e]))
                    e--;
                if (e - c > skip_least) {
                    c = e;
                    move_to(w, seq, drawing, row, c);
                    continue;
                }
            }
            const ScreenCell cell = wanted[c];
            const bool wide = c + 1 < columns && is_continuation_cell(wanted[c + 1]);
            const CellText text = cell_text(cell, wide, drawing.utf8, drawing.glyphs, drawing.terminal_width);
            if (bottom_corner && c + text.columns >= seq.columns)
                break;
            take_look(w, seq, drawing, cell_attribute(cell));
            put_characters(w, text.characters);
            c += text.columns;
        }
        w->column = c;
        // At the right margin the cursor's place depends on the terminal.
        if (c >= seq.columns)
            w->row = w->column = -1;
    }
    if (clear_rest) {
        move_to(w, seq, drawing, row, end);
        take_look(w, seq, drawing, attr_normal);
        put(w, seq.clear_to_end);
    }
}

void writer_cursor(TerminalWriter* w, const TerminalSequences& seq, const CellDrawing& drawing, int row, int column,
                   const ScreenCell* shown)
{
    if (seq.cursor_address == nullptr)
        return;
    move_to(w, seq, drawing, row, column, shown);
}

void writer_bell(TerminalWriter* w, const TerminalSequences& seq)
{
    w->out += seq.bell != nullptr ? seq.bell : "\a";
}
