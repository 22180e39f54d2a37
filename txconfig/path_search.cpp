#include "txconfig/path_search.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int open_existing(const std::string& path, int flags) {
    flags &= ~(O_CREAT | O_TRUNC);
    int fd;
    do {
        fd = open(path.c_str(), flags | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) return -1;
    // A directory of that name is not the file being looked for.
    struct stat info;
    if (fstat(fd, &info) != 0 || S_ISDIR(info.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

int open_along_path(const char* name, int flags, std::string* opened_path) {
    int fd = open_existing(name, flags);
    if (fd >= 0) {
        if (opened_path) *opened_path = name;
        return fd;
    }
    const char* path = std::getenv("PATH");
    if (!path) return -1;
    const char* entry = path;
    for (;;) {
        const char* end = std::strchr(entry, ':');
        if (!end) end = entry + std::strlen(entry);
        size_t length = static_cast<size_t>(end - entry);
        if (length > 0) {
            std::string candidate(entry, length);
            if (candidate.back() != '/') candidate += '/';
            candidate += name;
            // Too long for the candidate buffer: skipped whole, never cut
            // short (a shortened name would be some other directory).
            if (candidate.size() < path_candidate_size) {
                fd = open_existing(candidate, flags);
                if (fd >= 0) {
                    if (opened_path) *opened_path = candidate;
                    return fd;
                }
            }
        }
        if (*end == '\0') return -1;
        entry = end + 1;
    }
}
