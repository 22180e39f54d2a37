// Reading a PDF printout back with poppler's tools (pdftotext, pdfinfo,
// pdffonts) and comparing it with the spool bytes it was made from, as
// paper would show them; and the table of page layouts that PDF printing
// is checked with, by the PDF engine's tests and through the program.
#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "files/paper_size.h"
#include "tests/support/document_fixture.h"

// Runs a shell command of the test (never of the program) with the PATH
// the tests were started with; its standard output.
std::string run_tool(const std::string& command);
bool have_poppler();

#define NEED_POPPLER()                                                                                                 \
    if (!have_poppler())                                                                                               \
    GTEST_SKIP() << "pdftotext, pdfinfo and pdffonts are needed (Debian package poppler-utils)"

using Grid = std::vector<std::string>;  // a page: its rows, trailing blanks cut

// What the spool text shows on paper, worked out apart from the line
// printer: lines split at LF, the passes of a line at CR, a later pass's
// characters landing only on blanks; pages end at a form feed or after 66
// lines. The layouts here have no line wider than the page.
std::vector<Grid> paper_of(const std::string& spool);
// Where pdftotext finds each word, put back on the character grid.
std::vector<Grid> grid_of_pdf(const std::string& pdf);
// pdftotext -layout's text of each page, its blank lines left out.
std::vector<std::vector<std::string>> layout_text(const std::string& pdf);
// A page's rows that have text.
std::vector<std::string> text_lines(const std::vector<Grid>& pages, size_t page);
// A field of pdfinfo's report.
std::string pdfinfo_field(const std::string& pdf, const std::string& field);
// pdfinfo's name of the paper's page size.
std::string pdfinfo_page_size(Paper paper);

// The PDF shows what the spool bytes put on paper: its number of pages
// and their size, every character at its line and column, the text as
// pdftotext -layout lays it out, and DejaVu Sans Mono with a bold face
// exactly when `bold_font`.
void expect_pdf_of_spool(const std::string& pdf, const std::string& spool, size_t pages, Paper paper, bool bold_font);

Lines numbered(int n);

struct Layout {
    const char* name;
    std::function<void()> settings;
    Lines document;
    int copies;
    int pages;       // PDF pages expected
    bool bold_font;  // pdffonts lists a bold face
    Paper paper = paper_letter;
};

// Headers and footers with page numbers, spacing, forced breaks, no
// pagination, bold, underline, copies, and A4.
std::vector<Layout> layouts();
