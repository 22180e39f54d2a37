// run_program: the running word processor replaced by another program in
// the same process (same environment, open files and parent), by execv.
#include "files/program_chain.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

#include "platform/program_exit.h"

// Weak, so that a definition beside the other terminal hooks replaces it.

int run_program(const char* path, char* const argv[])
{
    if (path == nullptr || path[0] == 0 || argv == nullptr || argv[0] == nullptr)
        return -1;
    // What can be found out before the terminal is given up is: a file
    // that cannot be run leaves the screen as it is.
    struct stat st;
    if (stat(path, &st) != 0 || !S_ISREG(st.st_mode) || access(path, X_OK) != 0)
        return -1;
    if (program_exit_hook != nullptr)
        program_exit_hook();
    // Nothing buffered may be lost or written twice by the new program.
    std::fflush(nullptr);
    execv(path, argv);
    int failure = errno;
    if (program_resume_hook != nullptr)
        program_resume_hook();
    errno = failure;
    return -1;
}
