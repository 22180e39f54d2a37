#include "spell/word_list_file.h"

#include "spell/file_contents.h"
#include "spell/program_paths.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

// Mode for a list created anew: what creat(2) would give with 0666.
mode_t new_file_mode()
{
    mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// Makes a renamed file's directory entry durable; a failure only loses
// that guarantee, never the list.
void sync_directory(const std::string& file_name)
{
    std::string dir = directory_part(file_name);
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

void parse_word_list(std::string_view text, std::vector<std::string>& words)
{
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        while (!line.empty() && is_blank(line.front()))
            line.remove_prefix(1);
        while (!line.empty() && is_blank(line.back()))
            line.remove_suffix(1);
        if (line.empty() || line.front() == '#')
            continue;
        words.emplace_back(line);
    }
}

bool read_word_list(const std::string& path, std::vector<std::string>& words, std::string& error)
{
    std::string text;
    if (!read_file_contents(path, text, error))
        return false;
    parse_word_list(text, words);
    return true;
}

bool add_to_word_list(const std::string& path, const std::vector<std::string>& words, std::string& error)
{
    std::string text;
    mode_t mode = new_file_mode();
    struct stat info {};
    if (::stat(path.c_str(), &info) == 0) {
        // Only a plain file is a list: reading a FIFO or a device would
        // never end, and renaming over it would replace it.
        if (!S_ISREG(info.st_mode)) {
            error = "Cannot keep the added words in " + path + ": it is not a regular file.";
            return false;
        }
        if (!read_file_contents(path, text, error))
            return false;
        mode = info.st_mode & 07777;
    } else if (errno != ENOENT) {
        error = "Cannot read " + path + ": " + std::strerror(errno) + ".";
        return false;
    }

    std::vector<std::string> held;
    parse_word_list(text, held);
    std::set<std::string> known(held.begin(), held.end());
    std::string added;
    for (const std::string& entry : words) {
        // Only what the list would read back as one word is added.
        std::vector<std::string> parsed;
        parse_word_list(entry, parsed);
        if (parsed.size() != 1 || parsed[0] != entry)
            continue;
        if (!known.insert(entry).second)
            continue;
        added += entry;
        added += '\n';
    }
    if (added.empty())
        return true;
    if (!text.empty() && text.back() != '\n')
        text += '\n';
    text += added;

    std::string temporary = path + ".XXXXXX";
    int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        error = "Cannot write beside " + path + ": " + std::strerror(errno) + ".";
        return false;
    }
    std::string reason;
    if (write_all(fd, text, reason) && (::fchmod(fd, mode) != 0 || ::fsync(fd) != 0))
        reason = std::strerror(errno);
    if (::close(fd) != 0 && reason.empty())
        reason = std::strerror(errno);
    if (reason.empty() && ::rename(temporary.c_str(), path.c_str()) != 0)
        reason = std::strerror(errno);
    if (!reason.empty()) {
        ::unlink(temporary.c_str());
        error = "Cannot write " + path + ": " + reason + ".";
        return false;
    }
    sync_directory(path);
    return true;
}
