// PDF output: layouts prepared by the real print preparation, their spool
// bytes printed to .pdf, and the file read back with poppler's pdftotext,
// pdfinfo and pdffonts. Failures come back as results.
#include "files/pdf_output.h"

#include <gtest/gtest.h>

#include <cairo.h>
#include <fontconfig/fontconfig.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <regex>
#include <string>
#include <thread>
#include <vector>

#include "files/background_print.h"
#include "files/line_printer.h"
#include "files/print_preparation.h"
#include "platform/setup_record.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "text/line_store.h"
#include "text/repeat_count.h"

namespace {

constexpr uint16_t bold = 0x0F00;
constexpr uint16_t underline = 0x0100;
constexpr double cell_width = 7.2;
constexpr double row_height = 12.0;

// cairo and fontconfig keep caches for the life of the process; they are
// let go at its end so that the leak checker sees only real leaks.
struct ReleaseFontCaches : ::testing::Environment {
    void TearDown() override
    {
        cairo_debug_reset_static_data();
        FcFini();
    }
};
const auto* release_font_caches = ::testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

// The PATH the tests were started with: the program's start-up sets its
// own, which finds no poppler tools.
const std::string tools_path = [] {
    const char* p = std::getenv("PATH");
    return std::string(p != nullptr ? p : "/usr/bin:/bin");
}();

std::string run(const std::string& command)
{
    const char* program_path = std::getenv("PATH");
    const std::string saved = program_path != nullptr ? program_path : "";
    setenv("PATH", tools_path.c_str(), 1);
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p != nullptr) {
        char buffer[4096];
        size_t n;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0)
            out.append(buffer, n);
        pclose(p);
    }
    setenv("PATH", saved.c_str(), 1);
    return out;
}

bool have_poppler()
{
    return run("for t in pdftotext pdfinfo pdffonts; do command -v $t >/dev/null || echo missing; done").empty();
}

#define NEED_POPPLER()                                                                  \
    if (!have_poppler())                                                                \
        GTEST_SKIP() << "pdftotext, pdfinfo and pdffonts are needed (Debian package poppler-utils)"

std::string trim_right(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.pop_back();
    return s;
}

