// The PRINT menu and print preparation: the whole document is formatted at
// once into the spool file QL.SPF, which background printing then sends
// to the print device while editing goes on.
#include "files/print_preparation.h"

#include <sys/stat.h>

#include <cstring>

#include "commands/menu.h"
#include "files/background_print.h"
#include "files/file_menu.h"
#include "files/print_device.h"
#include "files/spooler_queue.h"
#include "files/text_stream.h"
#include "platform/device.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "platform/unicode.h"
#include "screen/message_line.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/repeat_count.h"

PrintPreparationState print_preparation_state;

void reset_print_preparation_state()
{
    print_preparation_state = PrintPreparationState{};
}

namespace {

constexpr int form_feed = 0x0C;
constexpr int pause_mark = 0x13;
constexpr int page_number_mark = 0x15;

inline void put(int b)
{
    stream_put(spool_stream, b);
}

// A character of the text: ASCII as its byte, the rest as UTF-8, which
// the spool keeps (the device end turns it into what a printer takes).
void put_text(uint32_t c)
{
    if (c < 0x80) {
        put(static_cast<int>(c));
        return;
    }
    uint8_t bytes[utf8_max_length];
    const int n = utf8_encode(c, bytes);
    for (int i = 0; i < n; i++)
        put(bytes[i]);
}

void put_repeated(int b, long n)
{
    for (; n > 0; n--)
        put(b);
}

// Settings that may come from a file are used only within sensible bounds.
long indent()
{
    return setup.page_indent > 0 ? setup.page_indent : 0;
}

long gap(int16_t lines)
{
    return lines > 0 ? lines : 0;
}

// Text lines a page holds. Fewer body lines than the spacing needs still
// give each page one text line.
long lines_per_page()
{
    long n = setting_body_lines() / setting_line_spacing();
    return n < 1 ? 1 : n;
}

size_t field_length(const char* text, size_t size)
{
    size_t n = 0;
    while (n + 1 < size && text[n] != 0)
        n++;
    return n;
}

void put_decimal(unsigned long value)
{
    char digits[24];
    const int n = decimal_text(value, digits);
    for (int i = 0; i < n; i++)
        put(digits[i]);
}

bool footer_text_empty()
{
    return setup.footer_text[0] == 0;
}

// A copy of a settings name field that need not be terminated in place.
void copy_field(char* to, const char* from, size_t size)
{
    size_t n = field_length(from, size);
    std::memcpy(to, from, n);
    to[n] = 0;
}

// Whether `name` (its symbolic links followed) is the file `st` describes:
// the same file by any of its names, hard links included.
bool names_file(const char* name, const struct stat& st)
{
    struct stat other;
    return name != nullptr && name[0] != 0 && stat(name, &other) == 0 && other.st_dev == st.st_dev &&
           other.st_ino == st.st_ino;
}

void close_printer_at_once()
{
    print_device_abandon(printer_stream);
    printer_stream = nullptr;
}

// A print device that is a regular file is printed over only when that
// cannot lose anything the user did not mean to lose: never the
// document's own file, nor the spool file (printing it into itself would
// never end); an existing file with something in it only when the user
// says so. The file as opened is judged, so the answer holds for it
// whatever its name stands for meanwhile. True when printing may go on,
// with the file emptied; false when the user said No or it was refused
// (the reason posted), the file untouched.
bool may_print_over(const char* device)
{
    struct stat st;
    if (!print_device_file(printer_stream, &st))
        return true;
    if (names_file(document_name, st)) {
        post_message("Cannot print over the document itself.");
        return false;
    }
    if (names_file(spool_file_name, st)) {
        post_message("Cannot print to selected device!");
        return false;
    }
    if (st.st_size > 0) {
        if (ask_yes_no("Overwrite %s? ", "No Yes", device) != 1)
            return false;
    }
    if (!print_device_empty_file(printer_stream)) {
        post_message("Cannot print to selected device!");
        return false;
    }
    return true;
}

// The spool file could not be finished: nothing prints.
void preparation_failed(const char* message)
{
    post_message(message);
    end_printing();
}

}  // namespace

void page_block(int is_header, const char* text, long page)
{
    if (setting_body_lines() == 0)
        return;
    put_repeated('\n', gap(is_header ? setup.header_above : setup.footer_above));
    size_t n = field_length(text, sizeof setup.header_text);
    if (n > 0) {
        put_repeated(' ', indent());
        for (size_t i = 0; i < n; i++) {
            int c = static_cast<unsigned char>(text[i]);
            if (c == page_number_mark)
                put_decimal(static_cast<unsigned long>(page));
            else
                put(c);
        }
    }
    put_repeated('\n', gap(is_header ? setup.header_below : setup.footer_below) + 1);
}

