// The line store: the document as a singly linked list of exact-size line
// records, the one edit buffer that holds the line being edited, and the
// operations every editing command builds on.
#pragma once
#include <cstdint>
#include <string>

#include "text/line_text.h"
#include "text/memory_pool.h"
#include "text/typestyle.h"

constexpr int line_header_size = 6;  // as the pool counts it

// A record holds its line in one of two forms. A line of ASCII characters
// (what every document read before characters beyond ASCII existed is made
// of) keeps a byte per character, the typestyle mark in bit 7, and a NUL:
// the record costs the pool 6 + length + 1 bytes, as it always has. A line
// that holds any other character keeps three bytes per character instead,
// the low 24 bits of its Char (code point and mark), least significant
// first, and a 0 byte: 6 + 3 * length + 1. Three bytes rather than UTF-8,
// since a Char's mark needs a bit UTF-8 has no room for, and rather than
// four, since no code point needs more than 21 bits. The form is chosen
// each time a record is made: a line loses the wide form as soon as its
// last character beyond ASCII goes.
struct LineRecord;

// A link to a line record, kept in 32 bits: the record's place in the
// pool's arena in granules, plus one, and 0 for none. Every record comes
// from the pool, whose arena stays within pool_arena_most bytes, so every
// record has a place; the header of a record is then 12 bytes rather than
// 24, which on a document of short lines is a tenth of its memory. A link
// reads and is set like a pointer.
class LineLink {
public:
    LineLink() = default;
    LineLink(LineRecord* line) : place(place_of(line))
    {
    }
    LineLink& operator=(LineRecord* line)
    {
        place = place_of(line);
        return *this;
    }
    operator LineRecord*() const
    {
        return place == 0 ? nullptr
                          : reinterpret_cast<LineRecord*>(pool_arena_start + uint64_t(place - 1) * pool_granule);
    }
    LineRecord* operator->() const
    {
        return *this;
    }

private:
    static uint32_t place_of(const LineRecord* line)
    {
        return line == nullptr ? 0
                               : static_cast<uint32_t>(
                                     (reinterpret_cast<const unsigned char*>(line) - pool_arena_start) / pool_granule) +
                                     1;
    }
    uint32_t place = 0;
};

struct LineRecord {
    uint16_t size;  // bytes taken from the pool: 6 + the text's bytes + 1
    // Two bytes of the header's padding: whether the record is in the wide
    // form (three bytes per character), and the undo history's step the
    // record was made in (making_step when made), or 0 for one made before
    // the steps it can tell apart.
    uint16_t wide : 1;
    uint16_t made : 15;
    LineLink next;
    // The record whose next is this one, kept by the line store beside next
    // so that a step backwards costs no search; none for the first line, for
    // the head of a chain outside the document and for a record not yet
    // linked. next is the truth: a predecessor is used only when its next
    // names this record, and searched for otherwise.
    LineLink previous;
    unsigned char text[1];  // the characters in the record's form, then 0 (the record is allocated larger)
};

// Bytes per character of the wide form.
constexpr int wide_char_bytes = 3;

// The characters of a line record.
inline int record_length(const LineRecord* line)
{
    return (line->size - line_header_size - 1) / (line->wide ? wide_char_bytes : 1);
}

// Whether a text of characters needs the wide form: any character beyond
// ASCII.
inline bool needs_wide_form(const Char* text, size_t length)
{
    Char beyond = 0;
    for (size_t i = 0; i < length; ++i)
        beyond |= text[i];
    return (beyond & (code_point_mask & ~Char{0x7F})) != 0;
}

// A text of characters in a record's form, without the 0 after it: a byte
// each (record_byte), or in the wide form the Char's low 24 bits in three
// bytes each. The undo history keeps lines in the same form.
inline void put_record_form(const Char* text, size_t length, bool wide, unsigned char* out)
{
    if (!wide) {
        for (size_t i = 0; i < length; ++i)
            out[i] = record_byte(text[i]);
        return;
    }
    for (size_t i = 0; i < length; ++i, out += wide_char_bytes) {
        const Char c = text[i];
        out[0] = static_cast<unsigned char>(c);
        out[1] = static_cast<unsigned char>(c >> 8);
        out[2] = static_cast<unsigned char>(c >> 16);
    }
}

// Character i of a text in a record's form.
inline Char record_form_char(const unsigned char* bytes, bool wide, size_t i)
{
    if (!wide)
        return byte_char(bytes[i]);
    const unsigned char* p = bytes + i * wide_char_bytes;
    return static_cast<Char>(p[0]) | static_cast<Char>(p[1]) << 8 | static_cast<Char>(p[2]) << 16;
}

// Character i (below record_length) of a line record.
inline Char record_char(const LineRecord* line, int i)
{
    return record_form_char(line->text, line->wide != 0, static_cast<size_t>(i));
}


