// Help pages read from QL.OVL, the HELP menu that moves between them, and
// the listing of the macros currently defined.
#include "commands/help.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "commands/macros.h"
#include "commands/menu.h"
#include "commands/settings_file.h"
#include "platform/device.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

constexpr int page_count = 60;
// Page offsets are 16-bit, so no page text starts beyond the first 64 KB; a
// page that never ends (a damaged file) is not read further than this.
constexpr long page_read_limit = 65536;


// Shows help page p from the open overlay file. False when the file could
// not be positioned at the page.
bool show_page(int fd, int p)
{
    if (lseek(fd, help_page_offsets[p], SEEK_SET) < 0)
        return false;
    set_output_position(1, 1);
    clear_to_screen_end();

    const int w = screen_width();
    const ScreenCell blank = attr_normal << 8 | ' ';
    const ScreenCell filler = attr_normal << 8;   // character 0
    ScreenCell row[max_screen_columns];
    int n = 0;          // cells of the row being built
    int screen_row = 0; // 0-based row the next finished row goes to
    long taken = 0;
    unsigned char buffer[50];
    int have = 0;
    int next = 0;
    bool ended = false;
    while (!ended && screen_row < window_rows) {
        int b;
        if (next == have) {
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            have = got > 0 ? static_cast<int>(got) : 0;
            next = 0;
        }
        if (have == 0 || taken >= page_read_limit) {
            b = 0;   // the end of the file ends the page
        } else {
            b = buffer[next++];
            taken++;
        }
        if (b == 0x00 || b == 0x01 || b == 0x0A) {
            while (n < w)
                row[n++] = filler;
            put_cells(screen_row, 0, 1, w, row);
            screen_row++;
            n = 0;
            ended = b != 0x0A;
        } else if (b == 0x09) {
            int target = (n / 8 + 1) * 8;
            while (n < target && n < w)
                row[n++] = blank;
        } else if (n < w) {
            row[n++] = static_cast<ScreenCell>(attr_normal << 8 | b);
        }
    }
    return true;
}

}  // namespace

void show_help(int page)
{
    menu_shown = true;
    mark_line = nullptr;
    int fd = open_overlay_file(O_RDONLY);
    if (fd < 0) {
        post_message("Overlay file missing -- no help available!");
        return;
    }
    int p = page >= 0 && page < page_count ? page : 0;
    bool show = true;
    for (;;) {
        if (show && !show_page(fd, p)) {
            put_char(0x07);
            break;
        }
        show = true;
        int r = run_menu(help_menu_table);
        if (r == 'i') {
            p = 0;
        } else if (r == 'k') {
            p = 1;
        } else if (r == 'm') {
            list_macros();
            show = false;   // the listing stays under the menu
        } else if (r == 'n') {
            if (p + 1 < page_count)
                p++;
        } else if (r == 'p') {
            if (p == 0)
                break;
            p--;
        } else {
            break;
        }
    }
    close(fd);
    redraw_from(top_line);
}

namespace {

// One key code of a macro that is neither named nor a control character.
// The reverse-video switches 0xFE and 0xFF are shown as characters like
// every other code above 0x7F, so that they cannot change the rest of the
// listing.
void put_key_character(int k)
{
    if (k != 0xFE && k != 0xFF)
        put_char(k);
    else
        put_glyph(k);
}

void put_reversed(const char* text)
{
    reverse_video_on();
    while (*text)
        put_char(static_cast<unsigned char>(*text++));
    reverse_video_off();
}

}  // namespace

void list_macros()
{
    set_output_position(1, 1);
    clear_to_screen_end();
    print_format("\tMACROS CURRENTLY DEFINED\n");
    print_format("\"C-\" means Control was pressed with key\n\n");
    for (int slot = 0; slot < 20; slot++) {
        int start = macro_start(slot);
        if (start == 0)
            continue;
        print_format("F%u:\t");
        print_arg(static_cast<unsigned>(slot + 1));
        int length = macro_length(start);
        for (int i = 0; i < length; i++) {
            int k = setup.macro_pool[start + i];
            int index = command_index(k);
            if (index < named_key_count) {
                put_reversed(key_names[index]);
            } else if (k < 0x20) {
                char name[4] = {'C', '-', static_cast<char>(k + 0x40), 0};
                put_reversed(name);
            } else {
                put_key_character(k);
            }
            put_char(' ');
        }
        put_char(0x0A);
    }
    last_key = 0;
    key_pending = false;
}
