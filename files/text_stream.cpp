// Buffered streams over file descriptors, their buffers taken from the
// document memory pool.
#include "files/text_stream.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>

#include "text/memory_pool.h"

namespace {

// The streams that can be open at once.
struct TextStreamSlots {
    // Held in a struct so that reset_text_streams can put all slots back with one assignment.
    TextStream slots[stream_slot_count] = {};
};
TextStreamSlots text_stream_slots;

// A reference to the array itself, so it stays good after that assignment.
TextStream (&slots)[stream_slot_count] = text_stream_slots.slots;

// A write that goes past a file-size limit, or into a pipe nobody reads,
// must come back as an error the writer can report, not end the program
// with the document unsaved.
void keep_write_errors_reportable()
{
    // Ignoring a signal holds for the whole process, so once is enough. The write then fails with
    // EFBIG or EPIPE, which note_failure records.
    static bool done = false;
    if (done)
        return;
    done = true;
    std::signal(SIGXFSZ, SIG_IGN);
    std::signal(SIGPIPE, SIG_IGN);
}

// Keeps the first error, since later ones tend to follow from it. An error of 0 becomes EIO, so a
// failed stream has a reason to show.
void note_failure(TextStream* s, int error)
{
    if (!s->failed) {
        s->failed = true;
        s->error = error != 0 ? error : EIO;
    }
}

// Leaves s->fd to the caller, which must have closed it before. target_fd is closed here when it
// is still held, as after stream_discard; stream_close sets it to -1 first so that it is not
// closed twice.
void release(TextStream* s)
{
    if (s->target_fd >= 0)
        close(s->target_fd);
    s->target_fd = -1;
    if (s->pooled)
        pool_release(s->buffer, s->capacity);
    s->buffer = nullptr;
    s->pooled = false;
    s->in_use = false;
    s->fd = -1;
}

// write may take fewer bytes than asked, so the loop goes on with the rest. A result of 0 counts
// as EIO, as trying again might not end.
bool write_all(int fd, const unsigned char* data, size_t size, int* error)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            *error = n < 0 ? errno : EIO;
            return false;
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

// Makes sure `size` bytes fit into the file before any of it is written
// over: blocks reserved beyond its end (the size stays), or, where the file
// system cannot reserve, enough free space. 0, or the errno of the reason.
int reserve_room(int fd, off_t size)
{
    struct rlimit limit;
    if (getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
        static_cast<rlim_t>(size) > limit.rlim_cur)
        return EFBIG;
    // fallocate refuses a length of 0 with EINVAL, and an empty document needs no room.
    if (size == 0)
        return 0;
    int r;
    do {
        r = fallocate(fd, FALLOC_FL_KEEP_SIZE, 0, size);
    } while (r != 0 && errno == EINTR);
    if (r == 0)
        return 0;
    // Just these two mean that reserving is not supported; other errors, such as ENOSPC, are the
    // answer.
    if (errno != EOPNOTSUPP && errno != ENOSYS)
        return errno;
    struct stat st;
    struct statvfs fs;
    if (fstat(fd, &st) != 0 || fstatvfs(fd, &fs) != 0)
        return errno;
    // st_blocks counts units of 512 bytes. The blocks the file holds will be written over, so just
    // the difference must be free: with 8 blocks (4096 bytes) held and 10000 wanted, 5904.
    const uint64_t held = static_cast<uint64_t>(st.st_blocks) * 512;
    const uint64_t wanted = static_cast<uint64_t>(size);
    if (wanted > held && static_cast<uint64_t>(fs.f_bavail) * fs.f_frsize < wanted - held)
        return ENOSPC;
    return 0;
}

// The in-place finish: the scratch file's data over the target, from its
// start. The stream's buffer, flushed already, carries the bytes across.
void write_over_target(TextStream* s)
{
    // This moves the scratch file's offset to its end, which does not matter: the copy below reads
    // with pread at positions of its own.
    off_t size = lseek(s->fd, 0, SEEK_END);
    if (size < 0) {
        note_failure(s, errno);
        return;
    }
    struct stat before;
    // The old size is needed to give back the reserved blocks if the room cannot be had.
    if (fstat(s->target_fd, &before) != 0) {
        note_failure(s, errno);
        return;
    }
    int error = reserve_room(s->target_fd, size);
    if (error != 0) {
        // Nothing was written: only the blocks reserved past the end go.
        if (ftruncate(s->target_fd, before.st_size) != 0) {
        }
        note_failure(s, error);
        return;
    }
    // From here on the target's old content is being replaced, hence the reservation first. With a
    // buffer of 32768, 70000 bytes go in pieces of 32768, 32768 and 4464. The inner loop moves
    // `at` on by what was written, so reading and writing share one position.
    for (off_t at = 0; at < size;) {
        size_t want = static_cast<size_t>(size - at < s->capacity ? size - at : s->capacity);
        ssize_t n = pread(s->fd, s->buffer, want, at);
        if (n < 0 && errno == EINTR)
            continue;
        // A 0 here means the scratch file ended before the size measured above; it is an error, as
        // the loop would otherwise not end.
        if (n <= 0) {
            note_failure(s, n < 0 ? errno : EIO);
            return;
        }
        int write_error = 0;
        unsigned char* data = s->buffer;
        size_t left = static_cast<size_t>(n);
        while (left > 0) {
            ssize_t w = pwrite(s->target_fd, data, left, at);
            if (w < 0 && errno == EINTR)
                continue;
            if (w <= 0) {
                write_error = w < 0 ? errno : EIO;
                break;
            }
            data += w;
            left -= static_cast<size_t>(w);
            at += w;
        }
        if (write_error != 0) {
            note_failure(s, write_error);
            return;
        }
    }
    // Cutting comes after the copy and removes the tail of a longer old file. fsync comes last so
    // that it covers the new size too.
    if (ftruncate(s->target_fd, size) != 0 || fsync(s->target_fd) != 0)
        note_failure(s, errno);
}

}  // namespace

