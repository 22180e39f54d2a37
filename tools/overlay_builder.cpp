/*
 * Turns a directory of help page sources into a finished overlay file in three steps, to be called
 * in order. Collecting finds the files by page number, normalizes and checks their text, and
 * records in HelpPages which text serves which page and screen width. Assembling lays those texts
 * out as bytes and turns the recorded indexes into file offsets. Writing puts the bytes on disk
 * under a temporary name and then renames it. A step that returns false has put the reason in
 * error, and the later steps must then not run.
 */
#include "tools/overlay_builder.h"

#include "tools/help_page_format.h"

#include <fstream>
#include <iterator>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// The values index both set_sources and the file table in collect_help_pages, so their order must
// match the rows of set_sources.
enum PageSet { wide_set, narrow_set, set_count };

struct SetSource {
    const char* directory;
    const char* screens;  // for messages
    PageSize limit;
};

constexpr SetSource set_sources[set_count] = {
    {"wide", "80-column screens", wide_screen_page},
    {"narrow", "narrow screens", narrow_screen_page},
};

// The page number a file name stands for: "NN-topic.txt" or "NN.txt".
std::optional<int> page_number_of(const std::string& name)
{
    // The length test comes first because the code below reads the first three characters and
    // counts back four from the end.
    if (name.size() < 6 || name.compare(name.size() - 4, 4, ".txt") != 0)
        return std::nullopt;
    if (name[0] < '0' || name[0] > '9' || name[1] < '0' || name[1] > '9')
        return std::nullopt;
    if (name[2] != '-' && name[2] != '.')
        return std::nullopt;
    // A dot after the number must begin the extension itself: "07.txt" gives 7, while "07.old.txt"
    // is refused.
    if (name[2] == '.' && name.size() != 6)
        return std::nullopt;
    return (name[0] - '0') * 10 + (name[1] - '0');
}

bool read_file(const fs::path& path, std::string& contents, std::string& error)
{
    // Binary mode keeps carriage returns in the contents on Windows too, so that check_page_text
    // can report them.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        error = path.string() + ": cannot be read";
        return false;
    }
    contents.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    if (in.bad()) {
        error = path.string() + ": read error";
        return false;
    }
    return true;
}

// Finds the page files of one directory, by page number.
bool scan_directory(const fs::path& dir, std::array<fs::path, help_page_count>& found, std::string& error)
{
    std::error_code ec;
    // An absent directory is no error here: found stays empty, and collect_help_pages then reports
    // the first missing page by name.
    if (!fs::exists(dir, ec))
        return true;
    for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        const fs::path& path = it->path();
        if (path.extension() != ".txt")
            continue;
        const std::string name = path.filename().string();
        const std::optional<int> page = page_number_of(name);
        // Two digits reach 99, so the number must be checked against the page count before it
        // indexes found.
        if (!page || *page >= help_page_count) {
            error = path.string() + ": page files are named NN-topic.txt with NN from 00 to 59";
            return false;
        }
        // An empty path marks a page not found yet, so the caller must pass found with empty paths
        // only.
        if (!found[*page].empty()) {
            error = "help page " + name.substr(0, 2) + " is given twice: " + found[*page].string() + " and " +
                    path.string();
            return false;
        }
        found[*page] = path;
    }
    // A failed increment also ends the loop, so only ec tells a complete scan from one that broke
    // off.
    if (ec) {
        error = dir.string() + ": " + ec.message();
        return false;
    }
    return true;
}

std::string two_digits(int page)
{
    const char digits[3] = {static_cast<char>('0' + page / 10), static_cast<char>('0' + page % 10), 0};
    return digits;
}

