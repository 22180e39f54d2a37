// The APPEAR menu's formatting commands: Fill and Justify (line breaks,
// indents, sentence ends, the exact placement of the justifying blanks and
// their alternation), the paragraph rules, the cursor and window after a
// run, the restore when memory runs out; Center, Quote and Wrap.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "commands/paragraph_format.h"
#include "platform/headless_backend.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "screen/text_window.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/line_store.h"
#include "text/memory_pool.h"
#include "text/repeat_count.h"
#include "text/view.h"

namespace {

// The cursor at the start of line `cursor`; trailing blanks are cut, as
// when the lines are typed.
void use_paragraphs(const Lines& lines, long cursor = 0, long top = 0)
{
    // The 0 is the cursor's column. Because blanks at line ends are cut here, a line of blanks is
    // already empty before any command runs.
    use_document(lines, cursor, 0, top, false);
}

// One paragraph with its results for both commands. In the first case "The quick brown fox" has 19
// characters in a line of 20, so Justify adds one blank: before "fox", as it starts from the
// right. "jumps over the lazy" lacks one as well and gets it after "jumps", from the left. The
// last line of a paragraph is not widened.
struct FormatCase {
    const char* what;
    int margin;  // right_margin, 0-based: lines hold margin + 1 characters
    Lines paragraph;
    Lines filled;
    Lines justified;
};

// Each justified case starts with its first line's blanks coming from the
// right end, as after start-up.
const FormatCase format_cases[] = {
    {"a line short by one blank, then one from the left",
     19,
     {"The quick brown fox jumps over the lazy dog."},
     {"The quick brown fox", "jumps over the lazy", "dog."},
     {"The quick brown  fox", "jumps  over the lazy", "dog."}},
    {"several blanks from the right; a line already full still turns the side",
     19,
     {"aaaa bbbb cccc dddddddddd eeee ffff gggg hhhhhhhhhh iiii"},
     {"aaaa bbbb cccc", "dddddddddd eeee ffff", "gggg hhhhhhhhhh iiii"},
     {"aaaa   bbbb     cccc", "dddddddddd eeee ffff", "gggg hhhhhhhhhh iiii"}},
    {"first line indented by 5, the next by 0",
     19,
     {"     aaaa bbbb cccc", "dddd eeee ffff gggg hhhh"},
     {"     aaaa bbbb cccc", "dddd eeee ffff gggg", "hhhh"},
     {"     aaaa bbbb  cccc", "dddd  eeee ffff gggg", "hhhh"}},
    {"continuation indent 3, blanks from the left wrap round past it",
     19,
     {"     aaaa bbbb cccc", "   dddd eeee", "ffff gggg hhhh"},
     {"     aaaa bbbb cccc", "   dddd eeee ffff", "   gggg hhhh"},
     {"     aaaa bbbb  cccc", "   dddd   eeee  ffff", "   gggg hhhh"}},
    {"full lines still turn the side; from the right the scan stops at the indent",
     9,
     {"aaaa bbbbb", "  cc dd ee ff ggg hhhh"},
     {"aaaa bbbbb", "  cc dd ee", "  ff ggg", "  hhhh"},
     {"aaaa bbbbb", "  cc dd ee", "  ff   ggg", "  hhhh"}},
    {"a first word longer than the line leaves the first line empty",
     9,
     {"abcdefghijklmnop qr"},
     {"", "abcdefghijklmnop", "qr"},
     {"", "abcdefghijklmnop", "qr"}},
    {"the indent and one long word are left alone",
     9,
     {"aa bb", "  cccccccccccccc dd"},
     {"aa bb", "  cccccccccccccc", "  dd"},
     {"aa      bb", "  cccccccccccccc", "  dd"}},
    {"two blanks after a sentence end, one after a comma or '!'",
     64,
     {"One. Two,   three?   (Four.) Five! \"Six.\" seven"},
     {"One.  Two, three?  (Four.)  Five! \"Six.\"  seven"},
     {"One.  Two, three?  (Four.)  Five! \"Six.\"  seven"}},
    {"white space before words is dropped, also a continuation line's indent",
     64,
     {"  lead\tin   \x0cwords", "  \tnext    line"},
     {"  lead\tin words next line"},
     {"  lead\tin words next line"}},
    {"the indent is not widened when the right-hand scan runs past it",
     9,
     {"   a b", "   cccccccc"},
     {"   a b", "   cccccccc"},
     {"   a     b", "   cccccccc"}},
    {"a first line indented more than the others keeps its indent",
     19,
     {"    aaa bb", "cc ddddddddd eeeeeeeeeeeeeeee"},
     {"    aaa bb cc", "ddddddddd", "eeeeeeeeeeeeeeee"},
     {"    aaa    bb     cc", "ddddddddd", "eeeeeeeeeeeeeeee"}},
    {"a typestyled blank joins a word; a typestyled full stop ends a sentence",
     19,
     {"ab\xa0"
      "cd ef\xae gh ij kl mn"},
     {"ab\xa0"
      "cd ef\xae  gh ij kl",
      "mn"},
     {"ab\xa0"
      "cd ef\xae  gh ij  kl",
      "mn"}},
};

// Runs one table row as Fill (0) or Justify (1). The empty line ends the paragraph, and "after"
// must come out untouched, which shows that a count of 1 stops after one paragraph.
void run_format_case(const FormatCase& c, int justify)
{
    setup.right_margin = static_cast<int16_t>(c.margin);
    // The side outlives a command, so without this reset a case would start from wherever the case
    // before it stopped.
    justify_from_left = 0;
    Lines document = c.paragraph;
    document.push_back("");
    document.push_back("after");
    use_paragraphs(document);
    // Calling the formatter directly skips the key input, where a count such as the 2 in <Esc>2aj
    // would be typed, so the count is set by hand.
    repeat_count = 1;
    format_paragraphs(justify);

    Lines expected = justify ? c.justified : c.filled;
    expected.push_back("");
    expected.push_back("after");
    EXPECT_EQ(document_lines(), expected) << c.what << (justify ? " (Justify)" : " (Fill)");
    EXPECT_TRUE(line_store_consistent()) << c.what;
}

}  // namespace

