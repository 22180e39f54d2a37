// The paper a PDF printout is laid on: US Letter or A4, as the system is set
// up. The line grid is the same on both (66 lines of 10 characters per
// inch); only the sheet around it differs.
//
// Where the choice comes from, first match wins:
// 1. LC_ALL or LC_PAPER naming a locale (not C or POSIX): the user chose
//    the paper for this session, so its paper size (nl_langinfo
//    _NL_PAPER_WIDTH and _NL_PAPER_HEIGHT) is taken.
// 2. /etc/papersize, the machine's paper (Debian's libpaper asks for it at
//    installation): its first word that is not a comment.
// 3. LANG naming a locale: its paper size. It comes after /etc/papersize
//    because LANG is mostly chosen for the language, and many people who
//    read English print on A4.
// 4. Letter.
// A source that gives a paper other than Letter or A4 (legal, A3 ...), or
// none that can be read, is passed over.
#pragma once

enum Paper : int {
    paper_letter = 0,
    paper_a4 = 1,
};

struct PaperDimensions {
    const char* name;  // as pdfinfo names it
    double width_pt;   // in PostScript points (1/72 inch)
    double height_pt;
};

// The size of the sheet.
const PaperDimensions& paper_dimensions(Paper paper);

// What the system says about the paper, gathered by paper_sources_from_system.
struct PaperSources {
    const char* lc_all;  // the environment variables, nullptr when unset
    const char* lc_paper;
    const char* lang;
    int locale_width_mm;  // the LC_PAPER locale's paper, 0 when it could not be loaded
    int locale_height_mm;
    const char* papersize_file;  // the text of /etc/papersize, nullptr when it cannot be read
};

// True for a locale name that chooses something: not empty, C or POSIX
// (C.UTF-8 and the like included).
bool locale_name_chooses(const char* name);
// The paper of a size in millimetres, or -1 for any other size.
int paper_from_mm(int width_mm, int height_mm);
// The paper that the text of a papersize file names, or -1.
int paper_from_papersize_text(const char* text);
// The choice, in the order above. Pure.
Paper choose_paper(const PaperSources& sources);

// The sources on this system; the file is read into `file_text`, which
// must outlive the result. `papersize_path` is normally /etc/papersize.
PaperSources paper_sources_from_system(const char* papersize_path, char* file_text, int size);
// The choice for this system.
Paper system_paper();