std::vector<std::string> split(const std::string& s, char at)
{
    std::vector<std::string> parts(1);
    for (char c : s) {
        if (c == at)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

using Grid = std::vector<std::string>;   // a page: its rows, trailing blanks cut

// What the spool text shows on paper, worked out apart from the line
// printer: lines split at LF, the passes of a line at CR, a later pass's
// characters landing only on blanks; pages end at a form feed or after 66
// lines. The layouts here have no line wider than the page.
std::vector<Grid> paper_of(const std::string& spool)
{
    std::vector<Grid> pages;
    Grid page;
    bool overflowed = false;
    std::string line;
    auto end_line = [&] {
        std::string shown;
        for (const std::string& pass : split(line, '\r')) {
            if (shown.size() < pass.size())
                shown.resize(pass.size(), ' ');
            for (size_t i = 0; i < pass.size(); i++)
                if (shown[i] == ' ')
                    shown[i] = pass[i];
        }
        line.clear();
        return trim_right(shown);
    };
    for (char c : spool) {
        if (c == '\n') {
            page.push_back(end_line());
            if (page.size() == static_cast<size_t>(line_printer_page_lines)) {
                pages.push_back(page);
                page.clear();
                overflowed = true;
            }
        } else if (c == '\f') {
            std::string rest = end_line();
            if (!rest.empty())
                page.push_back(rest);
            if (!page.empty() || !overflowed)
                pages.push_back(page);
            page.clear();
            overflowed = false;
        } else if (c != '\x13') {
            line += c;
            overflowed = false;
        }
    }
    if (!line.empty())
        page.push_back(end_line());
    if (!page.empty())
        pages.push_back(page);
    for (Grid& g : pages) {
        g.resize(static_cast<size_t>(line_printer_page_lines));
        while (!g.empty() && g.back().empty())
            g.pop_back();
    }
    return pages;
}

std::string unescape_html(std::string s)
{
    const std::pair<const char*, const char*> entities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& e : entities) {
        size_t at;
        while ((at = s.find(e.first)) != std::string::npos)
            s.replace(at, std::strlen(e.first), e.second);
    }
    return s;
}

// Where pdftotext finds each word, put back on the character grid.
std::vector<Grid> grid_of_pdf(const std::string& pdf)
{
    const std::string xml = run("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
    std::vector<Grid> pages;
    const std::regex token(
        R"re(<page |<word xMin="([-0-9.]+)" yMin="([-0-9.]+)" xMax="[-0-9.]+" yMax="([-0-9.]+)">([^<]*)</word>)re");
    for (auto it = std::sregex_iterator(xml.begin(), xml.end(), token); it != std::sregex_iterator(); ++it) {
        const std::smatch& m = *it;
        if (m.str(0) == "<page ") {
            pages.emplace_back();
            continue;
        }
        const double x = std::stod(m.str(1));
        const double middle = (std::stod(m.str(2)) + std::stod(m.str(3))) / 2;
        const size_t column = static_cast<size_t>(std::lround(x / cell_width));
        const size_t row = static_cast<size_t>(middle / row_height);
        Grid& g = pages.back();
        if (g.size() <= row)
            g.resize(row + 1);
        const std::string word = unescape_html(m.str(4));
        // Columns count characters; the word's bytes are UTF-8.
        size_t have = 0;
        for (unsigned char c : g[row])
            have += (c & 0xC0) != 0x80;
        if (have < column)
            g[row].append(column - have, ' ');
        g[row] += word;
    }
    for (Grid& g : pages)
        while (!g.empty() && g.back().empty())
            g.pop_back();
    return pages;
}

// pdftotext -layout's text of each page, its blank lines left out.
std::vector<std::vector<std::string>> layout_text(const std::string& pdf)
{
    std::vector<std::vector<std::string>> pages;
    std::vector<std::string> texts = split(run("pdftotext -layout -fixed 7.2 '" + pdf + "' - 2>/dev/null"), '\f');
    texts.pop_back();   // after the last page's form feed
    for (const std::string& text : texts) {
        pages.emplace_back();
        for (const std::string& line : split(text, '\n'))
            if (!trim_right(line).empty())
                pages.back().push_back(trim_right(line));
    }
    return pages;
}

std::vector<std::string> text_lines(const std::vector<Grid>& pages, size_t page)
{
    std::vector<std::string> out;
    for (const std::string& row : pages[page])
        if (!row.empty())
            out.push_back(row);
    return out;
}

std::string pdfinfo_field(const std::string& pdf, const std::string& field)
{
    std::smatch m;
    const std::string info = run("pdfinfo '" + pdf + "' 2>/dev/null");
    if (std::regex_search(info, m, std::regex(field + ": *([^\n]*)")))
        return m.str(1);
    return "";
}

// Writes the bytes to a PDF, a few at a time as printing sends them.
PdfResult write_pdf(const std::string& path, const std::string& bytes, Paper paper = paper_letter,
                    long* pages_before_finish = nullptr)
{
    PdfResult r;
    PdfOutput* out = pdf_output_create(path.c_str(), {paper, "Test printout", nullptr}, &r);
    if (out == nullptr)
        return r;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t i = 0; i < bytes.size(); i += 7) {
        r = pdf_output_feed(out, data + i, std::min<size_t>(7, bytes.size() - i));
        if (r.status != pdf_ok)
            break;
    }
    if (pages_before_finish != nullptr)
        *pages_before_finish = pdf_output_pages(out);
    PdfResult f = pdf_output_finish(out);
    return r.status != pdf_ok ? r : f;
}

Lines numbered(int n)
{
    Lines lines;
    for (int i = 1; i <= n; i++)
        lines.push_back("Line " + std::to_string(i) + " of the printed text.");
    return lines;
}

std::string styled(const std::string& s)
{
    std::string out;
    for (char c : s)
        out.push_back(static_cast<char>(static_cast<unsigned char>(c) | 0x80));
    return out;
}

struct Layout {
    const char* name;
    std::function<void()> settings;
    Lines document;
    int copies;
    int pages;            // PDF pages expected
    bool bold_font;       // pdffonts lists a bold face
    Paper paper = paper_letter;
};

std::vector<Layout> layouts()
{
    std::vector<Layout> l;
    l.push_back({"initial settings: two pages, the last ended by a form feed", [] {}, numbered(60), 1, 2, false});
    l.push_back({"header and footer with page numbers",
                 [] {
                     std::strcpy(setup.header_text, "Quarterly report, page \x15");
                     std::strcpy(setup.footer_text, "- \x15 -");
                 },
                 numbered(130), 1, 3, false});
    l.push_back({"double spacing and a forced break",
                 [] {
                     setup.line_spacing = 2;
                     std::strcpy(setup.footer_text, "Page \x15");
                 },
                 [] {
                     Lines d = numbered(10);
                     d.push_back("\fAfter the break");
                     d.push_back("and one more line");
                     return d;
                 }(),
                 1, 2, false});
    l.push_back({"no pagination: form feeds at the breaks, pause marks for single sheets skipped",
                 [] {
                     setup.body_lines = 0;
                     setup.sheet_wait = 1;
                 },
                 {"First sheet", "", "\fSecond sheet", "\f", "Fourth... no, third sheet"}, 1, 3, false});
    l.push_back({"bold words by striking three times",
                 [] { document_typestyle = bold; },
                 {"Plain start, then " + styled("bold words") + " and plain again.", styled("All bold"), "plain"},
                 1, 1, true});
    l.push_back({"underline by underscores, a styled blank among them",
                 [] { document_typestyle = underline; },
                 {"Some " + styled("underlined text") + " here."}, 1, 1, false});
    l.push_back({"three copies of a layout with a footer: every copy full pages",
                 [] { std::strcpy(setup.footer_text, "Footer \x15"); }, numbered(70), 3, 6, false});
    l.push_back({"triple spacing: pages of 64 lines run on as on a line printer",
                 [] { setup.line_spacing = 3; }, numbered(40), 1, 3, false});
    l.push_back({"A4 paper keeps the grid", [] { std::strcpy(setup.header_text, "On A4"); }, numbered(5), 1, 1,
                 false, paper_a4});
    return l;
}

// The spool bytes print preparation makes for the document.
std::string prepared_spool(const Layout& layout, const SetupRecord& initial)
{
    setup = initial;
    document_typestyle = 0x0700;
    layout.settings();
    replace_document(layout.document);
    repeat_count = static_cast<uint16_t>(layout.copies);
    EXPECT_EQ(prepare_printing(), 1);
    std::string spool;
    for (int i = 0; i < copies_left; i++)
        spool += read_file(spool_file_name);
    end_printing();
    repeat_count = 1;
    return spool;
}

}  // namespace