TEST(Fill, TableOfParagraphs)
{
    scenario_start();
    for (const FormatCase& c : format_cases)
        run_format_case(c, 0);
}

TEST(Justify, TableOfParagraphs)
{
    scenario_start();
    for (const FormatCase& c : format_cases)
        run_format_case(c, 1);
}

// The first line has 14 characters and needs 6 more blanks. From the right they make gaps of 3 and
// 5, from the left gaps of 4 and 4, so the result tells which side was used. The dddddddddd line
// has no gap and does not turn the side, which is why the second paragraph starts from the left.
TEST(Justify, BlanksAlternateAcrossTwoParagraphsOfOneCommand)
{
    scenario_start();
    setup.right_margin = 19;
    use_paragraphs({"aaaa bbbb cccc dddddddddd", "", "aaaa bbbb cccc dddddddddd", ""});
    scenario_queue("<Esc>2aj");
    scenario_run_loop();
    EXPECT_EQ(document_lines(),
              (Lines{"aaaa   bbbb     cccc", "dddddddddd", "", "aaaa    bbbb    cccc", "dddddddddd", ""}));
    // The side carries over to the next command as well.
    EXPECT_EQ(justify_from_left, 0);
    // Two lines were widened, so the side is back at the right, and this paragraph must come out
    // like the first one above.
    use_paragraphs({"aaaa bbbb cccc dddddddddd", ""});
    scenario_queue("<Esc>aj");
    scenario_run_loop();
    EXPECT_EQ(document_lines()[0], "aaaa   bbbb     cccc");
}

// The second paragraph's indented first line gets its blanks from the
// left: they go between its words, not into its indentation.
TEST(Justify, BlanksFromTheLeftLeaveAFirstLineIndentAlone)
{
    scenario_start();
    setup.right_margin = 19;
    // The indented line has 16 characters and needs 4 blanks for its three gaps. From the left
    // each gap gets one and the fourth goes to the first gap again: 3, 2 and 2 blanks. The first
    // paragraph has to come before it to turn the side.
    use_paragraphs({"aaaa bbbb cccc dddddddddd", "", "     aa bb cc dd eeeeeeeeee", ""});
    scenario_queue("<Esc>2aj");
    scenario_run_loop();
    EXPECT_EQ(document_lines(),
              (Lines{"aaaa   bbbb     cccc", "dddddddddd", "", "     aa   bb  cc  dd", "eeeeeeeeee", ""}));
}

