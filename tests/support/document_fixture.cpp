/*
 * Puts lines of text in place as the program's document and compares the window with it. Two ways
 * lead in: a chain of records built separately and swapped in for the document's first line, with
 * the screen redrawn, or lines written through the edit buffer and appended, with the screen left
 * alone. Both work on the program's global line pointers, so they start with a document reset and
 * clear the modified flag once the lines are placed.
 */
#include "tests/support/document_fixture.h"
#include "tests/support/test_helpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "platform/device.h"
#include "screen/text_window.h"
#include "text/line_store.h"
#include "text/view.h"

LineRecord* nth_line(long index)
{
    LineRecord* line = first_line;
    while (index-- > 0 && line != nullptr)
        line = line->next;
    return line;
}

long line_index(const LineRecord* line)
{
    return line_number(line) - 1;
}

LineRecord* make_chain(const Lines& lines, bool keep_trailing_blanks, bool utf8)
{
    LineRecord* head = nullptr;
    LineRecord* tail = nullptr;
    for (const std::string& s : lines) {
        Char text[max_line_length + 1];
        if (utf8)
            chars_of_utf8(s, text);
        else
            set_chars(text, s);
        // make_line goes by this global, so it is set before the call and put back to false after
        // the loop, also when a record fails.
        keep_blanks = keep_trailing_blanks;
        LineRecord* record = make_line(text);
        EXPECT_NE(record, nullptr);
        if (record == nullptr)
            break;
        if (head == nullptr)
            head = record;
        else
            tail->next = record;
        tail = record;
    }
    keep_blanks = false;
    return head;
}

Lines chain_lines(const LineRecord* line)
{
    Lines lines;
    for (; line != nullptr; line = line->next)
        lines.emplace_back(line_string(line));
    return lines;
}

void use_document(const Lines& lines, long line, int column, long top, bool keep_trailing_blanks, bool utf8)
{
    reset_document(DocumentReset::erase);
    LineRecord* empty = first_line;
    // The reset's empty line is released below, so it must not remain the line being edited.
    edited_line = nullptr;
    LineRecord* head = make_chain(lines, keep_trailing_blanks, utf8);
    release_line(empty);
    first_line = head;
    // nth_line walks from first_line, which therefore has to be set before.
    top_line = nth_line(top);
    cursor_line = nth_line(line);
    cursor_column = column;
    document_modified = false;
    load_line(cursor_line);
    redraw_from(top_line);
    update_screen();
}

ScenarioResult run_keys(const std::string& script)
{
    scenario_queue(script);
    return scenario_run_loop();
}

std::string shown_text(const std::string& text)
{
    std::string s;
    for (size_t i = first_column; i < text.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(text[i]);
        s.push_back(i == static_cast<size_t>(first_column) && c == 0x0C ? '\x15' : static_cast<char>(c & 0x7F));
    }
    return trimmed(s.substr(0, screen_device.columns));
}

void expect_window_shows_document(const ScenarioResult& r)
{
    LineRecord* line = top_line;
    for (int row = 1; row <= window_rows; ++row) {
        std::string expected = line != nullptr ? shown_text(line_string(line)) : "";
        EXPECT_EQ(trimmed(r.rows[row - 1]), expected) << "row " << row;
        if (line != nullptr)
            line = line->next;
    }
}

int cursor_line_index()
{
    return static_cast<int>(line_number(cursor_line)) - 1;
}

void replace_document(const Lines& lines)
{
    reset_document(DocumentReset::erase);
    for (size_t i = 0; i < lines.size(); i++) {
        unsigned char text[256] = {};
        // At most 255 bytes go into the zeroed 256, so a terminating zero remains.
        std::memcpy(text, lines[i].data(), std::min<size_t>(lines[i].size(), 255));
        if (i == 0) {
            // The reset leaves one line in place; the first text goes into it through the edit
            // buffer instead of being appended.
            load_line(cursor_line);
            chars_of_bytes(text, edit_buffer);
            buffer_dirty++;
            write_back(cursor_line, nullptr);
        } else {
            keep_blanks = true;
            append_line(make_line_of_bytes(text));
        }
    }
    set_cursor_line(first_line);
    top_line = first_line;
    document_modified = false;
}
