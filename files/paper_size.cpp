// Choosing the paper of a PDF printout from the locale and /etc/papersize.
#include "files/paper_size.h"

#include <fcntl.h>
#include <langinfo.h>
#include <locale.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

// One row serves three lookups: points by paper, paper by millimetres and paper by name. The first
// row is also what paper_dimensions falls back on, so the order of the table matters.
struct PaperRow {
    Paper paper;
    PaperDimensions dimensions;
    const char* papersize_name;  // as /etc/papersize writes it
    int width_mm;                // as locales give it
    int height_mm;
};

// 210 x 297 mm is 595.276 x 841.89 points; 8.5 x 11 inches is 612 x 792.
const PaperRow papers[] = {
    {paper_letter, {"letter", 612.0, 792.0}, "letter", 216, 279},
    {paper_a4, {"A4", 210.0 / 25.4 * 72.0, 297.0 / 25.4 * 72.0}, "a4", 210, 297},
};

constexpr const char* papersize_default_path = "/etc/papersize";
constexpr int papersize_text_size = 256;

// Folds ASCII letters only, whatever the locale. Only the file's word is folded, so names in the
// table must be lowercase.
int fold(int c)
{
    return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c;
}

bool is_space(int c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v';
}

// The first non-empty of the variables, as the C library takes them.
const char* effective_locale(const PaperSources& s, bool* from_lang)
{
    *from_lang = false;
    // A variable that is set but empty counts as unset, and the next one is tried.
    if (s.lc_all != nullptr && s.lc_all[0] != 0)
        return s.lc_all;
    if (s.lc_paper != nullptr && s.lc_paper[0] != 0)
        return s.lc_paper;
    *from_lang = true;
    // May be null; locale_name_chooses takes that as no choice.
    return s.lang;
}

// The int that nl_langinfo returns in place of a string for the numeric
// LC_PAPER items.
int langinfo_int(nl_item item, locale_t locale)
{
    // For these items the number lies in the bytes of the returned pointer itself, so the pointer
    // must not be followed as a string.
    union {
        const char* string;
        unsigned int word;
    } value;
    value.string = nl_langinfo_l(item, locale);
    return static_cast<int>(value.word);
}

}  // namespace

const PaperDimensions& paper_dimensions(Paper paper)
{
    for (const PaperRow& row : papers)
        if (row.paper == paper)
            return row.dimensions;
    return papers[0].dimensions;
}

bool locale_name_chooses(const char* name)
{
    if (name == nullptr || name[0] == 0)
        return false;
    if (std::strcmp(name, "POSIX") == 0 || std::strcmp(name, "C") == 0)
        return false;
    // Turns down names such as "C.UTF-8", which name no country and so say nothing about paper.
    return !(name[0] == 'C' && name[1] == '.');
}

// Both sides must match exactly: 210 by 297 gives A4, while 297 by 210 gives -1.
int paper_from_mm(int width_mm, int height_mm)
{
    for (const PaperRow& row : papers)
        if (row.width_mm == width_mm && row.height_mm == height_mm)
            return row.paper;
    return -1;
}

int paper_from_papersize_text(const char* text)
{
    if (text == nullptr)
        return -1;
    const char* p = text;
    while (*p) {
        while (is_space(static_cast<unsigned char>(*p)))
            p++;
        if (*p == '#') {
            while (*p && *p != '\n')
                p++;
            // The newline is left for the blank-skipping loop above.
            continue;
        }
        if (*p == 0)
            break;
        const char* word = p;
        while (*p && !is_space(static_cast<unsigned char>(*p)))
            p++;
        const size_t n = static_cast<size_t>(p - word);
        for (const PaperRow& row : papers) {
            const char* name = row.papersize_name;
            // Equal lengths keep "a4" from matching the start of a longer word, and keep name[i]
            // below within the name.
            if (std::strlen(name) != n)
                continue;
            size_t i = 0;
            while (i < n && fold(static_cast<unsigned char>(word[i])) == name[i])
                i++;
            if (i == n)
                return row.paper;
        }
        return -1;  // the first word names another paper
    }
    return -1;
}

// LC_ALL or LC_PAPER outranks the file, and the file outranks LANG. With a 216 by 279 locale and
// "a4" in the file, the result is letter when LC_PAPER named the locale, but A4 when LANG did.
Paper choose_paper(const PaperSources& s)
{
    bool from_lang = false;
    const char* name = effective_locale(s, &from_lang);
    const int from_locale = locale_name_chooses(name) ? paper_from_mm(s.locale_width_mm, s.locale_height_mm) : -1;
    if (!from_lang && from_locale >= 0)
        return static_cast<Paper>(from_locale);
    const int from_file = paper_from_papersize_text(s.papersize_file);
    if (from_file >= 0)
        return static_cast<Paper>(from_file);
    if (from_locale >= 0)
        return static_cast<Paper>(from_locale);
    return paper_letter;
}

// The result points into the environment and into file_text, so the caller's buffer must outlive
// it.
PaperSources paper_sources_from_system(const char* papersize_path, char* file_text, int size)
{
    PaperSources s = {};
    s.lc_all = std::getenv("LC_ALL");
    s.lc_paper = std::getenv("LC_PAPER");
    s.lang = std::getenv("LANG");
    // A locale of its own, so the program's locale stays as it is.
    locale_t locale = newlocale(LC_PAPER_MASK, "", static_cast<locale_t>(0));
    // On failure both sizes stay 0, which match no row.
    if (locale != static_cast<locale_t>(0)) {
        s.locale_width_mm = langinfo_int(_NL_PAPER_WIDTH, locale);
        s.locale_height_mm = langinfo_int(_NL_PAPER_HEIGHT, locale);
        freelocale(locale);
    }
    s.papersize_file = nullptr;
    if (file_text != nullptr && size > 0) {
        int fd = open(papersize_path, O_RDONLY | O_CLOEXEC);
        if (fd >= 0) {
            // One byte is kept back for the terminator: a 256-byte buffer takes at most 255 bytes
            // of the file.
            ssize_t n = read(fd, file_text, static_cast<size_t>(size - 1));
            close(fd);
            if (n >= 0) {
                file_text[n] = 0;
                s.papersize_file = file_text;
            }
        }
    }
    return s;
}

Paper system_paper()
{
    char text[papersize_text_size];
    return choose_paper(paper_sources_from_system(papersize_default_path, text, sizeof text));
}
