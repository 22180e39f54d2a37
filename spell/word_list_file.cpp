#include "spell/word_list_file.h"

#include "spell/file_contents.h"

namespace {

bool is_blank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f';
}

}  // namespace

void parse_word_list(std::string_view text, std::vector<std::string>& words)
{
    while (!text.empty()) {
        std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        while (!line.empty() && is_blank(line.front())) line.remove_prefix(1);
        while (!line.empty() && is_blank(line.back())) line.remove_suffix(1);
        if (line.empty() || line.front() == '#') continue;
        words.emplace_back(line);
    }
}

bool read_word_list(const std::string& path, std::vector<std::string>& words, std::string& error)
{
    std::string text;
    if (!read_file_contents(path, text, error)) return false;
    parse_word_list(text, words);
    return true;
}