TEST(Justify, SingleWordLinesLeaveTheSideAsItWas)
{
    scenario_start();
    setup.right_margin = 9;
    // Two words of 12 characters exceed the 10 of a line, so each stands alone. With no gap in any
    // line nothing is widened and the side stays at the right. A full line of several words, in
    // contrast, does turn it.
    use_paragraphs({"abcdefghijkl mnopqrstuvwx y", ""});
    repeat_count = 1;
    format_paragraphs(1);
    // The first word does not fit, so the first line is empty.
    EXPECT_EQ(document_lines(), (Lines{"", "abcdefghijkl", "mnopqrstuvwx", "y", ""}));
    EXPECT_EQ(justify_from_left, 0);
}

// Closing brackets and quotes are skipped backwards until another character decides. "(end?)\""
// passes the quote and the bracket and ends at the question mark, while ")" alone runs into the
// blank before it. The codes \xae and \xa9 are a full stop and a closing bracket with the high bit
// set and count the same.
TEST(EndsSentence, LooksPastClosingMarks)
{
    struct Case {
        const char* word;
        bool ends;
    } cases[] = {
        {"end.", true},   {"end?", true}, {"end!", false}, {"end,", false},    {"end;", false},
        {"end:", false},  {"end", false}, {"end.)", true}, {"(end?)\"", true}, {"end!)", false},
        {"end,'", false}, {")", false},   {"3.", true},    {"\xae", true},     {"end\xae\xa9", true},
    };
    scenario_start();
    for (const Case& c : cases) {
        // The buffer is shared by all cases, so it is cleared to keep the end of a longer word
        // from staying behind a shorter one.
        std::memset(edit_buffer, 0, sizeof edit_buffer);
        // The blank in front gives the backward search a place to stop when a word has nothing but
        // closing marks.
        std::string text = std::string(" ") + c.word;
        chars_of_bytes(reinterpret_cast<const unsigned char*>(text.c_str()), edit_buffer);
        // The argument is the index of the word's last character. For "end." the text is " end.",
        // 5 characters long, so the index is 4.
        EXPECT_EQ(ends_sentence(static_cast<int>(text.size()) - 1), c.ends) << c.word;
    }
}

