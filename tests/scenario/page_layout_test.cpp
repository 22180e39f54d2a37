// The PAGE menu and its HEADER, FOOTER and LINE SPACING menus, run through
// the main loop: prompts and messages, the settings they change, which of
// them mark the document as changed, forced page breaks, and the page-end
// preview agreeing with the printed pages.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "files/background_print.h"
#include "files/print_preparation.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "text/line_store.h"

namespace {

// Numbering starts at 1, so numbered(3) gives L1, L2, L3 and the text of a line tells its place in
// the document. An n of zero gives an empty list.
Lines numbered(int n)
{
    Lines lines;
    for (int i = 1; i <= n; i++)
        lines.push_back(std::string("L").append(std::to_string(i)));
    return lines;
}

// Runs the keys through the main loop from the state after start-up.
ScenarioResult run(const std::string& keys)
{
    scenario_queue(keys);
    // Settings and document carry over from one run to the next within a test; scenario_start puts
    // them back. An open prompt is not continued, so the callers type the whole menu path again
    // each time.
    return scenario_run_loop();
}

std::string message_row(const ScenarioResult& r)
{
    // rows[] counts from 0, so 24 is the bottom row of the 25. Whatever stands from column 70 on
    // is left out of the comparison.
    return trimmed(r.rows[24].substr(0, 70));
}

}  // namespace

TEST(PageMenu, ReachedFromTheAppearMenu)
{
    ScenarioResult r = run_scenario({}, "<Esc>AP");
    EXPECT_EQ(message_row(r), "PAGE: Break Footer Header Indent Length Preview Spacing Wait");
}

