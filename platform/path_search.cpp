#include "platform/path_search.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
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

namespace {

// One row per installed program folder: where, below the same prefix, the
// other kinds of file lie.
struct LayoutRow {
    const char* program_folder;  // the tail of the program's folder
    InstalledKind kind;
    const char* folder;  // the kind's folder below the prefix
};

constexpr LayoutRow install_layout[] = {
    {"/bin", InstalledKind::data, "/share/quillet"},
    {"/bin", InstalledKind::programs, "/libexec/quillet"},
    {"/libexec/quillet", InstalledKind::data, "/share/quillet"},
    {"/libexec/quillet", InstalledKind::programs, "/bin"},
};

bool ends_with(const char* text, size_t length, const char* tail)
{
    size_t n = std::strlen(tail);
    return length >= n && std::memcmp(text + length - n, tail, n) == 0;
}

}  // namespace

int installed_folders(const char* folder, InstalledKind kind, char folders[][program_path_size], int room)
{
    size_t length = std::strlen(folder);
    if (room <= 0 || length == 0 || length >= program_path_size)
        return 0;
    std::memcpy(folders[0], folder, length + 1);
    int count = 1;
    for (const LayoutRow& row : install_layout) {
        if (row.kind != kind || count >= room || !ends_with(folder, length, row.program_folder))
            continue;
        size_t prefix = length - std::strlen(row.program_folder);
        size_t tail = std::strlen(row.folder);
        if (prefix + tail >= program_path_size)
            continue;
        std::memcpy(folders[count], folder, prefix);
        std::memcpy(folders[count] + prefix, row.folder, tail + 1);
        count++;
    }
    return count;
}

int find_on_path(const char* name, int flags, char* buffer, size_t buffer_size, const char* user_folder)
{
    size_t name_length = std::strlen(name);
    if (name_length < buffer_size) {
        std::memcpy(buffer, name, name_length + 1);
        int fd = open_file(buffer, flags);
        if (fd >= 0)
            return fd;
    }
    if (user_folder != nullptr && user_folder[0] != 0 &&
        join_name(user_folder, std::strlen(user_folder), name, buffer, buffer_size)) {
        // The user's copy is never a symlink someone else put there.
        int fd = open_file(buffer, flags | O_NOFOLLOW);
        if (fd >= 0)
            return fd;
    }
    const char* path = std::getenv("PATH");
    for (const char* entry = path; entry != nullptr;) {
        const char* end = std::strchr(entry, ':');
        size_t length = end ? static_cast<size_t>(end - entry) : std::strlen(entry);
        // An empty entry tries "/" and the name: the root folder, as DOS
        // took it.
        if (join_name(entry, length, name, buffer, buffer_size)) {
            int fd = open_file(buffer, flags);
            if (fd >= 0)
                return fd;
        }
        entry = end != nullptr ? end + 1 : nullptr;
    }
    // Last the installation's own data folder, so that an installed copy
    // started by its full path or through a symlink finds its files.
    char folders[3][program_path_size];
    int count = installed_folders(program_folder, InstalledKind::data, folders, 3);
    for (int i = 1; i < count; i++) {
        if (join_name(folders[i], std::strlen(folders[i]), name, buffer, buffer_size)) {
            int fd = open_file(buffer, flags);
            if (fd >= 0)
                return fd;
        }
    }
    return -1;
}

int open_on_path(const char* name, int flags, const char* user_folder)
{
    // Room for any Linux path: directories on PATH are often longer than
    // the 100 bytes DOS paths needed.
    char buffer[program_path_size];
    return find_on_path(name, flags, buffer, sizeof buffer, user_folder);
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
        slash++;  // the root folder keeps its '/'
    *slash = 0;
    std::memcpy(program_folder, path, static_cast<size_t>(slash - path) + 1);
}

bool find_program(const char* name, char* buffer, size_t buffer_size)
{
    char folders[3][program_path_size];
    int count = installed_folders(program_folder, InstalledKind::programs, folders, 3);
    for (int i = 0; i < count; i++)
        if (join_name(folders[i], std::strlen(folders[i]), name, buffer, buffer_size) && is_program_file(buffer))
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

namespace {

struct UserPlaceRow {
    UserPlace place;
    const char* variable;  // the XDG variable naming the base folder
    const char* fallback;  // the base folder below $HOME without it
};

constexpr UserPlaceRow user_places[] = {
    {UserPlace::settings, "XDG_CONFIG_HOME", "/.config"},
    {UserPlace::words, "XDG_DATA_HOME", "/.local/share"},
};

// Creates each missing folder of path from the root on, mode 0700.
bool make_folders(char* path)
{
    for (char* p = path + 1;; p++) {
        if (*p != '/' && *p != 0)
            continue;
        char kept = *p;
        *p = 0;
        bool made = mkdir(path, 0700) == 0 || errno == EEXIST;
        *p = kept;
        if (!made)
            return false;
        if (kept == 0)
            return true;
    }
}

}  // namespace

bool user_folder(UserPlace place, char* buffer, size_t buffer_size)
{
    for (const UserPlaceRow& row : user_places) {
        if (row.place != place)
            continue;
        const char* base = std::getenv(row.variable);
        const char* tail = "/quillet";
        if (base == nullptr || base[0] != '/') {
            base = std::getenv("HOME");
            if (base == nullptr || base[0] != '/')
                return false;
            int n = std::snprintf(buffer, buffer_size, "%s%s%s", base, row.fallback, tail);
            return n > 0 && static_cast<size_t>(n) < buffer_size;
        }
        int n = std::snprintf(buffer, buffer_size, "%s%s", base, tail);
        return n > 0 && static_cast<size_t>(n) < buffer_size;
    }
    return false;
}

bool make_user_folder(UserPlace place, char* buffer, size_t buffer_size)
{
    if (!user_folder(place, buffer, buffer_size) || !make_folders(buffer))
        return false;
    struct stat st;
    return lstat(buffer, &st) == 0 && S_ISDIR(st.st_mode) && st.st_uid == geteuid();
}
