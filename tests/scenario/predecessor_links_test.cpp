// The line store's predecessor links: after every kind of change made with
// the real program's keys, every line of the document names the line
// before it, and the first line none; the paste chain's links hold too.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "tests/support/temp_files.h"
#include "text/line_store.h"
#include "text/view.h"

namespace {

// Every link of the chain from `head`, a head naming no predecessor.
::testing::AssertionResult links_exact(const LineRecord* head, const char* which)
{
    if (head == nullptr)
        return ::testing::AssertionSuccess();
    if (head->previous != nullptr)
        return ::testing::AssertionFailure() << which << ": the first line names a predecessor";
    long n = 1;
    for (const LineRecord* p = head; p->next != nullptr; p = p->next, ++n)
        if (p->next->previous != p)
            return ::testing::AssertionFailure() << which << ": line " << n + 1 << " names the wrong predecessor";
    return ::testing::AssertionSuccess();
}

ScenarioOptions with_documents()
{
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    std::string a;
    for (int i = 1; i <= 60; ++i)
        a += "line " + std::to_string(i) + " of the document\r\n";
    write_file(o.directory + "/a.txt", a);
    write_file(o.directory + "/b.txt", "bee\r\nbuzz\r\n");
    o.args = {"a.txt"};
    return o;
}

}  // namespace

TEST(PredecessorLinks, HoldAfterEveryKindOfChange)
{
    struct {
        const char* what;
        const char* keys;
    } cases[] = {
        {"read at start-up", ""},
        {"typing and Enter", "<Ins><Down><Down>abc<Enter>def<Enter>"},
        {"Enter that splits a line", "<Ins><Down><Right><Right><Enter>"},
        {"Enter that splits the first line", "<Ins><Right><Right><Enter>"},
        {"Enter that opens a line", "<Ins><Down><Down><Enter>"},
        {"Enter that opens a first line", "<Ins><Enter>"},
        {"Enter on the window's first row", "<Ins><PgDn><PgUp><Down><Up><Enter>x"},
        {"Backspace and Del join lines", "<Ins><Down><Down><Bksp><Bksp><End><Del><Del>"},
        {"Backspace on the window's first row", "<Ins><PgDn><Bksp>"},
        {"Up, PgUp and Ctrl-Home from the end", "<C-End><Up><Up><PgUp><PgUp><C-Home>"},
        {"replace (Change All)", "<Esc>SCAline<Enter>LINE<Enter>"},
        {"cut of whole lines", "<Down><Esc>3c"},
        {"cut of the first lines", "<Esc>2c"},
        {"cut and paste", "<Down><Esc>3c<Down><Down><Esc>p<C-Home><Esc>p"},
        {"paste at the end", "<Esc>4c<C-End><Esc>p"},
        {"read over the document", "<Esc>FRb<Enter>"},
        {"insert file", "<Down><Esc>FIb<Enter><C-End><Esc>FIb<Enter>"},
        {"insert file on the first line", "<Esc>FIb<Enter>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        run_scenario(with_documents(), c.keys);
        EXPECT_TRUE(links_exact(first_line, "document"));
        EXPECT_TRUE(links_exact(paste_buffer, "paste chain"));
        EXPECT_TRUE(line_store_consistent());
        // Back from the last line by the links reaches the first.
        const LineRecord* last = move_lines(first_line, LONG_MAX);
        EXPECT_EQ(move_lines(const_cast<LineRecord*>(last), -(line_number(last) - 1)), first_line);
    }
}