// The text lines are what remains of the page after four gaps of 2 lines, one header line and one
// footer line. 66 - 8 - 2 gives the 56 of the Esc case, 60 gives 50 and 11 gives 1. A length of 10
// leaves nothing, which counts as no pagination.
TEST(PageLength, PromptsAndResults)
{
    struct Case {
        const char* keys;
        const char* shown;  // the message line afterwards
        int body_lines;
        bool modified;
    } cases[] = {
        {"60<Enter>", "Page length set to 60 lines", 50, true},
        {"11<Enter>", "Page length set to 11 lines", 1, true},
        {"10<Enter>", "No pagination", 0, true},  // not more than the gaps and the two lines
        {"0<Enter>", "No pagination", 0, true},
        {"<Enter>", "No pagination", 0, true},
        {"6<Esc>", "", 56, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        // A fresh start for each row brings back 66 lines and the unchanged mark, so the rows do
        // not depend on their order.
        scenario_start();
        ScenarioResult r = run("<Esc>APL");
        EXPECT_EQ(message_row(r), "Page length <66 lines>:");
        r = run(std::string("<Esc>APL").append(c.keys));
        EXPECT_EQ(message_row(r), c.shown);
        // The unary plus hands the check a promoted copy of the field, so a byte-sized one is
        // compared and printed as a number and not as a character.
        EXPECT_EQ(+setup.body_lines, c.body_lines);
        EXPECT_EQ(document_modified, c.modified);
    }
}

TEST(PageGaps, TheTextLinesGiveWay)
{
    scenario_start();
    ScenarioResult r = run("<Esc>APHA");
    EXPECT_EQ(message_row(r), "Lines between top of page and header <2>:");
    run("<Esc>APHA5<Enter>");
    EXPECT_EQ(+setup.header_above, 5);
    // The gap grew from 2 to 5, so the text loses 3 of its 56 lines. The page length itself must
    // stay at 66, which the next prompt shows.
    EXPECT_EQ(+setup.body_lines, 53);
    EXPECT_FALSE(document_modified);
    r = run("<Esc>APL");
    EXPECT_EQ(message_row(r), "Page length <66 lines>:");
    run("<Esc>");

    struct Prompt {
        const char* keys;
        const char* text;
        // Lambdas without captures convert to plain function pointers. The field is read when the
        // pointer is called, after the keys have run, not when the table is built.
        int (*field)();
    } prompts[] = {
        {"<Esc>APHB", "Lines between header and first line of text <2>:", [] { return +setup.header_below; }},
        {"<Esc>APFA", "Lines between last line of text and footer <2>:", [] { return +setup.footer_above; }},
        {"<Esc>APFB", "Lines between footer and bottom of page <2>:", [] { return +setup.footer_below; }},
    };
    for (const Prompt& p : prompts) {
        SCOPED_TRACE(p.keys);
        r = run(p.keys);
        EXPECT_EQ(message_row(r), p.text);
        run(std::string(p.keys).append("3<Enter>"));
        EXPECT_EQ(p.field(), 3);
    }
    // Each of the three gaps went from 2 to 3, which takes 53 down to 50.
    EXPECT_EQ(+setup.body_lines, 50);
    EXPECT_FALSE(document_modified);
}

TEST(PageGaps, ZeroEmptyAndEscLeaveTheGap)
{
    // The last answer ends without Enter: the first Bksp removes the 4 and the second meets an
    // empty field. Zero is no valid gap here, while for the page length it turns pagination off.
    for (const char* answer : {"0<Enter>", "<Enter>", "<Esc>", "4<Bksp><Bksp>"}) {
        SCOPED_TRACE(answer);
        scenario_start();
        run(std::string("<Esc>APFA").append(answer));
        EXPECT_EQ(+setup.footer_above, 2);
        EXPECT_EQ(+setup.body_lines, 56);
    }
}

TEST(PageGaps, LoweringAGapWithoutPaginationTurnsItBackOn)
{
    scenario_start();
    run("<Esc>APL10<Enter>");
    ASSERT_EQ(+setup.body_lines, 0);
    // The length of 10 is still remembered although no text line fitted. With this gap at 1 the
    // gaps and the two lines take 9, which leaves one line for text.
    run("<Esc>APHB1<Enter>");
    EXPECT_EQ(+setup.header_below, 1);
    EXPECT_EQ(+setup.body_lines, 1);
}

TEST(PageText, TitleAtTheRightAndInputAtTheLeft)
{
    scenario_start();
    ScenarioResult r = run("<Esc>APHT");
    // The Esc character of the title shows as its arrow glyph.
    EXPECT_EQ(r.rows[24].substr(66, 13), "\x1b Header Text");
    // The cursor position counts from 1 and rows[] from 0, so row 25 is rows[24], the row just
    // checked.
    EXPECT_EQ(r.cursor_row, 25);
    EXPECT_EQ(r.cursor_column, 1);
    // PgDn enters the character that stands for the page number, shown as \x15. PgUp enters the
    // same one, as the footer below shows.
    r = run("<Esc>APHTPage <PgDn>");
    EXPECT_EQ(r.rows[24].substr(0, 6), "Page \x15");
    run("<Esc>APHTPage <PgDn><Enter>");
    EXPECT_STREQ(setup.header_text, "Page \x15");
    EXPECT_FALSE(document_modified);

    r = run("<Esc>APFT");
    EXPECT_EQ(r.rows[24].substr(66, 13), "\x1b Footer Text");
    run("<Esc>APFT- <PgUp> -<Enter>");
    EXPECT_STREQ(setup.footer_text, "- \x15 -");
}

TEST(PageText, EscKeepsAndEmptyClears)
{
    scenario_start();
    run("<Esc>APHTabc<Enter>");
    run("<Esc>APHTxyz<Esc>");
    EXPECT_STREQ(setup.header_text, "abc");
    // The input field starts out empty and not with the old text, so Enter alone stores an empty
    // header.
    run("<Esc>APHT<Enter>");
    EXPECT_STREQ(setup.header_text, "");
}

TEST(PageText, EightyCharactersAtMost)
{
    scenario_start();
    ScenarioResult r = run("<Esc>APHT" + std::string(85, 'x') + "<Enter>");
    // The first 80 characters are kept and each of the 5 that no longer fit rings the bell once.
    EXPECT_EQ(std::string(setup.header_text), std::string(80, 'x'));
    EXPECT_EQ(r.bells, 5);
}

TEST(PageText, HeaderPageNumberPrints)
{
    scenario_start();
    std::strcpy(setup.print_device, "out.prn");
    run("<Esc>APL11<Enter>");  // one text line a page
    run("<Esc>APHTPage <PgDn><Enter>");
    // With one text line a page, line n lands on page n, so 12 lines also reach a page number of
    // two digits.
    replace_document(numbered(12));
    ASSERT_EQ(prepare_printing(), 1);
    std::string spool = read_file(spool_file_name);
    // The \x15 has become 12. Three newlines follow: one ends the header line and two are the gap
    // below it. Header and text both get the indent of 8 blanks.
    EXPECT_NE(spool.find("\n        Page 12\n\n\n        L12\n"), std::string::npos);
    end_printing();
}

// A question about saving would hold up the Q and leave exited false.
TEST(PageText, ChangingOnlyTheTextsDoesNotAskToSave)
{
    ScenarioResult r = run_scenario({}, "<Esc>APHTtop<Enter><Esc>APFTbottom<Enter><Esc>APHA3<Enter><Esc>Q");
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_status, 0);
}

