/*
 * Holds the settings record in memory and moves it to and from the end of files. load_overlay
 * fills setup from QL.OVL at start-up and then reads the help-page table that lies before the
 * record; load_settings_trailer does the same for the record of any open file. save_settings
 * writes the record back. The setting_ functions read setup without changing it and bring stored
 * values into a usable range.
 */
#include "app/settings.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/main_loop.h"
#include "app/path_search.h"
#include "screen/device.h"
#include "screen/message_line.h"
#include "text/line_store.h"

SetupRecord setup = default_setup_record();
uint16_t document_typestyle = 0x0700;
uint16_t help_page_offsets[60];

namespace {

constexpr const char* bad_overlay_message = "\aBad overlay file.  Try again using a backup copy.\n";

// A short read is continued and an interrupted one repeated; the end of the file before size bytes
// counts as failure.
bool read_exactly(int fd, void* buffer, size_t size)
{
    size_t got = 0;
    auto* p = static_cast<unsigned char*>(buffer);
    while (got < size) {
        ssize_t n = read(fd, p + got, size - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += static_cast<size_t>(n);
    }
    return true;
}

bool write_exactly(int fd, const void* buffer, size_t size)
{
    size_t done = 0;
    auto* p = static_cast<const unsigned char*>(buffer);
    while (done < size) {
        ssize_t n = write(fd, p + done, size - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

// Takes over fd and closes it on every path. setup is overwritten only after a whole record was
// read and its signature matched, so a failed load (0) leaves the earlier settings in force.
int load_settings_trailer(int fd)
{
    if (fd < 0)
        return 0;
    // The scratch buffer is larger than the record and zeroed, so the
    // signature comparison always finds a terminating NUL.
    unsigned char scratch[1024] = {};
    if (lseek(fd, -setup_record_size, SEEK_END) < 0 || !read_exactly(fd, scratch, setup_record_size)) {
        close(fd);
        return 0;
    }
    if (std::strcmp(reinterpret_cast<const char*>(scratch), "QL1.04") != 0) {
        close(fd);
        return 0;
    }
    std::memcpy(&setup, scratch, setup_record_size);
    close(fd);
    return 1;
}

void load_overlay()
{
    // The result is not needed: without a valid record, setup keeps its values. The call closes
    // its descriptor, hence the second open below.
    load_settings_trailer(open_on_path("QL.OVL", O_RDONLY));

    int fd = open_on_path("QL.OVL", O_RDONLY);
    if (fd < 0)
        return;
    // Each table is 60 entries of 2 bytes, 120 in all. The one for 80 columns starts 240 bytes
    // before the record, the other 120 bytes before it.
    int k = screen_device.columns == 80 ? 2 : 1;
    uint16_t table[60];
    if (lseek(fd, -(k * 120 + setup_record_size), SEEK_END) < 0 || !read_exactly(fd, table, sizeof table)) {
        close(fd);
        print_format("%s");
        print_arg(bad_overlay_message);
        // Skips the leading bell character.
        std::strcpy(exit_message, bad_overlay_message + 1);
        program_exit(0);
    }
    std::memcpy(help_page_offsets, table, sizeof table);
    close(fd);
}

int save_settings(const char* name, int32_t position)
{
    long line = line_number(cursor_line);
    // The stored field is 16 bits wide; longer documents keep the nearest value.
    setup.saved_line = static_cast<int16_t>(line > 32767 ? 32767 : line);
    setup.saved_column = static_cast<int16_t>(cursor_column);

    int result = 1;
    int fd = -1;
    bool overlay = std::strcmp(name, "QL.OVL") == 0;
    // With remember_setup off, a document gets no record and the call still reports success; only
    // the saved position in memory has changed.
    if (!overlay) {
        if (setup.remember_setup == 0) {
            restore_message_line();
            return 1;
        }
        fd = open(name, O_WRONLY | O_CLOEXEC);
    } else {
        fd = open_on_path("QL.OVL", O_WRONLY);
        if (fd < 0) {
            post_message("QL.OVL not present or writable -- unable to save!");
            restore_message_line();
            return 0;
        }
    }
    // position counts from the end of the file: -setup_record_size overwrites a record already
    // there, 0 appends one.
    if (fd < 0 || lseek(fd, position, SEEK_END) < 0 || !write_exactly(fd, &setup, setup_record_size)) {
        post_message("File write error (setup info)!");
        result = 0;
    }
    // close can report a write error that write did not. Testing result keeps the message from
    // being posted twice.
    if (fd >= 0 && close(fd) != 0 && result == 1) {
        post_message("File write error (setup info)!");
        result = 0;
    }
    restore_message_line();
    return result;
}

int setting_right_margin()
{
    int m = setup.right_margin;
    if (m < 0)
        return 0;
    return m > 254 ? 254 : m;
}

int setting_line_spacing()
{
    int s = setup.line_spacing;
    // A value out of range gives 1, not the nearest limit: 7 becomes 1, not 3.
    return s >= 1 && s <= 3 ? s : 1;
}

int setting_body_lines()
{
    int b = setup.body_lines;
    return b < 0 ? 0 : b;
}

// Stops must rise strictly, so 5, 10, 10, 20 counts as 2: the repeated 10 ends the list.
int setting_tab_count()
{
    int n = 0;
    int previous = 0;
    while (n < 24) {
        int t = setup.tab_stops[n];
        if (t == 0 || t <= previous || t > 254)
            break;
        previous = t;
        n++;
    }
    return n;
}
