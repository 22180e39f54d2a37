/*
 * Checks the open descriptor, not its path, so the file checked is the file used.
 */
#include "platform/regular_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

int keep_regular_file(int fd)
{
    if (fd < 0)
        return -1;
    struct stat st;
    int status = fstat(fd, &st) == 0 && S_ISREG(st.st_mode) ? fcntl(fd, F_GETFL) : -1;
    if (status == -1 || fcntl(fd, F_SETFL, status & ~O_NONBLOCK) == -1) {
        close(fd);
        // Set after close, which could overwrite errno.
        errno = EINVAL;
        return -1;
    }
    return fd;
}
