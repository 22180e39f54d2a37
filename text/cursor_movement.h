// The sixteen movement keys and the helpers other commands share.
#pragma once

#include "text/line_store.h"

// The predecessor of the line most recently appended by advance_line, so a
// caller appending line after line (the document reader) can write back
// without searching. Kept valid by the line store, in whose record it is.
inline LineRecord*& append_hint = line_store_state.append_hint;

void cursor_down();
void cursor_up();
void page_up();
void page_down();
void document_start();
void document_end();
void cursor_right();
void cursor_left();
void tab_right();
void tab_left();
void view_left();
void view_right();
void line_start();
void line_end();
void word_right();
void word_left();
void next_line_start();

// Puts the cursor at (line, column) and has the window show it. The cursor
// stays where it was when its old line cannot be written back. 0 for no
// line.
int go_to(LineRecord* line, int column);
int advance_line(int scroll);
void page_move(int direction);
int previous_word_start(int k);
int next_word_start(int k);
