// The screen as a terminal shows it: the cells the program draws, through
// the look the terminal back end gives them. In the terminal's own look
// (a monochrome display to the program) text keeps the terminal's colours,
// the status line is reverse video, Bold is bold and Underline underlined;
// only with the PC colours chosen (a colour display) do colour pairs show.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cell_look.h"
#include "tests/support/scenario.h"

namespace {

// Each of a row's first n cells as the terminal shows it: 'b' bold, 'u'
// underline, 'r' reverse, 'p' a colour pair other than the default, '.'
// none of them (the terminal's own colours); several letters are joined.
std::string looks(const ScenarioResult& r, int row, size_t from, size_t n, ColourChoice choice, int pairs)
{
    std::string s;
    for (size_t c = from; c < from + n; c++) {
        CellLook look = cell_look(r.attributes[row][c], choice, pairs);
        std::string cell;
        if (look.bold)
            cell += 'b';
        if (look.underline)
            cell += 'u';
        if (look.reverse)
            cell += 'r';
        if (look.pair != 0)
            cell += 'p';
        s += cell.empty() ? "." : cell;
        s += ' ';
    }
    return s;
}

// The status line's percentage, as the terminal shows it.
std::string status_looks(const ScenarioResult& r, ColourChoice choice, int pairs)
{
    size_t percent = r.rows[24].rfind('%');
    if (percent == std::string::npos || percent < 1)
        return "no percentage on: " + r.rows[24];
    return looks(r, 24, percent - 1, 2, choice, pairs);
}

// What the back end reports without the PC colours: a monochrome display.
ScenarioOptions own_look()
{
    ScenarioOptions o;
    o.colour = false;
    return o;
}

}  // namespace

TEST(TerminalLook, OwnColoursForTextAndReverseForTheStatusLine)
{
    ScenarioResult r = run_scenario(own_look(), "ab cd");
    EXPECT_EQ(looks(r, 0, 0, 5, ColourChoice::terminal, 256), ". . . . . ");
    EXPECT_EQ(status_looks(r, ColourChoice::terminal, 256), "r r ");
}

TEST(TerminalLook, BoldIsBold)
{
    ScenarioResult r = run_scenario(own_look(), "ab cd<Home><Esc>tb");
    EXPECT_EQ(looks(r, 0, 0, 5, ColourChoice::terminal, 256), "b b . b b ");
}

TEST(TerminalLook, UnderlineIsUnderlined)
{
    ScenarioResult r = run_scenario(own_look(), "ab cd<Home><Esc>tu");
    EXPECT_EQ(looks(r, 0, 0, 5, ColourChoice::terminal, 256), "u u . u u ");
    EXPECT_EQ(status_looks(r, ColourChoice::terminal, 256), "r r ");
}

TEST(TerminalLook, PcColoursOnlyWhenChosen)
{
    ScenarioOptions o;
    o.colour = true;  // the PC colours chosen on a terminal that has them
    ScenarioResult r = run_scenario(o, "ab cd<Home><Esc>tu");
    // Underline shows bright on a colour display, as on the PC.
    EXPECT_EQ(looks(r, 0, 0, 5, ColourChoice::pc, 64), "b b . b b ");
    EXPECT_EQ(status_looks(r, ColourChoice::pc, 64), "p p ");
}
