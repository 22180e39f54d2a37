// The RULER menu: the right margin and the tab stops, both set at the
// cursor's column, and the ruler line that shows them on the bottom row.
#include "commands/ruler.h"

#include <cstring>

#include "commands/menu.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "text/line_store.h"

namespace {

constexpr int lowest_margin = 5;
constexpr int most_tab_stops = 24;
constexpr int highest_tab_stop = 254;

// Shows a confirmation naming the column as the user counts it, or the
// ruler itself when it is on (it shows the change).
void confirm(const char* format, int column)
{
    if (setup.ruler_on) {
        restore_message_line();
        return;
    }
    show_text(format);
    print_arg(static_cast<unsigned>(column + 1));
}

constexpr MenuRow ruler_rows[] = {
    {"Margin", 23, set_margin},
    {"On/Off", 24, toggle_ruler},
    {"Tab", 25, set_or_clear_tab},
};

}  // namespace

const MenuTable ruler_menu_table = make_menu<ruler_rows>("RULER: ");

void ruler_menu()
{
    run_menu_command(ruler_menu_table, restore_message_line);
}

void set_margin()
{
    const int k = cursor_column;
    if (k < lowest_margin) {
        post_message("Can't set margin there!");
        return;
    }
    setup.right_margin = static_cast<int16_t>(k);
    document_modified = true;
    confirm("Margin set at column %u", k);
}

void toggle_ruler()
{
    // Any value other than 0 counts as on, also one read from a damaged record.
    setup.ruler_on = setup.ruler_on != 0 ? 0 : 1;
    document_modified = true;
    restore_message_line();
}

void set_or_clear_tab()
{
    const int k = cursor_column;
    uint8_t* stops = setup.tab_stops;
    // Only the stops in ascending order before the first 0 count; a damaged
    // tail is overwritten when the list changes.
    const int count = setting_tab_count();
    int i = 0;
    while (i < count && stops[i] < k)
        i++;

    if (i < count && stops[i] == k) {
        std::memmove(stops + i, stops + i + 1, static_cast<size_t>(count - 1 - i));
        stops[count - 1] = 0;
        document_modified = true;
        confirm("Tab at column %u cleared", k);
        return;
    }
    if (k <= 0 || k > highest_tab_stop) {
        // No stop can stand there (0 ends the list).
        document_modified = true;
        restore_message_line();
        return;
    }
    if (count >= most_tab_stops) {
        post_message("Too many tabs");
        return;
    }
    std::memmove(stops + i + 1, stops + i, static_cast<size_t>(count - i));
    stops[i] = static_cast<uint8_t>(k);
    stops[count + 1] = 0;
    document_modified = true;
    confirm("Tab set at column %u", k);
}