int format_line(const Char* text, int final)
{
    if (text == nullptr) {
        page_number = 1;
        page_line = 1;
        page_block(1, setup.header_text, 1);
        return 1;
    }

    const bool paginated = setting_body_lines() != 0;
    const bool forced = text[0] == form_feed;
    if (forced || (paginated && page_line > lines_per_page())) {
        if (forced && (footer_text_empty() || !paginated)) {
            put(form_feed);
        } else {
            if (forced)
                put_repeated('\n', (lines_per_page() - page_line + 1) * setting_line_spacing());
            page_block(0, setup.footer_text, page_number);
        }
        if (final)
            return spool_stream->failed ? 0 : 1;
        if (setup.sheet_wait)
            put(pause_mark);
        page_number++;
        page_block(1, setup.header_text, page_number);
        page_line = 1;
    }
    if (forced)
        text++;

    const long spaces = indent();
    if (text[0] != 0)
        put_repeated(' ', spaces);
    uint32_t overlay[max_line_length + 1];
    int length = 0;
    int styled_end = 0;  // the overlay up to its last styled character
    const bool bold = document_typestyle == Typestyle::bold;
    for (; text[length] != 0 && length < max_line_length; length++) {
        const Char b = text[length];
        const uint32_t c = plain_char(b);
        put_text(c);
        if (is_styled(b)) {
            overlay[length] = bold ? c : '_';
            styled_end = length + 1;
        } else {
            overlay[length] = ' ';
        }
        if (key_ready() && next_key() == key::esc)
            return -1;
    }
    if (styled_end > 0) {
        for (int pass = bold ? 2 : 1; pass > 0; pass--) {
            put(0x0D);
            put_repeated(' ', spaces);
            for (int i = 0; i < styled_end; i++)
                put_text(overlay[i]);
        }
    }
    put_repeated('\n', setting_line_spacing());
    if (spool_stream->failed)
        return 0;
    page_line++;
    return 1;
}

int prepare_printing()
{
    char device[sizeof setup.print_device];
    copy_field(device, setup.print_device, sizeof device);
    const char* problem = nullptr;
    printer_stream = print_device_open(device, document_name, &problem);
    if (printer_stream == nullptr) {
        post_message(problem != nullptr ? problem : "Cannot print to selected device!");
        return 0;
    }
    if (!may_print_over(device)) {
        close_printer_at_once();
        return 0;
    }
    show_text("Preparing %s for printing...");
    print_arg(document_name);

    spool_stream = create_spool_file();
    if (spool_stream == nullptr) {
        post_message("Cannot prepare file.  Diskette write-enabled?");
        close_printer_at_once();
        return 0;
    }
    copies_left = repeat_count > 0 ? repeat_count : 1;
    write_back(cursor_line, nullptr);

    format_line(nullptr, 0);
    for (const LineRecord* line = first_line; line != nullptr; line = line->next) {
        Char text[max_line_length + 1];
        line_chars(line, text);
        int r = format_line(text, 0);
        if (r < 0) {
            preparation_failed("Esc detected.  Printing terminated.");
            return 0;
        }
        if (r == 0) {
            preparation_failed("Problem preparing file.  Try another diskette.");
            return 0;
        }
    }
    static const Char end_of_document[] = {form_feed, 0};
    if (format_line(end_of_document, 1) != 1) {
        preparation_failed("Problem preparing file.  Try another diskette.");
        return 0;
    }
    int closed = stream_close(spool_stream);
    spool_stream = nullptr;
    if (closed != 0) {
        preparation_failed("Problem preparing file.  Try another diskette.");
        return 0;
    }
    if (!start_sending_spool())
        end_printing();
    restore_message_line();
    return 1;
}

void begin_command()
{
    if (print_job_running())
        post_message("Sorry...printer in use.");
    else
        prepare_printing();
    restore_message_line();
}

void cancel_command()
{
    if (print_job_under_way()) {
        print_device_put_form_feed(printer_stream);
        show_text_and_status("Printing cancelled.");
        end_printing();
        return;
    }
    if (printer_finishing()) {
        // The last job's device has not taken everything yet: give up on it.
        abandon_printer();
        show_text_and_status("Printing cancelled.");
        return;
    }
    post_message("No printing to cancel!");
    restore_message_line();
}

void device_command()
{
    if (print_job_running()) {
        post_message("Cannot change device during printing.");
        restore_message_line();
        return;
    }
    show_text("Print to Device");
    char name[file_name_size];
    copy_field(name, setup.print_device, sizeof setup.print_device);
    if (ask_file_name(name) == nullptr)
        return;
    // A queue's name is no file name: CUPS:office gets no extension.
    if (name[0] != 0 && !names_cups_queue(name)) {
        char extension[sizeof setup.default_extension];
        copy_field(extension, setup.default_extension, sizeof extension);
        apply_extension(name, extension, 0);
    }
    // The device is a field of the settings record: a name too long for it
    // is refused whole, and the device stays what it was.
    if (std::strlen(name) >= sizeof setup.print_device) {
        post_message(name_too_long_message);
        restore_message_line();
        return;
    }
    std::memset(setup.print_device, 0, sizeof setup.print_device);
    std::memcpy(setup.print_device, name, field_length(name, sizeof name));
    if (!print_device_can_open(name))
        post_message("Cannot print to that device!");
    restore_message_line();
}

namespace {

constexpr MenuRow print_rows[] = {
    {"Begin", 41, begin_command},
    {"Cancel", 42, cancel_command},
    {"Device", 43, device_command},
};

}  // namespace

const MenuTable print_menu_table = make_menu<print_rows>("PRINT: ");

void print_menu()
{
    run_menu_command(print_menu_table);
}
