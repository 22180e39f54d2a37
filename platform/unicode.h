// Character facts: UTF-8 decoding, encoding and checking, and the Unicode
// properties the program needs (display width, simple case folding,
// letters and digits), plus the stand-ins for screens and printers that
// cannot show a character. Pure: no state, no I/O, no locale.
//
// The properties come from utf8proc (Unicode 15.0 in Debian 12's 2.8)
// rather than from the C library's wcwidth, towlower and iswalpha. Those
// answer according to the process's LC_CTYPE: in the "C" locale wcwidth
// gives -1 for every character beyond ASCII and towlower changes none of
// them, so a document would be measured and searched differently depending
// on how the program was started. The C library also has no case folding
// (towlower leaves final sigma and long s as they are, so that sigma and
// final sigma would not match) and no general categories, only the
// locale's classes. utf8proc answers the same everywhere, follows the
// current Unicode data and covers all three needs from one set of tables.
// The UTF-8 decoder is our own all the same: utf8proc_iterate cannot tell
// a character cut by the end of a buffer from a broken one, which a
// streaming reader must, and the whole-buffer check needs a fast path for
// ASCII.
#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

constexpr uint32_t max_code_point = 0x10FFFF;
// The longest UTF-8 sequence, in bytes.
constexpr int utf8_max_length = 4;

// True for the values that UTF-8 can carry: 0 to 10FFFF except the
// surrogates D800 to DFFF.
bool is_scalar_value(uint32_t code_point);

// ---- UTF-8 ----

enum class Utf8Status : uint8_t {
    valid,       // one character: code_point, in `length` bytes (1 to 4)
    invalid,     // `length` bytes (1 to 3) that start no character; skip them
    incomplete,  // the buffer ends inside a character after `length` bytes (0 to 3)
};

struct Utf8Char {
    Utf8Status status;
    int length;
    uint32_t code_point;  // only when valid
};

// Decodes the character at the start of bytes[0, size), reading nothing
// beyond it. Strict (RFC 3629): an overlong form, a surrogate, a value
// above 10FFFF, a stray continuation byte and a lead byte whose sequence
// is broken are invalid. An invalid result covers the longest start of a
// sequence that was still well-formed (at least one byte), so that the
// byte which broke it is read again as the start of what follows; a lead
// byte with too few continuation bytes before the end of the buffer is
// incomplete instead, and a streaming reader waits for more bytes. An
// empty buffer is incomplete with length 0.
Utf8Char utf8_decode(const uint8_t* bytes, size_t size);

// UTF-8 taken a byte at a time (a printout's bytes): the bytes of a
// character under way.
struct Utf8Pending {
    uint8_t bytes[utf8_max_length];
    int count;
};
// Adds a byte, then hands take(const Utf8Char&, const uint8_t* bytes) each
// character it completes and each sequence it breaks (invalid: the
// sequence's u.length bytes at `bytes`, the byte that broke it read again),
// in order; a sequence still short of bytes waits for the next.
// A byte below 0x80 with nothing under way is its own character at once.
template <class Take>
void utf8_pending_add(Utf8Pending* p, uint8_t byte, Take&& take)
{
    if (p->count == 0 && byte < 0x80) {
        take(Utf8Char{Utf8Status::valid, 1, byte}, static_cast<const uint8_t*>(&byte));
        return;
    }
    p->bytes[p->count++] = byte;
    while (p->count > 0) {
        const Utf8Char u = utf8_decode(p->bytes, static_cast<size_t>(p->count));
        if (u.status == Utf8Status::incomplete)
            return;
        take(u, static_cast<const uint8_t*>(p->bytes));
        p->count -= u.length;
        std::memmove(p->bytes, p->bytes + u.length, static_cast<size_t>(p->count));
    }
}

// Writes the UTF-8 form of code_point to out (room for utf8_max_length
// bytes) and returns its length, or writes nothing and returns 0 when it
// is not a scalar value.
int utf8_encode(uint32_t code_point, uint8_t* out);

