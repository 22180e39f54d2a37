#include "commands/settings_file.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "commands/menu.h"
#include "platform/device.h"
#include "platform/path_search.h"
#include "platform/program_exit.h"
#include "platform/regular_file.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "text/line_store.h"

uint16_t help_page_offsets[60];

namespace {

constexpr const char* bad_overlay_message = "\aBad overlay file.  Try again using a backup copy.\n";
constexpr const char* overlay_name = "QL.OVL";
constexpr const char* document_settings_question = "This document brings its own macros and print device. Use them? ";
constexpr const char* signature = "QL1.04";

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

int read_settings_trailer(int fd, SetupRecord* record)
{
    if (fd < 0)
        return 0;
    // The scratch buffer is larger than the record and zeroed, so the
    // signature comparison always finds a terminating NUL.
    unsigned char scratch[1024] = {};
    bool valid = lseek(fd, -setup_record_size, SEEK_END) >= 0 && read_exactly(fd, scratch, setup_record_size) &&
                 std::strcmp(reinterpret_cast<const char*>(scratch), signature) == 0;
    close(fd);
    if (!valid)
        return 0;
    std::memcpy(record, scratch, setup_record_size);
    return 1;
}

int load_settings_trailer(int fd)
{
    SetupRecord record;
    if (!read_settings_trailer(fd, &record))
        return 0;
    setup = record;
    return 1;
}

namespace {

bool same_output_and_keys(const SetupRecord& a, const SetupRecord& b)
{
    return std::strncmp(a.print_device, b.print_device, sizeof a.print_device) == 0 &&
           std::memcmp(a.macro_starts, b.macro_starts, sizeof a.macro_starts) == 0 &&
           std::memcmp(a.macro_pool, b.macro_pool, sizeof a.macro_pool) == 0;
}

}  // namespace

void take_document_settings(const SetupRecord& record, bool trusted)
{
    SetupRecord taken = record;
    if (!trusted && !same_output_and_keys(record, setup)) {
        if (ask_yes_no(document_settings_question, "No Yes") != 1) {
            std::memcpy(taken.print_device, setup.print_device, sizeof taken.print_device);
            std::memcpy(taken.macro_starts, setup.macro_starts, sizeof taken.macro_starts);
            std::memcpy(taken.macro_pool, setup.macro_pool, sizeof taken.macro_pool);
        }
        restore_message_line();
    }
    setup = taken;
}

int open_overlay_file(int flags, bool* refused)
{
    if (refused != nullptr)
        *refused = false;
    int fd = open_on_path(overlay_name, flags | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return -1;
    fd = keep_regular_file(fd);
    if (fd < 0 && refused != nullptr)
        *refused = true;
    return fd;
}

void load_overlay()
{
    bool refused = false;
    load_settings_trailer(open_overlay_file(O_RDONLY, &refused));
    if (refused) {
        // Treated as missing: the built-in settings, no help pages.
        post_message("Not a regular file: QL.OVL");
        return;
    }

    if (!load_help_page_table()) {
        print_format("%s");
        print_arg(bad_overlay_message);
        std::strcpy(exit_message, bad_overlay_message + 1);
        program_exit(0);
    }
}

bool load_help_page_table()
{
    int fd = open_overlay_file(O_RDONLY);
    if (fd < 0)
        return true;
    int k = wide_screen() ? 2 : 1;
    uint16_t table[60];
    const bool read = lseek(fd, -(k * 120 + setup_record_size), SEEK_END) >= 0 && read_exactly(fd, table, sizeof table);
    close(fd);
    if (read)
        std::memcpy(help_page_offsets, table, sizeof table);
    return read;
}

int save_settings(const char* name, int32_t position)
{
    long line = line_number(cursor_line);
    // The stored field is 16 bits wide; longer documents keep the nearest value.
    setup.saved_line = static_cast<int16_t>(line > 32767 ? 32767 : line);
    setup.saved_column = static_cast<int16_t>(cursor_column);

    int result = 1;
    int fd = -1;
    bool overlay = std::strcmp(name, overlay_name) == 0;
    if (!overlay) {
        if (setup.remember_setup == 0) {
            restore_message_line();
            return 1;
        }
        fd = keep_regular_file(open(name, O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    } else {
        fd = open_overlay_file(O_WRONLY);
        if (fd < 0) {
            post_message("QL.OVL not present or writable -- unable to save!");
            restore_message_line();
            return 0;
        }
    }
    if (fd < 0 || lseek(fd, position, SEEK_END) < 0 || !write_exactly(fd, &setup, setup_record_size)) {
        post_message("File write error (setup info)!");
        result = 0;
    }
    if (fd >= 0 && close(fd) != 0 && result == 1) {
        post_message("File write error (setup info)!");
        result = 0;
    }
    restore_message_line();
    return result;
}

int clear_hand_off_flag(const char* name)
{
    int fd = keep_regular_file(open(name, O_RDWR | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (fd < 0)
        return 0;
    SetupRecord record;
    off_t size = lseek(fd, 0, SEEK_END);
    if (!read_settings_trailer(dup(fd), &record) || !(record.spelling_state & hand_off_flag)) {
        close(fd);
        return 0;
    }
    bool done;
    if (record.spelling_state & hand_off_remember) {
        record.spelling_state = 0;
        done = lseek(fd, size - setup_record_size, SEEK_SET) >= 0 &&
               write_exactly(fd, &record, setup_record_size);
    } else {
        done = ftruncate(fd, size - setup_record_size) == 0;
    }
    if (close(fd) != 0)
        done = false;
    return done ? 1 : 0;
}
