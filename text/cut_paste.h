// Cut, duplicate and paste of blocks through the paste buffer.
#pragma once

struct LineRecord;

void cut_command();
void dup_command();
void paste_command();
// Writes the cursor line back, then: with a marked block puts its ends in
// order and returns 0 (no mark left when the block was empty); without one
// marks repeat_count whole lines from the cursor line and returns
// repeat_count. Returns -1 when the cursor line could not be written back
// ("Out of Memory!" posted; the mark is cleared): the caller stops.
int set_up_block();
void order_block();
// A new chain holding a copy of the text from (a, a_column) up to
// (b, b_column), or to the end of a's chain when b is none; none when
// memory ran out. The last piece keeps its trailing blanks.
LineRecord* copy_range(LineRecord* a, int a_column, LineRecord* b, int b_column);
// Links the chain into the document in front of cursor_line.
void insert_chain(LineRecord* first);
