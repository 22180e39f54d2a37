// Reading PDF printouts back with poppler's tools, and the layouts they
// are checked with.
#include "tests/support/pdf_check.h"
#include "tests/support/test_helpers.h"

#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <regex>

#include "commands/settings_file.h"
#include "app/command_menu.h"
#include "files/line_printer.h"
#include "text/line_store.h"

namespace {

// In PDF points: a 612 x 792 sheet holds 85 columns of 7.2 and 66 rows of 12. layout_text passes
// the same 7.2 to pdftotext as its fixed pitch, so the two have to change together.
constexpr double cell_width = 7.2;
constexpr double row_height = 12.0;

// cairo and fontconfig keep caches for the life of the process; they are
// let go at its end so that the leak checker sees only real leaks.
struct ReleaseFontCaches : ::testing::Environment {
    void TearDown() override
    {
        // cairo goes first: its cached fonts hold fontconfig objects, which must be let go before
        // FcFini takes that library down.
        cairo_debug_reset_static_data();
        FcFini();
    }
};
// Registered while statics are initialised, before any test runs. googletest owns the environment
// from here on and deletes it, so nothing in this file may.
const auto* release_font_caches = ::testing::AddGlobalTestEnvironment(new ReleaseFontCaches);

// The PATH the tests were started with: the program's start-up sets its
// own, which finds no poppler tools.
const std::string tools_path = [] {
    // Copied into a string, since a later setenv may invalidate the pointer getenv returns.
    const char* p = std::getenv("PATH");
    return std::string(p != nullptr ? p : "/usr/bin:/bin");
}();

}  // namespace

// The tool's exit status is dropped, so a caller sees a failed command only as missing output.
std::string run_tool(const std::string& command)
{
    const char* program_path = std::getenv("PATH");
    const std::string saved = program_path != nullptr ? program_path : "";
    // popen's shell inherits the environment as it is at that moment, so the PATH has to be
    // switched before the call and goes back once the output has been read.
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
    // Each tool that is not found prints a word, so empty output means that all three are there.
    return run_tool("for t in pdftotext pdfinfo pdffonts; do command -v $t >/dev/null || echo missing; done").empty();
}

namespace {

std::string trim_right(std::string s)
{
    while (!s.empty() && (s.back() == ' ' || s.back() == '\r'))
        s.pop_back();
    return s;
}

std::vector<std::string> split(const std::string& s, char at)
{
    // Starting with one part makes n separators give n + 1 parts: "a\fb\f" becomes "a", "b" and
    // "", and an empty text gives one empty part. layout_text relies on this.
    std::vector<std::string> parts(1);
    for (char c : s) {
        if (c == at)
            parts.emplace_back();
        else
            parts.back() += c;
    }
    return parts;
}

}  // namespace

