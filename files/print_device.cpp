// Opening and writing the print device without ever waiting for it: plain
// files, the Linux devices that stand for the DOS device names, and the
// system print spooler `lp` fed through a pipe; the bytes as they are, or
// a PDF of the pages.
#include "files/print_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "files/device_names.h"
#include "files/paper_size.h"
#include "files/pdf_output.h"
#include "platform/path_search.h"
#include "platform/unicode.h"
#include "text/memory_pool.h"

// A PDF under way: cairo draws it as the bytes are put, and its file's
// bytes wait here until the device takes them.
struct PdfPrinting {
    PdfOutput* out;                    // nullptr once ended
    std::vector<unsigned char> bytes;  // the file's bytes not yet written: from `start` on
    size_t start;
};

namespace {

constexpr int device_slot_count = 2;
// The devices that can be open at once: a job's, and the one a finished
// job still sends its last bytes to.
struct PrintDeviceSlots {
    PrintDevice slots[device_slot_count] = {};
};
PrintDeviceSlots print_device_slots;

PrintDevice (&slots)[device_slot_count] = print_device_slots.slots;

// How long the program's end may wait for a device that is still taking
// the last bytes of a printout.
constexpr int exit_flush_ms = 1000;

constexpr int line_feed = 0x0A;
constexpr int carriage_return = 0x0D;
constexpr int form_feed = 0x0C;
constexpr uint32_t first_c1 = 0x80;
constexpr uint32_t last_c1 = 0x9F;
// Written bytes at the front of a PDF's waiting bytes are let go once
// they are this many.
constexpr size_t pdf_written_keep = 65536;

// A device is written without waiting; opening one must not wait either
// (a serial line waiting for its carrier, a FIFO nobody reads).
constexpr int device_flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

// True for a raw line printer: a character device that is neither a
// terminal nor the null device.
bool is_raw_line_printer(int fd)
{
    struct stat st, null_st;
    if (fstat(fd, &st) != 0 || !S_ISCHR(st.st_mode) || isatty(fd))
        return false;
    return stat("/dev/null", &null_st) != 0 || st.st_rdev != null_st.st_rdev;
}

void note_failure(PrintDevice* d, int error)
{
    if (!d->failed) {
        d->failed = true;
        d->error = error;
    }
}

// Ends the device's PDF: the last page, the fonts and the trailer join its
// waiting bytes. A PDF that never had a byte is no printout and is dropped
// without a byte written. A failure to draw is the device's failure.
void end_pdf(PrintDevice* d)
{
    if (d->form != print_form_pdf || d->pdf->out == nullptr)
        return;
    PdfOutput* out = d->pdf->out;
    d->pdf->out = nullptr;
    if (!d->printed || d->failed) {
        pdf_output_discard(out);
        return;
    }
    if (pdf_output_finish(out).status != pdf_ok)
        note_failure(d, ENOMEM);
}

// At the program's end whatever is still waiting gets a short last chance
// to go out, as closing the device at exit would send it; a PDF is ended
// first, so that what went out is a whole file.
void flush_at_exit()
{
    for (PrintDevice& d : slots) {
        if (!d.in_use)
            continue;
        end_pdf(&d);
        int waited = 0;
        while (!d.failed && print_device_flush(&d) == 0 && d.fd >= 0 && waited < exit_flush_ms) {
            pollfd p = {d.fd, POLLOUT, 0};
            poll(&p, 1, 50);
            waited += 50;
        }
        if (d.fd >= 0)
            close(d.fd);
        d.fd = -1;
    }
    pdf_output_release_fonts();
}

void prepare_process()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // A spooler that dies must give a write error, not end the program.
    signal(SIGPIPE, SIG_IGN);
    std::atexit(flush_at_exit);
}

PrintDevice* take_slot()
{
    for (PrintDevice& d : slots) {
        if (!d.in_use) {
            std::memset(&d, 0, sizeof d);
            d.in_use = true;
            d.fd = -1;
            d.message_fd = -1;
            d.buffer = static_cast<unsigned char*>(pool_alloc(print_buffer_size));
            if (d.buffer != nullptr) {
                d.capacity = print_buffer_size;
                d.pooled = true;
            } else {
                d.buffer = d.fallback;
                d.capacity = print_fallback_size;
            }
            return &d;
        }
    }
    errno = EMFILE;
    return nullptr;
}

