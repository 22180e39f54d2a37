// Buffered byte streams over POSIX file descriptors. The buffer of each
// stream is taken from the document memory pool (a small buffer inside the
// stream stands in when the pool has no room left). Text mode reads drop
// every CR and end the data at the first 0x1A; text mode writes turn LF
// into CR LF. Binary mode passes bytes unchanged.
#pragma once
#include <cstddef>
#include <cstdint>

enum StreamMode : int {
    stream_read = 0,
    stream_write = 1,
    stream_binary = 2,  // or'ed with stream_read or stream_write
};

// How closing a write stream finishes its file.
enum StreamFinish : int {
    finish_close = 0,    // just close (devices, pipes, plain files)
    finish_replace = 1,  // fsync, close, then rename temp_path over final_path
    // The data went to a scratch file (fd); closing reserves its size in
    // target_fd, copies it over target_fd from the start, cuts target_fd to
    // that size and fsyncs it.
    finish_in_place = 2,
};

constexpr int stream_path_size = 4096;
constexpr uint32_t stream_buffer_size = 32768;
constexpr uint32_t stream_fallback_size = 512;
constexpr int stream_slot_count = 6;

struct TextStream {
    int fd;
    int mode;    // StreamMode bits
    int finish;  // StreamFinish
    bool in_use;
    bool at_end;  // reading: no more data (end of file, or the first 0x1A in text mode)
    bool failed;  // a read or write error happened; later writes are dropped
    int error;    // errno of the first failure
    unsigned char* buffer;
    uint32_t capacity;
    bool pooled;                        // buffer came from the memory pool
    uint32_t next;                      // reading: index of the next byte in the buffer
    uint32_t fill;                      // reading: bytes in the buffer; writing: bytes waiting
    uint64_t base;                      // reading: position in the file of the buffer's first byte
    int64_t end_mark_at;                // text mode reading: position of the 0x1A that ended the data, or -1
    int target_fd;                      // finish_in_place: the file written over on close
    char temp_path[stream_path_size];   // finish_replace: the file being written
    char final_path[stream_path_size];  // finish_replace: the name it gets on close
    unsigned char fallback[stream_fallback_size];
};

// Wraps an open descriptor. nullptr when every stream is in use (the
// descriptor is then left open for the caller).
TextStream* stream_attach(int fd, int mode);
// open(2) with the given flags and permissions, then stream_attach.
// nullptr when either fails (errno tells why; nothing stays open).
TextStream* stream_open(const char* path, int flags, int permissions, int mode);
// Makes closing the stream fsync it and rename temp_path over final_path.
void stream_replace_on_close(TextStream* s, const char* temp_path, const char* final_path);
// Makes closing the stream (written into a scratch file) write its data over
// target_fd, which the stream then owns. When the room for the data cannot
// be had (no space, a quota, a file-size limit), the target is left as it
// was and closing fails.
void stream_write_over_on_close(TextStream* s, int target_fd);

// Slow paths of stream_get and stream_put.
bool stream_refill(TextStream* s);
int stream_flush(TextStream* s);  // 0, or -1 when a write failed (now or before)

// The next byte (0..255), or -1 at the end of the data or on a read error.
inline int stream_get(TextStream* s)
{
    for (;;) {
        if (s->next < s->fill) {
            int c = s->buffer[s->next++];
            if (s->mode & stream_binary)
                return c;
            if (c == 0x0D)
                continue;
            if (c == 0x1A) {
                s->at_end = true;
                s->end_mark_at = static_cast<int64_t>(s->base + s->next - 1);
                s->next = s->fill = 0;
                return -1;
            }
            return c;
        }
        if (!stream_refill(s))
            return -1;
    }
}

// Hands out the bytes waiting in the buffer as they are, at most `most`,
// up to the first byte that `stop` marks (a reader's fast path past the
// bytes it need not look at one by one; in text mode `stop` must mark CR
// and 0x1A, which stream_get treats). Sets *bytes to them and returns how
// many; 0 when the buffer is empty or starts with a marked byte.
inline uint32_t stream_take_run(TextStream* s, const bool stop[256], uint32_t most, const unsigned char** bytes)
{
    const uint32_t start = s->next;
    const uint32_t limit = s->fill - start < most ? s->fill : start + most;
    uint32_t i = start;
    while (i < limit && !stop[s->buffer[i]])
        i++;
    *bytes = s->buffer + start;
    s->next = i;
    return i - start;
}

// Writes one byte (LF as CR LF in text mode). 0, or -1 once a write failed.
inline int stream_put(TextStream* s, int byte)
{
    if (s->fill + 2 > s->capacity && stream_flush(s) != 0)
        return -1;
    if (byte == 0x0A && !(s->mode & stream_binary))
        s->buffer[s->fill++] = 0x0D;
    s->buffer[s->fill++] = static_cast<unsigned char>(byte);
    return s->failed ? -1 : 0;
}

// Writes bytes unchanged, whatever the stream's mode. 0 or -1.
int stream_write_binary(TextStream* s, const void* data, size_t size);

// Writes what is waiting and finishes the file (see stream_replace_on_close);
// gives the buffer back and frees the stream.
// 0, or -1 when anything failed (a replacing stream then removes its
// temporary file and leaves the final name untouched).
int stream_close(TextStream* s);
// Closes without finishing: a replacing stream's temporary file is removed.
void stream_discard(TextStream* s);

// Streams open now (for tests).
int streams_open();
// Every stream closed without finishing (stream_discard), the slots as
// at start-up.
void reset_text_streams();