// Random paragraphs: the words survive in order, Fill's lines stay within
// the margin unless they hold one word, and Justify's lines but the last
// end exactly at the margin whenever they hold more than one word.
TEST(Justify, RandomParagraphsKeepTheirWordsAndReachTheMargin)
{
    scenario_start();
    // The fixed seed makes the generator give the same numbers on each run, so a failure can be
    // repeated.
    std::mt19937 random(7);
    // Splits at blanks only, which is enough as the generated text has no tabs. Runs of blanks and
    // empty lines give no words, so the result does not depend on spacing or line breaks.
    auto words_of = [](const Lines& lines) {
        std::vector<std::string> words;
        for (const std::string& line : lines) {
            size_t i = 0;
            while (i < line.size()) {
                while (i < line.size() && line[i] == ' ')
                    i++;
                size_t start = i;
                while (i < line.size() && line[i] != ' ')
                    i++;
                if (i > start)
                    words.push_back(line.substr(start, i - start));
            }
        }
        return words;
    };
    for (int round = 0; round < 60; round++) {
        // Gives margins from 5 to 74, so lines of 6 to 75 characters. Words have up to 13 with
        // their full stop, so at narrow margins some cannot fit a line.
        const int margin = 5 + static_cast<int>(random() % 70);
        Lines paragraph;
        const int line_count = 1 + static_cast<int>(random() % 6);
        for (int l = 0; l < line_count; l++) {
            // Only the first line may get an indent, of 0 to 3 blanks; the others start at the
            // left edge.
            std::string line = l == 0 ? std::string(random() % 4, ' ') : "";
            const int word_count = 1 + static_cast<int>(random() % 12);
            for (int w = 0; w < word_count; w++) {
                // The language leaves open which argument draws its number first, so another build
                // may get other words from the same seed. The checks below hold for any words and
                // do not depend on it.
                std::string word(1 + random() % 12, static_cast<char>('a' + random() % 26));
                // About one word in five ends a sentence, which brings in the rule of two blanks
                // after it.
                if (random() % 5 == 0)
                    word += '.';
                line += word + std::string(1 + random() % 3, ' ');
            }
            // Cuts the blanks after the last word. Even the longest line, 3 + 12 * 16 characters
            // before the cut, stays below the 255 of a full line.
            paragraph.push_back(trimmed(line));
        }
        // Both commands start from the same original paragraph. The justifying side is not reset
        // here, so it carries over from round to round and lines get widened from either side.
        for (int justify = 0; justify <= 1; justify++) {
            setup.right_margin = static_cast<int16_t>(margin);
            Lines document = paragraph;
            document.push_back("");
            use_paragraphs(document);
            repeat_count = 1;
            format_paragraphs(justify);
            Lines result = document_lines();
            // This check has to come first, as back() must not be called on an empty vector. The
            // empty line taken off below is the separator added above, not part of the paragraph.
            ASSERT_FALSE(result.empty());
            ASSERT_EQ(result.back(), "");
            result.pop_back();
            EXPECT_EQ(words_of(result), words_of(paragraph)) << "margin " << margin;
            for (size_t i = 0; i < result.size(); i++) {
                const std::string& line = result[i];
                const size_t words = words_of({line}).size();
                // The margin counts from 0, so a line may hold margin + 1 characters. Going beyond
                // that is allowed just for a single word that does not fit, as words are not
                // split.
                if (line.size() > static_cast<size_t>(margin) + 1) {
                    EXPECT_EQ(words, 1u) << "line too long: '" << line << "' margin " << margin;
                }
                const bool last = i + 1 == result.size();
                // The last line keeps its natural length, and a line with one word or none has no
                // gap to widen.
                if (justify && !last && words > 1) {
                    EXPECT_EQ(line.size(), static_cast<size_t>(margin) + 1) << "'" << line << "' margin " << margin;
                }
            }
            ASSERT_TRUE(line_store_consistent());
        }
    }
}

TEST(Fill, FindsTheParagraphFromAnEmptyLineOrItsMiddle)
{
    scenario_start();
    setup.right_margin = 19;
    const Lines before = {"first paragraph", "", "aaaa bbbb", "cccc dddd", "eeee", "", "last"};
    // Four words make 19 characters and the next would need 24, so "eeee" moves to a second line.
    // The paragraph shrinks from three lines to two, and the empty line after it moves from index
    // 5 to 4.
    const Lines after = {"first paragraph", "", "aaaa bbbb cccc dddd", "eeee", "", "last"};

    use_paragraphs(before, 1);  // on the empty line above the paragraph
    scenario_queue("<Esc>af");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(document_lines(), after);
    EXPECT_EQ(line_index(cursor_line), 4);  // the line that followed the paragraph
    EXPECT_EQ(cursor_column, 0);
    expect_window_shows_document(r);

    use_paragraphs(before, 3);  // on the paragraph's second line
    // Neither the line nor the column inside the paragraph may matter: the command has to go back
    // to "aaaa bbbb" and give the same result as from the empty line above.
    cursor_column = 4;
    scenario_queue("<Esc>af");
    r = scenario_run_loop();
    EXPECT_EQ(document_lines(), after);
    EXPECT_EQ(line_index(cursor_line), 4);
    EXPECT_TRUE(document_modified);
    expect_window_shows_document(r);
}

TEST(Fill, DotLinesAndBlankLinesSeparateParagraphs)
{
    scenario_start();
    setup.right_margin = 64;
    use_paragraphs({"one", "two", ".pa", "three", "   ", "four", "\x0c", "five"});
    // The document has four paragraphs, so the count of 9 runs out of text. The command stops
    // there without a complaint and without adding more empty lines.
    repeat_count = 9;
    format_paragraphs(0);
    EXPECT_EQ(document_lines(), (Lines{"one two", ".pa", "three", "", "four", "\x0c", "five", ""}));
    // The last paragraph gets an empty line after it, and the cursor is there.
    EXPECT_EQ(cursor_line->next, nullptr);
    EXPECT_TRUE(line_store_consistent());
}

