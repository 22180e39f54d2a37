// The document file format: DOS text lines, typestyle marks around styled
// runs, leading tabs, the end mark and the settings trailer; and the safe
// replacement of a document file when it is written.
#include "files/document_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "commands/settings_file.h"
#include "files/device_names.h"
#include "files/text_stream.h"
#include "platform/cp437.h"
#include "platform/device.h"
#include "platform/document_text.h"
#include "platform/regular_file.h"
#include "platform/setup_record.h"
#include "platform/unicode.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "text/cursor_movement.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/mark_decoder.h"
#include "text/view.h"

DocumentFileState document_file_state;

void reset_document_file_state()
{
    document_file_state = DocumentFileState{};
}

namespace {

constexpr int last_column = 254;  // a line keeps at most 255 characters

// ---------------------------------------------------------------------------
// Opening

bool& refused_not_regular = document_file_state.refused_not_regular;

// The temporary file a rename write fills: ".NAME.quillet-XXXXXX" beside
// the target, so that one left behind by a write that never finished (the
// program killed) is known by the next write of the same document, which
// removes it.
constexpr char temp_marker[] = ".quillet-";
constexpr int temp_random_length = 6;  // mkostemp's XXXXXX
// The part of NAME that goes into the temporary name: what a directory
// entry of NAME_MAX bytes has room for.
constexpr size_t temp_name_room = NAME_MAX - 1 - (sizeof temp_marker - 1) - temp_random_length;

TextStream* attach_or_close(int fd, int mode)
{
    if (fd < 0)
        return nullptr;
    TextStream* s = stream_attach(fd, mode);
    if (s == nullptr)
        close(fd);
    return s;
}

// Opens without waiting (a pipe without a writer or reader, a serial line)
// and makes the descriptor blocking again.
int open_at_once(const char* path, int flags)
{
    int fd = open(path, flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int status = fcntl(fd, F_GETFL);
    if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        close(fd);
        return -1;
    }
    return fd;
}

TextStream* open_device(const char* name, bool writing)
{
    const char* path = device_path(name);
    if (path == nullptr) {
        // A drive name such as "A:" is no file.
        errno = ENOENT;
        return nullptr;
    }
    if (!writing && std::strcmp(path, device_path("NUL:")) != 0) {
        // A printer or a serial line has nothing to read, or would keep
        // the program waiting for it.
        refused_not_regular = true;
        return nullptr;
    }
    return attach_or_close(open_at_once(path, writing ? O_WRONLY : O_RDONLY), writing ? stream_write : stream_read);
}

TextStream* open_for_reading(const char* name)
{
    // Looked at before it is opened: opening some devices does something
    // already (a serial line raises its control lines).
    struct stat st;
    if (stat(name, &st) != 0)
        return nullptr;
    if (!S_ISREG(st.st_mode)) {
        refused_not_regular = true;
        return nullptr;
    }
    int fd = open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    // It may have been replaced in between.
    fd = keep_regular_file(fd);
    if (fd < 0) {
        refused_not_regular = true;
        return nullptr;
    }
    return attach_or_close(fd, stream_read);
}

mode_t creation_permissions()
{
    mode_t mask = umask(0);
    umask(mask);
    return 0666 & ~mask;
}

// For a name that does not exist: the name itself, or, when it is a
// symbolic link to a file not yet there, the path the link leads to.
bool dangling_link_target(const char* name, char* target)
{
    std::strncpy(target, name, PATH_MAX - 1);
    target[PATH_MAX - 1] = 0;
    for (int depth = 0; depth < 16; depth++) {
        struct stat st;
        if (lstat(target, &st) != 0)
            return errno == ENOENT;
        if (!S_ISLNK(st.st_mode))
            return true;
        char link[PATH_MAX];
        ssize_t n = readlink(target, link, sizeof link - 1);
        if (n < 0)
            return false;
        link[n] = 0;
        if (link[0] == '/') {
            std::strcpy(target, link);
        } else {
            char* slash = std::strrchr(target, '/');
            size_t dir_length = slash == nullptr ? 0 : static_cast<size_t>(slash - target) + 1;
            if (dir_length + static_cast<size_t>(n) >= PATH_MAX)
                return false;
            std::memcpy(target + dir_length, link, static_cast<size_t>(n) + 1);
        }
    }
    errno = ELOOP;
    return false;
}

// The length of the folder part of a path, its last '/' included.
size_t folder_length(const char* path)
{
    const char* slash = std::strrchr(path, '/');
    return slash == nullptr ? 0 : static_cast<size_t>(slash - path) + 1;
}

// The start of the temporary names of a target file: ".NAME.quillet-"
// (NAME cut to fit a directory entry). Without the folder.
void temp_prefix(const char* target, char* prefix)
{
    const char* base = target + folder_length(target);
    size_t n = strnlen(base, temp_name_room);
    prefix[0] = '.';
    std::memcpy(prefix + 1, base, n);
    std::memcpy(prefix + 1 + n, temp_marker, sizeof temp_marker);
}

// The folder of a path ("." for a plain name), in a buffer of PATH_MAX.
void folder_of(const char* path, char* folder)
{
    size_t n = folder_length(path);
    if (n == 0) {
        std::strcpy(folder, ".");
    } else {
        std::memcpy(folder, path, n);
        folder[n] = 0;
    }
}

bool is_temp_name_of(const char* entry, const char* prefix)
{
    size_t n = std::strlen(prefix);
    return std::strncmp(entry, prefix, n) == 0 && std::strlen(entry) == n + temp_random_length &&
           is_mkstemp_filling(entry + n, temp_random_length);
}

// Removes what writes of this target that never finished left behind:
// regular files of the user's own under the target's temporary names.
// Links are never followed: a link is not removed either.
void remove_leftover_temporaries(const char* target)
{
    char folder[PATH_MAX];
    folder_of(target, folder);
    char prefix[NAME_MAX + 1];
    temp_prefix(target, prefix);
    DIR* dir = opendir(folder);
    if (dir == nullptr)
        return;
    const int dir_fd = dirfd(dir);
    const uid_t me = geteuid();
    while (dirent* e = readdir(dir)) {
        if (!is_temp_name_of(e->d_name, prefix))
            continue;
        struct stat st;
        if (fstatat(dir_fd, e->d_name, &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) && st.st_uid == me)
            unlinkat(dir_fd, e->d_name, 0);
    }
    closedir(dir);
}

// NAME.BAK for a name, its extension replaced, in a buffer of
// file_name_size bytes; false when there is none (a device, or a name too
// long for the buffer: cut short, it would name another file).
bool backup_name_of(const char* name, char* backup)
{
    if (std::strlen(name) >= static_cast<size_t>(file_name_size))
        return false;
    std::strcpy(backup, name);
    return apply_extension(backup, "BAK", 1) != 0;
}

// The names a file has besides its own, not counting the second name a
// backup gave it (that one is meant to keep the old text).
nlink_t other_names(const char* name, const struct stat& st)
{
    nlink_t others = st.st_nlink > 0 ? st.st_nlink - 1 : 0;
    char backup[file_name_size];
    struct stat bak;
    if (others > 0 && backup_name_of(name, backup) && std::strcmp(backup, name) != 0 && stat(backup, &bak) == 0 &&
        bak.st_dev == st.st_dev && bak.st_ino == st.st_ino)
        others--;
    return others;
}

// True when the user belongs to the group: a new file can then be given it.
bool in_group(gid_t group)
{
    if (group == getegid() || geteuid() == 0)
        return true;
    gid_t groups[NGROUPS_MAX];
    int n = getgroups(NGROUPS_MAX, groups);
    for (int i = 0; i < n; i++)
        if (groups[i] == group)
            return true;
    return false;
}

bool folder_takes_new_files(const char* target)
{
    char folder[PATH_MAX];
    folder_of(target, folder);
    return faccessat(AT_FDCWD, folder, W_OK | X_OK, AT_EACCESS) == 0;
}

// The write method for `name`, with the file's status and the path of the
// file that gets written (where the name leads through any symbolic links,
// so that the links stay as they are).
int write_method(const char* name, struct stat* st, bool* exists, char* target)
{
    *exists = stat(name, st) == 0;
    if (!*exists && errno != ENOENT)
        return write_refused;
    if (*exists && S_ISDIR(st->st_mode)) {
        errno = EISDIR;
        return write_refused;
    }
    if (*exists && !S_ISREG(st->st_mode))
        return write_directly;
    if (*exists && faccessat(AT_FDCWD, name, W_OK, AT_EACCESS) != 0)
        return write_refused;
    if (*exists) {
        if (realpath(name, target) == nullptr)
            return write_refused;
    } else if (!dangling_link_target(name, target)) {
        return write_refused;
    }
    if (!*exists)
        return folder_takes_new_files(target) ? write_by_rename : write_refused;
    bool replaceable = other_names(name, *st) == 0 && st->st_uid == geteuid() && in_group(st->st_gid) &&
                       folder_takes_new_files(target);
    return replaceable ? write_by_rename : write_in_place;
}

// Collects the text in a scratch file held in memory; closing the stream
// writes it over the target.
TextStream* open_in_place(const char* target, const struct stat& st)
{
    int fd = open(target, O_WRONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat now;
    if (fstat(fd, &now) != 0 || now.st_dev != st.st_dev || now.st_ino != st.st_ino) {
        close(fd);
        errno = EAGAIN;
        return nullptr;
    }
    int scratch = memfd_create("quillet-write", MFD_CLOEXEC);
    if (scratch < 0) {
        close(fd);
        return nullptr;
    }
    TextStream* s = stream_attach(scratch, stream_write);
    if (s == nullptr) {
        close(scratch);
        close(fd);
        errno = EMFILE;
        return nullptr;
    }
    stream_write_over_on_close(s, fd);
    return s;
}

// A stream for writing the document to `name` by the method
// document_write_method picks. A rename write fills a temporary file beside
// the target; closing the stream puts it in the target's place.
TextStream* open_for_writing(const char* name)
{
    struct stat st;
    bool exists = false;
    char target[PATH_MAX];
    int method = write_method(name, &st, &exists, target);
    if (method == write_refused)
        return nullptr;
    if (method == write_directly) {
        // A device or a pipe is written as it is; a pipe nobody reads is
        // refused at once instead of waited for.
        return attach_or_close(open_at_once(name, O_WRONLY), stream_write);
    }
    remove_leftover_temporaries(target);
    if (method == write_in_place)
        return open_in_place(target, st);

    char temp[PATH_MAX + NAME_MAX + 2];
    size_t dir_length = folder_length(target);
    std::memcpy(temp, target, dir_length);
    temp_prefix(target, temp + dir_length);
    size_t end = std::strlen(temp);
    std::memset(temp + end, 'X', temp_random_length);
    temp[end + temp_random_length] = 0;
    int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (exists) {
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Not allowed to give the file its group: it keeps the writer's.
        }
        fchmod(fd, st.st_mode & 07777);
    } else {
        fchmod(fd, creation_permissions());
    }
    TextStream* s = stream_attach(fd, stream_write);
    if (s == nullptr) {
        close(fd);
        unlink(temp);
        errno = EMFILE;
        return nullptr;
    }
    stream_replace_on_close(s, temp, target);
    return s;
}

// ---------------------------------------------------------------------------
// Reading

// What reading may have to leave out of the document, one bit each.
enum ReadLoss : unsigned {
    lost_memory = 1,          // memory ran out: the rest of the file
    lost_after_end_mark = 2,  // text after the 0x1A that ends the data
    lost_long_lines = 4,      // characters past the 255th of a line
    lost_nul_bytes = 8,       // a NUL and the rest of its line
};

// The message for each loss, the most serious first; one is shown.
// "Out of Memory!" the line store has posted already.
struct ReadLossMessage {
    unsigned loss;
    const char* message;
};
const ReadLossMessage read_loss_messages[] = {
    {lost_memory, nullptr},
    {lost_after_end_mark, "Text after an end-of-file mark (Ctrl-Z) was not read"},
    {lost_long_lines, "Lines longer than 255 characters were cut"},
    {lost_nul_bytes, "NUL bytes were dropped with the rest of their lines"},
};

void report_losses(unsigned losses)
{
    for (const ReadLossMessage& m : read_loss_messages) {
        if (losses & m.loss) {
            if (m.message != nullptr)
                post_message(m.message);
            return;
        }
    }
}

using IncompleteSource = DocumentFileState::IncompleteSource;
IncompleteSource& incomplete = document_file_state.incomplete;

void remember_incomplete_source(const char* name, const struct stat* st)
{
    incomplete.set = true;
    std::strncpy(incomplete.name, name, sizeof incomplete.name - 1);
    incomplete.name[sizeof incomplete.name - 1] = 0;
    incomplete.identified = st != nullptr;
    if (st != nullptr) {
        incomplete.dev = st->st_dev;
        incomplete.ino = st->st_ino;
    }
}

// True when the file holds something after the 0x1A that ended its text
// other than more 0x1A bytes (the padding of old DOS files) and the
// settings record: text the document does not get.
bool text_after_end_mark(int fd, int64_t end_mark_at, off_t size, bool has_trailer)
{
    off_t from = static_cast<off_t>(end_mark_at) + 1;
    off_t to = has_trailer && size - from >= setup_record_size ? size - setup_record_size : size;
    unsigned char chunk[4096];
    for (off_t at = from; at < to;) {
        size_t want = static_cast<size_t>(to - at < static_cast<off_t>(sizeof chunk) ? to - at : sizeof chunk);
        ssize_t n = pread(fd, chunk, want, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        for (ssize_t i = 0; i < n; i++)
            if (chunk[i] != 0x1A)
                return true;
        at += n;
    }
    return false;
}

// One read of a document's text into the line store.
struct Reader {
    bool insert = false;
    LineRecord* previous = nullptr;  // inserting: the cursor line's predecessor
    MarkDecoder marks;
    // The file's text is UTF-8 with characters beyond ASCII: their bytes
    // are decoded here, not typestyled characters of their own.
    bool utf8 = false;
    int column = 0;
    bool dropping = false;  // a NUL ended the line's text
    bool full = false;      // the line's last column holds a character
    unsigned losses = 0;    // ReadLoss bits
};

// Stores one character (the mark decoder's typestyle already on it) at the
// reading column.
inline void store(Reader& r, Char c)
{
    if (r.dropping)
        return;
    if (c == 0) {
        r.dropping = true;
        r.losses |= lost_nul_bytes;
        return;
    }
    if (r.column == last_column) {
        // Each further character takes the place of the one before; blanks
        // in place of blanks lose nothing (trailing blanks are no text).
        if (r.full && !(c == ' ' && edit_buffer[last_column] == ' '))
            r.losses |= lost_long_lines;
        r.full = true;
    }
    edit_buffer[r.column] = c;
    if (r.column < last_column)
        r.column++;
}

// Bytes the reader must look at one by one; every other byte is stored as
// it comes (with the typestyle bit while a run is on, blanks excepted). A
// UTF-8 text also looks at each byte of 0x80 and above, which starts a
// character.
struct SpecialBytes {
    bool table[256] = {};
    SpecialBytes()
    {
        const int specials[] = {0x00, 0x09, 0x0A, 0x0D, 0x1A, '\\'};
        for (int b : specials)
            table[b] = true;
    }
};
const SpecialBytes special_bytes;

// Copies a run of ordinary bytes straight from the stream's buffer into the
// edit buffer, stopping before the last column (where characters replace
// each other) and before any byte that needs a closer look.
inline void copy_ordinary_bytes(TextStream* s, Reader& r)
{
    const unsigned char* data = nullptr;
    const uint32_t n = stream_take_run(s, special_bytes.table, static_cast<uint32_t>(last_column - r.column), &data);
    Char* to = edit_buffer + r.column;
    if (!r.marks.styled) {
        for (uint32_t k = 0; k < n; k++)
            *to++ = byte_char(data[k]);
    } else {
        for (uint32_t k = 0; k < n; k++)
            *to++ = data[k] == ' ' ? Char{' '} : char_typestyle_mark | (data[k] & 0x7Fu);
    }
    r.column += static_cast<int>(n);
}

// The same for a UTF-8 text: ordinary ASCII bytes and whole UTF-8
// sequences, up to a byte that needs a closer look or a sequence the
// buffer's end cuts (stream_get and read_sequence take that one).
inline void copy_ordinary_text(TextStream* s, Reader& r)
{
    const Char mark = r.marks.styled ? char_typestyle_mark : 0;
    const unsigned char* p = s->buffer + s->next;
    const unsigned char* const end = s->buffer + s->fill;
    Char* to = edit_buffer + r.column;
    Char* const limit = edit_buffer + last_column;
    while (p < end && to < limit) {
        const unsigned char b = *p;
        if (b < 0x80) {
            if (special_bytes.table[b])
                break;
            *to++ = b == ' ' ? Char{' '} : mark | b;
            p++;
            continue;
        }
        const Utf8Char u = utf8_decode(p, static_cast<size_t>(end - p));
        if (u.status != Utf8Status::valid)
            break;
        *to++ = mark | u.code_point;
        p += u.length;
    }
    s->next = static_cast<uint32_t>(p - s->buffer);
    r.column = static_cast<int>(to - edit_buffer);
}

// Stores the character whose first byte, `lead` (0x80 or above), stream_get
// gave, taking the rest of its sequence from the stream. The text was found
// valid UTF-8 before reading began; should the file have changed since, the
// bytes of a broken sequence are stored as a legacy document's, one
// character each, and the byte that broke it is left for the next read.
void read_sequence(TextStream* s, Reader& r, int lead)
{
    const Char mark = r.marks.styled ? char_typestyle_mark : 0;
    uint8_t bytes[utf8_max_length] = {static_cast<uint8_t>(lead)};
    size_t n = 1;
    for (;;) {
        const Utf8Char u = utf8_decode(bytes, n);
        if (u.status == Utf8Status::valid && static_cast<size_t>(u.length) == n) {
            store(r, mark | u.code_point);
            return;
        }
        if (u.status != Utf8Status::incomplete || n == utf8_max_length)
            break;
        if (s->next >= s->fill && !stream_refill(s))
            break;
        const uint8_t b = s->buffer[s->next];
        if ((b & 0xC0) != 0x80)
            break;
        s->next++;
        bytes[n++] = b;
    }
    for (size_t i = 0; i < n; i++)
        store(r, mark | byte_char(bytes[i]));
}

// The predecessor of the cursor line while the whole document is read.
LineRecord* reading_hint()
{
    return append_hint != nullptr && append_hint->next == cursor_line ? append_hint : nullptr;
}

// The line is complete: it is written back and a new empty line after it
// becomes the cursor line. False when memory ran out.
bool end_line(Reader& r)
{
    buffer_dirty++;
    if (r.insert) {
        LineRecord* done = write_back(cursor_line, r.previous);
        if (done == nullptr || append_line(new_empty_line()) == nullptr)
            return false;
        r.previous = done;
    } else if (!advance_line(0)) {
        return false;
    }
    r.column = 0;
    r.dropping = false;
    r.full = false;
    load_line(cursor_line);
    return true;
}

// One character the mark decoder gave. False when a line end found no
// memory.
bool take_character(Reader& r, unsigned char c)
{
    if (c == 0x0A)
        return end_line(r);
    if (c == 0x09) {
        for (int n = 8 - r.column % 8; n > 0; n--)
            store(r, ' ');
        return true;
    }
    store(r, byte_char(c));
    return true;
}

bool take_output(Reader& r, const MarkOutput& out)
{
    if (out.run_begun) {
        document_typestyle = r.marks.typestyle;
        highlight_attribute = highlight_for(r.marks.typestyle, screen_device.colour);
    }
    for (int i = 0; i < out.count; i++)
        if (!take_character(r, out.text[i]))
            return false;
    return true;
}

// Reads the stream's text into the lines from the cursor line on, which is
// loaded and empty. False when memory ran out before its end.
bool read_text(TextStream* stream, Reader& r)
{
    for (;;) {
        if (!r.marks.backslash && !r.dropping) {
            if (r.utf8)
                copy_ordinary_text(stream, r);
            else
                copy_ordinary_bytes(stream, r);
        }
        const int c = stream_get(stream);
        if (r.utf8 && c >= 0x80) {
            if (!take_output(r, mark_decoder_pass(&r.marks)))
                return false;
            read_sequence(stream, r, c);
            continue;
        }
        const MarkOutput out =
            c < 0 ? mark_decoder_finish(&r.marks) : mark_decoder_feed(&r.marks, static_cast<uint8_t>(c));
        if (!take_output(r, out))
            return false;
        if (c < 0)
            return true;
    }
}

// How the text of the file behind the stream is to be read, looked at from
// where the stream stands before its first read. What cannot be looked at
// beforehand (a pipe) is read as a legacy document, as every file was
// before UTF-8.
TextEncoding text_encoding_ahead(const TextStream* stream)
{
    TextEncodingCheck check;
    text_encoding_start(&check);
    off_t at = lseek(stream->fd, 0, SEEK_CUR);
    if (at < 0)
        return TextEncoding::legacy;
    unsigned char chunk[65536];
    for (;;) {
        ssize_t n = pread(stream->fd, chunk, sizeof chunk, at);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return TextEncoding::legacy;
        if (n == 0 || !text_encoding_chunk(&check, chunk, static_cast<size_t>(n)))
            break;
        at += n;
    }
    return text_encoding_end(&check);
}

// Steps through the text and ends its last line. False when memory ran out.
bool read_lines(TextStream* stream, Reader& r)
{
    bool complete = read_text(stream, r);
    // The text after the last line end is the last line.
    if (complete) {
        buffer_dirty++;
        if (write_back(cursor_line, r.insert ? r.previous : reading_hint()) == nullptr)
            complete = false;
    }
    cursor_column = r.column;
    // A line that found no room in memory is not part of the document:
    // the edit buffer lets go of it, so that the document just read does
    // not count as changed and the line never reaches the screen or a file.
    if (!complete && !r.insert && edited_line != nullptr && buffer_dirty != 0) {
        buffer_dirty = 0;
        edited_line = nullptr;
    }
    return complete;
}

// Reads the text into the document: a whole document from its (empty)
// first line, an inserted file into a new line before the cursor line.
// Insert mode is off meanwhile, and comes back as it was. False when memory
// ran out.
bool read_into_document(TextStream* stream, Reader& r)
{
    if (r.insert && !open_line_before_cursor(&r.previous))
        return false;
    if (!load_line(cursor_line))
        return false;
    cursor_column = 0;
    const int16_t saved_insert_mode = setup.insert_mode;
    setup.insert_mode = 0;
    if (!r.insert)
        document_typestyle = Typestyle::none;
    mark_decoder_reset(&r.marks, document_typestyle);
    r.utf8 = text_encoding_ahead(stream) == TextEncoding::utf8;
    const bool complete = read_lines(stream, r);
    setup.insert_mode = saved_insert_mode;
    return complete;
}

// What a regular file holds besides its text: a settings trailer, text
// after the end mark.
struct AfterText {
    bool regular = false;
    struct stat st {};
    bool has_trailer = false;
    SetupRecord record;
    bool text_lost = false;  // text after the end mark
};

// A regular file is looked at once more, for what follows its text.
void look_after_text(TextStream* stream, AfterText* after)
{
    after->regular = fstat(stream->fd, &after->st) == 0 && S_ISREG(after->st.st_mode);
    if (!after->regular)
        return;
    after->has_trailer = read_settings_trailer(dup(stream->fd), &after->record) == 1;
    after->text_lost = stream->end_mark_at >= 0 &&
                       text_after_end_mark(stream->fd, stream->end_mark_at, after->st.st_size, after->has_trailer);
}

// A whole document read goes where the trailer says, or to its start.
void place_cursor(const AfterText& after, int mode)
{
    if (!after.has_trailer) {
        go_to(first_line, 0);
        return;
    }
    take_document_settings(after.record, mode == read_returned_copy && (after.record.spelling_state & hand_off_flag));
    int column = setup.saved_column;
    if (column < 0)
        column = 0;
    if (column > last_column)
        column = last_column;
    go_to(move_lines(first_line, static_cast<long>(setup.saved_line) - 1), column);
}

}  // namespace

TextStream* open_document_stream(const char* name, const char* mode)
{
    refused_not_regular = false;
    if (name == nullptr || name[0] == 0 || mode == nullptr)
        return nullptr;
    bool writing = mode[0] == 'w';
    if (is_device_name(name))
        return open_device(name, writing);
    return writing ? open_for_writing(name) : open_for_reading(name);
}

bool open_refused_not_regular()
{
    return refused_not_regular;
}

bool is_mkstemp_filling(const char* text, size_t length)
{
    for (size_t i = 0; i < length; i++) {
        if (!is_letter_or_digit(text[i]))
            return false;
    }
    return true;
}

int document_write_method(const char* name)
{
    struct stat st;
    bool exists = false;
    char target[PATH_MAX];
    if (name == nullptr || name[0] == 0)
        return write_refused;
    if (is_device_name(name))
        return device_path(name) != nullptr ? write_directly : write_refused;
    return write_method(name, &st, &exists, target);
}

bool is_incomplete_source(const char* name)
{
    if (!incomplete.set || name == nullptr)
        return false;
    if (std::strcmp(name, incomplete.name) == 0)
        return true;
    struct stat st;
    return incomplete.identified && stat(name, &st) == 0 && st.st_dev == incomplete.dev && st.st_ino == incomplete.ino;
}

void forget_incomplete_source()
{
    incomplete = IncompleteSource{};
}

void move_incomplete_source(const char* name)
{
    if (!incomplete.set)
        return;
    struct stat st;
    remember_incomplete_source(name, stat(name, &st) == 0 ? &st : nullptr);
}

int read_document(const char* name, TextStream* stream, int mode)
{
    if (stream == nullptr)
        return 0;
    Reader r;
    r.insert = mode == read_insert;
    if (!r.insert)
        forget_incomplete_source();
    show_text("Reading %s...");
    print_arg(name);
    draw_status_line();

    const bool complete = read_into_document(stream, r);
    AfterText after;
    look_after_text(stream, &after);
    stream_close(stream);
    document_modified = false;
    // The window is placed afresh around the cursor.
    top_line = nullptr;

    const unsigned losses =
        r.losses | (complete ? 0u : unsigned{lost_memory}) | (after.text_lost ? unsigned{lost_after_end_mark} : 0u);
    report_losses(losses);
    if (r.insert)
        return complete ? 1 : 0;
    if (losses != 0)
        remember_incomplete_source(name, after.regular ? &after.st : nullptr);
    place_cursor(after, mode);
    return complete ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

bool is_white(Char c)
{
    const uint32_t plain = plain_char(c);
    return plain == ' ' || (plain >= 0x09 && plain <= 0x0D);
}

// Length of a line as it will be written: an edited line that could not be
// made a record keeps its trailing blanks in the buffer; they are not text.
int written_length(const LineRecord* line, const LineView& text)
{
    int n = text.length;
    if (line == edited_line && buffer_dirty != 0)
        while (n > 0 && text[n - 1] == ' ')
            n--;
    return n;
}

void put_mark(TextStream* s, const char* mark)
{
    stream_put(s, mark[0]);
    stream_put(s, mark[1]);
}

// Whether the document holds a character beyond ASCII, and so is written
// as UTF-8 text.
bool holds_beyond_ascii()
{
    for (const LineRecord* line = first_line; line != nullptr; line = line->next) {
        if (line == edited_line && buffer_dirty != 0) {
            const LineView text = line_view(line);
            for (int i = 0; i < text.length; i++)
                if (plain_char(text[i]) >= 0x80)
                    return true;
        } else if (line->wide) {
            return true;
        }
    }
    return false;
}

// How a line's characters go out: with the marks of the document's
// typestyle, and whether its text is UTF-8.
struct LineWriting {
    const char* begin;
    const char* end;
    bool utf8;
};

void put_utf8(TextStream* s, uint32_t code_point)
{
    uint8_t bytes[utf8_max_length];
    stream_write_binary(s, bytes, static_cast<size_t>(utf8_encode(code_point, bytes)));
}

// A character the file cannot hold as itself: a styled line feed, carriage
// return or end mark would end the line or the whole document when read
// back, and so would a plain end mark (put in with Quote). A legacy
// document takes them as their styled bytes (0x8A, 0x8D, 0x9A), which
// reading gives back as those characters. A document with characters
// beyond ASCII cannot: one such byte would make its text invalid UTF-8,
// and reading it back as a legacy document would turn every other
// character beyond ASCII into bytes. There the character goes out as the
// glyph the screen shows for it, its code page 437 picture (U+25D9,
// U+266A, U+2192), in its own typestyle: the text around it comes back
// whole, and this one character comes back as that picture.
bool put_unstorable(TextStream* s, Char c, const LineWriting& w)
{
    const uint32_t plain = plain_char(c);
    if (plain != 0x1A && !(is_styled(c) && (plain == 0x0A || plain == 0x0D)))
        return false;
    if (w.utf8) {
        put_utf8(s, cp437_unicode[plain]);
    } else {
        unsigned char raw = static_cast<unsigned char>(plain | typestyle_mark);
        stream_write_binary(s, &raw, 1);
    }
    return true;
}

void write_line(TextStream* s, const LineView& text, int length, const LineWriting& w)
{
    int k = 0;
    while (k < length && text[k] == ' ')
        k++;
    for (int t = 0; t < k / 8; t++)
        stream_put(s, 0x09);
    int from = 8 * (k / 8);
    // A record of ASCII characters without styled characters, line-feed or
    // end-mark bytes goes out as it is.
    if (text.chars == nullptr && !text.record->wide) {
        const unsigned char* bytes = text.record->text;
        unsigned char bits = 0;
        for (int i = from; i < length; i++)
            bits |= bytes[i];
        const size_t rest = static_cast<size_t>(length - from);
        if (!(bits & typestyle_mark) && std::memchr(bytes + from, 0x0A, rest) == nullptr &&
            std::memchr(bytes + from, 0x1A, rest) == nullptr) {
            stream_write_binary(s, bytes + from, rest);
            return;
        }
    }
    bool style = false;
    for (int i = from; i < length; i++) {
        const Char c = text[i];
        if (is_styled(c) && !style) {
            put_mark(s, w.begin);
            style = true;
        } else if (style) {
            int j = i;
            while (j < length && is_white(text[j]))
                j++;
            if (j >= length || !is_styled(text[j])) {
                put_mark(s, w.end);
                style = false;
            }
        }
        const uint32_t plain = plain_char(c);
        if (plain >= 0x80) {
            // A character beyond ASCII goes out as its UTF-8 bytes, inside a
            // mark run or out of one.
            put_utf8(s, plain);
            continue;
        }
        if (put_unstorable(s, c, w))
            continue;
        stream_put(s, static_cast<int>(plain));
    }
    if (style)
        put_mark(s, w.end);
}

int write_failed(TextStream* s)
{
    post_message("File write error!");
    stream_discard(s);
    return 0;
}

}  // namespace

int append_settings_trailer(TextStream* stream)
{
    store_cursor_place();
    int result = 1;
    if (setup.remember_setup != 0) {
        if (stream_write_binary(stream, &setup, setup_record_size) != 0 || stream_flush(stream) != 0) {
            post_message("File write error (setup info)!");
            result = 0;
        }
    }
    restore_message_line();
    return result;
}

int write_document(TextStream* stream)
{
    if (stream == nullptr)
        return 0;
    show_text("Writing %s...");
    print_arg(document_name);
    // The edit buffer may hold a changed line other than the cursor line
    // (paragraph formatting leaves the cursor after the paragraph): once
    // written, no change may be left waiting there.
    write_back(edited_line, nullptr);

    const bool bold = document_typestyle == Typestyle::bold;
    const LineWriting writing{bold ? "\\<" : "\\{", bold ? "\\>" : "\\}", holds_beyond_ascii()};

    for (LineRecord* line = first_line; line != nullptr;) {
        const LineView text = line_view(line);
        int length = written_length(line, text);
        if (length == 0) {
            // A run of empty lines is written only when text follows it.
            long run = 0;
            LineRecord* after = line;
            while (after != nullptr && written_length(after, line_view(after)) == 0) {
                run++;
                after = after->next;
            }
            if (after == nullptr)
                break;
            for (; run > 0; run--)
                stream_put(stream, 0x0A);
            if (stream->failed)
                return write_failed(stream);
            line = after;
            continue;
        }
        write_line(stream, text, length, writing);
        if (stream_put(stream, 0x0A) != 0)
            return write_failed(stream);
        line = line->next;
    }
    stream_put(stream, 0x1A);
    if (stream_flush(stream) != 0)
        return write_failed(stream);
    if (!append_settings_trailer(stream))
        return write_failed(stream);
    if (stream_close(stream) != 0) {
        post_message("File write error!");
        return 0;
    }
    document_modified = false;
    return 1;
}

void make_backup_copy(const char* name)
{
    if (name == nullptr || name[0] == 0 || is_device_name(name))
        return;
    struct stat st;
    if (stat(name, &st) != 0 || !S_ISREG(st.st_mode) || access(name, R_OK) != 0)
        return;
    char backup[file_name_size];
    if (!backup_name_of(name, backup))
        return;
    struct stat bak_st;
    if (stat(backup, &bak_st) == 0 && bak_st.st_dev == st.st_dev && bak_st.st_ino == st.st_ino)
        return;  // the name is its own backup name
    unlink(backup);
    // A second name for the old file: it stays where it is until the new
    // text has been written in full. Not for a file that is to be written
    // over in place: the second name would show the new text too.
    if (document_write_method(name) != write_in_place &&
        linkat(AT_FDCWD, name, AT_FDCWD, backup, AT_SYMLINK_FOLLOW) == 0)
        return;
    // A copy (and where there are no hard links: another file system, or
    // none at all).
    int in = keep_regular_file(open(name, O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (in < 0)
        return;
    int out = open(backup, O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, st.st_mode & 07777);
    if (out < 0) {
        close(in);
        return;
    }
    bool ok = true;
    char chunk[16384];
    for (;;) {
        ssize_t n = read(in, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            ok = n == 0;
            break;
        }
        for (ssize_t done = 0; done < n;) {
            ssize_t w = write(out, chunk + done, static_cast<size_t>(n - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                ok = false;
                break;
            }
            done += w;
        }
        if (!ok)
            break;
    }
    close(in);
    if (close(out) != 0 || !ok)
        unlink(backup);
}
