/*
 * Builds the default settings and reads some of the current ones through getters that bring bad
 * values into range. The getters leave setup itself unchanged.
 */
#include "platform/setup_record.h"

#include <cstring>

SetupRecord setup = default_setup_record();

void reset_setup()
{
    setup = default_setup_record();
}

SetupRecord default_setup_record()
{
    SetupRecord r;
    // Fields not set below, such as tab_stops, stay zero, which setting_tab_count reads as no
    // stops.
    std::memset(&r, 0, sizeof r);
    std::memcpy(r.signature, "QL1.04", 7);
    r.insert_mode = 0;
    r.word_wrap = 0;
    r.right_margin = 64;
    r.ruler_on = 0;
    r.page_indent = 8;
    r.sheet_wait = 0;
    r.body_lines = 56;
    r.page_preview = 0;
    r.saved_line = 0;
    r.saved_column = 0;
    r.spelling_state = 0;
    std::strcpy(r.print_device, "LPT1:");
    r.menu_delay = 500;
    r.create_backup = 0;
    r.remember_setup = 1;
    std::strcpy(r.default_extension, "txt");
    r.line_spacing = 1;
    r.header_above = 2;
    r.header_below = 2;
    r.footer_above = 2;
    r.footer_below = 2;
    r.record_size = setup_record_size;
    return r;
}

int setting_right_margin()
{
    int m = setup.right_margin;
    if (m < 0)
        return 0;
    return m > 254 ? 254 : m;
}

int setting_line_spacing()
{
    int s = setup.line_spacing;
    // Anything outside 1 to 3 falls back to 1, so 7 gives 1, not 3.
    return s >= 1 && s <= 3 ? s : 1;
}

int setting_body_lines()
{
    int b = setup.body_lines;
    return b < 0 ? 0 : b;
}

int setting_tab_count()
{
    int n = 0;
    int previous = 0;
    while (n < 24) {
        int t = setup.tab_stops[n];
        // Stops count only while they rise within 1 to 254: 8, 16, 12 gives 2, because 12 does not
        // pass 16.
        if (t == 0 || t <= previous || t > 254)
            break;
        previous = t;
        n++;
    }
    return n;
}
