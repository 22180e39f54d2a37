// Find, Change All and Some, and Go To Line, through the SEARCH menu; the
// matching rule; Esc during Change All; replacements taking the typestyle of
// the text they replace; lines cut at 255 characters.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "commands/search.h"
#include "platform/headless_backend.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/cursor_movement.h"
#include "text/line_store.h"
#include "text/memory_pool.h"

namespace {

ScenarioOptions with_document(const std::string& bytes)
{
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    write_file(o.directory + "/doc.txt", bytes);
    o.args = {"doc.txt"};
    return o;
}

long cursor_line_number()
{
    return line_number(cursor_line);
}

}  // namespace

TEST(Search, MatchingRule)
{
    struct Case {
        const char* pattern;
        std::string text;
        int result;
    } cases[] = {
        {"the", "The", 0},
        {"the", "THE", 0},
        {"the", "xthe", 1},
        {"The", "the", -1},
        {"The", "a The", 2},
        {"ThE", "THe", -1},
        {"The", "THE", 0},  // only the capital T must match exactly
        {"bold", styled("bold"), 0},
        {"b d", "ab" + styled(" ") + "d", 1},
        {"\xe2", "b", -1},
        {"\xe2", "\xe2", -1},
        {"abc", "xab", -1},
        {"1.0", "v1.09", 1},
        {"A", "a", -1},
        {"x", "", -1},
    };
    for (const Case& c : cases) {
        Char text[max_line_length + 1];
        set_chars(text, c.text);
        const LineView view{text, nullptr, text_length(text)};
        EXPECT_EQ(match_in_line(search_pattern(c.pattern), view, 0), c.result) << c.pattern << " in " << c.text;
    }
}

TEST(Search, FindStepsThroughTheDocument)
{
    ScenarioOptions o = with_document("The cat\r\nsplit th\r\ne end\r\nthe THE\r\n");
    ScenarioResult r = run_scenario(o, "<Esc>SFthe<Enter>");
    // The occurrence under the cursor is skipped; one split across lines is not found.
    EXPECT_EQ(cursor_line_number(), 4);
    EXPECT_EQ(cursor_column, 0);
    scenario_queue("<Esc>SF<Enter>");
    r = scenario_run_loop();
    EXPECT_EQ(cursor_line_number(), 4);
    EXPECT_EQ(cursor_column, 4) << "Enter alone looks for the remembered string";
    scenario_queue("<Esc>SF<Enter>");
    r = scenario_run_loop();
    EXPECT_EQ(r.rows[24].substr(0, 11), " Not found ");
    EXPECT_EQ(cursor_column, 4);
}

TEST(Search, FindCaseAndTypestyle)
{
    ScenarioOptions o = with_document("the\r\nx \\<Bold\\> The\r\n");
    run_scenario(o, "<Esc>SFThe<Enter>");
    EXPECT_EQ(cursor_line_number(), 2);
    EXPECT_EQ(cursor_column, 7);
    run_scenario(with_document("the\r\nx \\<Bold\\> The\r\n"), "<Esc>SFbold<Enter>");
    EXPECT_EQ(cursor_line_number(), 2);
    EXPECT_EQ(cursor_column, 2);
}

TEST(Search, FindWithNothingRemembered)
{
    ScenarioOptions o = with_document("abc\r\nabc\r\n");
    ScenarioResult r = run_scenario(o, "<Esc>SF<Enter>");
    EXPECT_EQ(cursor_line_number(), 1);
    EXPECT_EQ(cursor_column, 0);
    EXPECT_EQ(r.rows[24].substr(0, 11), std::string(11, ' '));

    // The only occurrence at the cursor is not found; Change from there replaces it.
    o = with_document("abc\r\n");
    r = run_scenario(o, "<Esc>SFabc<Enter>");
    EXPECT_EQ(r.rows[24].substr(0, 11), " Not found ");
    scenario_queue("<Esc>SCAabc<Enter>x<Enter>");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), (Lines{"x", ""}));
}

// The search prompts take characters beyond ASCII whole, in UTF-8, and
// Find with Enter alone offers them again.
TEST(Search, PromptsTakeCharactersBeyondAscii)
{
    ScenarioOptions o = with_document("abc\r\n");
    ScenarioResult r = run_scenario(o, "<Esc>SFcaf\xC3\xA9");
    EXPECT_EQ(r.rows[24].substr(0, 23), "String to Find: caf\xC3\xA9  ");
    r = run_scenario(o, "<Esc>SFcaf\xC3\xA9<Bksp>\xC3\xA9<Enter>");
    EXPECT_STREQ(remembered_string, "caf\xC3\xA9");
    EXPECT_EQ(r.rows[24].substr(0, 11), " Not found ");
    // Typed in a document, the character is found where it is.
    run_scenario({}, "le caf\xC3\xA9<C-Home><Esc>SF\xC3\xA9<Enter>");
    EXPECT_EQ(document_lines()[0], "le caf\xC3\xA9");
    EXPECT_EQ(cursor_column, 6);
    r = run_scenario(o, "<Esc>SCA\xE4\xB8\xAD<Enter>\xF0\x9F\x98\x80");
    EXPECT_STREQ(remembered_string, "\xE4\xB8\xAD");
    EXPECT_EQ(r.rows[24].substr(0, 16), "Change To: \xF0\x9F\x98\x80 ");
}

