// The COMMAND menu, block marking and the repeat count.
#pragma once
#include <cstdint>

extern uint16_t repeat_count;

void command_menu();
int ask_repeat_count();
void extend_block();
