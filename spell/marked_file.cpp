/*
 * Creates a uniquely named file for the marked document, beside the document if the name fits, and
 * fills it. The file is removed again if writing or closing fails, so a returned name stands for a
 * completely written file.
 */
#include "spell/marked_file.h"

#include "spell/file_contents.h"
#include "spell/marked_copy_name.h"
#include "spell/program_paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>
#include <vector>

namespace {

// Without the NUL that sizeof counts: 4 for ".TMP".
constexpr int marked_file_suffix_length = sizeof marked_copy_suffix - 1;
static_assert(marked_copy_random_length == 6, "mkstemps fills in exactly six X");

const std::string marked_file_pattern =
    marked_copy_prefix + std::string(marked_copy_random_length, 'X') + marked_copy_suffix;

}  // namespace

std::string marked_file_template(const std::string& document_name)
{
    std::string beside = directory_part(document_name) + marked_file_pattern;
    // The X are replaced one for one, so the template is as long as the final name. The pattern
    // has 13 characters, so a directory part of 4066 bytes just fits.
    if (beside.size() <= editor_name_limit)
        return beside;
    return marked_file_pattern;
}

std::string write_marked_file(const std::string& document_name, std::string_view contents, std::string& error)
{
    std::string name_template = marked_file_template(document_name);
    // mkostemps writes the chosen name into its argument, which must be a modifiable,
    // NUL-terminated buffer.
    std::vector<char> name(name_template.begin(), name_template.end());
    name.push_back('\0');
    int fd = ::mkostemps(name.data(), marked_file_suffix_length, O_CLOEXEC);
    if (fd < 0) {
        error = "Cannot create a file in " +
                (directory_part(name_template).empty() ? std::string("the current directory")
                                                       : directory_part(name_template)) +
                ": " + std::strerror(errno) + ".";
        return {};
    }
    std::string path = name.data();
    std::string reason;
    bool written = write_all(fd, contents, reason);
    // close can report a write error that came late. It runs in either case, but an earlier reason
    // from write_all is kept.
    if (::close(fd) != 0 && written) {
        written = false;
        reason = std::strerror(errno);
    }
    if (!written) {
        ::unlink(path.c_str());
        error = "Cannot write " + path + ": " + reason + ".";
        return {};
    }
    return path;
}
