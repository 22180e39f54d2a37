/*
 * Resets the commands layer by calling each part's own reset, one after the other.
 */
#include "commands/commands_state.h"

#include "commands/menu.h"
#include "commands/paragraph_format.h"
#include "commands/search.h"
#include "commands/settings_file.h"

void reset_commands_state()
{
    reset_paragraph_format_state();
    reset_search_state();
    reset_overlay_state();
    reset_menu_hooks();
}
