#include "tools/help_page_format.h"

#include <algorithm>
#include <cstdio>
#include <vector>

int next_tab_cell(int cell)
{
    return cell + 8 - cell % 8;
}

namespace {

bool ends_page(unsigned char b)
{
    return b == 0x00 || b == help_page_terminator;
}

// Width of every row of the text, up to the first byte that ends the page.
std::vector<int> row_widths(std::string_view text)
{
    std::vector<int> widths;
    int cell = 0;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (ends_page(b))
            break;
        if (b == '\n') {
            widths.push_back(cell);
            cell = 0;
        } else if (b == '\t') {
            cell = next_tab_cell(cell);
        } else {
            ++cell;
        }
    }
    widths.push_back(cell);
    return widths;
}

std::vector<std::string_view> split_rows(std::string_view text)
{
    std::vector<std::string_view> rows;
    for (;;) {
        const auto end = text.find('\n');
        if (end == std::string_view::npos) {
            rows.push_back(text);
            return rows;
        }
        rows.push_back(text.substr(0, end));
        text.remove_prefix(end + 1);
    }
}

std::string_view without_trailing_blanks(std::string_view row)
{
    while (!row.empty() && (row.back() == ' ' || row.back() == '\t'))
        row.remove_suffix(1);
    return row;
}

// The row with its tabs turned into the blanks they stand for.
std::string expand_tabs(std::string_view row)
{
    std::string out;
    for (char ch : row) {
        if (ch == '\t')
            out.append(
                static_cast<std::size_t>(next_tab_cell(static_cast<int>(out.size())) - static_cast<int>(out.size())),
                ' ');
        else
            out.push_back(ch);
    }
    return out;
}

// Appends a row without tabs, turning runs of blanks that reach a tab cell
// into tabs. A tab is never stored at a cell that already is a multiple of 8
// (a run starting there keeps one blank first), so the page looks the same
// whether a viewer moves such a tab on by 8 cells or by none. A single blank
// before a tab cell stays a blank, since a tab would save nothing.
void append_with_tabs(std::string& out, std::string_view row)
{
    int cell = 0;
    std::size_t i = 0;
    while (i < row.size()) {
        if (row[i] != ' ') {
            out.push_back(row[i]);
            ++cell;
            ++i;
            continue;
        }
        int blanks = 0;
        while (i < row.size() && row[i] == ' ') {
            ++blanks;
            ++i;
        }
        while (blanks > 0) {
            const int stop = next_tab_cell(cell);
            if (cell % 8 != 0 && stop - cell >= 2 && cell + blanks >= stop) {
                out.push_back('\t');
                blanks -= stop - cell;
                cell = stop;
            } else {
                out.push_back(' ');
                --blanks;
                ++cell;
            }
        }
    }
}

std::string format_message(const char* format, int a, int b = 0, int c = 0)
{
    char buffer[160];
    std::snprintf(buffer, sizeof buffer, format, a, b, c);
    return buffer;
}

}  // namespace

PageSize measure_page(std::string_view text)
{
    const std::vector<int> widths = row_widths(text);
    return PageSize{*std::max_element(widths.begin(), widths.end()), static_cast<int>(widths.size())};
}

std::string stored_page_text(std::string_view source)
{
    std::vector<std::string> rows;
    for (std::string_view row : split_rows(source))
        rows.push_back(expand_tabs(without_trailing_blanks(row)));
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();

    std::string text;
    for (std::size_t r = 0; r < rows.size(); ++r) {
        if (r > 0)
            text.push_back('\n');
        append_with_tabs(text, rows[r]);
    }
    return text;
}

std::string check_page_text(std::string_view text, PageSize limit)
{
    if (text.empty())
        return "is empty";

    int row = 1;
    int column = 1;
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == '\n') {
            ++row;
            column = 1;
            continue;
        }
        if (b == 0x00 || b == help_page_terminator)
            return format_message("contains the byte 0x%02X, which would end the page, at row %d", b, row);
        if (b == '\r')
            return format_message("contains a carriage return at row %d; page sources must use bare line ends", row);
        if (b < 0x20 && b != '\t')
            return format_message("contains the control byte 0x%02X at row %d, column %d", b, row, column);
        ++column;
    }

    const std::vector<int> widths = row_widths(text);
    for (std::size_t r = 0; r < widths.size(); ++r) {
        if (widths[r] > limit.columns)
            return format_message("row %d is %d columns wide; at most %d fit on the screen", static_cast<int>(r) + 1,
                                  widths[r], limit.columns);
    }
    if (static_cast<int>(widths.size()) > limit.rows)
        return format_message("has %d rows; at most %d fit above the message line", static_cast<int>(widths.size()),
                              limit.rows);
    return {};
}