void release(PrintDevice* d)
{
    if (d->pooled)
        pool_release(d->buffer, d->capacity);
    if (d->pdf != nullptr) {
        if (d->pdf->out != nullptr)
            pdf_output_discard(d->pdf->out);
        delete d->pdf;
    }
    if (d->message_fd >= 0)
        close(d->message_fd);
    d->pdf = nullptr;
    d->message_fd = -1;
    d->buffer = nullptr;
    d->pooled = false;
    d->in_use = false;
    d->fd = -1;
    d->spooler = 0;
}

// The job's title as lp passes it on: CUPS refuses a job whose name is not
// UTF-8, and a document's name may be any bytes (or UTF-8 cut short by the
// title's size). What is not UTF-8, and control characters, become '?'.
void set_title(PrintDevice* d, const char* title)
{
    const uint8_t* from = reinterpret_cast<const uint8_t*>(title);
    const size_t size = std::strlen(title);
    size_t n = 0;
    for (size_t i = 0; i < size;) {
        const Utf8Char c = utf8_decode(from + i, size - i);
        const size_t length = c.length > 0 ? static_cast<size_t>(c.length) : size - i;
        const bool keep = c.status == Utf8Status::valid && c.code_point >= 0x20 && c.code_point != 0x7F &&
                          !(c.code_point >= first_c1 && c.code_point <= last_c1);
        if (n + (keep ? length : 1) >= sizeof d->title)
            break;
        if (keep) {
            std::memcpy(d->title + n, from + i, length);
            n += length;
        } else {
            d->title[n++] = '?';
        }
        i += length;
    }
    d->title[n] = 0;
}

void keep_message_line(PrintDevice* d)
{
    if (d->message_length == 0)
        return;
    std::memcpy(d->message, d->message_line, static_cast<size_t>(d->message_length));
    d->message[d->message_length] = 0;
    d->message_length = 0;
}

// Takes in what the spooler has written to its standard error so far,
// keeping its last line with text, as printable ASCII (it runs in the C
// locale: anything else would be no text of its own). At the end (the
// spooler has ended) a last line without a line end counts too.
void read_messages(PrintDevice* d, bool at_end)
{
    if (d->message_fd < 0)
        return;
    char chunk[512];
    for (;;) {
        const ssize_t n = read(d->message_fd, chunk, sizeof chunk);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; i++) {
            const unsigned char c = static_cast<unsigned char>(chunk[i]);
            const bool blank = c == ' ' || c == '\t';
            if (c == '\n')
                keep_message_line(d);
            else if (c == '\r' || (blank && d->message_length == 0) || d->message_length + 1 >= print_message_size)
                continue;
            else
                d->message_line[d->message_length++] = blank ? ' ' : c > ' ' && c < 0x7F ? static_cast<char>(c) : '?';
        }
    }
    if (at_end)
        keep_message_line(d);
}

// The writer of a device's PDF: its bytes wait in memory.
bool queue_pdf_bytes(void* closure, const unsigned char* data, size_t length, int*)
{
    PdfPrinting* pdf = static_cast<PdfPrinting*>(closure);
    pdf->bytes.insert(pdf->bytes.end(), data, data + length);
    return true;
}

// The bytes that wait for the device: the buffer's, or the PDF file's once
// the printout has begun (before that its first bytes are no printout).
const unsigned char* waiting_bytes(const PrintDevice* d, size_t* length)
{
    if (d->form == print_form_pdf) {
        *length = d->printed ? d->pdf->bytes.size() - d->pdf->start : 0;
        return d->pdf->bytes.data() + d->pdf->start;
    }
    *length = d->fill - d->start;
    return d->buffer + d->start;
}

void mark_written(PrintDevice* d, size_t n)
{
    if (d->form == print_form_bytes) {
        d->start += static_cast<uint32_t>(n);
        return;
    }
    PdfPrinting* pdf = d->pdf;
    pdf->start += n;
    if (pdf->start == pdf->bytes.size()) {
        pdf->bytes.clear();
        pdf->start = 0;
    } else if (pdf->start >= pdf_written_keep) {
        pdf->bytes.erase(pdf->bytes.begin(), pdf->bytes.begin() + static_cast<long>(pdf->start));
        pdf->start = 0;
    }
}

