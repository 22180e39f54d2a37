// The SEARCH menu: Find, Change All and Some, and Go To Line; the matching
// rule and the change engine the spelling correction uses too.
#include "commands/search.h"

#include <cstring>

#include "commands/menu.h"
#include "platform/device.h"
#include "platform/key_input.h"
#include "platform/unicode.h"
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

// A pattern character matches a text character when, typestyle mark aside,
// they are equal, or the pattern character is lower case and the text
// character folds alike (its capital). ASCII is answered without a table.
inline bool char_matches(uint32_t p, Char c)
{
    const uint32_t t = plain_char(c);
    if ((p | t) < 0x80) {
        if (p >= 'a' && p <= 'z')
            return (t | 0x20) == p;
        return p == t;
    }
    return matches_either_case(p, t);
}

// find_from that also keeps the predecessor of the line it ends on, so that
// the change engine can write lines back without searching for it.
// *predecessor must be the predecessor of `line` (or unknown: *known false).
LineRecord* find_tracking(LineRecord* line, int* column, const SearchPattern& pattern, LineRecord** predecessor,
                          bool* known)
{
    if (line == nullptr || pattern.length == 0)
        return nullptr;
    int c = *column < 0 ? 0 : *column;
    while (line != nullptr) {
        const LineView text = line_view(line);
        if (c < text.length) {
            int i = match_in_line(pattern, text, c);
            if (i >= 0) {
                *column = i;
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

SearchPattern search_pattern(const char* text)
{
    SearchPattern pattern{};
    pattern.ascii = true;
    const auto* bytes = reinterpret_cast<const unsigned char*>(text);
    size_t size = text != nullptr ? std::strlen(text) : 0;
    while (size > 0 && pattern.length < search_string_size - 1) {
        const Utf8Char c = utf8_decode(bytes, size);
        const int taken = c.length > 0 ? c.length : 1;
        // A byte that starts no character (a key's code from a damaged
        // macro) matches nothing in the text.
        pattern.chars[pattern.length++] = c.status == Utf8Status::valid ? c.code_point : 0xFFFD;
        pattern.ascii = pattern.ascii && c.status == Utf8Status::valid && c.code_point < 0x80;
        bytes += taken;
        size -= static_cast<size_t>(taken);
    }
    return pattern;
}

namespace {

// The matcher over any text that gives its characters by index: the edit
// buffer's Chars, a record of ASCII bytes, a wide record. Written once and
// made for each, so that the common case, a record of bytes, reads them
// directly.
template <typename CharAt> int match_with(const SearchPattern& pattern, int length, int from, CharAt char_at)
{
    const uint32_t first = pattern.chars[0];
    const int last_start = length - pattern.length;
    for (int t = from; t <= last_start; t++) {
        if (!char_matches(first, char_at(t)))
            continue;
        int i = 1;
        while (i < pattern.length && char_matches(pattern.chars[i], char_at(t + i)))
            i++;
        if (i == pattern.length)
            return t;
    }
    return -1;
}

// The common case by itself: a pattern of ASCII in a record of ASCII,
// compared byte for byte (the mark, bit 7, taken off).
int match_with_bytes(const SearchPattern& pattern, int length, int from, const unsigned char* bytes)
{
    unsigned char p[search_string_size];
    for (int i = 0; i < pattern.length; i++)
        p[i] = static_cast<unsigned char>(pattern.chars[i]);
    const unsigned char first = p[0];
    const bool either_case = first >= 'a' && first <= 'z';
    const int last_start = length - pattern.length;
    for (int t = from; t <= last_start; t++) {
        const unsigned char b = bytes[t] & 0x7F;
        if (either_case ? (b | 0x20) != first : b != first)
            continue;
        int i = 1;
        for (; i < pattern.length; i++) {
            const unsigned char c = bytes[t + i] & 0x7F;
            if (p[i] >= 'a' && p[i] <= 'z' ? (c | 0x20) != p[i] : c != p[i])
                break;
        }
        if (i == pattern.length)
            return t;
    }
    return -1;
}

}  // namespace

int match_in_line(const SearchPattern& pattern, const LineView& text, int from)
{
    if (from < 0)
        from = 0;
    if (pattern.length == 0)
        return from <= text.length ? from : -1;
    if (text.chars != nullptr)
        return match_with(pattern, text.length, from, [&](int i) { return text.chars[i]; });
    if (!text.record->wide) {
        const unsigned char* bytes = text.record->text;
        if (pattern.ascii)
            return match_with_bytes(pattern, text.length, from, bytes);
        return match_with(pattern, text.length, from, [bytes](int i) { return byte_char(bytes[i]); });
    }
    return match_with(pattern, text.length, from, [&](int i) { return record_char(text.record, i); });
}

LineRecord* find_from(LineRecord* line, int* column, const char* pattern)
{
    LineRecord* predecessor = nullptr;
    bool known = false;
    return find_tracking(line, column, search_pattern(pattern), &predecessor, &known);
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
    const LineView text = line_view(line);
    set_output_position(row, text_screen_column(line, column));
    reverse_video_on();
    for (int i = column; i < column + length && i < text.length; i++)
        put_text_char(text[i]);
    reverse_video_off();
}

void change_from(int confirm, LineRecord* line, int column, const char* from, const char* to)
{
    show_text("Just a moment...");
    const SearchPattern pattern = search_pattern(from);
    const SearchPattern replacement = search_pattern(to);
    const int lf = pattern.length;
    const int lt = replacement.length;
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
    // The window row of the line being changed. Without questions the
    // window stays where it is and a replacement leaves its line in its
    // place, so the row is looked up once a line rather than once a change.
    const LineRecord* row_line = nullptr;
    int row = 0;
    for (;;) {
        line = find_tracking(line, &column, pattern, &predecessor, &known);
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
            // Taking a key may have followed a new screen size.
            row_line = nullptr;
        }
        // After the question, which may have moved the window to the match.
        if (confirm || line != row_line)
            row = window_row(line);
        if (!load_line(line))
            return;
        replace_in_edit_buffer(column, lf, replacement.chars, lt);
        if (!known) {
            predecessor = previous_line(line);
            known = true;
        }
        LineRecord* fresh = write_back(line, predecessor);
        if (fresh == nullptr)
            return;
        line = fresh;
        row_line = fresh;
        // Each confirmed replacement is a step of its own.
        if (confirm)
            close_undo_step();
        if (row != 0 && shows_whole(line, column))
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
