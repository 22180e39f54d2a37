// Cut, duplicate and paste of blocks through the paste buffer.
#pragma once

struct LineRecord;

void cut_command();
void dup_command();
void paste_command();
int set_up_block();
void order_block();
LineRecord* copy_range(LineRecord* a, int a_column, LineRecord* b, int b_column);
void insert_chain(LineRecord* first);