TextStream* stream_attach(int fd, int mode)
{
    if (fd < 0)
        return nullptr;
    TextStream* s = nullptr;
    for (TextStream& slot : slots) {
        if (!slot.in_use) {
            s = &slot;
            break;
        }
    }
    // The caller still owns fd here.
    if (s == nullptr) {
        errno = EMFILE;
        return nullptr;
    }
    if (mode & stream_write)
        keep_write_errors_reportable();
    s->fd = fd;
    s->mode = mode;
    s->finish = finish_close;
    s->in_use = true;
    s->at_end = false;
    s->failed = false;
    s->error = 0;
    s->next = 0;
    s->fill = 0;
    s->base = 0;
    s->end_mark_at = -1;
    // Must be -1, not 0: release closes a target_fd from 0 up, and 0 is a valid descriptor.
    s->target_fd = -1;
    s->temp_path[0] = 0;
    s->final_path[0] = 0;
    s->buffer = static_cast<unsigned char*>(pool_alloc(stream_buffer_size));
    if (s->buffer != nullptr) {
        s->capacity = stream_buffer_size;
        s->pooled = true;
    } else {
        // A full pool must not stop a document from being saved.
        s->buffer = s->fallback;
        s->capacity = stream_fallback_size;
        s->pooled = false;
    }
    return s;
}

TextStream* stream_open(const char* path, int flags, int permissions, int mode)
{
    int fd = open(path, flags | O_CLOEXEC, static_cast<mode_t>(permissions));
    if (fd < 0)
        return nullptr;
    TextStream* s = stream_attach(fd, mode);
    if (s == nullptr) {
        // close may change errno, and the caller is to see why attaching failed.
        int e = errno;
        close(fd);
        errno = e;
    }
    return s;
}

// Copies both paths, so the caller's strings need not outlive the call. Nothing happens to the
// files until stream_close.
void stream_replace_on_close(TextStream* s, const char* temp_path, const char* final_path)
{
    std::strncpy(s->temp_path, temp_path, sizeof s->temp_path - 1);
    s->temp_path[sizeof s->temp_path - 1] = 0;
    std::strncpy(s->final_path, final_path, sizeof s->final_path - 1);
    s->final_path[sizeof s->final_path - 1] = 0;
    s->finish = finish_replace;
}