// The mark does not tell whether a value changed: a cancelled Spacing or Wait menu still sets it,
// a cancelled Indent or Length prompt does not, and gaps and texts leave it alone even when they
// are stored.
TEST(PageSettings, WhichOnesMarkTheDocumentChanged)
{
    struct Case {
        const char* keys;
        bool modified;
    } cases[] = {
        {"<Esc>API4<Enter>", true},   {"<Esc>APL60<Enter>", true},  {"<Esc>APP", true},       {"<Esc>APSD", true},
        {"<Esc>APS<Esc>", true},  // even when the menu is cancelled
        {"<Esc>APWY", true},          {"<Esc>APW<Esc>", true},      {"<Esc>API<Esc>", false}, {"<Esc>APL<Esc>", false},
        {"<Esc>APHA5<Enter>", false}, {"<Esc>APFTx<Enter>", false}, {"<Esc>AP<Esc>", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        scenario_start();
        run(c.keys);
        EXPECT_EQ(document_modified, c.modified);
    }
}

TEST(PageIndent, PromptAndMessage)
{
    scenario_start();
    ScenarioResult r = run("<Esc>API");
    EXPECT_EQ(message_row(r), "Indent column for printing <8>:");
    r = run("<Esc>API12<Enter>");
    EXPECT_EQ(message_row(r), "Indent column for printing set to 12");
    EXPECT_EQ(+setup.page_indent, 12);
    // Unlike a gap, the indent takes 0 as a valid answer. The cancelled 7 after it must then leave
    // that 0 in place.
    run("<Esc>API0<Enter>");
    EXPECT_EQ(+setup.page_indent, 0);
    run("<Esc>API7<Esc>");
    EXPECT_EQ(+setup.page_indent, 0);
}

TEST(PageSpacing, MenuChoices)
{
    scenario_start();
    ScenarioResult r = run("<Esc>APS");
    EXPECT_EQ(message_row(r), "LINE SPACING: Single Double Triple");
    // These cases build on one another, as nothing is reset between them: Esc is expected to leave
    // the 3 that Triple has just set.
    struct Case {
        const char* keys;
        int spacing;
    } cases[] = {{"<Esc>APSD", 2}, {"<Esc>APST", 3}, {"<Esc>APS<Esc>", 3}, {"<Esc>APSS", 1}};
    for (const Case& c : cases) {
        run(c.keys);
        EXPECT_EQ(+setup.line_spacing, c.spacing) << c.keys;
    }
}

TEST(PageWait, YesNoAndEsc)
{
    scenario_start();
    ScenarioResult r = run("<Esc>APW");
    EXPECT_EQ(message_row(r), "Wait between single sheets? Yes No");
    run("<Esc>APWY");
    EXPECT_EQ(+setup.sheet_wait, 1);
    run("<Esc>APW<Esc>");
    EXPECT_EQ(+setup.sheet_wait, 1);
    run("<Esc>APWN");
    EXPECT_EQ(+setup.sheet_wait, 0);
}

TEST(PageBreak, FormFeedFirstAndTheSectionSign)
{
    scenario_start();
    replace_document({"one", "two"});
    // The cursor is inside "two" when the break is made, yet the form feed goes to the start of
    // the line. The screen column stays 2, so the cursor now stands on the t and no longer on the
    // w.
    ScenarioResult r = run("<Down><Right><Esc>APB");
    EXPECT_EQ(document_lines(), (Lines{"one", "\ftwo"}));
    EXPECT_EQ(r.rows[1].substr(0, 4), "\x15two");
    EXPECT_EQ(r.cursor_row, 2);
    EXPECT_EQ(r.cursor_column, 2) << "the cursor stays where it was";
    EXPECT_EQ(trimmed(r.rows[24].substr(0, 60)), "");

    std::strcpy(setup.print_device, "out.prn");
    ASSERT_EQ(prepare_printing(), 1);
    // Five newlines open each page: two above the header, the empty header line and two below it.
    // The form feed ends a page directly, without blank lines to fill it up, and the last page
    // gets one too.
    EXPECT_EQ(read_file(spool_file_name), "\n\n\n\n\n        one\n\f\n\n\n\n\n        two\n\f");
    end_printing();
}

TEST(PageBreak, AFullLineGetsNone)
{
    scenario_start();
    // The form feed would be the 256th character of the line, so the command has to leave the text
    // as it is.
    replace_document({std::string(255, 'x')});
    run("<Esc>APB");
    EXPECT_EQ(document_lines(), (Lines{std::string(255, 'x')}));
}

TEST(PagePreview, MarksAgreeWithThePrintedPages)
{
    scenario_start();
    std::strcpy(setup.print_device, "out.prn");
    replace_document(numbered(22));
    // 20 lines a page: 10 body lines, 5 text lines at double spacing.
    run("<Esc>APL20<Enter><Esc>APSD");
    ScenarioResult r = run("<Esc>APP");
    ASSERT_EQ(+setup.page_preview, 1);
    for (int line = 1; line <= 22; line++) {
        SCOPED_TRACE(line);
        const std::string& row = r.rows[line - 1];
        std::string text = std::string("L").append(std::to_string(line));
        EXPECT_EQ(row.substr(0, text.size()), text);
        bool marked = line % 5 == 0;
        EXPECT_EQ(row[40] == '_', marked);
        if (marked) {
            EXPECT_EQ(row.substr(75, 3), std::string("_").append(std::to_string(line / 5)).append("_"));
        }
    }

    ASSERT_EQ(prepare_printing(), 1);
    std::string spool = read_file(spool_file_name);
    // Each page: the header block, five text lines, the footer block.
    const std::string block = "\n\n\n\n\n";
    std::string expected = block;
    for (int line = 1; line <= 22; line++) {
        // Double spacing gives each text line a second newline, so five of them fill the 10 body
        // lines.
        expected.append("        L").append(std::to_string(line)).append("\n\n");
        if (line % 5 == 0)
            expected += block + block;
    }
    expected += "\f";
    EXPECT_EQ(spool, expected);
    end_printing();

    r = run("<Esc>APP");
    EXPECT_EQ(+setup.page_preview, 0);
    EXPECT_EQ(r.rows[4].substr(0, 4), "L5  ");
    EXPECT_NE(r.rows[4][40], '_');
}

TEST(PagePreview, BreakMarksTheLineBefore)
{
    scenario_start();
    replace_document({"a", "b", "c"});
    run("<Esc>APP");
    ScenarioResult r = run("<Down><Esc>APB");
    EXPECT_EQ(r.rows[0][40], '_');
    EXPECT_EQ(r.rows[0].substr(75, 3), "_1_");
    // The literal is split because b is a hex digit and would be taken as part of the \x15 escape.
    EXPECT_EQ(r.rows[1].substr(0, 2), "\x15"
                                      "b");
}

TEST(PagePreview, BreakMovesTheMarksBelowIt)
{
    scenario_start();
    replace_document(numbered(12));
    // 13 lines a page: 3 text lines.
    run("<Esc>APL13<Enter><Esc>APP");
    ScenarioResult r = run("<Down><Esc>APB");
    // Pages now hold L1 | L2 L3 L4 | L5 L6 L7 | ...
    for (int line = 1; line <= 12; line++) {
        SCOPED_TRACE(line);
        bool marked = line == 1 || (line >= 4 && (line - 4) % 3 == 0);
        EXPECT_EQ(r.rows[line - 1][60] == '_', marked);
    }
    EXPECT_EQ(r.rows[3].substr(75, 3), "_2_");
    EXPECT_EQ(r.rows[6].substr(75, 3), "_3_");
    EXPECT_EQ(r.cursor_row, 2);
    EXPECT_EQ(r.cursor_column, 1);
}