void put_uint16(std::vector<unsigned char>& image, std::size_t at, std::size_t value)
{
    // Low byte first: 0x1234 is stored as 0x34, 0x12. The image must already reach at + 1, and
    // bits above 16 are dropped.
    image[at] = static_cast<unsigned char>(value & 0xFF);
    image[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

}  // namespace

bool collect_help_pages(const fs::path& help_dir, HelpPages& pages, std::string& error)
{
    pages = HelpPages{};
    std::error_code ec;
    // Without this test a wrong help_dir would show up as a missing page 00, since scan_directory
    // accepts absent directories.
    if (!fs::is_directory(help_dir, ec)) {
        error = help_dir.string() + ": no such help directory";
        return false;
    }

    std::array<std::array<fs::path, help_page_count>, set_count> files;
    for (int s = 0; s < set_count; ++s) {
        if (!scan_directory(help_dir / set_sources[s].directory, files[s], error))
            return false;
    }

    for (int page = 0; page < help_page_count; ++page) {
        for (int set : {wide_set, narrow_set}) {
            const SetSource& source = set_sources[set];
            const fs::path& path = files[set][page];
            if (path.empty()) {
                error = "help page " + two_digits(page) + " for " + source.screens + " is missing: add " +
                        (help_dir / source.directory / (two_digits(page) + "-topic.txt")).string();
                return false;
            }
            std::string contents;
            if (!read_file(path, contents, error))
                return false;
            // The check runs on the stored form, so blanks trimmed from row ends do not count
            // towards the width limit.
            std::string text = stored_page_text(contents);
            const std::string fault = check_page_text(text, source.limit);
            if (!fault.empty()) {
                error = path.string() + ": " + fault;
                return false;
            }
            // Both vectors grow together, so one index serves text and origin. Page 0 gets 0
            // (wide) and 1 (narrow), page 1 gets 2 and 3.
            pages.texts.push_back(std::move(text));
            pages.origins.push_back(path.string());
            (set == wide_set ? pages.wide_page : pages.narrow_page)[page] = static_cast<int>(pages.texts.size()) - 1;
        }
    }
    return true;
}

bool assemble_overlay(const HelpPages& pages, std::vector<unsigned char>& image, std::string& error)
{
    std::size_t help_bytes = 0;
    // The extra byte is the terminator. As it makes every page at least one byte long, a total of
    // 65536 still leaves the last page's offset at 65535 or below, which fits 16 bits.
    for (const std::string& text : pages.texts)
        help_bytes += text.size() + 1;
    if (help_bytes > help_area_limit) {
        error = "the help pages take " + std::to_string(help_bytes) + " bytes; they must fit in the first " +
                std::to_string(help_area_limit) + " bytes of QL.OVL";
        return false;
    }

    image.clear();
    std::vector<std::size_t> offset_of(pages.texts.size());
    for (std::size_t i = 0; i < pages.texts.size(); ++i) {
        offset_of[i] = image.size();
        image.insert(image.end(), pages.texts[i].begin(), pages.texts[i].end());
        image.push_back(help_page_terminator);
    }

    // With 1000 bytes of pages the wide table starts at 1000 and the narrow one at 1120, and the
    // wide entry of page 3 lies at 1006. The resize must come before the entries are written,
    // since put_uint16 does not extend the image.
    const std::size_t wide_table = image.size();
    const std::size_t narrow_table = wide_table + offset_table_size;
    image.resize(narrow_table + offset_table_size);
    for (int page = 0; page < help_page_count; ++page) {
        put_uint16(image, wide_table + 2 * page, offset_of.at(pages.wide_page[page]));
        put_uint16(image, narrow_table + 2 * page, offset_of.at(pages.narrow_page[page]));
    }

    // No record, only its place: a shipped record would replace the margin
    // start-up chose for a narrow screen with the one of an 80-column screen.
    image.resize(image.size() + setup_record_size, 0);
    return true;
}

bool write_overlay_file(const std::vector<unsigned char>& image, const fs::path& output, std::string& error)
{
    std::error_code ec;
    // A failure here is not reported at once; it surfaces when the temporary file cannot be
    // opened.
    if (output.has_parent_path())
        fs::create_directories(output.parent_path(), ec);
    fs::path temporary = output;
    temporary += ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        if (out)
            out.write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        // Closing flushes the buffered bytes and can itself fail, so the stream is tested only
        // afterwards, before the rename puts the file in place.
        if (out)
            out.close();
        if (!out) {
            error = temporary.string() + ": cannot be written";
            fs::remove(temporary, ec);
            return false;
        }
    }
    fs::rename(temporary, output, ec);
    if (ec) {
        // The message is built before the cleanup, because remove overwrites ec.
        error = output.string() + ": " + ec.message();
        fs::remove(temporary, ec);
        return false;
    }
    return true;
}