std::vector<Grid> paper_of(const std::string& spool)
{
    std::vector<Grid> pages;
    Grid page;
    bool overflowed = false;
    std::string line;
    auto end_line = [&] {
        std::string shown;
        // Passes lie on top of each other from column 0, and the first character to land on a
        // column stays. "a c" CR "xbx" shows "abc"; a line struck three times shows once, and
        // underscores show only where the text has blanks.
        for (const std::string& pass : split(line, '\r')) {
            if (shown.size() < pass.size())
                shown.resize(pass.size(), ' ');
            for (size_t i = 0; i < pass.size(); i++)
                if (shown[i] == ' ')
                    shown[i] = pass[i];
        }
        // The lambda works on the shared line buffer, so it must leave it empty for the next line.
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
            // Text that a form feed cuts off without an LF is still a row; a form feed at the
            // start of a line adds none.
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
    // A spool that ends without LF or form feed still shows its last line and page.
    if (!line.empty())
        page.push_back(end_line());
    if (!page.empty())
        pages.push_back(page);
    for (Grid& g : pages) {
        g.resize(static_cast<size_t>(line_printer_page_lines));
        // Blank rows at the foot are cut because grid_of_pdf knows of no row below the last word,
        // and the two grids are compared for equality. A blank page stays in the list as an empty
        // Grid.
        while (!g.empty() && g.back().empty())
            g.pop_back();
    }
    return pages;
}

namespace {

std::string unescape_html(std::string s)
{
    // &amp; comes last: "&amp;lt;" stands for the text "&lt;", and replacing the ampersand first
    // would turn it into "<".
    const std::pair<const char*, const char*> entities[] = {{"&lt;", "<"},   {"&gt;", ">"},  {"&quot;", "\""},
                                                            {"&apos;", "'"}, {"&#39;", "'"}, {"&amp;", "&"}};
    for (const auto& e : entities) {
        size_t at;
        while ((at = s.find(e.first)) != std::string::npos)
            s.replace(at, std::strlen(e.first), e.second);
    }
    return s;
}

}  // namespace

std::vector<Grid> grid_of_pdf(const std::string& pdf)
{
    const std::string xml = run_tool("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
    std::vector<Grid> pages;
    // A match is either the start of a page or a word with its xMin, yMin, yMax and text as groups
    // 1 to 4. A page's tag comes before its words, so pages.back() exists when a word is placed.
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
        // The left edge is rounded, so 35.9 / 7.2 = 4.99 still gives column 5. The row is cut down
        // from the word's middle, which lies well inside it: yMin 24.5 and yMax 35.5 give 30 / 12
        // = 2.5, row 2.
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
        // Fills the gap up to the word's column: after "ab", a word at column 5 gets three blanks.
        // This needs the words of a row to come from left to right.
        if (have < column)
            g[row].append(column - have, ' ');
        g[row] += word;
    }
    for (Grid& g : pages)
        while (!g.empty() && g.back().empty())
            g.pop_back();
    return pages;
}

std::vector<std::vector<std::string>> layout_text(const std::string& pdf)
{
    std::vector<std::vector<std::string>> pages;
    std::vector<std::string> texts = split(run_tool("pdftotext -layout -fixed 7.2 '" + pdf + "' - 2>/dev/null"), '\f');
    // If the tool printed nothing, split still gave one empty part to take away, and the result
    // has no pages.
    texts.pop_back();  // after the last page's form feed
    for (const std::string& text : texts) {
        pages.emplace_back();
        for (const std::string& line : split(text, '\n'))
            if (!trim_right(line).empty())
                pages.back().push_back(trim_right(line));
    }
    return pages;
}

// The page counts from 0 and must exist; expect_pdf_of_spool compares the page counts before it
// asks.
std::vector<std::string> text_lines(const std::vector<Grid>& pages, size_t page)
{
    std::vector<std::string> out;
    for (const std::string& row : pages[page])
        if (!row.empty())
            out.push_back(row);
    return out;
}

std::string pdfinfo_page_size(Paper paper)
{
    // Compared as a whole with pdfinfo's own wording, so digits and the name in brackets must
    // match exactly.
    return paper == paper_a4 ? "595.276 x 841.89 pts (A4)" : "612 x 792 pts (letter)";
}

void expect_pdf_of_spool(const std::string& pdf, const std::string& spool, size_t pages, Paper paper, bool bold_font)
{
    const std::vector<Grid> want = paper_of(spool);
    // A failed ASSERT returns from this function only, and the calling test goes on. The size
    // checks are ASSERTs because the loop below indexes both lists by page.
    ASSERT_EQ(want.size(), pages) << "the test's own reading of the spool";
    EXPECT_EQ(pdfinfo_field(pdf, "Pages"), std::to_string(pages));
    EXPECT_EQ(pdfinfo_field(pdf, "Page size"), pdfinfo_page_size(paper));
    // Every character at its line and column.
    EXPECT_EQ(grid_of_pdf(pdf), want);
    // And the text as pdftotext -layout lays it out.
    std::vector<std::vector<std::string>> text = layout_text(pdf);
    ASSERT_EQ(text.size(), want.size());
    for (size_t p = 0; p < want.size(); p++)
        EXPECT_EQ(text[p], text_lines(want, p)) << "page " << p + 1;
    const std::string fonts = run_tool("pdffonts '" + pdf + "' 2>/dev/null");
    EXPECT_NE(fonts.find("DejaVuSansMono"), std::string::npos) << fonts;
    EXPECT_EQ(fonts.find("Bold") != std::string::npos, bold_font) << fonts;
}

std::string pdfinfo_field(const std::string& pdf, const std::string& field)
{
    std::smatch m;
    const std::string info = run_tool("pdfinfo '" + pdf + "' 2>/dev/null");
    // The field name becomes part of the regular expression, and the first match counts. For
    // "Pages" the blanks after the colon are skipped and the rest of the line is returned.
    if (std::regex_search(info, m, std::regex(field + ": *([^\n]*)")))
        return m.str(1);
    return "";
}

Lines numbered(int n)
{
    Lines lines;
    for (int i = 1; i <= n; i++)
        lines.push_back("Line " + std::to_string(i) + " of the printed text.");
    return lines;
}

// The settings functions are only stored here and write to the program's global settings when
// called, so each needs the defaults in force beforehand. The documents are built at once.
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
                     // The lambda is called on the spot, by the () after its body, and gives the
                     // document; the settings above it stay a function.
                     Lines d = numbered(10);
                     d.push_back("\fAfter the break");
                     d.push_back("and one more line");
                     return d;
                 }(),
                 1, 2, false});
    l.push_back({"no pagination: form feeds at the breaks, pause marks for single sheets skipped",
                 [] {
                     // The two form feeds in this document part it into the three sheets expected.
                     setup.body_lines = 0;
                     setup.sheet_wait = 1;
                 },
                 {"First sheet", "", "\fSecond sheet", "\f", "Fourth... no, third sheet"},
                 1,
                 3,
                 false});
    l.push_back({"bold words by striking three times",
                 [] { document_typestyle = Typestyle::bold; },
                 {"Plain start, then " + styled("bold words") + " and plain again.", styled("All bold"), "plain"},
                 1,
                 1,
                 true});
    l.push_back({"underline by underscores, a styled blank among them",
                 [] { document_typestyle = Typestyle::underline; },
                 {"Some " + styled("underlined text") + " here."},
                 1,
                 1,
                 false});
    // Each copy of the 70 lines takes two pages, which makes six for the three.
    l.push_back({"three copies of a layout with a footer: every copy full pages",
                 [] { std::strcpy(setup.footer_text, "Footer \x15"); }, numbered(70), 3, 6, false});
    l.push_back({"triple spacing: pages of 64 lines run on as on a line printer", [] { setup.line_spacing = 3; },
                 numbered(40), 1, 3, false});
    l.push_back({"A4 paper keeps the grid", [] { std::strcpy(setup.header_text, "On A4"); }, numbered(5), 1, 1, false,
                 paper_a4});
    return l;
}