// The document and its edit buffer, the block mark and the paste chain.
struct LineStoreState {
    LineRecord* first_line = nullptr;
    LineRecord* cursor_line = nullptr;
    int cursor_column = 0;
    Char edit_buffer[max_line_length + 1] = {};
    LineRecord* edited_line = nullptr;
    int buffer_dirty = 0;
    LineRecord* spare_line = nullptr;
    bool keep_blanks = false;
    bool document_modified = false;
    uint64_t memory_unit = 0;
    LineRecord* mark_line = nullptr;  // the block mark; none when no block
    int mark_column = 0;
    LineRecord* paste_buffer = nullptr;  // first record of the paste chain, or none
    // The one typestyle of the whole document: a document never mixes the two.
    Typestyle document_typestyle = Typestyle::none;
    // The predecessor of the line most recently appended by advance_line
    // (text/cursor_movement.h).
    LineRecord* append_hint = nullptr;
    // Counts the changes to the document's links and records: what is
    // worked out from the list and kept (the window's page numbers) holds
    // while the count stays the same.
    uint64_t change_count = 0;
    // Counts the changes that can move a line to another number: every
    // link made and every reference moved, but not a record taking another
    // one's place (write_back, undo), which leaves every line where it
    // was. The last line numbered is kept with its number (place_line,
    // moved with the references) while the count stays the same, so that
    // the next number asked for near it costs a short walk.
    uint64_t shape_count = 0;
    // What a record made now gets as its `made`: the undo history moves it
    // on at each step, so that a record made in the open step is known.
    uint16_t making_step = 1;
    // How many records got making_step as their mark, less those known to
    // have left the document since or to have been marked old: never fewer
    // than the open step's records in the document, so that the undo
    // history knows it has met them all when it has met this many.
    long made_in_step = 0;
    LineRecord* place_line = nullptr;
    long place_number = 0;
    uint64_t place_shape = 0;

    bool operator==(const LineStoreState&) const = default;
};

extern LineStoreState line_store_state;
// Back to the state before start-up made the empty document: no lines, the
// pool empty and at its full capacity. reset_document is what makes a
// document after it.
void reset_line_store_state();

inline LineRecord*& first_line = line_store_state.first_line;
inline LineRecord*& cursor_line = line_store_state.cursor_line;
inline int& cursor_column = line_store_state.cursor_column;
inline Char (&edit_buffer)[max_line_length + 1] = line_store_state.edit_buffer;
inline LineRecord*& edited_line = line_store_state.edited_line;
inline int& buffer_dirty = line_store_state.buffer_dirty;
inline LineRecord*& spare_line = line_store_state.spare_line;
inline bool& keep_blanks = line_store_state.keep_blanks;
inline bool& document_modified = line_store_state.document_modified;
inline uint64_t& memory_unit = line_store_state.memory_unit;
inline LineRecord*& mark_line = line_store_state.mark_line;
inline int& mark_column = line_store_state.mark_column;
inline LineRecord*& paste_buffer = line_store_state.paste_buffer;
inline Typestyle& document_typestyle = line_store_state.document_typestyle;

// The places outside the line store that hold a line of the document (the
// window's top line, an interrupted redraw, a formatting run's lines, ...).
// Each registers its pointer once, at start-up; when a record is replaced
// or taken out of the document, every registered pointer to it moves to
// the record that takes its place.
void register_line_reference(LineRecord** reference);

// Makes b the successor of a (b may be none) and a the predecessor of b:
// every link in a chain is set through this, so that the two stay mirrors.
inline void link_lines(LineRecord* a, LineRecord* b)
{
    a->next = b;
    if (b != nullptr)
        b->previous = a;
    ++line_store_state.change_count;
    ++line_store_state.shape_count;
}

// The predecessor by the link alone: none for the first line and where the
// link is missing.
inline LineRecord* linked_predecessor(const LineRecord* line)
{
    LineRecord* before = line->previous;
    return before != nullptr && before->next == line ? before : nullptr;
}

// A new step for the records' `made` (15 bits): once it has gone round, every
// record of the document, the paste buffer and the spare line is marked as
// made before it (0), so that `made` never names an older step as this one.
void next_making_step();

// Records and memory. make_line takes a 0-terminated text of characters
// and chooses the record's form.
LineRecord* make_line(Char* text);
// The same from a text of bytes (chars_of_bytes); the text itself stays.
LineRecord* make_line_of_bytes(const unsigned char* text);
LineRecord* new_empty_line();
// Releasing the edited line also unbinds the edit buffer from it.
void release_line(LineRecord* line);
void free_lines(LineRecord* first);
long count_lines(LineRecord* a, LineRecord* b);