TEST(Fill, WithoutAParagraphNothingChanges)
{
    scenario_start();
    // The cursor is below "text", and from there on come only empty lines and a dot line. The
    // search goes down, so the paragraph above is not taken, and with nothing to format the
    // document must not be marked as changed. The line of two blanks was emptied on loading, not
    // by Fill.
    use_paragraphs({"text", "", ".dot", "  ", ""}, 1);
    repeat_count = 3;
    format_paragraphs(0);
    EXPECT_EQ(document_lines(), (Lines{"text", "", ".dot", "", ""}));
    EXPECT_FALSE(document_modified);
}

TEST(Fill, AParagraphAtTheVeryStartAndEndOfTheDocument)
{
    scenario_start();
    setup.right_margin = 64;
    // No line follows the paragraph, so Fill adds an empty one for the cursor to go to.
    use_paragraphs({"only", "paragraph"});
    scenario_queue("<Esc>af");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(document_lines(), (Lines{"only paragraph", ""}));
    EXPECT_EQ(line_index(cursor_line), 1);
    EXPECT_EQ(top_line, first_line);
    expect_window_shows_document(r);
}

TEST(Fill, WindowTopInsideTheParagraphPlacesTheWindowAroundTheCursor)
{
    scenario_start();
    setup.right_margin = 64;
    Lines document;
    for (int i = 0; i < 30; i++)
        document.push_back("head " + std::to_string(i));
    document.push_back("");
    for (int i = 0; i < 60; i++)
        document.push_back("word" + std::to_string(i));
    document.push_back("");
    for (int i = 0; i < 30; i++)
        document.push_back("tail " + std::to_string(i));
    // The window's top is the paragraph's 21st line, which goes away.
    use_paragraphs(document, 61, 51);
    scenario_queue("<Esc>af");
    ScenarioResult r = scenario_run_loop();
    Lines result = document_lines();
    // The search starts at index 31 to pass over the empty line at 30, above the paragraph. At 65
    // characters a line the 60 words take 7 lines, 31 to 37, so the empty line is found at 38.
    const long empty_at = std::find(result.begin() + 31, result.end(), "") - result.begin();
    ASSERT_LT(empty_at, 45);
    EXPECT_EQ(line_index(cursor_line), empty_at);
    // The cursor's line goes just above the middle of the window, and the top is held at the first
    // line when there are too few lines above.
    EXPECT_EQ(line_index(top_line), std::max(0L, empty_at - (window_rows / 2 - 1)));
    expect_window_shows_document(r);
    EXPECT_TRUE(line_store_consistent());
}

TEST(Fill, StartInTheWindowRedrawsFromThere)
{
    scenario_start();
    setup.right_margin = 64;
    // The paragraph starts below the window's top, so the top line survives and must not move.
    // Both paragraphs shrink by a line, which takes the empty line after the second from index 7
    // to 5.
    use_paragraphs({"above", "", "aaaa", "bbbb", "", "cccc", "dddd", "", "below"}, 2);
    scenario_queue("<Esc>2af");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(document_lines(), (Lines{"above", "", "aaaa bbbb", "", "cccc dddd", "", "below"}));
    EXPECT_EQ(line_index(cursor_line), 5);
    EXPECT_EQ(top_line, first_line);
    expect_window_shows_document(r);
}

