// The paper of a PDF printout: locale, /etc/papersize, Letter.
#include "files/paper_size.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>

namespace {

// Checks how a paper is chosen from locale names, a sheet size in millimetres and the text of a
// papersize file, and how large that paper is in points. The table rows go straight to
// choose_paper, so they depend on neither the environment nor the disk. The last test comes in
// from the other side: it arranges real variables and a real file, lets paper_sources_from_system
// gather them, and passes the result to the same choose_paper.
struct PaperCase {
    const char* name;
    // Rows fill this by position: LC_ALL, LC_PAPER, LANG, the locale's width and height, then the
    // file's text. A null pointer stands for an absent variable or file, 0 by 0 for a locale that
    // gave no size.
    PaperSources sources;
    Paper want;
};

// Whole millimetres: Letter is 215.9 by 279.4 mm, which rounds to 216 by 279.
constexpr int a4_w = 210, a4_h = 297, letter_w = 216, letter_h = 279;

const PaperCase paper_cases[] = {
    {"nothing at all: Letter", {nullptr, nullptr, nullptr, 0, 0, nullptr}, paper_letter},
    {"LC_PAPER chooses A4", {nullptr, "de_DE.UTF-8", nullptr, a4_w, a4_h, nullptr}, paper_a4},
    {"LC_PAPER chooses Letter over the file",
     {nullptr, "en_US.UTF-8", nullptr, letter_w, letter_h, "a4\n"},
     paper_letter},
    {"LC_ALL chooses A4 over the file", {"fr_FR.UTF-8", nullptr, nullptr, a4_w, a4_h, "letter\n"}, paper_a4},
    {"LC_ALL=C overrides LC_PAPER: the file decides",
     {"C", "de_DE.UTF-8", nullptr, a4_w, a4_h, "letter\n"},
     paper_letter},
    {"an empty LC_ALL counts as unset", {"", "de_DE.UTF-8", nullptr, a4_w, a4_h, "letter\n"}, paper_a4},
    {"the C locale's paper is not a choice", {nullptr, nullptr, "C.UTF-8", a4_w, a4_h, nullptr}, paper_letter},
    {"POSIX neither", {"POSIX", nullptr, nullptr, a4_w, a4_h, nullptr}, paper_letter},
    {"the file comes before LANG", {nullptr, nullptr, "en_US.UTF-8", letter_w, letter_h, "a4\n"}, paper_a4},
    {"LANG without a file", {nullptr, nullptr, "de_DE.UTF-8", a4_w, a4_h, nullptr}, paper_a4},
    {"a locale that could not be loaded gives no size", {nullptr, "xx_XX.UTF-8", nullptr, 0, 0, "a4\n"}, paper_a4},
    {"a locale with another paper is passed over", {nullptr, "xx_XX", nullptr, 216, 356, "a4\n"}, paper_a4},
    {"the file: comments and blanks before the name, any case",
     {nullptr, nullptr, nullptr, 0, 0, "# set by paperconfig\n\n   A4  \n"},
     paper_a4},
    {"the file names another paper: Letter", {nullptr, nullptr, nullptr, 0, 0, "legal\n"}, paper_letter},
    {"the file's other paper passes to LANG", {nullptr, nullptr, "de_DE", a4_w, a4_h, "a3\n"}, paper_a4},
    {"an empty file", {nullptr, nullptr, nullptr, 0, 0, ""}, paper_letter},
    {"a4 must be the whole word", {nullptr, nullptr, nullptr, 0, 0, "a4x\n"}, paper_letter},
};

}  // namespace

TEST(PaperSize, ChoiceFromLocaleAndFile)
{
    for (const PaperCase& c : paper_cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(choose_paper(c.sources), c.want);
    }
}

TEST(PaperSize, SheetSizesInPoints)
{
    // A point is 1/72 inch, so 8.5 by 11 inches gives exactly 612 by 792.
    EXPECT_DOUBLE_EQ(paper_dimensions(paper_letter).width_pt, 612.0);
    EXPECT_DOUBLE_EQ(paper_dimensions(paper_letter).height_pt, 792.0);
    // 210 / 25.4 * 72 is 595.2756 and so on, hence a tolerance instead of equality.
    EXPECT_NEAR(paper_dimensions(paper_a4).width_pt, 595.276, 0.001);
    EXPECT_NEAR(paper_dimensions(paper_a4).height_pt, 841.89, 0.001);
}

TEST(PaperSize, SourcesFromTheSystem)
{
    // With no locale variables the file decides; the program's own locale
    // is not touched.
    unsetenv("LC_ALL");
    unsetenv("LC_PAPER");
    unsetenv("LANG");
    // mkdtemp writes the final name over the X's, so this has to be a writable array.
    char dir[] = "/tmp/quillet-paper-XXXXXX";
    ASSERT_NE(mkdtemp(dir), nullptr);
    const std::string path = std::string(dir) + "/papersize";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before it is read below.
    std::ofstream(path) << "a4\n";
    char text[64];
    PaperSources s = paper_sources_from_system(path.c_str(), text, sizeof text);
    EXPECT_EQ(s.lc_all, nullptr);
    ASSERT_NE(s.papersize_file, nullptr);
    EXPECT_STREQ(s.papersize_file, "a4\n");
    EXPECT_EQ(choose_paper(s), paper_a4);
    unlink(path.c_str());
    s = paper_sources_from_system(path.c_str(), text, sizeof text);
    EXPECT_EQ(s.papersize_file, nullptr) << "a missing file";
    EXPECT_EQ(choose_paper(s), paper_letter);
    rmdir(dir);
}
