// The document file format: DOS text lines, typestyle marks around styled
// runs, leading tabs, the end mark and the settings trailer; and the safe
// replacement of a document file when it is written.
#include "files/document_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "app/main_loop.h"
#include "app/settings.h"
#include "files/device_names.h"
#include "files/text_stream.h"
#include "screen/device.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "text/cursor_movement.h"
#include "text/line_store.h"

namespace {

constexpr uint16_t style_none = 0x0700;
constexpr uint16_t style_bold = 0x0F00;
constexpr uint16_t style_underline = 0x0100;
constexpr int last_column = 254;   // a line keeps at most 255 characters

// ---------------------------------------------------------------------------
// Opening

TextStream* attach_or_close(int fd, int mode)
{
    if (fd < 0)
        return nullptr;
    TextStream* s = stream_attach(fd, mode);
    if (s == nullptr)
        close(fd);
    return s;
}

TextStream* open_device(const char* name, bool writing)
{
    const char* path = device_path(name);
    if (path == nullptr) {
        // A drive name such as "A:" is no file.
        errno = ENOENT;
        return nullptr;
    }
    int fd = open(path, (writing ? O_WRONLY : O_RDONLY) | O_NOCTTY | O_CLOEXEC);
    return attach_or_close(fd, writing ? stream_write : stream_read);
}

TextStream* open_for_reading(const char* name)
{
    int fd = open(name, O_RDONLY | O_NOCTTY | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        errno = EISDIR;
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

// Writes into a temporary file beside the target; closing the stream puts
// it in the target's place.
TextStream* open_for_writing(const char* name)
{
    struct stat st;
    bool exists = stat(name, &st) == 0;
    if (!exists && errno != ENOENT)
        return nullptr;
    if (exists && S_ISDIR(st.st_mode)) {
        errno = EISDIR;
        return nullptr;
    }
    if (exists && !S_ISREG(st.st_mode)) {
        // A device or a pipe is written as it is.
        int fd = open(name, O_WRONLY | O_NOCTTY | O_CLOEXEC);
        return attach_or_close(fd, stream_write);
    }
    if (exists && access(name, W_OK) != 0)
        return nullptr;

    // The file that gets replaced: where the name leads through any
    // symbolic links, so that the links stay as they are.
    char target[PATH_MAX];
    if (exists) {
        if (realpath(name, target) == nullptr)
            return nullptr;
    } else if (!dangling_link_target(name, target)) {
        return nullptr;
    }
    char temp[PATH_MAX + 32];
    const char* slash = std::strrchr(target, '/');
    size_t dir_length = slash == nullptr ? 0 : static_cast<size_t>(slash - target) + 1;
    std::memcpy(temp, target, dir_length);
    std::strcpy(temp + dir_length, ".quillet-XXXXXX");
    // No temporary file (a directory the user may not change): the old file
    // is not written over in place, since a failure could then leave it
    // damaged.
    int fd = mkostemp(temp, O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    if (exists) {
        if (fchown(fd, st.st_uid, st.st_gid) != 0) {
            // Not allowed to give the file away: it keeps the writer's owner.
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

struct Reader {
    int column = 0;
    bool style = false;
    bool dropping = false;   // a NUL ended the line's text
};

inline void store(Reader& r, int b)
{
    if (r.dropping)
        return;
    if (b == 0) {
        r.dropping = true;
        return;
    }
    edit_buffer[r.column] = static_cast<unsigned char>(b);
    if (r.column < last_column)
        r.column++;
}

void set_highlight_for(uint16_t style)
{
    if (style == style_bold)
        highlight_attribute = 0x0F00;
    else
        highlight_attribute = screen_device.colour ? 0x0F00 : 0x0100;
}

// Bytes the reader must look at one by one; every other byte is stored as
// it comes (with the typestyle bit while a run is on, blanks excepted).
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
    const uint32_t start = s->next;
    const uint32_t room = static_cast<uint32_t>(last_column - r.column);
    const uint32_t limit = s->fill - start < room ? s->fill : start + room;
    const unsigned char* data = s->buffer;
    uint32_t i = start;
    while (i < limit && !special_bytes.table[data[i]])
        i++;
    unsigned char* to = edit_buffer + r.column;
    if (!r.style) {
        std::memcpy(to, data + start, i - start);
    } else {
        for (uint32_t k = start; k < i; k++)
            *to++ = data[k] == ' ' ? data[k] : static_cast<unsigned char>(data[k] | 0x80);
    }
    r.column += static_cast<int>(i - start);
    s->next = i;
}

// Makes a new empty line the cursor line where an inserted file's text
// begins: after the line before the cursor, or in front of the first line.
bool open_insertion(LineRecord** previous)
{
    if (cursor_line == first_line) {
        if (write_back(cursor_line, nullptr) == nullptr)
            return false;
        LineRecord* line = new_empty_line();
        if (line == nullptr)
            return false;
        line->next = first_line;
        first_line = line;
        cursor_line = line;
        *previous = nullptr;
        return true;
    }
    LineRecord* before = move_lines(cursor_line, -1);
    if (set_cursor_line(before) != before)
        return false;
    if (append_line(new_empty_line()) == nullptr)
        return false;
    *previous = before;
    return true;
}

// The predecessor of the cursor line while the whole document is read.
LineRecord* reading_hint()
{
    return append_hint != nullptr && append_hint->next == cursor_line ? append_hint : nullptr;
}

}  // namespace

TextStream* open_document_stream(const char* name, const char* mode)
{
    if (name == nullptr || name[0] == 0 || mode == nullptr)
        return nullptr;
    bool writing = mode[0] == 'w';
    if (is_device_name(name))
        return open_device(name, writing);
    return writing ? open_for_writing(name) : open_for_reading(name);
}

int read_document(const char* name, TextStream* stream, int insert)
{
    if (stream == nullptr)
        return 0;
    show_text("Reading %s...");
    print_arg(name);
    draw_status_line();

    const int16_t saved_insert_mode = setup.insert_mode;
    bool complete = true;
    LineRecord* previous = nullptr;
    Reader r;
    if (insert && !open_insertion(&previous)) {
        complete = false;
    } else if (!load_line(cursor_line)) {
        complete = false;
    } else {
        cursor_column = 0;
        setup.insert_mode = 0;
        if (!insert)
            document_typestyle = style_none;
        int pending = -1;
        for (;;) {
            if (pending < 0 && !r.dropping)
                copy_ordinary_bytes(stream, r);
            int c = pending >= 0 ? pending : stream_get(stream);
            pending = -1;
            if (c < 0)
                break;
            if (c == 0x0A) {
                buffer_dirty++;
                if (insert) {
                    LineRecord* done = write_back(cursor_line, previous);
                    if (done == nullptr || append_line(new_empty_line()) == nullptr) {
                        complete = false;
                        break;
                    }
                    previous = done;
                } else if (!advance_line(0)) {
                    complete = false;
                    break;
                }
                r.column = 0;
                r.dropping = false;
                load_line(cursor_line);
                continue;
            }
            if (c == 0x09) {
                for (int n = 8 - r.column % 8; n > 0; n--)
                    store(r, ' ');
                continue;
            }
            if (c == ' ') {
                store(r, ' ');
                continue;
            }
            if (c == '\\') {
                int d = stream_get(stream);
                bool text = false;
                switch (d) {
                case '<':
                    if (document_typestyle == style_underline) {
                        text = true;
                    } else {
                        r.style = true;
                        document_typestyle = style_bold;
                        set_highlight_for(style_bold);
                    }
                    break;
                case '{':
                    if (document_typestyle == style_bold) {
                        text = true;
                    } else {
                        r.style = true;
                        document_typestyle = style_underline;
                        set_highlight_for(style_underline);
                    }
                    break;
                case '>':
                    if (document_typestyle == style_bold)
                        r.style = false;
                    else
                        text = true;
                    break;
                case '}':
                    if (document_typestyle == style_underline)
                        r.style = false;
                    else
                        text = true;
                    break;
                default:
                    text = true;
                    break;
                }
                if (text) {
                    store(r, r.style ? '\\' | 0x80 : '\\');
                    if (d < 0)
                        break;
                    pending = d;
                }
                continue;
            }
            store(r, r.style ? c | 0x80 : c);
        }
        // The text after the last line end is the last line.
        if (complete) {
            buffer_dirty++;
            if (write_back(cursor_line, insert ? previous : reading_hint()) == nullptr)
                complete = false;
        }
        cursor_column = r.column;
        // A line that found no room in memory is not part of the document:
        // the edit buffer lets go of it, so that the document just read does
        // not count as changed and the line never reaches the screen or a file.
        if (!complete && !insert && edited_line != nullptr && buffer_dirty != 0) {
            buffer_dirty = 0;
            edited_line = nullptr;
        }
    }

    // A regular file is looked at once more for a settings trailer.
    int trailer_fd = -1;
    struct stat st;
    if (!insert && fstat(stream->fd, &st) == 0 && S_ISREG(st.st_mode))
        trailer_fd = dup(stream->fd);
    stream_close(stream);
    document_modified = false;
    top_line = nullptr;
    setup.insert_mode = saved_insert_mode;
    if (insert)
        return complete ? 1 : 0;

    if (load_settings_trailer(trailer_fd)) {
        int column = setup.saved_column;
        if (column < 0)
            column = 0;
        if (column > last_column)
            column = last_column;
        go_to(move_lines(first_line, static_cast<long>(setup.saved_line) - 1), column);
    } else {
        go_to(first_line, 0);
    }
    return complete ? 1 : 0;
}

// ---------------------------------------------------------------------------
// Writing

namespace {

bool is_white(int c)
{
    c &= 0x7F;
    return c == ' ' || (c >= 0x09 && c <= 0x0D);
}

// Length of a line as it will be written: an edited line that could not be
// made a record keeps its trailing blanks in the buffer; they are not text.
int written_length(const LineRecord* line, const unsigned char* text)
{
    int n = static_cast<int>(strnlen(reinterpret_cast<const char*>(text), 255));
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

void write_line(TextStream* s, const unsigned char* text, int length, const char* begin, const char* end)
{
    int k = 0;
    while (k < length && text[k] == ' ')
        k++;
    for (int t = 0; t < k / 8; t++)
        stream_put(s, 0x09);
    int from = 8 * (k / 8);
    // A line without styled characters, line-feed or end-mark bytes goes
    // out as it is.
    unsigned char bits = 0;
    for (int i = from; i < length; i++)
        bits |= text[i];
    const size_t rest = static_cast<size_t>(length - from);
    if (!(bits & 0x80) && std::memchr(text + from, 0x0A, rest) == nullptr &&
        std::memchr(text + from, 0x1A, rest) == nullptr) {
        stream_write_binary(s, text + from, rest);
        return;
    }
    bool style = false;
    for (int i = from; i < length; i++) {
        int c = text[i];
        if ((c & 0x80) && !style) {
            put_mark(s, begin);
            style = true;
        } else if (style) {
            int j = i;
            while (j < length && is_white(text[j]))
                j++;
            if (j >= length || !(text[j] & 0x80)) {
                put_mark(s, end);
                style = false;
            }
        }
        int plain = c & 0x7F;
        if ((c & 0x80) && (plain == 0x0A || plain == 0x0D || plain == 0x1A)) {
            // A styled line feed, carriage return or end mark would end the
            // line or the whole document when read back: it goes out as its
            // styled byte, which reading takes back as that character.
            unsigned char raw = static_cast<unsigned char>(c);
            stream_write_binary(s, &raw, 1);
            continue;
        }
        if (plain == 0x1A) {
            // A plain Ctrl-Z (put in with Quote) would end the text there
            // when read back, losing the rest of the document: it goes out
            // as its styled byte, which keeps the character and all after it.
            unsigned char raw = 0x1A | 0x80;
            stream_write_binary(s, &raw, 1);
            continue;
        }
        stream_put(s, plain);
    }
    if (style)
        put_mark(s, end);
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
    long line = line_number(cursor_line);
    setup.saved_line = static_cast<int16_t>(line > 32767 ? 32767 : line);
    setup.saved_column = static_cast<int16_t>(cursor_column);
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

    const bool bold = document_typestyle == style_bold;
    const char* begin = bold ? "\\<" : "\\{";
    const char* end = bold ? "\\>" : "\\}";

    for (LineRecord* line = first_line; line != nullptr;) {
        const unsigned char* text = line_text(line);
        int length = written_length(line, text);
        if (length == 0) {
            // A run of empty lines is written only when text follows it.
            long run = 0;
            LineRecord* after = line;
            while (after != nullptr && written_length(after, line_text(after)) == 0) {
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
        write_line(stream, text, length, begin, end);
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
    char backup[file_name_size] = {};
    std::strncpy(backup, name, sizeof backup - 1);
    if (!apply_extension(backup, "BAK", 1))
        return;
    struct stat bak_st;
    if (stat(backup, &bak_st) == 0 && bak_st.st_dev == st.st_dev && bak_st.st_ino == st.st_ino)
        return;   // the name is its own backup name
    unlink(backup);
    // A second name for the old file: it stays where it is until the new
    // text has been written in full.
    if (linkat(AT_FDCWD, name, AT_FDCWD, backup, AT_SYMLINK_FOLLOW) == 0)
        return;
    // No hard links here (another file system, or none at all): a copy.
    int in = open(name, O_RDONLY | O_CLOEXEC);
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
