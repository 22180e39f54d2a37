// The SETUP menu: .BAK files, the setup information screen, the default
// file extension, the menu delay, Remember, and writing the settings into
// QL.OVL.
#include "commands/setup_menu.h"

#include <cstring>
#include <string>

#include "commands/macros.h"
#include "commands/menu.h"
#include "commands/settings_file.h"
#include "platform/device.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "platform/unicode.h"
#include "screen/message_line.h"
#include "screen/open_screens.h"
#include "screen/text_window.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {


// One byte of a text shown on the information screen. The bytes that
// put_char takes as control codes (bell, backspace, tab, line feed, the
// reverse-video switches) may come from a file or from a typed header;
// they are shown as a glyph in one column, so the text keeps one column
// per byte and the screen's layout stays whole.
void put_text_byte(int b)
{
    if (b != 0x07 && b != 0x08 && b != 0x09 && b != 0x0A && b != 0xFE && b != 0xFF)
        put_char(b);
    else
        put_glyph(b);
}

// A settings text field, read no further than its own size.
void put_field(const char* text, int size)
{
    for (int i = 0; i < size && text[i] != 0; i++)
        put_text_byte(static_cast<unsigned char>(text[i]));
}

void put_on_off(int value)
{
    print_format(value != 0 ? "On" : "Off");
}

// The label of an entry at (row, column); the row counter moves on.
void entry(int* row, int column, const char* format)
{
    set_output_position(*row, column);
    (*row)++;
    print_format(format);
}

long document_line_count()
{
    long n = 0;
    for (const LineRecord* l = first_line; l != nullptr; l = l->next)
        n++;
    return n;
}

bool slot_holds_macro(int slot)
{
    return macro_start(slot) != 0;
}

void set_extension()
{
    show_text("Default file extension: .");
    char typed[4];
    // Characters only, as at the file-name prompts: the extension becomes
    // part of every name given without one.
    int n = read_line(0, accept_any_but_enter, typed, sizeof typed, LineKeys::text_only);
    if (n >= 0) {
        std::memset(setup.default_extension, 0, sizeof setup.default_extension);
        std::memcpy(setup.default_extension, typed, static_cast<size_t>(n));
        document_modified = true;
    }
    restore_message_line();
}

constexpr MenuRow setup_rows[] = {
    {"BAK_file", 27,
     [] {
         setup.create_backup = ask_setting_yes_no("Create .BAK files? ", setup.create_backup);
         restore_message_line();
     }},
    {"Display", 28, show_setup_information},
    {"Ext", 29, set_extension},
    {"Menu_delay", 30, set_menu_delay},
    {"Remember", 31,
     [] {
         setup.remember_setup = ask_setting_yes_no("Remember setup in each file? ", setup.remember_setup);
         restore_message_line();
     }},
    {"Write", 32, [] { save_settings("QL.OVL", -setup_record_size); }},
};

}  // namespace

const MenuTable setup_menu_table = make_menu<setup_rows>("SETUP: ");

void setup_menu()
{
    run_menu_command(setup_menu_table, restore_message_line);
}

int16_t ask_setting_yes_no(const char* question, int16_t value)
{
    // A stored value other than 0 and 1 counts as on, as the information
    // screen shows it.
    int a = ask_yes_no(question, value != 0 ? "No Yes" : "Yes No");
    if (a < 0)
        return value;
    document_modified = true;
    return static_cast<int16_t>(a);
}

void set_menu_delay()
{
    show_text("Menu delay <%u>: ");
    print_arg(static_cast<unsigned>(setup.menu_delay));
    last_key = 0;
    int n = read_number();
    if (n < 0) {
        restore_message_line();
        return;
    }
    setup.menu_delay = static_cast<uint16_t>(n);
    show_text("Menu delay set to %u");
    print_arg(static_cast<unsigned>(n));
    document_modified = true;
}

void show_quoted(const char* text, int size)
{
    int length = 0;
    while (length < size && text[length] != 0)
        length++;
    if (length == 0) {
        print_format("Blank");
        return;
    }
    int i = 0;
    put_char('"');
    if (text[0] == ' ') {
        print_format("..");
        while (i < length && (text[i] == ' ' || text[i] == '\t'))
            i++;
    }
    const int w = screen_width();
    while (i < length && output_column < w - 4) {
        // A typed text keeps characters beyond ASCII as UTF-8; any other
        // byte shows as it always has.
        const PromptUnit u = prompt_unit_at(text, length, i);
        if (u.beyond_ascii) {
            put_text_char(u.code);
            i += u.length;
        } else {
            put_text_byte(static_cast<unsigned char>(text[i++]));
        }
    }
    if (i < length)
        print_format("..");
    put_char('"');
}

