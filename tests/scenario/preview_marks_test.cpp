// Page-end marks in the window while editing with page preview on: every
// change that puts lines in, takes them out, or makes or unmakes a page
// break leaves the window as a fresh redraw would draw it, marks included.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/setup_record.h"
#include "screen/text_window.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

constexpr int lines_per_page = 3;

// L1 to L31, with L8 a page break: it makes L7 end a page before the
// third line, so the pages after it end elsewhere than without it.
Lines paged_document()
{
    Lines lines;
    for (int i = 1; i <= 31; i++)
        lines.push_back((i == 8 ? "\x0c"
                                  "L"
                                : "L") +
                        std::to_string(i));
    return lines;
}

// The window rows the change left must be the rows a redraw from the top
// draws now.
void expect_marks_up_to_date(const ScenarioResult& after)
{
    redraw_from(top_line);
    ScenarioResult fresh = scenario_snapshot();
    for (int row = 0; row < window_rows; row++)
        EXPECT_EQ(after.rows[row], fresh.rows[row]) << "row " << row + 1;
}

struct EditCase {
    const char* what;
    long line;  // the cursor, 0-based
    int column;
    const char* keys;
    bool insert = true;
    Lines paste = {};  // the paste buffer, when the keys paste
    long top = 0;
};

}  // namespace

// Found in use: after Enter or Paste the rows below kept the marks they had
// before, though the page ends had moved; they were right only once the
// window was drawn again.
TEST(PreviewMarks, EveryChangeThatMovesPageEndsRedrawsTheMarks)
{
    const EditCase cases[] = {
        {"Enter in the middle of a line", 4, 1, "<Enter>"},
        {"Enter below the page break", 12, 1, "<Enter>"},
        {"Enter at the start of a page break", 7, 0, "<Enter>"},
        {"Del joining two lines", 4, 2, "<Del>"},
        {"Bksp joining two lines", 5, 0, "<Bksp>"},
        {"Bksp joining a page break to the line above", 7, 0, "<Bksp>"},
        {"Del of a page break's form feed", 7, 0, "<Del>"},
        {"Bksp in overtype mode over a page break's form feed", 7, 1, "<Bksp>", false},
        {"Paste of whole lines", 4, 0, "<Esc>p", true, {"P1", "P2", ""}},
        {"Paste of text with a line break", 4, 1, "<Esc>p", true, {"P1", "P2"}},
        {"Paste of a form feed at a line start", 4, 0, "<Esc>p", true, {"\x0c"}},
        {"Paste in front of a page break's form feed", 7, 0, "<Esc>p", true, {"X"}},
        {"Cut of one whole line", 4, 0, "<Esc>c"},
        {"Cut of a block across lines", 4, 1, "<Esc><Down><Down>c"},
        {"Cut of a page break's form feed", 7, 0, "<Esc><Right>c"},
        {"Word wrap", 4, 2, " wrapping words"},
        {"Quote of a form feed at a line start", 4, 0, "<Esc>aq<C-L>"},
        {"Typing in front of a page break's form feed", 7, 0, "x"},
        {"Overtyping a page break's form feed", 7, 0, "x", false},
        {"Down on the last line appends a line", 30, 0, "<Down>", true, {}, 10},
        {"Fill", 4, 0, "<Esc>af"},
        {"Justify", 12, 0, "<Esc>aj"},
    };
    scenario_start();
    setup.page_preview = 1;
    setup.line_spacing = 1;
    setup.right_margin = 9;
    setup.word_wrap = 1;
    for (const EditCase& c : cases) {
        SCOPED_TRACE(c.what);
        setup.body_lines = lines_per_page;
        setup.insert_mode = c.insert ? 1 : 0;
        use_document(paged_document(), c.line, c.column, c.top);
        free_lines(paste_buffer);
        paste_buffer = c.paste.empty() ? nullptr : make_chain(c.paste);
        if (c.top == 0) {
            ASSERT_EQ(scenario_snapshot().rows[2].substr(0, 4), "L3__");
        }
        ScenarioResult after = run_keys(c.keys);
        ASSERT_NE(document_lines(), paged_document());
        EXPECT_TRUE(line_store_consistent());
        expect_marks_up_to_date(after);
    }
}

TEST(PreviewMarks, InsertingAFileRedrawsTheMarks)
{
    scenario_start();
    write_file("part.txt", "I1\r\nI2\r\n");
    setup.page_preview = 1;
    setup.body_lines = lines_per_page;
    use_document(paged_document(), 4, 0);
    ScenarioResult after = run_keys("<Esc>FIpart.txt<Enter>");
    ASSERT_EQ(document_lines()[4], "I1");
    expect_marks_up_to_date(after);
}
