// The COMMAND menu and its dispatch, block marking with the cursor keys,
// and the repeat count typed inside a menu.
#include "commands/command_menu.h"

#include "app/main_loop.h"
#include "commands/macros.h"
#include "commands/menu.h"
#include "commands/paragraph_format.h"
#include "commands/search.h"
#include "commands/typestyle.h"
#include "files/file_menu.h"
#include "platform/key_input.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "text/cut_paste.h"
#include "text/line_store.h"

uint16_t repeat_count = 1;

void command_menu()
{
    switch (run_menu(command_menu_table)) {
    case 'a': appear_menu(); break;
    case 'c': cut_command(); break;
    case 'd': dup_command(); break;
    case 'f': file_menu(); break;
    case 'm': start_recording(); break;
    case 'p': paste_command(); break;
    case 'q': quit_command(); break;
    case 's': search_menu(); break;
    case 't': typestyle_command(); break;
    default:
        // A command key that ended a repeat count runs at once, with the
        // count still in force.
        if (key_pending && !is_text_key(last_key))
            command_table[next_command()]();
        else
            restore_message_line();
        break;
    }
}

int ask_repeat_count()
{
    menu_shown = true;
    show_text("Repeat: ");
    int n = read_number();
    if (n <= 0) {
        repeat_count = 1;
        return 0;
    }
    repeat_count = static_cast<uint16_t>(n);
    show_text("REPEAT %u: ");
    print_arg(static_cast<unsigned>(n));
    return 1;
}

void extend_block()
{
    LineRecord* before = write_back(cursor_line, nullptr);
    if (before == nullptr)
        return;   // out of memory, already reported
    key_pending = true;
    command_table[next_command()]();
    if (ensure_cursor_visible())
        return;
    // Only the line the cursor left and the line it reached can have
    // changed their share of the block.
    if (cursor_line != before && window_row(before) != 0)
        draw_line(before, false);
    if (window_row(cursor_line) != 0)
        draw_line(cursor_line, false);
}
