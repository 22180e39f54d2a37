// The Typestyle command.
#pragma once

struct LineRecord;

void typestyle_command();
void style_block(int set);
// Sets (set 1) or clears (set 0) the typestyle mark in one line from column
// `from` up to, not including, `to`; blanks never receive it. Returns the
// line's record after writing it back, or none when memory ran out.
LineRecord* style_range(int set, LineRecord* line, int from, int to);
