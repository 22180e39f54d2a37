// Opening and writing the print device without ever waiting for it: plain
// files, the Linux devices that stand for the DOS device names, and the
// system print spooler `lp` fed through a pipe.
#include "files/print_device.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/device_names.h"
#include "platform/path_search.h"
#include "text/memory_pool.h"

extern char** environ;

namespace {

constexpr int device_slot_count = 2;
PrintDevice slots[device_slot_count];

// How long the program's end may wait for a device that is still taking
// the last bytes of a printout.
constexpr int exit_flush_ms = 1000;


// A device is written without waiting; opening one must not wait either
// (a serial line waiting for its carrier, a FIFO nobody reads).
constexpr int device_flags = O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;

void note_failure(PrintDevice* d, int error)
{
    if (!d->failed) {
        d->failed = true;
        d->error = error;
    }
}

// At the program's end whatever is still waiting gets a short last chance
// to go out, as closing the device at exit would send it.
void flush_at_exit()
{
    for (PrintDevice& d : slots) {
        if (!d.in_use)
            continue;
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
    d->buffer = nullptr;
    d->pooled = false;
    d->in_use = false;
    d->fd = -1;
    d->spooler = 0;
}

// Starts `lp` reading the printout from a pipe. Its messages would land
// on the editing screen, so they go to /dev/null; it runs in a session of
// its own, so that it finishes handing the job over even when the
// terminal goes away.
bool start_spooler(PrintDevice* d)
{
    int p[2];
    if (pipe2(p, O_CLOEXEC) != 0) {
        note_failure(d, errno);
        return false;
    }
    posix_spawn_file_actions_t actions;
    posix_spawnattr_t attr;
    posix_spawn_file_actions_init(&actions);
    posix_spawnattr_init(&attr);
    posix_spawn_file_actions_adddup2(&actions, p[0], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    sigset_t all;
    sigset_t none;
    sigfillset(&all);
    sigemptyset(&none);
    posix_spawnattr_setsigdefault(&attr, &all);
    posix_spawnattr_setsigmask(&attr, &none);
    short flags = POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK;
#ifdef POSIX_SPAWN_SETSID
    flags |= POSIX_SPAWN_SETSID;
#endif
    posix_spawnattr_setflags(&attr, flags);

    char arg0[] = "lp";
    char silent[] = "-s";
    char option[] = "-o";
    char raw[] = "raw";
    char title_flag[] = "-t";
    char* argv[8] = {arg0, silent, option, raw, nullptr, nullptr, nullptr, nullptr};
    if (d->title[0] != 0) {
        argv[4] = title_flag;
        argv[5] = d->title;
    }
    pid_t pid = 0;
    int rc = posix_spawn(&pid, d->spooler_path, &actions, &attr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attr);
    close(p[0]);
    if (rc != 0) {
        close(p[1]);
        note_failure(d, rc);
        return false;
    }
    fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
    d->fd = p[1];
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

bool find_print_spooler(char* path, int size)
{
    // The program search: never the current folder, which is the
    // document's and no place to pick up programs from.
    if (size <= 0)
        return false;
    return find_program("lp", path, static_cast<size_t>(size));
}

PrintDevice* print_device_open(const char* name, const char* title)
{
    if (name == nullptr || name[0] == 0) {
        errno = ENOENT;
        return nullptr;
    }
    prepare_process();
    char spooler[print_path_size];
    int fd = -1;
    bool via_spooler = false;
    if (is_device_name(name)) {
        if (is_printer_port(name) && find_print_spooler(spooler, sizeof spooler)) {
            via_spooler = true;
        } else {
            const char* path = device_path(name);
            if (path == nullptr) {
                errno = ENODEV;
                return nullptr;
            }
            fd = open(path, device_flags);
            if (fd < 0)
                return nullptr;
        }
    } else {
        fd = open(name, device_flags | O_CREAT, 0666);
        if (fd < 0)
            return nullptr;
    }
    PrintDevice* d = take_slot();
    if (d == nullptr) {
        if (fd >= 0)
            close(fd);
        return nullptr;
    }
    d->fd = fd;
    d->via_spooler = via_spooler;
    if (via_spooler)
        std::memcpy(d->spooler_path, spooler, sizeof spooler);
    if (title != nullptr) {
        std::strncpy(d->title, title, sizeof d->title - 1);
        d->title[sizeof d->title - 1] = 0;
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
    int fd;
    if (is_device_name(name)) {
        char spooler[print_path_size];
        if (is_printer_port(name) && find_print_spooler(spooler, sizeof spooler))
            return true;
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
    return d->fill + bytes <= d->capacity;
}

uint32_t print_device_pending(const PrintDevice* d)
{
    return d->fill - d->start;
}

int print_device_flush(PrintDevice* d)
{
    if (d->failed)
        return -1;
    if (d->start == d->fill) {
        d->start = d->fill = 0;
        return 1;
    }
    if (d->fd < 0 && (!d->via_spooler || !start_spooler(d)))
        return -1;
    while (d->start < d->fill) {
        ssize_t n = write(d->fd, d->buffer + d->start, d->fill - d->start);
        if (n > 0) {
            d->start += static_cast<uint32_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
            break;
        note_failure(d, n < 0 ? errno : EIO);
        return -1;
    }
    if (d->start == d->fill) {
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
    uint32_t need = byte == 0x0A ? 2 : 1;
    if (!print_device_has_room(d, need)) {
        if (print_device_flush(d) < 0)
            return -1;
        if (!print_device_has_room(d, need))
            return 0;
    }
    if (byte == 0x0A)
        d->buffer[d->fill++] = 0x0D;
    d->buffer[d->fill++] = static_cast<unsigned char>(byte);
    return 1;
}

void print_device_put_form_feed(PrintDevice* d)
{
    if (print_device_put(d, 0x0C) == 0)
        d->form_feed_owed = true;
}

int print_device_close_step(PrintDevice* d)
{
    if (d == nullptr || !d->in_use)
        return -1;
    if (!d->failed && d->form_feed_owed) {
        if (print_device_put(d, 0x0C) == 0)
            return 0;
        d->form_feed_owed = false;
    }
    if (!d->failed && print_device_flush(d) == 0)
        return 0;
    if (d->fd >= 0) {
        if (close(d->fd) != 0 && errno != EINTR)
            note_failure(d, errno);
        d->fd = -1;
    }
    if (!reap_spooler(d, false))
        return 0;
    bool ok = !d->failed;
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
