// Reading and writing documents: DOS text with typestyle marks and the
// optional settings trailer.
#pragma once
#include <sys/types.h>

#include <climits>
#include <cstddef>

struct TextStream;  // files/text_stream.h

// Opens a file as a text stream ("r" or "w"); nullptr when it cannot be opened.
// DOS device names ("NUL:", "LPT1:", "COM1:" ...) open their Linux devices.
// Reading takes regular files only (and NUL:, which has no data): a pipe
// or a device could keep the program waiting for data forever or never
// end; see open_refused_not_regular. For "w" see document_write_method: an
// existing regular file is never truncated before the whole new text is
// safely on its way. Devices and pipes are written directly. A directory
// cannot be opened either way.
TextStream* open_document_stream(const char* name, const char* mode);
// True when the last open_document_stream for reading found something
// under the name and refused it, not being a regular file (a directory, a
// pipe, a device); false when there was nothing to open ("New File").
bool open_refused_not_regular();
constexpr const char* not_regular_message = "Not a regular file";

// What reading and writing documents remember from one command to the
// next: whether the last open refused what it found, and the document
// read only in part with the file it came from.
struct DocumentFileState {
    struct IncompleteSource {
        bool set = false;
        bool identified = false;  // dev and ino are known
        dev_t dev = 0;
        ino_t ino = 0;
        char name[PATH_MAX] = {};

        bool operator==(const IncompleteSource&) const = default;
    };
    bool refused_not_regular = false;
    IncompleteSource incomplete;

    bool operator==(const DocumentFileState&) const = default;
};

extern DocumentFileState document_file_state;
void reset_document_file_state();

// True when the `length` characters at text are what mkstemp and its kin
// put in place of their XXXXXX: letters and digits.
bool is_mkstemp_filling(const char* text, size_t length);

// What read_document reads.
constexpr int read_whole = 0;   // the whole document, into an empty one
constexpr int read_insert = 1;  // a file inserted before the cursor line
// The whole document, from the marked copy the spelling checker handed back
// (see startup_document): a trailer that carries the hand-off flag holds the
// settings File Spelling wrote, the user's own, and is taken without asking.
constexpr int read_returned_copy = 2;

// Reads the stream into the document, as `mode` says; a whole document
// then takes its settings trailer (take_document_settings). Closes the
// stream. The file's whole text is looked at first: UTF-8 text is read a
// character a sequence, any other a byte a character, a byte of 0x80 and
// above typestyled (platform/document_text.h has the rule); a stream that
// cannot be looked at ahead (a pipe) is read the second way. Text that could not be kept is reported ("Out of Memory!", lines
// cut at 255 characters, NUL bytes, text after the end mark), and a whole
// document that lost any is remembered as read only in part
// (is_incomplete_source). Returns 1 when memory held the whole file, 0
// when it ran out.
int read_document(const char* name, TextStream* stream, int mode);
// Writes the document and, with Remember on, the settings trailer, then
// closes the stream. Characters beyond ASCII go out as UTF-8; a document
// without them is written byte for byte as before they existed. 1 on success; 0 after a reported failure, with the
// old file left as it was.
int write_document(TextStream* stream);

// True when the document in memory was read in part only and `name` leads
// to the file it came from (the name it was read under, or another name of
// that same file): writing there would make the loss final.
bool is_incomplete_source(const char* name);
// The document no longer stands for part of a file: its text was erased,
// or the user agreed to write it over that file.
void forget_incomplete_source();
// The document read in part is known under `name` from now on (the
// checker's copy it was read from is gone).
void move_incomplete_source(const char* name);

// How a document write reaches an existing file.
enum DocumentWriteMethod : int {
    // A new file beside it, renamed into its place once complete: the old
    // file stays whole whatever happens. Taken when the name is new, or
    // when the user owns the file, it has no other names (hard links), its
    // group can be kept, and its folder takes new files.
    write_by_rename = 0,
    // The old file written over from its start, after the room for the new
    // text has been reserved, so that a full disk or a size limit fails
    // before anything is overwritten. Taken for every other regular file,
    // which a new file in its place would change: other names would keep
    // the old text, the owner would become the user, or the folder refuses
    // new files.
    write_in_place = 1,
    write_directly = 2,  // a device or a pipe
    write_refused = 3,   // a directory, a file the user may not write, a bad path
};
// The method a document write to `name` takes now.
int document_write_method(const char* name);

// The backup rule of a document write: with the target name a regular file,
// NAME.BAK (the extension replaced) becomes the old file. The old file stays
// under its own name until the new text replaces it; when it is to be
// written over in place, the backup is a copy of it (a second name would
// change along with it). Failures are silent.
void make_backup_copy(const char* name);
// Fills in saved_line and saved_column from the cursor and, when Remember
// is on, appends the 610-byte settings record to the stream unchanged, as
// save_settings does for a file. 1, or 0 after posting the setup-info error.
int append_settings_trailer(TextStream* stream);
