#include "app/path_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// Opens a file, refusing directories (open(2) would accept one for reading).
int open_file(const char* path, int flags)
{
    int fd = open(path, flags | O_CLOEXEC);
    if (fd < 0)
        return -1;
    struct stat st;
    if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
        close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

int find_on_path(const char* name, int flags, char* buffer, size_t buffer_size)
{
    size_t name_length = std::strlen(name);
    if (name_length < buffer_size) {
        std::memcpy(buffer, name, name_length + 1);
        int fd = open_file(buffer, flags);
        if (fd >= 0)
            return fd;
    }
    const char* path = std::getenv("PATH");
    if (path == nullptr)
        return -1;
    const char* entry = path;
    for (;;) {
        const char* end = std::strchr(entry, ':');
        size_t length = end ? static_cast<size_t>(end - entry) : std::strlen(entry);
        bool slash = length > 0 && entry[length - 1] == '/';
        size_t total = length + (slash ? 0 : 1) + name_length;
        // An entry that would not fit the buffer is skipped.
        if (total < buffer_size) {
            std::memcpy(buffer, entry, length);
            size_t k = length;
            if (!slash)
                buffer[k++] = '/';
            std::memcpy(buffer + k, name, name_length + 1);
            int fd = open_file(buffer, flags);
            if (fd >= 0)
                return fd;
        }
        if (end == nullptr)
            break;
        entry = end + 1;
    }
    return -1;
}

int open_on_path(const char* name, int flags)
{
    // Room for any Linux path: directories on PATH are often longer than
    // the 100 bytes DOS paths needed.
    char buffer[4096];
    return find_on_path(name, flags, buffer, sizeof buffer);
}