TEST(PdfOutput, LayoutsPrintAsTheSpoolShowsThem)
{
    NEED_POPPLER();
    scenario_start();
    std::strcpy(setup.print_device, "out.prn");
    const SetupRecord initial = setup;
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.name);
        const std::string spool = prepared_spool(layout, initial);
        ASSERT_FALSE(spool.empty());
        const std::string pdf = "layout.pdf";
        PdfResult r = write_pdf(pdf, spool, layout.paper);
        ASSERT_EQ(r.status, pdf_ok) << r.error;

        const std::vector<Grid> want = paper_of(spool);
        ASSERT_EQ(want.size(), static_cast<size_t>(layout.pages)) << "the test's own reading of the spool";
        EXPECT_EQ(pdfinfo_field(pdf, "Pages"), std::to_string(layout.pages));
        EXPECT_EQ(pdfinfo_field(pdf, "Page size"),
                  layout.paper == paper_a4 ? "595.276 x 841.89 pts (A4)" : "612 x 792 pts (letter)");
        // Every character at its line and column.
        EXPECT_EQ(grid_of_pdf(pdf), want);
        // And the text as pdftotext -layout lays it out.
        std::vector<std::vector<std::string>> text = layout_text(pdf);
        ASSERT_EQ(text.size(), want.size());
        for (size_t p = 0; p < want.size(); p++)
            EXPECT_EQ(text[p], text_lines(want, p)) << "page " << p + 1;
        const std::string fonts = run("pdffonts '" + pdf + "' 2>/dev/null");
        EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
        EXPECT_EQ(fonts.find("Bold") != std::string::npos, layout.bold_font) << fonts;
    }
}

TEST(PdfOutput, NonAsciiCharactersPrintAsThemselves)
{
    NEED_POPPLER();
    const std::string dir = scenario_temp_dir();
    const std::string pdf = dir + "/unicode.pdf";
    // UTF-8 as it comes, and a byte that is no UTF-8 (0x82) as its code
    // page 437 glyph.
    const std::string spool = "\n\n        Caf\xc3\xa9 cr\xc3\xa8me, \xce\xb1\xce\xb2\xce\xb3, \xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 "
                              "\x82t\xc3\xa9\n\f";
    ASSERT_EQ(write_pdf(pdf, spool).status, pdf_ok);
    const std::vector<Grid> pages = grid_of_pdf(pdf);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 3u);
    EXPECT_EQ(pages[0][2], "        Caf\xc3\xa9 cr\xc3\xa8me, \xce\xb1\xce\xb2\xce\xb3, \xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 "
                           "\xc3\xa9t\xc3\xa9");
}

TEST(PdfOutput, PagesAreWrittenAsTheyComplete)
{
    NEED_POPPLER();
    const std::string dir = scenario_temp_dir();
    const std::string pdf = dir + "/stream.pdf";
    long before_finish = 0;
    ASSERT_EQ(write_pdf(pdf, "one\fTwo\fThree\fFour", paper_letter, &before_finish).status, pdf_ok);
    EXPECT_EQ(before_finish, 3) << "three form feeds, three pages out before the end";
    EXPECT_EQ(pdfinfo_field(pdf, "Pages"), "4");
}