TEST(Search, ChangeAll)
{
    // Change All reads keys typed ahead (Esc stops it), so each one ends
    // its script.
    ScenarioOptions o = with_document("banana\r\nBANANA\r\n");
    ScenarioResult r = run_scenario(o, "<Esc>SCAa<Enter>aa<Enter>");
    EXPECT_EQ(document_lines(), (Lines{"baanaanaa", "BaaNaaNaa", ""})) << "inserted text is not matched again";
    // The window shows each line as its last replacement left it.
    EXPECT_EQ(r.rows[0].substr(0, 10), "baanaanaa ");
    EXPECT_EQ(r.rows[1].substr(0, 10), "BaaNaaNaa ");
    EXPECT_TRUE(document_modified);
    EXPECT_EQ(cursor_line_number(), 1);
    EXPECT_EQ(cursor_column, 0) << "the cursor stays";

    // An empty To deletes; the last Change To string is what Find remembers.
    scenario_queue("<Esc>SCAn<Enter><Enter>");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), (Lines{"baaaaaa", "Baaaaaa", ""}));
    scenario_queue("<Esc>SCAaaa<Enter>q<Enter>");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), (Lines{"bqq", "Bqq", ""}));
    EXPECT_STREQ(remembered_string, "q");
    scenario_queue("<Esc>SF<Enter>");
    scenario_run_loop();
    EXPECT_EQ(cursor_column, 1);
    EXPECT_EQ(cursor_line_number(), 1);

    // An empty From finds nothing.
    scenario_queue("<Esc>SCA<Enter>z<Enter>");
    scenario_run_loop();
    EXPECT_EQ(document_lines(), (Lines{"bqq", "Bqq", ""}));
}

// Change All draws the lines it changes inside the window (their row is
// looked up once a line, not once a change), from the cursor's line on,
// with lines above the window, above the cursor and below the window.
TEST(Search, ChangeAllDrawsTheWindowsLinesWithTheWindowInTheMiddle)
{
    std::string document;
    for (int i = 1; i <= 60; i++)
        document += "line " + std::to_string(i) + " a a\r\n";
    run_scenario(with_document(document), "<PgDn><Down><Down>");
    const int from = cursor_line_number();
    ASSERT_GT(from, 3) << "the window moved down";
    scenario_queue("<Esc>SCAa<Enter>bb<Enter>");
    ScenarioResult r = scenario_run_loop();
    auto line = [&](int i) { return "line " + std::to_string(i) + (i < from ? " a a" : " bb bb"); };
    ASSERT_EQ(document_lines().size(), 61u);
    for (int i = 1; i <= 60; i++)
        EXPECT_EQ(document_lines()[static_cast<size_t>(i - 1)], line(i)) << "Change All goes from the cursor on";
    const int top = std::stoi(r.rows[0].substr(5, 2));
    ASSERT_LT(top, from) << "the window shows lines above the first one changed";
    for (int row = 0; row < 24 && top + row <= 60; row++)
        EXPECT_EQ(trimmed(r.rows[static_cast<size_t>(row)]), line(top + row)) << row;
}

TEST(Search, ChangeSomeAsksForEachMatch)
{
    ScenarioOptions o = with_document("a a a\r\n");
    ScenarioResult r = run_scenario(o, "<Esc>SCSa<Enter>b<Enter>");
    EXPECT_EQ(r.rows[24].substr(0, 19), "Replace it? Yes No ");
    EXPECT_EQ(r.attributes[0][0], 0x70) << "the match is shown in reverse video";
    EXPECT_EQ(r.attributes[0][2], 0x07);

    o = with_document("a a a\r\n");
    run_scenario(o, "<Esc>SCSa<Enter>b<Enter>YN<Enter>");
    EXPECT_EQ(document_lines(), (Lines{"b a b", ""}));
    EXPECT_EQ(cursor_column, 4) << "the cursor stays at the last match shown";

    // Esc stops; the earlier replacements stay.
    o = with_document("a a a\r\n");
    r = run_scenario(o, "<Esc>SCSa<Enter>b<Enter>Y<Esc>");
    EXPECT_EQ(document_lines(), (Lines{"b a a", ""}));
    EXPECT_EQ(cursor_column, 2);
    EXPECT_EQ(r.attributes[0][2], 0x07) << "the match is drawn normally again";
}

