// Turns the text bytes of a document file into the characters of its lines:
// the typestyle marks ("\<" "\>" for bold, "\{" "\}" for underline) open and
// close styled runs and are no characters themselves. Pure: no I/O, no
// globals. It is fed the bytes one by one as the text stream hands them out
// (CR and the end mark are the stream's business) and gives back, for each,
// the characters to store.
//
// A document has one typestyle, set by the first begin mark read: once it is
// bold the underline marks are text, and the other way round. A styled
// character carries the typestyle bit (0x80); a space is never styled. A
// byte of 0x80 or above therefore comes out as a styled character whose code
// is its low seven bits, as files from the 7-bit original are meant to be
// read. A UTF-8 file's characters beyond ASCII never come here: their bytes
// are the reader's to decode, and mark_decoder_pass settles a backslash
// before them. TAB and LF come out as they are: expanding a tab needs the column,
// and ending a line the line store, both the reader's.
#pragma once
#include <cstdint>

#include "text/typestyle.h"

struct MarkDecoder {
    Typestyle typestyle;  // the document's: none until a begin mark is read
    bool styled;          // a styled run is open
    bool backslash;       // a backslash waits for the byte that says what it is
};

// What one byte (or the end of the data) gave.
struct MarkOutput {
    int count;              // characters in text, 0 to 2
    unsigned char text[2];  // in the order they are stored
    // A begin mark was read: the screen's attribute for styled characters
    // is to follow the typestyle.
    bool run_begun;
};

// Starts a document's text with no run open; `typestyle` is the document's
// so far (none for a whole document, the current one for a file inserted).
void mark_decoder_reset(MarkDecoder* d, Typestyle typestyle);
MarkOutput mark_decoder_feed(MarkDecoder* d, uint8_t byte);
// The end of the data: a backslash still waiting is a character.
MarkOutput mark_decoder_finish(MarkDecoder* d);
// A character that belongs to no mark comes next, one the reader decodes
// itself (beyond ASCII, in a UTF-8 file): a backslash still waiting is a
// character, as it is before any byte that makes no mark with it.
MarkOutput mark_decoder_pass(MarkDecoder* d);
