// Keeps a fuzzed word processor inside its scratch directory. The keys can
// name any file, so while the guard is on every file the program opens,
// makes, renames or removes must be a plain name in the current directory
// (or that name with the directory's full path in front, as realpath gives
// it), or /dev/null; and no program is ever started. Anything else fails
// with EACCES, as a file the user may not touch would.
//
// The functions below replace the C library's own: no fortified inline
// forms may stand in their way.
#undef _FORTIFY_SOURCE
#include "tests/fuzz/file_guard.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <spawn.h>
#include <stdarg.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

bool file_guard_on = false;

namespace {

std::string guarded_dir;  // the scratch directory, with a slash at its end

bool plain_name(const char* name)
{
    return name[0] != 0 && std::strchr(name, '/') == nullptr && std::strcmp(name, ".") != 0 &&
           std::strcmp(name, "..") != 0;
}

bool allowed(const char* path)
{
    if (!file_guard_on)
        return true;
    if (path == nullptr)
        return false;
    if (std::strcmp(path, "/dev/null") == 0)
        return true;
    if (plain_name(path))
        return true;
    size_t n = guarded_dir.size();
    return n > 0 && std::strncmp(path, guarded_dir.c_str(), n) == 0 && plain_name(path + n);
}

template <typename F> F real(const char* name)
{
    void* f = dlsym(RTLD_NEXT, name);
    if (f == nullptr) {
        std::fprintf(stderr, "file guard: no %s\n", name);
        std::abort();
    }
    return reinterpret_cast<F>(f);
}

int refuse()
{
    errno = EACCES;
    return -1;
}

}  // namespace

void file_guard_set_directory(const std::string& dir)
{
    guarded_dir = dir + "/";
}

extern "C" {

int open(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    if (!allowed(path))
        return refuse();
    static auto next = real<int (*)(const char*, int, ...)>("open");
    return next(path, flags, mode);
}

int open64(const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    if (!allowed(path))
        return refuse();
    static auto next = real<int (*)(const char*, int, ...)>("open64");
    return next(path, flags, mode);
}

int openat(int dirfd, const char* path, int flags, ...)
{
    mode_t mode = 0;
    if (flags & (O_CREAT | O_TMPFILE)) {
        va_list ap;
        va_start(ap, flags);
        mode = static_cast<mode_t>(va_arg(ap, int));
        va_end(ap);
    }
    if (!allowed(path))
        return refuse();
    static auto next = real<int (*)(int, const char*, int, ...)>("openat");
    return next(dirfd, path, flags, mode);
}

int creat(const char* path, mode_t mode)
{
    if (!allowed(path))
        return refuse();
    static auto next = real<int (*)(const char*, mode_t)>("creat");
    return next(path, mode);
}

int mkostemp(char* pattern, int flags)
{
    if (!allowed(pattern))
        return refuse();
    static auto next = real<int (*)(char*, int)>("mkostemp");
    return next(pattern, flags);
}

int mkstemp(char* pattern)
{
    if (!allowed(pattern))
        return refuse();
    static auto next = real<int (*)(char*)>("mkstemp");
    return next(pattern);
}

int rename(const char* from, const char* to)
{
    if (!allowed(from) || !allowed(to))
        return refuse();
    static auto next = real<int (*)(const char*, const char*)>("rename");
    return next(from, to);
}

int renameat(int from_dir, const char* from, int to_dir, const char* to)
{
    if (!allowed(from) || !allowed(to))
        return refuse();
    static auto next = real<int (*)(int, const char*, int, const char*)>("renameat");
    return next(from_dir, from, to_dir, to);
}

int unlink(const char* path)
{
    if (!allowed(path))
        return refuse();
    static auto next = real<int (*)(const char*)>("unlink");
    return next(path);
}

int unlinkat(int dirfd, const char* path, int flags)
{
    if (!allowed(path))
        return refuse();
    static auto next = real<int (*)(int, const char*, int)>("unlinkat");
    return next(dirfd, path, flags);
}

int remove(const char* path)
{
    if (!allowed(path))
        return refuse();
    static auto next = real<int (*)(const char*)>("remove");
    return next(path);
}

int link(const char* from, const char* to)
{
    if (!allowed(from) || !allowed(to))
        return refuse();
    static auto next = real<int (*)(const char*, const char*)>("link");
    return next(from, to);
}

int linkat(int from_dir, const char* from, int to_dir, const char* to, int flags)
{
    if (!allowed(from) || !allowed(to))
        return refuse();
    static auto next = real<int (*)(int, const char*, int, const char*, int)>("linkat");
    return next(from_dir, from, to_dir, to, flags);
}

int symlink(const char*, const char*)
{
    if (file_guard_on)
        return refuse();
    errno = ENOSYS;
    return -1;
}

int truncate(const char* path, off_t length)
{
    if (!allowed(path))
        return refuse();
    static auto next = real<int (*)(const char*, off_t)>("truncate");
    return next(path, length);
}

// No program is started from a fuzz run, guard or not.
int execv(const char*, char* const*)
{
    return refuse();
}

int execve(const char*, char* const*, char* const*)
{
    return refuse();
}

int execvp(const char*, char* const*)
{
    return refuse();
}

int posix_spawn(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*, char* const*,
                char* const*)
{
    return EACCES;
}

int posix_spawnp(pid_t*, const char*, const posix_spawn_file_actions_t*, const posix_spawnattr_t*, char* const*,
                 char* const*)
{
    return EACCES;
}

}  // extern "C"
