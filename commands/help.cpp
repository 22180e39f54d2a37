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
#include "screen/open_screens.h"
#include "screen/text_window.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

constexpr int page_count = 60;
// Page offsets are 16-bit, so no page text starts beyond the first 64 KB; a
// page that never ends (a damaged file) is not read further than this.
constexpr long page_read_limit = 65536;


// Shows help page p from the open overlay file, from its row first_row
// (0-based) on: a page taller than the window is shown in parts, a
// window's rows each. *more tells whether rows with text follow the part
// shown. False when the file could not be positioned at the page.
bool show_page(int fd, int p, int first_row, bool* more)
{
    *more = false;
    if (lseek(fd, help_page_offsets[p], SEEK_SET) < 0)
        return false;
    set_output_position(1, 1);
    clear_to_screen_end();

    const int w = screen_width();
    const ScreenCell filler = glyph_cell(0, attr_normal);
    ScreenCell row[max_screen_columns];
    int n = 0;                    // cells of the row being built
    int screen_row = -first_row;  // 0-based row the next finished row goes to
    long taken = 0;
    unsigned char buffer[50];
    int have = 0;
    int next = 0;
    bool ended = false;
    while (!ended) {
        int b;
        if (next == have) {
            ssize_t got = read(fd, buffer, sizeof buffer);
            if (got < 0 && errno == EINTR)
                continue;
            have = got > 0 ? static_cast<int>(got) : 0;
            next = 0;
        }
        if (have == 0 || taken >= page_read_limit) {
            b = 0;  // the end of the file ends the page
        } else {
            b = buffer[next++];
            taken++;
        }
        if (screen_row >= window_rows) {
            // Past the window: only whether more text follows matters.
            ended = b == 0x00 || b == 0x01;
            *more = *more || (!ended && b != 0x0A && b != 0x09 && b != ' ');
            continue;
        }
        if (b == 0x00 || b == 0x01 || b == 0x0A) {
            while (n < w)
                row[n++] = filler;
            if (screen_row >= 0)
                put_cells(screen_row, 0, 1, w, row);
            screen_row++;
            n = 0;
            ended = b != 0x0A;
        } else if (b == 0x09) {
            int target = (n / 8 + 1) * 8;
            while (n < target && n < w)
                row[n++] = blank_cell;
        } else if (n < w) {
            row[n++] = glyph_cell(static_cast<uint8_t>(b), attr_normal);
        }
    }
    return true;
}

// What help shows under its menu: a page or the macro listing, from which
// of its rows on (a page or listing taller than the window is shown in
// parts), and whether rows follow.
struct HelpView {
    int fd;
    int page;
    bool listing;
    int first_row;
    bool more;
};

bool draw_help_view(HelpView* v)
{
    if (v->listing) {
        v->more = list_macros(v->first_row);
        return true;
    }
    return show_page(v->fd, v->page, v->first_row, &v->more);
}

// Shows a page from its first row.
void turn_to(HelpView* v, int page)
{
    v->page = page;
    v->listing = false;
    v->first_row = 0;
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
    HelpView view = {fd, page >= 0 && page < page_count ? page : 0, false, 0, false};
    const OpenScreen shown([](void* v) { draw_help_view(static_cast<HelpView*>(v)); }, &view);
    for (;;) {
        if (!draw_help_view(&view)) {
            put_char(0x07);
            break;
        }
        int r = run_menu(help_menu_table);
        if (r == 'i') {
            turn_to(&view, 0);
        } else if (r == 'k') {
            turn_to(&view, 1);
        } else if (r == 'm') {
            view.listing = true;
            view.first_row = 0;
        } else if (r == 'n') {
            // Next shows the rest of a page or listing taller than the
            // window before it turns the page.
            if (view.more)
                view.first_row += window_rows;
            else
                turn_to(&view, view.page + 1 < page_count ? view.page + 1 : view.page);
        } else if (r == 'p') {
            if (view.first_row > 0) {
                view.first_row = view.first_row > window_rows ? view.first_row - window_rows : 0;
            } else {
                if (view.page == 0)
                    break;
                turn_to(&view, view.page - 1);
            }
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

// The listing's rows: its two title rows and a blank one, then a row for
// each macro defined.
constexpr int listing_title_rows = 3;

// The slot listed on listing row `row` (0-based), or -1 when none is.
int listed_slot(int row)
{
    int found = listing_title_rows - 1;
    for (int slot = 0; slot < 20; slot++)
        if (macro_start(slot) != 0 && ++found == row)
            return slot;
    return -1;
}

// Prints listing row `row` at the output position; false when the listing
// has no such row.
bool print_listing_row(int row)
{
    if (row == 0) {
        print_format("\tMACROS CURRENTLY DEFINED");
        return true;
    }
    if (row == 1) {
        print_format("\"C-\" means Control was pressed with key");
        return true;
    }
    if (row < listing_title_rows)
        return true;
    const int slot = listed_slot(row);
    if (slot < 0)
        return false;
    print_format("F%u:\t");
    print_arg(static_cast<unsigned>(slot + 1));
    const int start = macro_start(slot);
    const int length = macro_length(start);
    for (int i = 0; i < length;) {
        const MacroKey key = macro_key_at(setup.macro_pool + start + i, static_cast<size_t>(length - i));
        const int k = key.key;
        i += key.length;
        int index = command_index(k);
        if (index <= 21) {
            put_reversed(key_names[index]);
        } else if (k < 0x20) {
            char name[4] = {'C', '-', static_cast<char>(k + 0x40), 0};
            put_reversed(name);
        } else if (k > 0xFF) {
            put_prompt_cell(key_code_point(k));
        } else {
            put_key_character(k);
        }
        put_char(' ');
    }
    return true;
}

}  // namespace

bool list_macros(int first_row)
{
    set_output_position(1, 1);
    clear_to_screen_end();
    bool more = false;
    for (int row = first_row;; row++) {
        if (row - first_row >= window_rows) {
            more = row < listing_title_rows || listed_slot(row) >= 0;
            break;
        }
        set_output_position(row - first_row + 1, 1);
        if (!print_listing_row(row))
            break;
    }
    last_key = 0;
    key_pending = false;
    return more;
}