// The match is shown in reverse video where the window has it: after wide
// characters, its screen columns are not its text columns.
TEST(Search, MatchAfterWideCharactersIsShownInItsColumns)
{
    scenario_start();
    use_document({"\xE4\xB8\xAD\xE6\x96\x87 ab \xE4\xB8\xAD"}, 0, 0, 0, true, true);
    show_match(first_line, 3, 2, true);  // "ab": screen columns 6 and 7
    show_match(first_line, 6, 1, true);  // the last wide character: 9 and 10
    const ScenarioResult r = scenario_snapshot();
    EXPECT_EQ(r.rows[0].substr(0, 14), "\xE4\xB8\xAD\xE6\x96\x87 ab \xE4\xB8\xAD ");
    std::string reversed;
    for (int c = 0; c < 11; c++)
        reversed += r.attributes[0][c] == 0x70 ? 'r' : '.';
    EXPECT_EQ(reversed, ".....rr.rr.");
}

TEST(Search, EscapeStopsChangeAll)
{
    ScenarioOptions o = with_document("a a a\r\n");
    run_scenario(o, "");
    // A key waiting before the first replacement is thrown away; Esc waiting
    // before the second stops the change there.
    scenario_queue("x<Esc>");
    change_from(0, first_line, 0, "a", "b");
    EXPECT_EQ(document_lines(), (Lines{"b a a", ""}));
    EXPECT_STREQ(pending_message, "Escape detected -- no more changes made.");
}

TEST(Search, ReplacementTakesTheTypestyleOfTheMatch)
{
    ScenarioOptions o = with_document("\\{ab cd\\} ef\r\n");
    run_scenario(o, "<Esc>SCAb c<Enter>x y<Enter>");
    EXPECT_EQ(document_lines(), (Lines{styled("ax y") + styled("d") + " ef", ""}));
    run_scenario(with_document("\\{ab cd\\} ef\r\n"), "<Esc>SCA ef<Enter>gh ij<Enter>");
    EXPECT_EQ(document_lines(), (Lines{styled("ab") + " " + styled("cd") + "gh ij", ""}));
}

TEST(Search, ReplacementsAreCutAt255Characters)
{
    ScenarioOptions o = with_document(std::string(250, 'a') + "z\r\n");
    run_scenario(o, "<Esc>SCAz<Enter>0123456789<Enter>");
    Lines lines = document_lines();
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[0], std::string(250, 'a') + "01234");
}

TEST(Search, GoToLine)
{
    ScenarioOptions o = with_document("one\r\ntwo\r\nthree\r\n");
    run_scenario(o, "<Right><Right><Esc>SL3<Enter>");
    EXPECT_EQ(cursor_line_number(), 3);
    EXPECT_EQ(cursor_column, 2) << "the column does not change";
    scenario_queue("<Esc>SL1<Enter>");
    scenario_run_loop();
    EXPECT_EQ(cursor_line_number(), 1);

    // The document has four lines (the last one empty); five is too many.
    scenario_queue("<Esc>SL5<Enter>");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(r.rows[24].substr(0, 30), " Not that many lines in file! ");
    EXPECT_EQ(cursor_line_number(), 1);
    scenario_queue("<Esc>SL0<Enter>");
    scenario_run_loop();
    EXPECT_EQ(cursor_line_number(), 1);
}

// Found in use: Go To Line took at most four digits, so in a document of
// 35001 lines typing 35000 went to line 3500 without a word.
TEST(Search, GoToLineTakesTheDigitsOfTheLongestDocument)
{
    scenario_start();
    Lines document;
    for (int i = 1; i <= 35001; i++)
        document.push_back("L" + std::to_string(i));
    use_document(document, 0, 1);
    // The longest document is one of empty lines (7 bytes each) filling the pool.
    const size_t digits = std::to_string(pool_total_bytes() / 7).size();
    const std::string all_digits = std::string(digits - 5, '0') + "35000";
    const std::string one_more = std::string(digits + 1 - 5, '0') + "35001";
    struct {
        std::string digits;
        long line;  // where the cursor ends (it starts on line 1)
        int bells;
        const char* message;
    } cases[] = {
        {"35000", 35000, 0, ""},
        {"35001", 35001, 0, ""},
        {all_digits, 35000, 0, ""},
        {one_more, 3500, 1, ""},  // a digit more beeps
        {"35002", 1, 0, "Not that many lines in file!"},
        {"1234567", 1, 0, "Not that many lines in file!"},
        {"0", 1, 0, ""},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.digits);
        go_to(first_line, 1);
        update_screen();
        const int bells = headless_bell_count();
        ScenarioResult r = run_keys(std::string("<Esc>SL") + c.digits + "<Enter>");
        EXPECT_EQ(cursor_line_number(), c.line);
        EXPECT_EQ(cursor_column, 1);
        EXPECT_EQ(trimmed(r.rows[24].substr(0, 60)), c.message[0] ? std::string(" ") + c.message : "");
        EXPECT_EQ(headless_bell_count() - bells, c.bells + (c.message[0] ? 1 : 0));
    }
}