// Starts `lp` reading the printout from a pipe: the bytes as they are for
// a raw queue (-o raw), the PDF for any other, named with -d when the
// queue is known. Its standard error comes back through a pipe of its own,
// read without waiting, so that its complaint can be shown; its other
// output would land on the editing screen and goes to /dev/null.
bool start_spooler(PrintDevice* d)
{
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
        note_failure(d, errno);
        return false;
    }
    int e[2];
    if (pipe2(e, O_CLOEXEC) != 0) {
        note_failure(d, errno);
        close(p[0]);
        close(p[1]);
        return false;
    }
    char arg0[] = "lp";
    char silent[] = "-s";
    char option[] = "-o";
    char raw[] = "raw";
    char title_flag[] = "-t";
    // -dQUEUE in one word: a name that begins with '-' stays a name.
    char destination[queue_name_size + 2] = "-d";
    std::strcat(destination, d->queue);
    char* argv[8] = {arg0, silent};
    int n = 2;
    if (d->queue[0] != 0)
        argv[n++] = destination;
    if (d->form == print_form_bytes) {
        argv[n++] = option;
        argv[n++] = raw;
    }
    if (d->title[0] != 0) {
        argv[n++] = title_flag;
        argv[n++] = d->title;
    }
    argv[n] = nullptr;
    pid_t pid = 0;
    const int rc = spawn_spooler_program(d->spooler_path, argv, p[0], -1, e[1], &pid);
    close(p[0]);
    close(e[1]);
    if (rc != 0) {
        close(p[1]);
        close(e[0]);
        note_failure(d, rc);
        return false;
    }
    fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
    fcntl(e[0], F_SETFL, fcntl(e[0], F_GETFL) | O_NONBLOCK);
    d->fd = p[1];
    d->message_fd = e[0];
    d->spooler = pid;
    return true;
}

// Collects the spooler's exit status once it has ended. True when it has
// (or there is none).
bool reap_spooler(PrintDevice* d, bool wait)
{
    if (d->spooler == 0)
        return true;
    int status = 0;
    pid_t r;
    do {
        r = waitpid(d->spooler, &status, wait ? 0 : WNOHANG);
    } while (r < 0 && errno == EINTR);
    if (r == 0)
        return false;
    if (r < 0) {
        // Someone else collected it: its status is unknown, not a failure.
        d->spooler = 0;
        return true;
    }
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        note_failure(d, 0);
    d->spooler = 0;
    return true;
}

}  // namespace

