#include "platform/path_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

PathSearchState path_search_state;

void reset_path_search_state()
{
    path_search_state = PathSearchState{};
}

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

// Puts folder (length bytes), a '/' unless it ends in one, and name into
// buffer. False when the result would not fit: such a folder is skipped.
bool join_name(const char* folder, size_t length, const char* name, char* buffer, size_t buffer_size)
{
    bool slash = length > 0 && folder[length - 1] == '/';
    size_t name_length = std::strlen(name);
    size_t total = length + (slash ? 0 : 1) + name_length;
    if (total >= buffer_size)
        return false;
    std::memcpy(buffer, folder, length);
    size_t k = length;
    if (!slash)
        buffer[k++] = '/';
    std::memcpy(buffer + k, name, name_length + 1);
    return true;
}

bool is_program_file(const char* path)
{
    struct stat st;
    return stat(path, &st) == 0 && S_ISREG(st.st_mode) && access(path, X_OK) == 0;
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
        // An empty entry tries "/" and the name: the root folder, as DOS
        // took it.
        if (join_name(entry, length, name, buffer, buffer_size)) {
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
    char buffer[program_path_size];
    return find_on_path(name, flags, buffer, sizeof buffer);
}

void learn_program_folder()
{
    program_folder[0] = 0;
    char path[program_path_size];
    ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return;
    path[n] = 0;
    // The kernel's link already has every symlink resolved; the folder is
    // everything before the last '/'.
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr)
        return;
    if (slash == path)
        slash++;   // the root folder keeps its '/'
    *slash = 0;
    std::memcpy(program_folder, path, static_cast<size_t>(slash - path) + 1);
}

bool find_program(const char* name, char* buffer, size_t buffer_size)
{
    if (program_folder[0] != 0 &&
        join_name(program_folder, std::strlen(program_folder), name, buffer, buffer_size) &&
        is_program_file(buffer))
        return true;
    const char* path = std::getenv("PATH");
    for (const char* entry = path; entry != nullptr && *entry != 0;) {
        const char* end = std::strchr(entry, ':');
        size_t length = end ? static_cast<size_t>(end - entry) : std::strlen(entry);
        // An empty entry means the current folder to a shell: passed over.
        if (length > 0 && join_name(entry, length, name, buffer, buffer_size) && is_program_file(buffer))
            return true;
        entry = end != nullptr ? end + 1 : nullptr;
    }
    if (buffer_size > 0)
        buffer[0] = 0;
    return false;
}
