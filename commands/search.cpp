// The SEARCH menu: Find, Change All and Some, and Go To Line; the matching
// rule and the change engine the spelling correction uses too.
#include "commands/search.h"

#include <cstring>

#include "commands/menu.h"
#include "platform/device.h"
#include "platform/key_input.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "text/cursor_movement.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/view.h"
#include "text/undo_history.h"

SearchState search_state;

void reset_search_state()
{
    search_state = SearchState{};
}

namespace {

constexpr int decimal_digits(uint64_t n)
{
    int digits = 1;
    for (; n >= 10; n /= 10)
        digits++;
    return digits;
}

// Go To Line takes as many digits as the number of the last line of the
// longest document: one of empty lines filling the whole pool.
int line_number_digits()
{
    return decimal_digits(pool_total_bytes() / (line_header_size + 1));
}
static_assert(decimal_digits(pool_capacity_ceiling / (line_header_size + 1)) <= max_number_digits);

// A pattern byte matches a text byte when, typestyle bit aside, they are
// equal, or the pattern byte is a lower-case letter and the text byte its
// capital.
inline bool byte_matches(unsigned char p, unsigned char b)
{
    unsigned char b7 = static_cast<unsigned char>(plain_char(b));
    if (p >= 'a' && p <= 'z')
        return (b7 | 0x20) == p;
    return p == b7;
}

// find_from that also keeps the predecessor of the line it ends on, so that
// the change engine can write lines back without searching for it.
// *predecessor must be the predecessor of `line` (or unknown: *known false).
LineRecord* find_tracking(LineRecord* line, int* column, const char* pattern, LineRecord** predecessor, bool* known)
{
    if (line == nullptr || pattern == nullptr || pattern[0] == 0)
        return nullptr;
    int c = *column < 0 ? 0 : *column;
    while (line != nullptr) {
        const unsigned char* text = line_text(line);
        if (c < text_length(text)) {
            int i = match_in_line(pattern, text + c);
            if (i >= 0) {
                *column = c + i;
                return line;
            }
        }
        *predecessor = line;
        *known = true;
        line = line->next;
        c = 0;
    }
    return nullptr;
}

}  // namespace

int match_in_line(const char* pattern, const unsigned char* text)
{
    if (text == nullptr || pattern == nullptr)
        return -1;
    const auto* p = reinterpret_cast<const unsigned char*>(pattern);
    const unsigned char first = p[0];
    for (int t = 0; text[t] != 0; t++) {
        if (first != 0 && !byte_matches(first, text[t]))
            continue;
        int i = 1;
        if (first != 0) {
            for (; p[i] != 0; i++) {
                if (text[t + i] == 0)
                    return -1;
                if (!byte_matches(p[i], text[t + i]))
                    break;
            }
        }
        if (first == 0 || p[i] == 0)
            return t;
    }
    return -1;
}

LineRecord* find_from(LineRecord* line, int* column, const char* pattern)
{
    LineRecord* predecessor = nullptr;
    bool known = false;
    return find_tracking(line, column, pattern, &predecessor, &known);
}

int ask_search_string(const char* prompt, char* buffer, bool offer_remembered)
{
    show_text(prompt);
    int size = 79 - static_cast<int>(std::strlen(prompt));
    if (size > search_string_size)
        size = search_string_size;
    if (size < 1)
        size = 1;
    int n = read_line(0, accept_any_but_enter, buffer, size);
    if (n < 0)
        return -1;
    if (offer_remembered && n == 0 && remembered_string[0] != 0) {
        std::memcpy(buffer, remembered_string, search_string_size);
        buffer[search_string_size - 1] = 0;
        print_format("%s");
        print_arg(buffer);
        return static_cast<int>(std::strlen(buffer));
    }
    std::strncpy(remembered_string, buffer, search_string_size - 1);
    remembered_string[search_string_size - 1] = 0;
    return n;
}

