// The commands layer's state as a whole: paragraph formatting, the search
// string, the help pages found in QL.OVL and the menu's hooks.
#pragma once

// Every record of the layer back to its value when the process starts, and
// its hooks to their defaults.
void reset_commands_state();