// Appends the UTF-8 form of code_point to out and returns its length, or
// appends nothing and returns 0 when it is not a scalar value.
int utf8_append(std::string* out, uint32_t code_point);

// Whether every byte 0x80 and above of a buffer belongs to a valid UTF-8
// sequence (bytes below 0x80, NUL included, always do). The check can run
// over the buffer in chunks of any sizes: a sequence cut by the end of one
// chunk is carried into the next.
struct Utf8Check {
    // What the next byte must be: the start of a character, more of one
    // that the last chunk cut, or nothing, once a byte was wrong.
    uint8_t state;
};

void utf8_check_start(Utf8Check* check);
// Checks the next chunk; false once anything so far was not valid UTF-8.
bool utf8_check_chunk(Utf8Check* check, const uint8_t* bytes, size_t size);
// The verdict once the last chunk is in: valid, and no sequence cut short
// by the end of the data.
bool utf8_check_end(const Utf8Check* check);
// The same for one whole buffer.
bool utf8_valid(const uint8_t* bytes, size_t size);

// ---- Properties ----

// Terminal columns the character takes: 2 for East Asian wide and
// fullwidth characters and for emoji shown as pictures (U+1F600), 0 for
// nonspacing and enclosing marks (U+0301), which are drawn on the
// character before them, and for other invisible characters (zero width
// space and joiners, the byte order mark, line and paragraph separators),
// 1 for everything else. Spacing marks, such as the vowel signs of Indic
// scripts, take 1: terminals advance the cursor for them, and a grid that
// counted them as 0 would fall out of step with the screen. Controls
// (00-1F, 7F, 80-9F) and values that are not scalar values also take 1, the
// column of whatever glyph or stand-in the caller draws for them. A
// terminal whose tables are older or made otherwise can still disagree on
// rare characters (Hangul medial and final jamo, some symbols).
int display_width(uint32_t code_point);

// Unicode's Lowercase and Uppercase properties: letters of a case, and a
// few other characters that have one (circled letters, small Roman
// numerals). Title-case letters such as U+01C5 are neither. Letters of
// scripts without case (CJK, Arabic) are neither.
bool is_lower(uint32_t code_point);
bool is_upper(uint32_t code_point);
// Unicode simple case folding, one code point to one: E and e acute fold
// to e acute (U+00E9), capital, small and final sigma to small sigma
// (U+03C3), capital sharp s (U+1E9E) to sharp s (U+00DF), which stays
// itself (its full folding "ss" is two characters); dotted capital I
// (U+0130) and dotless i (U+0131) stay themselves too (their foldings to i
// and dotless i belong to Turkish only).
uint32_t fold_case(uint32_t code_point);
// The rule of a case-blind search: a pattern character matches a text
// character when they are equal, or when the pattern character is lower
// case and both fold alike. A capital in the pattern matches only itself.
bool matches_either_case(uint32_t pattern, uint32_t text);

// Letters of every script, the marks drawn on them and decimal digits
// (general categories L, M and Nd): what words are made of. A mark counts
// wherever it stands, since it belongs to the character before it.
bool is_letter_or_digit(uint32_t code_point);

// ---- Stand-ins ----

// The byte a raw line printer gets for a character: itself below 0x80, its
// code page 437 code (0x80 to 0xFF) where code page 437 has the character,
// else '?'.
uint8_t cp437_printer_byte(uint32_t code_point);
// The ASCII character that stands for code_point on a screen that cannot
// show it. ASCII, controls included, is itself. Beyond it the stand-in is
// printable: the base letter of an accented letter (e acute -> e), the
// plain form of a compatibility character (fullwidth A -> A) or the ASCII
// likeness of typographic punctuation (curly quotes -> ' and ", dashes ->
// -, no-break space -> blank); then the code page 437 look-alike (box
// drawing -> - | +); '?' for the rest, marks (which take no column)
// included.
char ascii_stand_in(uint32_t code_point);
