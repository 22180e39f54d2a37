// The APPEAR menu and paragraph formatting: Center, Fill, Justify, Quote, Wrap.
#pragma once
#include <cstdint>

struct LineRecord;

// The side from which the next justified line gets its extra blanks:
// 0 from the right end, 1 from the left. Starts at 0 and flips after every
// line justify_line pads or finds long enough, for the whole run.
extern uint16_t justify_from_left;

void appear_menu();
void center_lines();
void format_paragraphs(int justify);
void quote_key();
void toggle_wrap();

// Re-flows (and with justify 1 pads) the paragraph that starts at
// cursor_line; afterwards cursor_line is the line that followed it.
// 1 on success, 0 when there is no paragraph there or memory ran out (the
// old lines are then back in place).
int fill_paragraph(int justify);
// Pads the text in edit_buffer to right_margin + 1 characters by widening
// its runs of blanks, working from the right or the left end as
// justify_from_left says; `indent` (the continuation indent) is where the
// scan turns back.
void justify_line(int indent);
// Whether the word whose last character is edit_buffer[k] ends a sentence.
bool ends_sentence(int k);
// A line that belongs to a paragraph: it does not start with NUL, '.' or
// the form feed of a page break, and holds something other than white space.
bool is_text_line(const LineRecord* line);
