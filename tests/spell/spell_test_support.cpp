/*
 * Gives the spelling tests temporary directories, whole-file access and ready-made document bytes.
 * A test can pass its text through with_marks to get the marked form, and handed_over_document
 * then puts an end mark and a settings_record behind it. A file that cannot be opened for reading,
 * or a failed write, throws instead of returning empty data.
 */
#include "spell_test_support.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <vector>

ScratchDirectory::ScratchDirectory()
{
    std::string base = std::filesystem::temp_directory_path().string() + "/spell test XXXXXX";
    std::vector<char> name(base.begin(), base.end());
    // mkdtemp replaces the X's in place, so it needs a writable buffer that ends in a NUL.
    name.push_back('\0');
    if (::mkdtemp(name.data()) == nullptr)
        throw std::runtime_error("mkdtemp failed");
    path = name.data();
}

ScratchDirectory::~ScratchDirectory()
{
    // The error_code overload keeps a failed removal from throwing out of the destructor, which
    // would end the program.
    std::error_code ignored;
    std::filesystem::remove_all(path, ignored);
}

std::string read_whole_file(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_whole_file(const std::string& path, const std::string& contents)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << contents;
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool file_exists(const std::string& path)
{
    return std::filesystem::exists(path);
}

std::string settings_record(unsigned spelling_state)
{
    std::string record(610, '\0');
    const char pattern[] = "\x1A\x10\n\r\\<x\\>\xFF";
    // The filler puts an end mark byte at offsets 10, 20 and so on, inside the record itself. It
    // has to run before the fixed fields are set, or it would overwrite them.
    for (std::size_t k = 7; k < record.size(); ++k)
        record[k] = pattern[k % (sizeof pattern - 1)];
    record.replace(0, 7, std::string("QL1.04\0", 7));
    record[53] = static_cast<char>(spelling_state & 0xFF);
    record[54] = static_cast<char>(spelling_state >> 8);
    // Low byte first: 610 is 2 * 256 + 98, so the bytes are 98 and 2.
    record[608] = static_cast<char>(610 & 0xFF);
    record[609] = static_cast<char>(610 >> 8);
    return record;
}

std::string handed_over_document(const std::string& text)
{
    return text + '\x1A' + settings_record(0x11);
}

std::string with_marks(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '@')
            out.push_back('\x10');
        else if (c == '~')
            out.push_back('\x90');
        else
            out.push_back(c);
    }
    return out;
}
