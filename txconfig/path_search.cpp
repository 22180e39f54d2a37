#include "txconfig/path_search.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int open_existing(const std::string& path, int flags)
{
    flags &= ~(O_CREAT | O_TRUNC);
    int fd;
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK);
    } while (fd < 0 && errno == EINTR);
    // A FIFO that nobody reads, opened for writing, or a device that is
    // not there.
    if (fd < 0)
        return errno == ENXIO ? not_a_regular_file : -1;
    struct stat info;
    int result = fd;
    // A directory of that name is not the file being looked for.
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode))
        result = -1;
    else if (!S_ISREG(info.st_mode))
        result = not_a_regular_file;
    // Reads and writes of the file itself may wait as usual.
    else if (fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        result = -1;
    if (result != fd)
        close(fd);
    return result;
}

int open_along_path(const char* name, int flags, std::string* opened_path)
{
    int fd = open_existing(name, flags);
    if (fd >= 0 || fd == not_a_regular_file) {
        if (opened_path)
            *opened_path = name;
        return fd;
    }
    const char* path = std::getenv("PATH");
    if (!path)
        return -1;
    const char* entry = path;
    for (;;) {
        const char* end = std::strchr(entry, ':');
        if (!end)
            end = entry + std::strlen(entry);
        size_t length = static_cast<size_t>(end - entry);
        if (length > 0) {
            std::string candidate(entry, length);
            if (candidate.back() != '/')
                candidate += '/';
            candidate += name;
            // Too long for the candidate buffer: skipped whole, never cut
            // short (a shortened name would be some other directory).
            if (candidate.size() < path_candidate_size) {
                fd = open_existing(candidate, flags);
                if (fd >= 0 || fd == not_a_regular_file) {
                    if (opened_path)
                        *opened_path = candidate;
                    return fd;
                }
            }
        }
        if (*end == '\0')
            return -1;
        entry = end + 1;
    }
}