// The stream's own descriptor must be open for reading too, since write_over_target reads the data
// back through it.
void stream_write_over_on_close(TextStream* s, int target_fd)
{
    s->target_fd = target_fd;
    s->finish = finish_in_place;
}

// Reads over the buffer from its start, so it may be called just when next has reached fill.
bool stream_refill(TextStream* s)
{
    if (s->at_end || s->failed || (s->mode & stream_write))
        return false;
    for (;;) {
        ssize_t n = read(s->fd, s->buffer, s->capacity);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            note_failure(s, errno);
            s->at_end = true;
            return false;
        }
        if (n == 0) {
            s->at_end = true;
            return false;
        }
        // fill still holds the old count here: after a first read of 32768 bytes, base goes from 0
        // to 32768. It must be added before fill is set anew.
        s->base += s->fill;
        s->next = 0;
        s->fill = static_cast<uint32_t>(n);
        return true;
    }
}

int stream_flush(TextStream* s)
{
    if (!(s->mode & stream_write))
        return s->failed ? -1 : 0;
    if (s->fill > 0 && !s->failed) {
        int error = 0;
        if (!write_all(s->fd, s->buffer, s->fill, &error))
            note_failure(s, error);
    }
    // Emptied after a failure too: the bytes are dropped, and later writes find room instead of
    // running past the buffer.
    s->fill = 0;
    return s->failed ? -1 : 0;
}

// Fills the buffer to its last byte before flushing. With 32000 of 32768 bytes waiting, 1000 new
// ones go in as 768, a flush, then 232.
int stream_write_binary(TextStream* s, const void* data, size_t size)
{
    const auto* p = static_cast<const unsigned char*>(data);
    while (size > 0) {
        if (s->fill == s->capacity && stream_flush(s) != 0)
            return -1;
        size_t room = s->capacity - s->fill;
        size_t n = size < room ? size : room;
        std::memcpy(s->buffer + s->fill, p, n);
        s->fill += static_cast<uint32_t>(n);
        p += n;
        size -= n;
    }
    return s->failed ? -1 : 0;
}

int stream_close(TextStream* s)
{
    if (s == nullptr || !s->in_use)
        return -1;
    // Must come first: the finishing steps need all the data in the file, and write_over_target
    // uses the buffer for its copy.
    stream_flush(s);
    // The data must be on the disk before the rename; otherwise a crash could leave the final name
    // on a file without its content.
    if ((s->mode & stream_write) && s->finish == finish_replace && !s->failed && fsync(s->fd) != 0)
        note_failure(s, errno);
    if (s->finish == finish_in_place) {
        if ((s->mode & stream_write) && !s->failed)
            write_over_target(s);
        if (close(s->target_fd) != 0)
            note_failure(s, errno);
        s->target_fd = -1;
    }
    if (close(s->fd) != 0)
        note_failure(s, errno);
    if (s->finish == finish_replace) {
        // Done after close, so that an error reported by close still keeps the old file in place.
        if (!s->failed && rename(s->temp_path, s->final_path) != 0)
            note_failure(s, errno);
        if (s->failed)
            unlink(s->temp_path);
    }
    bool ok = !s->failed;
    // Taken before release. errno is set after it, since the calls in there may change it.
    int error = s->error;
    release(s);
    if (!ok)
        errno = error;
    return ok ? 0 : -1;
}

// Bytes still waiting are dropped without a flush. For finish_in_place the target keeps its
// content, as write_over_target is not run; release closes it.
void stream_discard(TextStream* s)
{
    if (s == nullptr || !s->in_use)
        return;
    close(s->fd);
    if (s->finish == finish_replace)
        unlink(s->temp_path);
    release(s);
}

int streams_open()
{
    int n = 0;
    for (const TextStream& slot : slots)
        if (slot.in_use)
            n++;
    return n;
}

void reset_text_streams()
{
    // Must come before the assignment, which would lose the descriptors and pool buffers of open
    // streams. Free slots are passed over by stream_discard.
    for (TextStream& slot : slots)
        stream_discard(&slot);
    text_stream_slots = TextStreamSlots{};
}
