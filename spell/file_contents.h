// Reading and writing whole files, byte for byte.
#pragma once

#include <string>
#include <string_view>

// Reads the whole regular file into contents. False, with a message naming
// the file and the reason in error, when it cannot be read or is not a
// regular file (a FIFO or a device is refused at once, never waited on).
bool read_file_contents(const std::string& path, std::string& contents, std::string& error);

// Writes all of data to the open descriptor fd (which stays open).
// False, with the reason in error, when not every byte could be written.
bool write_all(int fd, std::string_view data, std::string& error);
