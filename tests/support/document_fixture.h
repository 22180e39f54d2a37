// Documents for scenario tests: put lines in place as the document, with
// the cursor and the window where a test needs them, and compare the
// window with the document.
#pragma once
#include <string>
#include <vector>

#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"

struct LineRecord;

using Lines = std::vector<std::string>;

// The document's line at a 0-based index (none past the end), and the
// 0-based index of a line.
LineRecord* nth_line(long index);
long line_index(const LineRecord* line);

// A chain of records holding these texts; with keep_trailing_blanks the
// texts are stored exactly as given, else their trailing blanks are cut as
// make_line does.
// With utf8 the texts are UTF-8 (no character styled); else each byte is a
// character, bit 7 its typestyle mark.
LineRecord* make_chain(const Lines& lines, bool keep_trailing_blanks = true, bool utf8 = false);
Lines chain_lines(const LineRecord* line);

// Replaces the document with these lines, the cursor at (line, column) and
// the window's top at line `top` (0-based indexes), and brings the screen up
// to date as the main loop would.
void use_document(const Lines& lines, long line = 0, int column = 0, long top = 0, bool keep_trailing_blanks = true,
                  bool utf8 = false);

// Queues keys and runs the main loop on them.
ScenarioResult run_keys(const std::string& script);

// How a line's text shows in its row: from first_column, typestyle bits
// dropped, a leading form feed as the section sign, cut to the screen
// width, trailing blanks trimmed.
std::string shown_text(const std::string& text);
// Every window row shows the document line that belongs there, and rows
// past the document's end are blank.
void expect_window_shows_document(const ScenarioResult& r);
// The 0-based index of the cursor line.
int cursor_line_index();
// Makes the document exactly these lines (bytes with bit 7 are styled; the
// first line's trailing blanks are cut, the others' kept), the cursor at the
// start of the first line, nothing marked as modified, the screen left as it
// is.
void replace_document(const Lines& lines);