TEST(Fill, OutOfMemoryPutsTheParagraphBackAndStops)
{
    scenario_start();
    setup.right_margin = 19;
    const Lines document = {"aaaa bbbb cccc dddd eeee ffff gggg hhhh iiii jjjj", "", "kk ll", "mm", ""};
    use_paragraphs(document);
    // Taken before the memory is cut down, as the measure for the check that the abandoned new
    // lines have been given back.
    const uint64_t free_before = pool_free_bytes();
    // Room for the first new line of the first paragraph but not the second;
    // the second paragraph alone would have fitted.
    leave_free(30);
    // A count of 2 shows that the failure ends the whole command: the second paragraph stays as
    // two lines.
    repeat_count = 2;
    format_paragraphs(1);
    EXPECT_EQ(document_lines(), document);
    EXPECT_STREQ(pending_message, "Out of Memory!");
    EXPECT_TRUE(line_store_consistent());
    // Lifts the limit set by leave_free; the free bytes can be compared with the earlier figure
    // only after this.
    pool_set_capacity(pool_capacity());
    EXPECT_EQ(pool_free_bytes(), free_before);
    // No keys are queued. The loop is run to bring the pending message and the restored text to
    // the screen.
    ScenarioResult r = scenario_run_loop();
    expect_window_shows_document(r);
    EXPECT_NE(r.rows[24].find("Out of Memory!"), std::string::npos);
}

// The blanks in front are half of what the text leaves of 64, rounded down, and old leading blanks
// do not count: (64 - 10) / 2 = 27 and (64 - 3) / 2 = 30. A text of 64 characters leaves nothing
// to share out and keeps its two leading blanks. The count of 3 leaves "tail" alone, and the
// cursor stays on the line where the command began.
TEST(Center, CentresRepeatCountLinesWithinTheMargin)
{
    // The third line is as long as the margin after its leading blanks.
    const std::string full = "  " + std::string(64, 'x');
    ScenarioResult r = run_scenario({}, "0123456789<Enter>   abc<Enter>" + full + "<Enter>tail<Home><Esc>3ac");
    EXPECT_EQ(document_lines(),
              (Lines{std::string(27, ' ') + "0123456789", std::string(30, ' ') + "abc", full, "tail"}));
    EXPECT_EQ(line_index(cursor_line), 0);
    EXPECT_EQ(cursor_column, 0);
    EXPECT_EQ(trimmed(r.rows[0]), std::string(27, ' ') + "0123456789");
    EXPECT_EQ(trimmed(r.rows[1]), std::string(30, ' ') + "abc");
    EXPECT_TRUE(document_modified);
}

TEST(Center, StopsAtTheEndAndWhenMemoryRunsOut)
{
    scenario_start();
    use_paragraphs({"a", "b"});
    // The count goes past the last line; centring ends there and adds no lines.
    repeat_count = 5;
    center_lines();
    EXPECT_EQ(document_lines(), (Lines{std::string(31, ' ') + "a", std::string(31, ' ') + "b"}));

    use_paragraphs({"a", "b"}, 1);
    leave_free(0);
    repeat_count = 1;
    center_lines();
    EXPECT_STREQ(pending_message, "Out of Memory!");
    EXPECT_EQ(document_lines(), (Lines{"a", "b"}));
    // The failed line is not left waiting to be stored later.
    pool_set_capacity(pool_capacity());
    // Moving the cursor to another line is when a changed line still held for editing would be
    // stored, so a leftover of the failed centring would show up here.
    set_cursor_line(first_line);
    EXPECT_EQ(document_lines(), (Lines{"a", "b"}));
    EXPECT_TRUE(line_store_consistent());
}

// Found in use: Center took a break line's form feed for leading white
// space and dropped it, and Fill and Justify joined a break line into the
// paragraph around it, dropping its form feed as well. A page-break line
// stands apart from the paragraphs and is never changed.
TEST(PageBreakLine, CenterLeavesItAsItIs)
{
    scenario_start();
    // The literals are split after \x0c because d, e and f are hex digits and would be read as
    // part of the escape.
    use_paragraphs({"abc",
                    "\x0c"
                    "def",
                    "\x0c", "ghi"});
    // Break lines use up the count although they are not changed: all 4 are needed to reach "ghi".
    repeat_count = 4;
    center_lines();
    EXPECT_EQ(document_lines(), (Lines{std::string(30, ' ') + "abc",
                                       "\x0c"
                                       "def",
                                       "\x0c", std::string(30, ' ') + "ghi"}));
    EXPECT_TRUE(line_store_consistent());
}

