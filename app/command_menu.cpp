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

namespace {

constexpr MenuRow command_rows[] = {
    {"Appear", 2, appear_menu}, {"Cut", 34, cut_command},       {"Dup", 35, dup_command},
    {"File", 36, file_menu},    {"Macro", 47, start_recording}, {"Paste", 48, paste_command},
    {"Quit", 49, quit_command}, {"Search", 50, search_menu},    {"Typestyle", 56, typestyle_command},
};

// No keyword chosen: a command key that ended a repeat count runs at once,
// with the count still in force.
void run_pending_command()
{
    if (key_pending && !is_text_key(last_key))
        command_table[next_command()]();
    else
        restore_message_line();
}

}  // namespace

const MenuTable command_menu_table = make_menu<command_rows>(command_menu_title);

void command_menu()
{
    run_menu_command(command_menu_table, run_pending_command);
}