TEST(PdfOutput, AnEmptyPrintoutIsAFileOfNoPagesThatStillOpens)
{
    NEED_POPPLER();
    const std::string pdf = scenario_temp_dir() + "/empty.pdf";
    ASSERT_EQ(write_pdf(pdf, "").status, pdf_ok);
    EXPECT_NE(pdfinfo_field(pdf, "Producer"), "");
}

TEST(PdfOutput, ATitleThatIsNotUtf8StillMakesTheFile)
{
    // cairo gives up on the whole file for such a title; a document's name
    // may be any bytes. The title is read as the printer reads text.
    NEED_POPPLER();
    const std::string pdf = scenario_temp_dir() + "/title.pdf";
    PdfResult r;
    PdfOutput* out = pdf_output_create(pdf.c_str(), {paper_letter, "R\x82sum\x82.txt", nullptr}, &r);
    ASSERT_NE(out, nullptr) << r.status;
    ASSERT_EQ(pdf_output_finish(out).status, pdf_ok);
    EXPECT_EQ(pdfinfo_field(pdf, "Title"), "R\xc3\xa9sum\xc3\xa9.txt");
}

TEST(PdfOutput, ADescriptorOpenedWithoutWaitingGetsTheWholeFile)
{
    // Print devices are opened without waiting; a reader that is slower
    // than the writer must not make the output fail.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
    std::string received;
    std::thread reader([&] {
        char buffer[1024];
        ssize_t n;
        while ((n = read(p[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<size_t>(n));
            usleep(100);
        }
    });
    PdfResult r;
    PdfOutput* out = pdf_output_create_on(p[1], {paper_letter, nullptr, nullptr}, &r);
    EXPECT_NE(out, nullptr);
    if (out != nullptr) {
        std::string pages;
        for (int i = 0; i < 300; i++)
            pages += "        Page " + std::to_string(i) + " of a printout that goes to a pipe.\n\f";
        EXPECT_EQ(pdf_output_feed(out, reinterpret_cast<const uint8_t*>(pages.data()), pages.size()).status,
                  pdf_ok);
        EXPECT_EQ(pdf_output_finish(out).status, pdf_ok);
    }
    reader.join();   // the output has closed the pipe's end, failed or not
    close(p[0]);
    EXPECT_EQ(received.substr(0, 5), "%PDF-");
    EXPECT_NE(received.find("%%EOF", received.size() - 8), std::string::npos);
}

TEST(PdfOutput, ColumnsOfEachPaper)
{
    EXPECT_EQ(pdf_columns(paper_letter), 85);
    EXPECT_EQ(pdf_columns(paper_a4), 82);
}

TEST(PdfOutput, FailuresAreResults)
{
    const std::string dir = scenario_temp_dir();
    PdfResult r;
    // A file that cannot be created.
    EXPECT_EQ(pdf_output_create((dir + "/no/such/folder/x.pdf").c_str(), {paper_letter, nullptr, nullptr}, &r),
              nullptr);
    EXPECT_EQ(r.status, pdf_cannot_create);
    EXPECT_EQ(r.error, ENOENT);

    // A font that is not installed: no file is made.
    const std::string no_font = dir + "/font.pdf";
    EXPECT_EQ(pdf_output_create(no_font.c_str(), {paper_letter, nullptr, "Quillet No Such Font"}, &r), nullptr);
    EXPECT_EQ(r.status, pdf_no_font);
    struct stat st;
    EXPECT_NE(stat(no_font.c_str(), &st), 0);

    // A disk that is full: the pages cannot be written.
    std::string many;
    for (int i = 0; i < 200; i++)
        many += "        A page of text that fills the file with something to write.\n\f";
    r = write_pdf("/dev/full", many);
    EXPECT_EQ(r.status, pdf_write_failed);
    EXPECT_EQ(r.error, ENOSPC);
}

TEST(PdfOutput, AFeedAfterAFailureDoesNothing)
{
    PdfResult r;
    PdfOutput* out = pdf_output_create("/dev/full", {paper_letter, nullptr, nullptr}, &r);
    ASSERT_NE(out, nullptr);
    std::string page = "x\f";
    for (int i = 0; i < 2000 && r.status == pdf_ok; i++)
        r = pdf_output_feed(out, reinterpret_cast<const uint8_t*>(page.data()), page.size());
    ASSERT_EQ(r.status, pdf_write_failed);
    const long pages = pdf_output_pages(out);
    EXPECT_EQ(pdf_output_feed(out, reinterpret_cast<const uint8_t*>(page.data()), page.size()).status,
              pdf_write_failed);
    EXPECT_EQ(pdf_output_pages(out), pages);
    EXPECT_EQ(pdf_output_finish(out).status, pdf_write_failed);
}