void show_match(LineRecord* line, int column, int length, bool highlighted)
{
    if (!highlighted) {
        draw_line(line, false);
        return;
    }
    int row = window_row(line);
    if (row == 0)
        return;
    const unsigned char* text = line_text(line);
    int end = text_length(text);
    set_output_position(row, column + 1 - first_column);
    reverse_video_on();
    for (int i = column; i < column + length && i < end; i++)
        put_char(plain_char(text[i]));
    reverse_video_off();
}

void change_from(int confirm, LineRecord* line, int column, const char* from, const char* to)
{
    show_text("Just a moment...");
    const int lf = static_cast<int>(std::strlen(from));
    const int lt = static_cast<int>(std::strlen(to));
    // Every line is a record from here on, so that the predecessors kept
    // while walking stay valid.
    if (edited_line != nullptr) {
        bool was_line = edited_line == line;
        LineRecord* done = write_back(edited_line, nullptr);
        if (was_line && done != nullptr)
            line = done;
    }
    LineRecord* predecessor = nullptr;
    bool known = false;
    for (;;) {
        line = find_tracking(line, &column, from, &predecessor, &known);
        if (line == nullptr)
            return;
        if (confirm) {
            go_to(line, column);
            show_match(line, column, lf, true);
            int answer = ask_yes_no("Replace it? ", "Yes No");
            if (answer == 0) {
                show_match(line, column, lf, false);
                column++;
                continue;
            }
            if (answer != 1) {
                show_match(line, column, lf, false);
                restore_message_line();
                return;
            }
        } else if (key_ready()) {
            if (next_key() == key::esc) {
                post_message("Escape detected -- no more changes made.");
                return;
            }
        }
        if (!load_line(line))
            return;
        replace_in_edit_buffer(column, lf, to);
        if (!known) {
            predecessor = previous_line(line);
            known = true;
        }
        LineRecord* fresh = write_back(line, predecessor);
        if (fresh == nullptr)
            return;
        line = fresh;
        // Each confirmed replacement is a step of its own.
        if (confirm)
            close_undo_step();
        if (is_visible(line, column))
            draw_line(line, false);
        column += lt;
    }
}

void find_command()
{
    char buffer[search_string_size];
    int n = ask_search_string("String to Find: ", buffer, true);
    if (n <= 0) {
        restore_message_line();
        return;
    }
    int column = cursor_column + 1;
    LineRecord* line = find_from(cursor_line, &column, buffer);
    if (line == nullptr)
        post_message("Not found");
    else
        go_to(line, column);
    restore_message_line();
}

void change_command(int confirm)
{
    write_back(cursor_line, nullptr);
    char from[search_string_size];
    char to[search_string_size];
    if (ask_search_string("Change From: ", from, false) < 0 || ask_search_string("Change To: ", to, false) < 0) {
        restore_message_line();
        return;
    }
    change_from(confirm, cursor_line, cursor_column, from, to);
    restore_message_line();
}

void go_to_line_command()
{
    show_text("Go To Line Number: ");
    last_key = 0;
    int n = read_number(line_number_digits());
    if (n <= 0) {
        restore_message_line();
        return;
    }
    LineRecord* line = first_line;
    for (int i = 1; i < n && line != nullptr; i++)
        line = line->next;
    if (line == nullptr)
        post_message("Not that many lines in file!");
    else
        go_to(line, cursor_column);
    restore_message_line();
}

namespace {

constexpr MenuRow change_rows[] = {
    {"All", 52, [] { change_command(0); }},
    {"Some", 53, [] { change_command(1); }},
};
constexpr MenuRow search_rows[] = {
    {"Change", 51, [] { run_menu_command(change_menu_table, restore_message_line); }},
    {"Find", 54, find_command},
    {"Line_Number", 55, go_to_line_command},
};

}  // namespace

const MenuTable change_menu_table = make_menu<change_rows>("CHANGE: ");
const MenuTable search_menu_table = make_menu<search_rows>("SEARCH: ");

void search_menu()
{
    run_menu_command(search_menu_table, restore_message_line);
}