// The edit buffer.
int load_line(LineRecord* line);
LineRecord* write_back(LineRecord* line, LineRecord* hint);
int buffer_put(Char ch, int k);
int buffer_insert(Char ch, int k);
int line_length();
// Puts `to` in place of the `count` characters at `column` of the edit
// buffer, every character with the typestyle mark of the first one
// replaced; the line is cut at max_line_length characters. Returns the new
// length.
int replace_in_edit_buffer(int column, int count, const Char* to, int to_length);

// A line's characters as they stand: the edit buffer for the edited line,
// else the record. Valid until the line or the edit buffer changes.
struct LineView {
    const Char* chars;  // the edit buffer, or none for a record
    const LineRecord* record;
    int length;

    Char operator[](int i) const
    {
        return chars != nullptr ? chars[i] : record_char(record, i);
    }
};
LineView line_view(const LineRecord* line);
// A line's text as bytes (text_string).
std::string line_string(const LineRecord* line);
// Copies a record's own characters into out (room for max_line_length +
// 1), ending them with 0, whatever the edit buffer holds for it; returns
// how many.
int record_chars(const LineRecord* line, Char* out);
// Copies a line's characters into out (room for max_line_length + 1) and
// ends them with 0; returns how many.
int line_chars(const LineRecord* line, Char* out);

// The first character of a forced page break.
constexpr Char page_break_byte = 0x0C;
// Whether the line is a forced page break; the edited line is read from the
// edit buffer.
bool is_page_break(const LineRecord* line);

// The list.
void replace_line(LineRecord* old_line, LineRecord* new_line, LineRecord* predecessor, LineRecord* successor);
// A fresh record (in no chain) takes the place of old_line in the document;
// every line keeps its number. old_line is left for the caller to release.
void swap_record(LineRecord* old_line, LineRecord* fresh, LineRecord* predecessor);
void delete_line(LineRecord* line, LineRecord* predecessor);
LineRecord* split_line(LineRecord* line, int k);
int join_line(LineRecord* line);
LineRecord* set_cursor_line(LineRecord* line);
LineRecord* append_line(LineRecord* line);
// Makes a new empty line in front of the cursor line the cursor line; in
// front of the first line it becomes the first. *predecessor is set to the
// new line's predecessor (none for a new first line). False when no line
// could be had ("Out of Memory!" posted) or the cursor line not be written
// back: the cursor is then on the cursor line or the one before it.
bool open_line_before_cursor(LineRecord** predecessor);
// Takes n lines from p out of the document and returns the chain. When they
// are all the document's lines, an empty document replaces them; should
// memory not hold even its one empty line, nothing is taken and none is
// returned ("Out of Memory!" posted).
LineRecord* detach_lines(long n, LineRecord* p);
LineRecord* move_lines(LineRecord* p, long n);
long count_from(const LineRecord* target, const LineRecord* start, long limit);
// 1-based line number. Unlike the 16-bit original it counts past 32767.
long line_number(const LineRecord* line);
// Tells the line store a line's 1-based number, known from elsewhere (the
// undo history walks lines it has numbered), so that the next number asked
// for near it costs a short walk.
void note_line_number(const LineRecord* line, long number);
// The document's line with the 1-based number, or the last line when there
// are fewer; walked to from the last line numbered when that is nearer.
LineRecord* numbered_line(long number);
LineRecord* last_window_line();
// The predecessor of a line: its predecessor link, or where that is missing
// a search from the window top when the line lies in the window, else from
// the first line; none for the first line.
LineRecord* previous_line(LineRecord* line);
// How reset_document empties the document.
enum class DocumentReset {
    // Start-up: the whole pool is the line store's.
    start_up = 0,
    // The lines are released one by one; the pool and the paste buffer
    // stay (the lines were taken away already, or Transfer keeps the paste
    // buffer).
    release_lines = 1,
    // The document is erased or another read in its place: the whole pool
    // is reset, paste buffer included, unless a print job holds part of it.
    erase = 2,
};
void reset_document(DocumentReset mode);

// What the line store asks of the layers above it. files/ fills it in at
// start-up (install_print_hooks); the default answers no.
struct LineStoreHooks {
    // True while a print job is open or its device still finishing: its
    // streams may hold pool blocks, so reset_document frees the lines one
    // by one and keeps the pool (and the paste buffer) as it is.
    bool (*print_job_running)();
};

extern LineStoreHooks line_store_hooks;
// Back to the defaults, as before start-up filled them in.
void reset_line_store_hooks();

// Checks the store's invariants (used by tests and fuzzers): the document
// has a line, every record's size matches its text, every predecessor link
// in the document names the record before it or none, the pool's free count
// matches the records in use. Returns true when all hold.
bool line_store_consistent();