TEST(PageBreakLine, FillAndJustifyLeaveItAsItIs)
{
    struct Case {
        const char* what;
        Lines document;
        long cursor;
        int repeat;
        Lines filled;
        Lines justified;
    };
    // Kept as a string of its own and joined with +, so that letters such as the a of "aaa" cannot
    // run into the hex escape.
    const std::string brk = "\x0c";
    const Case cases[] = {
        {"a break line inside a paragraph ends it",
         {"aa bb cc", "dd", brk + "ee ff", "gg", "hh"},
         0,
         1,
         {"aa bb", "cc dd", brk + "ee ff", "gg", "hh"},
         {"aa   bb", "cc dd", brk + "ee ff", "gg", "hh"}},
        {"the paragraph after the break line comes next",
         {"aa bb cc", "dd", brk + "ee ff", "gg", "hh"},
         0,
         2,
         {"aa bb", "cc dd", brk + "ee ff", "gg hh", ""},
         {"aa   bb", "cc dd", brk + "ee ff", "gg hh", ""}},
        {"a break line first: the paragraph starts after it",
         {brk + "aa bb cc dd", "ee", "ff"},
         0,
         1,
         {brk + "aa bb cc dd", "ee ff", ""},
         {brk + "aa bb cc dd", "ee ff", ""}},
        {"a break line last: the paragraph ends before it",
         {"aa", "bb", brk + "cc", ""},
         0,
         1,
         {"aa bb", brk + "cc", ""},
         {"aa bb", brk + "cc", ""}},
        {"the cursor in the lines after a break line",
         {"aa", brk + "bb", "cc", "dd"},
         3,
         1,
         {"aa", brk + "bb", "cc dd", ""},
         {"aa", brk + "bb", "cc dd", ""}},
        {"a break line long enough to fill stays whole",
         {brk + "aaa bbb ccc ddd", "eee", "", "fff"},
         0,
         2,
         {brk + "aaa bbb ccc ddd", "eee", "", "fff", ""},
         {brk + "aaa bbb ccc ddd", "eee", "", "fff", ""}},
        {"a lone form feed between paragraphs",
         {"aa", "bb", brk, "cc", "dd"},
         0,
         2,
         {"aa bb", brk, "cc dd", ""},
         {"aa bb", brk, "cc dd", ""}},
    };
    scenario_start();
    // Lines hold 7 characters. "aa bb cc" needs 8, so it breaks after "bb", and Justify widens the
    // 5 characters of "aa bb" with two blanks to "aa   bb".
    setup.right_margin = 6;
    for (int justify = 0; justify <= 1; justify++) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (justify ? " (Justify)" : " (Fill)"));
            // Without the reset a widened line in one case would turn the side for the next.
            justify_from_left = 0;
            use_paragraphs(c.document, c.cursor);
            repeat_count = static_cast<uint16_t>(c.repeat);
            format_paragraphs(justify);
            EXPECT_EQ(document_lines(), justify ? c.justified : c.filled);
            EXPECT_TRUE(line_store_consistent());
        }
    }
}

TEST(Quote, PutsEscIntoTheText)
{
    // The second Esc is taken as text by Quote and does not open the menu, so the c after it is
    // ordinary typing again.
    ScenarioResult r = run_scenario({}, "ab<Esc>aq<Esc>c");
    EXPECT_EQ(document_lines(), (Lines{"ab\x1b"
                                       "c"}));
    EXPECT_EQ(cursor_column, 4);
    EXPECT_EQ(r.rows[0].substr(0, 4), "ab\x1b"
                                      "c");
    EXPECT_EQ(r.rows[24].find("Quote"), std::string::npos);
}

