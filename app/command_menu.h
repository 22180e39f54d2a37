// The COMMAND menu (Esc).
#pragma once

void command_menu();
