// The line store: the document as a singly linked list of exact-size line
// records, the one edit buffer that holds the line being edited, and the
// operations every editing command builds on.
#pragma once
#include <cstdint>

#include "text/line_text.h"
#include "text/typestyle.h"

struct LineRecord {
    uint16_t size;  // bytes taken from the pool: 6 + text length + 1
    LineRecord* next;
    // The record whose next is this one, kept by the line store beside next
    // so that a step backwards costs no search; none for the first line, for
    // the head of a chain outside the document and for a record not yet
    // linked. next is the truth: a predecessor is used only when its next
    // names this record, and searched for otherwise.
    LineRecord* previous;
    unsigned char text[1];  // NUL-terminated, at most max_line_length characters (record is allocated larger)
};

constexpr int line_header_size = 6;  // as the pool counts it

// The document and its edit buffer, the block mark and the paste chain.
struct LineStoreState {
    LineRecord* first_line = nullptr;
    LineRecord* cursor_line = nullptr;
    int cursor_column = 0;
    unsigned char edit_buffer[max_line_length + 1] = {};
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
inline unsigned char (&edit_buffer)[max_line_length + 1] = line_store_state.edit_buffer;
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
}

// The predecessor by the link alone: none for the first line and where the
// link is missing.
inline LineRecord* linked_predecessor(const LineRecord* line)
{
    LineRecord* before = line->previous;
    return before != nullptr && before->next == line ? before : nullptr;
}

// Records and memory.
LineRecord* make_line(unsigned char* text);
LineRecord* new_empty_line();
// Releasing the edited line also unbinds the edit buffer from it.
void release_line(LineRecord* line);
void free_lines(LineRecord* first);
long count_lines(LineRecord* a, LineRecord* b);

// The edit buffer.
int load_line(LineRecord* line);
LineRecord* write_back(LineRecord* line, LineRecord* hint);
int buffer_put(int ch, int k);
int buffer_insert(int ch, int k);
int line_length();
// Puts `to` in place of the `count` characters at `column` of the edit
// buffer, every character with the typestyle mark of the first one
// replaced; the line is cut at max_line_length characters. Returns the new
// length.
int replace_in_edit_buffer(int column, int count, const char* to);
// Text of a line as shown: the edit buffer for the edited line, else the record.
const unsigned char* line_text(const LineRecord* line);

// The first byte of a forced page break.
constexpr unsigned char page_break_byte = 0x0C;
// Whether the line is a forced page break; the edited line is read from the
// edit buffer.
bool is_page_break(const LineRecord* line);

// The list.
void replace_line(LineRecord* old_line, LineRecord* new_line, LineRecord* predecessor, LineRecord* successor);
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