namespace {

// "above/"text"/below": a header's or a footer's blank lines and text.
void show_margin_text(int above, const char* text, int size, int below)
{
    print_format("%u/");
    print_arg(above);
    show_quoted(text, size);
    print_format("/%u");
    print_arg(below);
}

void show_page_length()
{
    // A negative stored count paginates nothing, as printing takes it.
    if (setting_body_lines() == 0) {
        print_format("None");
        return;
    }
    print_format("%u lines");
    print_arg(setting_body_lines() + setup.header_above + setup.header_below + setup.footer_above + setup.footer_below +
              2);
}

// Any other stored spacing shows no word.
void show_line_spacing()
{
    const char* const words[] = {"Single", "Double", "Triple"};
    if (setup.line_spacing >= 1 && setup.line_spacing <= 3)
        print_format(words[setup.line_spacing - 1]);
}

// Any other stored typestyle shows no word.
void show_typestyle()
{
    if (document_typestyle == Typestyle::underline)
        print_format("Underline");
    else if (document_typestyle == Typestyle::bold)
        print_format("Bold");
    else if (document_typestyle == Typestyle::none)
        print_format("None");
}

// The numbers of the function keys that hold a macro.
void show_macro_keys()
{
    for (int slot = 0; slot < 20; slot++) {
        if (!slot_holds_macro(slot))
            continue;
        print_format("%u ");
        print_arg(static_cast<unsigned>(slot + 1));
    }
}

// One entry of the information screen: its label (whose %u the value
// fills in, where it has one) and what shows its value.
struct InformationEntry {
    const char* label;
    void (*show_value)();
};

// The entries in the order the screen shows them, one a row.
const InformationEntry information_entries[] = {
    {"Current filename:\t    ", [] { put_field(document_name, sizeof document_name); }},
    {"Current Line/Col:\t    %u/%u",
     [] {
         print_arg(line_number(cursor_line));
         print_arg(static_cast<unsigned>(cursor_column + 1));
     }},
    {"Lines in file:\t\t    %u", [] { print_arg(document_line_count()); }},
    {"Insert mode:\t\t    ", [] { put_on_off(setup.insert_mode); }},
    {"Appear Page Footer:\t    ",
     [] { show_margin_text(setup.footer_above, setup.footer_text, sizeof setup.footer_text, setup.footer_below); }},
    {"Appear Page Header:\t    ",
     [] { show_margin_text(setup.header_above, setup.header_text, sizeof setup.header_text, setup.header_below); }},
    {"Appear Page Indent:\t    %u columns", [] { print_arg(static_cast<int>(setup.page_indent)); }},
    {"Appear Preview:\t    ", [] { put_on_off(setup.page_preview); }},
    {"Appear Page Length:\t    ", show_page_length},
    {"Appear Page Spacing:\t    ", show_line_spacing},
    {"Appear Page Wait:\t    ", [] { put_on_off(setup.sheet_wait); }},
    {"Appear Ruler On/Off:\t    ", [] { put_on_off(setup.ruler_on); }},
    {"Appear Ruler Margin:\t    column %u", [] { print_arg(setting_right_margin() + 1); }},
    {"Appear Setup Menu_delay:   %u", [] { print_arg(static_cast<unsigned>(setup.menu_delay)); }},
    {"Appear Wrap:\t\t    ", [] { put_on_off(setup.word_wrap); }},
    {"Create .BAK file:\t    ", [] { put_on_off(setup.create_backup); }},
    {"Remember Setup:\t    ", [] { put_on_off(setup.remember_setup); }},
    {"File Print Device:\t    ", [] { put_field(setup.print_device, sizeof setup.print_device); }},
    {"Default extension:\t    ", [] { put_field(setup.default_extension, sizeof setup.default_extension); }},
    {"Typestyle:\t\t    ", show_typestyle},
    {"Function keys:\t", show_macro_keys},
    {"Paste buffer:\t\t",
     [] {
         if (paste_buffer != nullptr)
             show_quoted(line_string(paste_buffer).c_str(), max_line_length * utf8_max_length + 1);
     }},
};

// Draws the setup information from its row first_row (0-based) on: rows
// above the window are dropped, and those below it are covered by the
// message line. True when rows follow the part shown.
bool draw_setup_information(int first_row)
{
    set_output_position(1, 1);
    clear_to_screen_end();
    const int label_column = wide_screen() ? 17 : 1;
    int r = 1 - first_row;
    set_output_position(r, label_column + 4);
    print_format("SETUP INFORMATION");
    // The 22 entries fit below the title with a blank row between in a
    // window of 24 rows or more; in 23 rows they follow the title directly,
    // so that none lands on the message line. A window of fewer rows shows
    // the screen in parts.
    r += window_rows >= 24 ? 2 : 1;
    for (const InformationEntry& e : information_entries) {
        entry(&r, label_column, e.label);
        e.show_value();
    }
    return r - 1 > window_rows;
}

}  // namespace

namespace {

constexpr const char* continue_prompt = "Type any key to continue...";

// The part of the setup information shown, from its first row.
void draw_setup_part_again(void* first_row)
{
    draw_setup_information(*static_cast<int*>(first_row));
    show_text_and_status(continue_prompt);
}

}  // namespace

void show_setup_information()
{
    // Any key shows the next part, and after the last leaves.
    int first_row = 0;
    const OpenScreen shown(draw_setup_part_again, &first_row);
    for (;; first_row += window_rows) {
        const bool more = draw_setup_information(first_row);
        show_text_and_status(continue_prompt);
        next_key();
        if (!more)
            break;
    }
    redraw_from(top_line);
}
