/*
 * Builds the settings record that is in force until one is read from a file.
 */
#include "app/setup_record.h"

#include <cstring>

SetupRecord default_setup_record()
{
    SetupRecord r;
    // Fields not set below, such as the tab stops, stay 0.
    std::memset(&r, 0, sizeof r);
    // Seven bytes take in the NUL at which the signature comparison in load_settings_trailer
    // stops.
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