// Found in use: Quote kept only the low 7 bits of the key's code, so F1
// (0xBB) typed a plain ';' instead of a typestyled one, and in overtype
// mode a quoted control character moved the screen cursor instead of
// showing in its cell.
TEST(Quote, TypesTheKeysWholeCode)
{
    scenario_start();
    // The shift takes the attribute out of the high byte, in the form in which the captured screen
    // holds it for each cell.
    const uint8_t styled = static_cast<uint8_t>(highlight_attribute >> 8);
    struct {
        const char* what;
        bool insert;
        const char* key;
        std::string text;  // "abcd" after the key at column 1
        char cell;         // what column 2 of the row shows
        uint8_t attribute;
    } cases[] = {
        {"F1 in insert mode", true, "<F1>",
         "a\xBB"
         "bcd",
         ';', styled},
        {"F1 in overtype mode", false, "<F1>",
         "a\xBB"
         "cd",
         ';', styled},
        {"Alt-, (0xB3) in overtype mode", false, "<0xB3>",
         "a\xB3"
         "cd",
         '3', styled},
        {"Ctrl-M in overtype mode", false, "<C-M>",
         "a\x0D"
         "cd",
         '\x0D', 0x07},
        {"Ctrl-G in overtype mode", false, "<C-G>",
         "a\x07"
         "cd",
         '\x07', 0x07},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.what);
        setup.insert_mode = c.insert ? 1 : 0;
        // The cursor starts on the b. Insert mode pushes it to the right and gives five
        // characters; overtype replaces it and keeps four.
        use_document({"abcd"}, 0, 1);
        // The bell count keeps running across cases, so the check below compares with this value.
        // Ctrl-G in particular has to be stored as a character and must not ring.
        const int bells = headless_bell_count();
        ScenarioResult r = run_keys(std::string("<Esc>aq") + c.key);
        EXPECT_EQ(document_lines(), (Lines{c.text}));
        EXPECT_EQ(cursor_column, 2);
        EXPECT_EQ(r.rows[0][1], c.cell);
        EXPECT_EQ(r.attributes[0][1], c.attribute);
        // The cell to the right must be undisturbed: it holds the pushed b in insert mode and the
        // old c in overtype mode.
        EXPECT_EQ(r.rows[0][2], c.text[2]);
        EXPECT_EQ(r.cursor_column, 3);
        EXPECT_EQ(headless_bell_count(), bells);
        EXPECT_TRUE(line_store_consistent());
    }
}

TEST(Quote, ATypestyledKeyIsWrittenBetweenTypestyleMarks)
{
    ScenarioOptions o;
    // The file named in the write command goes to this directory, where read_file picks it up
    // afterwards.
    o.directory = scenario_temp_dir();
    run_scenario(o, "ab<Esc>AQ<F1><Esc>FWq.txt<Enter>");
    EXPECT_EQ(document_lines(), (Lines{"ab\xBB"}));
    const std::string file = read_file(o.directory + "/q.txt");
    // The key's code \xBB is written as a plain ; between the two marks. The comparison covers the
    // file up to and including the \x1a end mark. If that were missing, npos + 1 would wrap to 0
    // and the empty text would fail the check.
    EXPECT_EQ(file.substr(0, file.find('\x1a') + 1), "ab\\{;\\}\r\n\x1a");
}

TEST(Quote, ShowsItsPromptWhileWaiting)
{
    scenario_start();
    // The keys end at the prompt, so the screen is captured while Quote still waits for its key.
    scenario_queue("<Esc>aq");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(r.rows[24].substr(0, 7), "Quote: ");
}

TEST(Wrap, TogglesTheStatusLineIndicator)
{
    scenario_start();
    scenario_queue("<Esc>aw");
    ScenarioResult on = scenario_run_loop();
    EXPECT_EQ(int{setup.word_wrap}, 1);
    EXPECT_TRUE(document_modified);
    EXPECT_NE(on.rows[24].find(" Wrap"), std::string::npos);
    // The second run goes on from the state of the first, without a new start, so the same command
    // now has to switch Wrap off.
    scenario_queue("<Esc>aw");
    ScenarioResult off = scenario_run_loop();
    EXPECT_EQ(int{setup.word_wrap}, 0);
    EXPECT_EQ(off.rows[24].find("Wrap"), std::string::npos);
}

TEST(AppearMenu, UnknownKeysAndEscLeaveTheDocumentAlone)
{
    // Esc closes the menu without a command, so its prompt must be gone from the bottom row and
    // the typed text still there.
    ScenarioResult r = run_scenario({}, "text<Esc>a<Esc>");
    EXPECT_EQ(document_lines(), (Lines{"text"}));
    EXPECT_EQ(r.rows[24].find("APPEAR"), std::string::npos);
}
