// The PAGE menu: forced page breaks and the page layout settings that
// printing uses (indent, page length, header and footer, line spacing,
// the pause between single sheets) and the page-end preview.
#include "commands/page_layout.h"

#include <cstring>

#include "commands/menu.h"
#include "platform/device.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

constexpr int page_text_size = 81;  // up to 80 characters and the NUL


// The count shown in a prompt, as the 16-bit field holds it.
unsigned shown(long value)
{
    // A negative setting prints as its unsigned 16-bit value: -1 is shown as 65535.
    return static_cast<unsigned>(value) & 0xFFFFu;
}

// Settings that change only where pages end need new text rows just while the preview is on.
// Otherwise it is enough to take the menu or prompt off the message line.
void redraw_if_previewing()
{
    if (setup.page_preview)
        redraw_from(top_line);
    else
        restore_message_line();
}

constexpr MenuRow page_rows[] = {
    {"Break", 7, insert_page_break},   {"Footer", 8, footer_menu},      {"Header", 12, header_menu},
    {"Indent", 16, set_page_indent},   {"Length", 17, set_page_length}, {"Preview", 18, toggle_preview},
    {"Spacing", 19, set_line_spacing}, {"Wait", 20, set_sheet_wait},
};
constexpr MenuRow footer_rows[] = {
    {"Text", 9, [] { ask_page_text("\x1b Footer Text", setup.footer_text); }},
    {"Above", 10, [] { ask_gap("Lines between last line of text and footer", &setup.footer_above); }},
    {"Below", 11, [] { ask_gap("Lines between footer and bottom of page", &setup.footer_below); }},
};
constexpr MenuRow header_rows[] = {
    {"Text", 13, [] { ask_page_text("\x1b Header Text", setup.header_text); }},
    {"Above", 14, [] { ask_gap("Lines between top of page and header", &setup.header_above); }},
    {"Below", 15, [] { ask_gap("Lines between header and first line of text", &setup.header_below); }},
};
constexpr MenuRow line_spacing_rows[] = {
    {"Single", no_help_page, [] { setup.line_spacing = 1; }},
    {"Double", no_help_page, [] { setup.line_spacing = 2; }},
    {"Triple", no_help_page, [] { setup.line_spacing = 3; }},
};

}  // namespace

const MenuTable page_menu_table = make_menu<page_rows>("PAGE: ");
const MenuTable footer_menu_table = make_menu<footer_rows>("FOOTER: ");
const MenuTable header_menu_table = make_menu<header_rows>("HEADER: ");
const MenuTable line_spacing_menu_table = make_menu<line_spacing_rows>("LINE SPACING: ");

void page_menu()
{
    run_menu_command(page_menu_table, restore_message_line);
}

// Puts a form feed in front of the cursor line's text, at index 0 of the edit buffer. The line is
// not split, so its text stays behind the break in the same line.
void insert_page_break()
{
    // The line must be in the edit buffer before the insertion, so the order of the two calls
    // matters.
    if (!load_line(cursor_line) || !buffer_insert(0x0C, 0)) {
        // A full line gets no break; only the menu line goes.
        restore_message_line();
        return;
    }
    draw_line(cursor_line, false);
    if (setup.page_preview) {
        // The line before may now end a page, and every page end after the
        // break moves: the marks from the line before on are drawn again.
        LineRecord* before = previous_line(cursor_line);
        // A null result means the line could not be stored; the marks are then left alone and only
        // the message line is restored.
        if (write_back(cursor_line, before) != nullptr) {
            // Row 0 means that a line is not in the window. With the break on the window's top
            // line, the redraw therefore starts at the cursor line.
            redraw_from(before != nullptr && window_row(before) != 0 ? before : cursor_line);
            return;
        }
    }
    restore_message_line();
}

void set_page_indent()
{
    show_text("Indent column for printing <%u>: ");
    print_arg(shown(setup.page_indent));
    last_key = 0;
    int n = read_number();
    // Only a negative result leaves the setting alone; 0 is accepted as an indent.
    if (n < 0) {
        restore_message_line();
        return;
    }
    setup.page_indent = static_cast<int16_t>(n);
    show_text("Indent column for printing set to %u");
    print_arg(static_cast<unsigned>(n));
    document_modified = true;
}

