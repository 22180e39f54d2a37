// The virtual line printer: bytes in, pages of struck cells out.
#include "files/line_printer.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/cp437.h"
#include "platform/unicode.h"

namespace {

constexpr uint8_t backspace = 0x08;
constexpr uint8_t tab = 0x09;
constexpr uint8_t line_feed = 0x0A;
constexpr uint8_t form_feed = 0x0C;
constexpr uint8_t carriage_return = 0x0D;
constexpr uint8_t delete_code = 0x7F;
constexpr uint32_t blank = ' ';
constexpr uint32_t underscore = '_';
// C1 control characters have no glyph, like the C0 ones.
constexpr uint32_t first_c1 = 0x80;
constexpr uint32_t last_c1 = 0x9F;

const PrintedCell blank_cell = {blank, 0, 0};

void new_page(LinePrinter* p, bool by_overflow)
{
    p->page.rows.assign(static_cast<size_t>(p->lines), PrintedRow());
    p->row = 0;
    p->page_marked = false;
    p->page_by_overflow = by_overflow;
}

void emit_page(LinePrinter* p, std::vector<PrintedPage>* out, bool next_by_overflow)
{
    out->push_back(std::move(p->page));
    new_page(p, next_by_overflow);
}

// The paper moves up one line; past the last row it is at the top of the
// next page.
void advance_row(LinePrinter* p, std::vector<PrintedPage>* out)
{
    p->page_marked = true;
    if (++p->row >= p->lines)
        emit_page(p, out, true);
}

// Columns up to the line's last character.
size_t ink_length(const std::vector<PrintedCell>& line)
{
    size_t n = line.size();
    while (n > 0 && line[n - 1].glyph == blank)
        n--;
    return n;
}

// Puts the current line on the page, a row for each page width of it, and
// leaves the head at the start of a new, empty line on the last of those
// rows.
void place_line(LinePrinter* p, std::vector<PrintedPage>* out)
{
    const size_t n = ink_length(p->line);
    const size_t width = static_cast<size_t>(p->columns);
    for (size_t from = 0; from < n; from += width) {
        if (from > 0)
            advance_row(p, out);
        PrintedRow& row = p->page.rows[static_cast<size_t>(p->row)];
        row.assign(p->line.begin() + static_cast<long>(from),
                   p->line.begin() + static_cast<long>(std::min(n, from + width)));
        while (!row.empty() && row.back().glyph == blank)
            row.pop_back();
        p->page_marked = true;
    }
    p->line.clear();
    p->column = 0;
}

void strike(LinePrinter* p, uint32_t glyph)
{
    const int c = p->column;
    if (p->column < line_printer_max_line)
        p->column++;
    if (glyph == blank || c >= line_printer_max_line)
        return;
    if (p->line.size() <= static_cast<size_t>(c))
        p->line.resize(static_cast<size_t>(c) + 1, blank_cell);
    PrintedCell& cell = p->line[static_cast<size_t>(c)];
    p->page_marked = true;
    if (cell.glyph == blank) {
        cell.glyph = glyph;
    } else if (cell.glyph == glyph) {
        cell.style |= cell_bold;
    } else if (glyph == underscore) {
        cell.style |= cell_underline;
    } else if (cell.glyph == underscore) {
        cell.glyph = glyph;
        cell.style |= cell_underline;
    } else {
        cell.overstrike = glyph;
    }
}

void take_character(LinePrinter* p, uint32_t code_point)
{
    if (code_point >= first_c1 && code_point <= last_c1)
        return;
    strike(p, code_point);
}

void take_control(LinePrinter* p, uint8_t b, std::vector<PrintedPage>* out)
{
    switch (b) {
    case carriage_return: p->column = 0; break;
    case backspace:
        if (p->column > 0)
            p->column--;
        break;
    case tab:
        p->column = std::min(line_printer_max_line, (p->column / line_printer_tab_width + 1) * line_printer_tab_width);
        break;
    case line_feed:
        place_line(p, out);
        advance_row(p, out);
        break;
    case form_feed:
        place_line(p, out);
        if (p->page_marked || !p->page_by_overflow)
            emit_page(p, out, false);
        else
            p->page_by_overflow = false;  // this form feed ended the page that ran over
        break;
    default: break;  // no glyph, no movement
    }
}

// A control byte moves the head or the paper; any other ASCII byte strikes.
void take_ascii(LinePrinter* p, uint8_t b, std::vector<PrintedPage>* out)
{
    if (b < 0x20 || b == delete_code)
        take_control(p, b, out);
    else
        strike(p, b);
}

// Bytes that start no character print as their code page 437 glyphs.
void strike_bytes(LinePrinter* p, const uint8_t* bytes, int count)
{
    for (int i = 0; i < count; i++)
        strike(p, cp437_unicode[bytes[i]]);
}

void take_byte(LinePrinter* p, uint8_t b, std::vector<PrintedPage>* out)
{
    // Each character completed is printed; a sequence that broke prints its
    // bytes as themselves; a sequence still short of bytes waits.
    utf8_pending_add(&p->utf8, b, [&](const Utf8Char& c, const uint8_t* bytes) {
        if (c.status == Utf8Status::invalid)
            strike_bytes(p, bytes, c.length);
        else if (c.code_point < 0x80)
            take_ascii(p, static_cast<uint8_t>(c.code_point), out);
        else
            take_character(p, c.code_point);
    });
}

// The bytes of a character that the stream's end cut short print as
// themselves.
void flush_utf8(LinePrinter* p)
{
    strike_bytes(p, p->utf8.bytes, p->utf8.count);
    p->utf8.count = 0;
}

}  // namespace

void line_printer_start(LinePrinter* p, int columns, int lines)
{
    p->columns = columns > 0 ? columns : 1;
    p->lines = lines > 0 ? lines : 1;
    p->line.clear();
    p->column = 0;
    p->utf8.count = 0;
    new_page(p, false);
}

void line_printer_feed(LinePrinter* p, const uint8_t* bytes, size_t count, std::vector<PrintedPage>* out)
{
    for (size_t i = 0; i < count; i++)
        take_byte(p, bytes[i], out);
}

void line_printer_finish(LinePrinter* p, std::vector<PrintedPage>* out)
{
    flush_utf8(p);
    place_line(p, out);
    if (p->page_marked)
        emit_page(p, out, false);
    line_printer_start(p, p->columns, p->lines);
}
