/*
 * Moves whole files through raw descriptors, carrying on after interrupted calls and short
 * transfers. Failures come back as false with a text in error; read_file_contents closes what it
 * opened, while write_all leaves the descriptor to its caller.
 */
#include "spell/file_contents.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool read_file_contents(const std::string& path, std::string& contents, std::string& error)
{
    // Without blocking: a FIFO with no writer would hold the open for ever.
    // Only a regular file is read at all, since a device such as /dev/zero
    // never ends.
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0) {
        error = "Cannot open " + path + ": " + std::strerror(errno) + ".";
        return false;
    }
    // Asks about the open descriptor, not the path, so the file checked is the file read even if
    // the name is changed meanwhile.
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        error = "Cannot read " + path + ": " + std::strerror(errno) + ".";
        ::close(fd);
        return false;
    }
    if (S_ISDIR(info.st_mode)) {
        ::close(fd);
        error = "Cannot read " + path + ": it is a directory.";
        return false;
    }
    if (!S_ISREG(info.st_mode)) {
        ::close(fd);
        error = "Cannot read " + path + ": Not a regular file.";
        return false;
    }
    // Up to here a failure leaves the caller's contents untouched; a read error further on leaves
    // the part read so far.
    contents.clear();
    char buffer[65536];
    for (;;) {
        ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0) {
            error = "Cannot read " + path + ": " + std::strerror(errno) + ".";
            ::close(fd);
            return false;
        }
        if (n == 0)
            break;
        contents.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

bool write_all(int fd, std::string_view data, std::string& error)
{
    while (!data.empty()) {
        ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0 && errno == EINTR)
            continue;
        // Zero bytes written counts as failure too, as retrying could loop for ever; errno says
        // nothing then.
        if (n <= 0) {
            error = n < 0 ? std::strerror(errno) : "nothing could be written";
            return false;
        }
        // A write may be short: 60 of 100 bytes taken leaves the last 40 for the next round.
        data.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}
