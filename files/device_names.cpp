// The DOS device names a document can be read from or written to, mapped
// to the Linux devices that do the same job.
#include "files/device_names.h"

#include <cstring>

namespace {

// Classifies a name by its text alone, without touching the file system or keeping state. The
// checks are independent: "A:" passes is_device_name for its colon, yet device_path finds no table
// entry and gives nullptr.
constexpr const char* pdf_extension = ".pdf";

struct DeviceName {
    const char* dos;
    const char* linux_path;
};

const DeviceName devices[] = {
    {"PRN:", "/dev/lp0"},    {"LPT1:", "/dev/lp0"},   {"LPT2:", "/dev/lp1"},
    {"LPT3:", "/dev/lp2"},   {"COM1:", "/dev/ttyS0"}, {"COM2:", "/dev/ttyS1"},
    {"COM3:", "/dev/ttyS2"}, {"COM4:", "/dev/ttyS3"}, {"NUL:", "/dev/null"},
};

int fold(int c)
{
    return c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c;
}

// Neither pointer may be null. The loop ends at the shorter text's NUL, so the last comparison
// holds only when both ended together: "PRN" does not match "PRN:".
bool same_name(const char* a, const char* b)
{
    for (; *a && *b; a++, b++)
        if (fold(static_cast<unsigned char>(*a)) != fold(static_cast<unsigned char>(*b)))
            return false;
    return *a == *b;
}

}  // namespace

const char* device_path(const char* name)
{
    if (name == nullptr)
        return nullptr;
    for (const DeviceName& d : devices)
        if (same_name(name, d.dos))
            return d.linux_path;
    return nullptr;
}

bool is_device_name(const char* name)
{
    if (name == nullptr)
        return false;
    size_t n = std::strlen(name);
    // The length test keeps an empty name from indexing before its start.
    return n > 0 && name[n - 1] == ':';
}

bool is_printer_port(const char* name)
{
    return same_name(name, "PRN:") || same_name(name, "LPT1:") || same_name(name, "LPT2:") || same_name(name, "LPT3:");
}

bool is_pdf_file_name(const char* name)
{
    if (name == nullptr)
        return false;
    const size_t n = std::strlen(name);
    const size_t e = std::strlen(pdf_extension);
    // For "a.PDF", n is 5 and e is 4, so comparison starts at offset 1; a shorter name never gets
    // that far.
    return n >= e && same_name(name + n - e, pdf_extension);
}
