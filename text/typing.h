// Typing, deletion and word wrap.
#pragma once

struct LineRecord;

void type_char();
void enter_key();
void backspace_key();
void delete_key();
void toggle_insert();
int break_line(int k);
int join_with_next(LineRecord* p);
