// The APPEAR menu and paragraph formatting: Center, Fill, Justify, Quote, Wrap.
#pragma once
#include <cstdint>

struct LineRecord;

// What paragraph formatting keeps between lines and between runs.
struct ParagraphFormatState {
    // The side from which the next justified line gets its extra blanks:
    // 0 from the right end, 1 from the left. Starts at 0 and flips after
    // every line justify_line pads or finds long enough, for the whole run.
    uint16_t justify_from_left = 0;
    // The line a formatting run redraws from when it is still in the
    // document; fill_paragraph clears it when it releases that line.
    LineRecord* watched_line = nullptr;
    // The line before cursor_line when the caller knows it
    // (format_paragraphs walks down to each paragraph), so that taking the
    // paragraph out and putting the new lines in need not search the
    // document for it.
    LineRecord* known_predecessor = nullptr;

    bool operator==(const ParagraphFormatState&) const = default;
};

extern ParagraphFormatState paragraph_format_state;
void reset_paragraph_format_state();

inline uint16_t& justify_from_left = paragraph_format_state.justify_from_left;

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
