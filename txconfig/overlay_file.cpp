/*
 * Reads and rewrites the fixed-size block at the end of the overlay file, leaving the bytes before
 * it alone. Both functions seek back from the end and then loop, because one read or write may
 * transfer fewer bytes than asked.
 */
#include "txconfig/overlay_file.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "txconfig/path_search.h"

int read_config_block(int fd, TxConfigBlock& block)
{
    // Seeking to before the start of the file fails, so this also catches a file shorter than the
    // block.
    if (lseek(fd, -config_block_size, SEEK_END) < 0)
        return 0;
    unsigned char bytes[config_block_size];
    int got = 0;
    while (got < config_block_size) {
        ssize_t n = read(fd, bytes + got, static_cast<size_t>(config_block_size - got));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return 0;
        got += static_cast<int>(n);
    }
    // Decoded only once all the bytes have arrived, so a failed read leaves the caller's block
    // unchanged.
    decode_config_block(bytes, block);
    return 1;
}

int write_config_block(const std::string& path, const TxConfigBlock& block)
{
    int fd = open_existing(path, O_WRONLY);
    if (fd < 0)
        return 0;
    unsigned char bytes[config_block_size];
    encode_config_block(block, bytes);
    int ok = lseek(fd, -config_block_size, SEEK_END) >= 0;
    int done = 0;
    while (ok && done < config_block_size) {
        ssize_t n = write(fd, bytes + done, static_cast<size_t>(config_block_size - done));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            ok = 0;
        else
            done += static_cast<int>(n);
    }
    // close can report a delayed write error, which counts as a failure here; an interruption does
    // not.
    if (close(fd) != 0 && errno != EINTR)
        ok = 0;
    return ok;
}