PrintDevice* print_device_open(const char* name, const char* title, const char** problem)
{
    if (problem != nullptr)
        *problem = nullptr;
    if (name == nullptr || name[0] == 0) {
        errno = ENOENT;
        return nullptr;
    }
    prepare_process();
    char queue[queue_name_size] = "";
    const SpoolerTarget target = spooler_target(name, queue, sizeof queue);
    if (target == spooler_bad_name) {
        errno = ENODEV;
        return nullptr;
    }
    char spooler[print_path_size];
    int fd = -1;
    bool via_spooler = false;
    PrintForm form = print_form_bytes;
    if (target != spooler_not_used && find_print_spooler(spooler, sizeof spooler)) {
        const SpoolerChoice choice = ask_spooler_queue(target, queue);
        if (choice.no_printer) {
            if (problem != nullptr)
                *problem = no_printer_message;
            errno = ENODEV;
            return nullptr;
        }
        via_spooler = true;
        std::memcpy(queue, choice.queue, sizeof queue);
        if (choice.kind == queue_pdf)
            form = print_form_pdf;
    } else if (target == spooler_named_queue) {
        errno = ENOENT;  // a queue, but no spooler to hand the printout to
        return nullptr;
    } else if (is_device_name(name)) {
        const char* path = device_path(name);
        if (path == nullptr) {
            errno = ENODEV;
            return nullptr;
        }
        fd = open(path, device_flags);
        if (fd < 0)
            return nullptr;
    } else {
        fd = open(name, device_flags | O_CREAT, 0666);
        if (fd < 0)
            return nullptr;
        if (is_pdf_file_name(name))
            form = print_form_pdf;
    }
    PrintDevice* d = take_slot();
    if (d == nullptr) {
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    d->fd = fd;
    d->via_spooler = via_spooler;
    d->form = form;
    d->code_page_437 = fd >= 0 && form == print_form_bytes && is_raw_line_printer(fd);
    std::memcpy(d->queue, queue, sizeof queue);
    if (via_spooler)
        std::memcpy(d->spooler_path, spooler, sizeof spooler);
    if (title != nullptr)
        set_title(d, title);
    if (form == print_form_pdf) {
        d->pdf = new PdfPrinting();
        PdfResult r;
        d->pdf->out = pdf_output_create_for(queue_pdf_bytes, d->pdf, {system_paper(), title, nullptr}, &r);
        if (d->pdf->out == nullptr) {
            if (problem != nullptr && r.status == pdf_no_font)
                *problem = no_pdf_font_message;
            if (d->fd >= 0)
                close(d->fd);
            release(d);
            errno = r.status == pdf_no_font ? ENOENT : ENOMEM;
            return nullptr;
        }
    }
    return d;
}

bool print_device_file(const PrintDevice* d, struct stat* st)
{
    return d != nullptr && d->fd >= 0 && fstat(d->fd, st) == 0 && S_ISREG(st->st_mode);
}

bool print_device_empty_file(PrintDevice* d)
{
    struct stat st;
    if (!print_device_file(d, &st))
        return false;
    int r;
    do {
        r = ftruncate(d->fd, 0);
    } while (r != 0 && errno == EINTR);
    return r == 0;
}

bool print_device_can_open(const char* name)
{
    if (name == nullptr || name[0] == 0)
        return false;
    char queue[queue_name_size];
    const SpoolerTarget target = spooler_target(name, queue, sizeof queue);
    if (target == spooler_bad_name)
        return false;
    char spooler[print_path_size];
    if (target != spooler_not_used && find_print_spooler(spooler, sizeof spooler))
        return true;
    if (target == spooler_named_queue)
        return false;
    int fd;
    if (is_device_name(name)) {
        const char* path = device_path(name);
        if (path == nullptr)
            return false;
        fd = open(path, device_flags);
    } else {
        fd = open(name, device_flags | O_CREAT, 0666);
    }
    if (fd < 0)
        return false;
    close(fd);
    return true;
}

bool print_device_has_room(const PrintDevice* d, uint32_t bytes)
{
    if (d->form == print_form_pdf)
        return d->pdf->bytes.size() - d->pdf->start < print_buffer_size;
    return d->fill + bytes <= d->capacity;
}

uint32_t print_device_pending(const PrintDevice* d)
{
    size_t n = 0;
    waiting_bytes(d, &n);
    return static_cast<uint32_t>(n);
}

int print_device_flush(PrintDevice* d)
{
    if (d->failed)
        return -1;
    read_messages(d, false);
    size_t length = 0;
    const unsigned char* data = waiting_bytes(d, &length);
    if (length > 0 && d->fd < 0 && (!d->via_spooler || !start_spooler(d)))
        return -1;
    while (length > 0) {
        ssize_t n = write(d->fd, data, length);
        if (n > 0) {
            mark_written(d, static_cast<size_t>(n));
            data = waiting_bytes(d, &length);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        note_failure(d, n < 0 ? errno : EIO);
        return -1;
    }
    if (d->form == print_form_pdf)
        return length == 0 ? 1 : 0;
    if (length == 0) {
        d->start = d->fill = 0;
        return 1;
    }
    // Busy: keep what is left at the front, so the buffer can fill again.
    std::memmove(d->buffer, d->buffer + d->start, d->fill - d->start);
    d->fill -= d->start;
    d->start = 0;
    return 0;
}

int print_device_put(PrintDevice* d, int byte)
{
    if (d->failed)
        return -1;
    const uint32_t need = d->form == print_form_bytes && byte == line_feed ? 2 : 1;
    if (!print_device_has_room(d, need)) {
        if (print_device_flush(d) < 0)
            return -1;
        if (!print_device_has_room(d, need))
            return 0;
    }
    if (d->form == print_form_pdf) {
        // The line printer takes LF alone as the whole line end.
        const uint8_t b = static_cast<uint8_t>(byte);
        d->printed = true;
        if (d->pdf->out == nullptr || pdf_output_feed(d->pdf->out, &b, 1).status != pdf_ok) {
            note_failure(d, ENOMEM);
            return -1;
        }
        return 1;
    }
    if (!d->code_page_437) {
        if (byte == line_feed)
            d->buffer[d->fill++] = carriage_return;
        d->buffer[d->fill++] = static_cast<unsigned char>(byte);
        return 1;
    }
    // The printer's bytes for this one are known before anything changes:
    // when they find no room, the byte is not taken.
    PrinterCharacters characters = d->characters;
    uint8_t out[utf8_max_length];
    const int n = printer_characters_feed(&characters, static_cast<uint8_t>(byte), out);
    uint32_t room = static_cast<uint32_t>(n);
    for (int i = 0; i < n; i++)
        room += out[i] == line_feed ? 1 : 0;
    if (!print_device_has_room(d, room)) {
        if (print_device_flush(d) < 0)
            return -1;
        if (!print_device_has_room(d, room))
            return 0;
    }
    d->characters = characters;
    for (int i = 0; i < n; i++) {
        if (out[i] == line_feed)
            d->buffer[d->fill++] = carriage_return;
        d->buffer[d->fill++] = out[i];
    }
    return 1;
}

int print_device_put_run(PrintDevice* d, const unsigned char* bytes, uint32_t n)
{
    if (d->failed)
        return -1;
    if (d->form == print_form_bytes && !d->code_page_437) {
        // The common device, a file or a spooler: the bytes are copied with
        // each LF made CR LF, as far as the buffer goes.
        uint32_t taken = 0;
        unsigned char* to = d->buffer + d->fill;
        const unsigned char* end = d->buffer + d->capacity;
        for (; taken < n; taken++) {
            const unsigned char b = bytes[taken];
            if (to + (b == line_feed ? 2 : 1) > end)
                break;
            if (b == line_feed)
                *to++ = carriage_return;
            *to++ = b;
        }
        d->fill = static_cast<uint32_t>(to - d->buffer);
        return static_cast<int>(taken);
    }
    uint32_t taken = 0;
    for (; taken < n; taken++) {
        if (!print_device_has_room(d, d->code_page_437 ? 2 * utf8_max_length : 2))
            break;
        const int r = print_device_put(d, bytes[taken]);
        if (r < 0)
            return -1;
        if (r == 0)
            break;
    }
    return static_cast<int>(taken);
}

int printer_characters_feed(PrinterCharacters* c, uint8_t byte, uint8_t* out)
{
    int n = 0;
    utf8_pending_add(c, byte, [&](const Utf8Char& u, const uint8_t*) {
        out[n++] = u.status == Utf8Status::valid ? cp437_printer_byte(u.code_point) : '?';
    });
    return n;
}

void print_device_put_form_feed(PrintDevice* d)
{
    if (print_device_put(d, form_feed) == 0)
        d->form_feed_owed = true;
}

int print_device_close_step(PrintDevice* d, char* problem, size_t size)
{
    if (problem != nullptr && size > 0)
        problem[0] = 0;
    if (d == nullptr || !d->in_use)
        return -1;
    if (!d->failed && d->characters.count > 0) {
        // The printout ended inside a character.
        if (!print_device_has_room(d, 1))
            print_device_flush(d);
        if (!d->failed) {
            if (!print_device_has_room(d, 1))
                return 0;
            d->buffer[d->fill++] = '?';
            d->characters.count = 0;
        }
    }
    if (!d->failed && d->form_feed_owed) {
        if (print_device_put(d, form_feed) == 0)
            return 0;
        d->form_feed_owed = false;
    }
    end_pdf(d);
    if (!d->failed && print_device_flush(d) == 0)
        return 0;
    if (d->fd >= 0) {
        if (close(d->fd) != 0 && errno != EINTR)
            note_failure(d, errno);
        d->fd = -1;
    }
    if (!reap_spooler(d, false))
        return 0;
    read_messages(d, true);
    const bool ok = !d->failed;
    if (!ok && problem != nullptr && size > 0) {
        std::strncpy(problem, d->message, size - 1);
        problem[size - 1] = 0;
    }
    release(d);
    return ok ? 1 : -1;
}

void print_device_abandon(PrintDevice* d)
{
    if (d == nullptr || !d->in_use)
        return;
    d->start = d->fill = 0;
    if (d->fd >= 0)
        close(d->fd);
    d->fd = -1;
    if (d->spooler != 0) {
        kill(d->spooler, SIGKILL);
        reap_spooler(d, true);
    }
    release(d);
}

void reset_print_devices()
{
    for (PrintDevice& d : slots)
        print_device_abandon(&d);
    print_device_slots = PrintDeviceSlots{};
}
