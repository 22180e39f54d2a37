// The COMMAND menu and its dispatch. It leads to the commands of every
// layer below (the block operations of text/, the menus of commands/, the
// File menu and Quit of files/), so it sits above them all, beside the
// command table it falls back to.
#include "app/command_menu.h"

#include "app/main_loop.h"
#include "commands/macros.h"
#include "commands/menu.h"
#include "commands/paragraph_format.h"
#include "commands/search.h"
#include "commands/typestyle.h"
#include "files/file_menu.h"
#include "platform/key_input.h"
#include "screen/message_line.h"
#include "text/cut_paste.h"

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
