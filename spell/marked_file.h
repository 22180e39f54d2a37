// The new file that carries the marked document back to the word processor.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The longest file name the word processor takes whole when it is started
// with it (a Linux path of 4,095 bytes, less room for the default
// extension it gives a name without one); it refuses a longer one.
inline constexpr std::size_t editor_name_limit = 4079;

// The mkstemps template for the marked file of document_name: a name with an
// extension in the document's directory, or in the current directory when
// that name would be longer than the word processor keeps.
std::string marked_file_template(const std::string& document_name);

// Creates a new file of its own (never an existing one), readable and
// writable by the user only, and writes contents to it. Returns its name,
// or an empty string with the reason in error; nothing is left behind then.
std::string write_marked_file(const std::string& document_name, std::string_view contents, std::string& error);
