// The COMMAND menu (Esc).
#pragma once

struct MenuTable;

extern const MenuTable command_menu_table;

void command_menu();