void set_page_length()
{
    // The lines of a page that hold no body text: the four gaps plus 2. With every gap at 2, g is
    // 10.
    const long g =
        static_cast<long>(setup.header_above) + setup.header_below + setup.footer_above + setup.footer_below + 2;
    show_text("Page length <%u lines>: ");
    print_arg(shown(setup.body_lines + g));
    last_key = 0;
    int n = read_number();
    if (n < 0) {
        restore_message_line();
        return;
    }
    // The user types the whole page length, but only the body's share is stored. With g at 10, 66
    // gives 56 body lines; 10 or less leaves no room for text and gives 0, which turns pagination
    // off.
    setup.body_lines = static_cast<int16_t>(n > g ? n - g : 0);
    if (setup.page_preview)
        redraw_from(top_line);
    if (setup.body_lines == 0) {
        show_text("No pagination");
    } else {
        show_text("Page length set to %u lines");
        print_arg(static_cast<unsigned>(n));
    }
    document_modified = true;
}

void toggle_preview()
{
    setup.page_preview = setup.page_preview != 0 ? 0 : 1;
    // Needed in both directions, since the page-end marks have to vanish as well as appear.
    redraw_from(top_line);
    restore_message_line();
    document_modified = true;
}

void set_line_spacing()
{
    run_menu_command(line_spacing_menu_table);
    redraw_if_previewing();
    document_modified = true;
}

void set_sheet_wait()
{
    // Any answer other than 1 or 0 keeps the present setting.
    int a = ask_yes_no("Wait between single sheets? ", "Yes No");
    if (a == 1)
        setup.sheet_wait = 1;
    else if (a == 0)
        setup.sheet_wait = 0;
    restore_message_line();
    document_modified = true;
}

void footer_menu()
{
    run_menu_command(footer_menu_table);
    restore_message_line();
}

void header_menu()
{
    run_menu_command(header_menu_table);
    restore_message_line();
}

// After a number is accepted the prompt is still showing; footer_menu and header_menu restore the
// message line once their menu returns.
void ask_gap(const char* title, int16_t* field)
{
    // The field lies in the packed settings record, unaligned: it is read
    // and written as bytes.
    int16_t gap;
    std::memcpy(&gap, field, sizeof gap);
    show_text(title);
    print_format(" <%u>: ");
    print_arg(shown(gap));
    last_key = 0;
    int n = read_number();
    // Zero is turned away along with a negative result, so a gap set here is at least 1.
    if (n <= 0) {
        restore_message_line();
        return;
    }
    // This must run while gap still holds the old value. With 56 body lines, raising a gap from 2
    // to 5 leaves 53, and the sum stays 58.
    setup.body_lines = static_cast<int16_t>(setup.body_lines + gap - n);
    gap = static_cast<int16_t>(n);
    std::memcpy(field, &gap, sizeof gap);
}

void ask_page_text(const char* title, char* field)
{
    show_text("");
    // Places the title at the right end of the bottom row: the 13 characters of the footer title
    // start at column 67 on an 80-column screen.
    set_output_position(screen_height(), screen_width() - static_cast<int>(std::strlen(title)));
    print_format(title);
    // Printing the title moved the output position, so it goes back to the start of the message
    // line for the typing.
    set_output_position(window_rows + 1, 1);
    char typed[page_text_size];
    int n = read_line(0, accept_any_but_enter, typed, page_text_size);
    // An empty entry counts as an answer and erases the text; a negative result keeps the old one.
    if (n >= 0) {
        // Clearing all 81 bytes first supplies the closing NUL, which the copy of n characters
        // does not bring, and removes the tail of a longer old text.
        std::memset(field, 0, page_text_size);
        std::memcpy(field, typed, static_cast<size_t>(n));
    }
    restore_message_line();
}
