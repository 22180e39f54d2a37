// Measuring, storing and checking single help pages.
#include "tools/help_page_format.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// What a row looks like on the screen: tabs expanded to blanks.
std::string shown(const std::string& text)
{
    std::string out;
    std::size_t row_start = 0;
    for (char ch : text) {
        if (ch == '\t') {
            const std::size_t cell = out.size() - row_start;
            out.append(8 - cell % 8, ' ');
        } else {
            out.push_back(ch);
            if (ch == '\n')
                row_start = out.size();
        }
    }
    return out;
}

// The rows as shown, without the blanks at their ends and the empty rows at
// the end of the page.
std::vector<std::string> visible_rows(const std::string& text)
{
    std::vector<std::string> rows(1);
    for (char ch : shown(text)) {
        if (ch == '\n')
            rows.emplace_back();
        else
            rows.back().push_back(ch);
    }
    for (auto& row : rows)
        row.erase(row.find_last_not_of(' ') + 1);
    while (!rows.empty() && rows.back().empty())
        rows.pop_back();
    return rows;
}

}  // namespace

TEST(HelpPageFormat, TabsMoveToTheNextMultipleOfEight)
{
    EXPECT_EQ(next_tab_cell(0), 8);
    EXPECT_EQ(next_tab_cell(3), 8);
    EXPECT_EQ(next_tab_cell(7), 8);
    EXPECT_EQ(next_tab_cell(8), 16);
    EXPECT_EQ(next_tab_cell(79), 80);
}

TEST(HelpPageFormat, MeasuresRowsAndWidestRow)
{
    struct Case {
        std::string text;
        int columns;
        int rows;
    };
    const Case cases[] = {
        {"", 0, 1},
        {"abc", 3, 1},
        {"abc\n", 3, 2},  // a final line end starts one more (empty) row
        {"a\nlonger row\nb", 10, 3},
        {"abc\tx", 9, 1},  // tab at cell 3 puts x at cell 8
        {"\t\tx", 17, 1},
        {"ab\ncd\x01more\nrows", 2, 2},  // the terminator ends the page
        {std::string("ab\0cd\nef", 8), 2, 1},
    };
    for (const Case& c : cases) {
        const PageSize size = measure_page(c.text);
        EXPECT_EQ(size.columns, c.columns) << '"' << c.text << '"';
        EXPECT_EQ(size.rows, c.rows) << '"' << c.text << '"';
    }
}

TEST(HelpPageFormat, StoredTextLooksLikeTheSourceWithoutTrailingBlanks)
{
    struct Case {
        std::string source;
        std::string stored;
    };
    const Case cases[] = {
        {"title\nbody\n", "title\nbody"},
        {"title\n\nbody\n\n\n", "title\n\nbody"},
        {"row with blanks   \nnext\t\n", "row with blanks\nnext"},
        {"ab      cd", "ab\tcd"},                // blanks from cell 2 reach cell 8
        {"abcdefg x", "abcdefg x"},              // one blank before a tab cell stays a blank
        {"a                  b", "a\t \t   b"},  // cells 1-7 by tab, 8 blank, 9-15 by tab
        {"        indented", " \tindented"},     // no tab stored at a multiple of 8
        {"                x", " \t \tx"},
        {"x\t y", "x\t y"},
        {"\tsource tab", " \tsource tab"},  // source tabs are stored the same way
        {"ab\t\tc", "ab\t \tc"},
    };
    for (const Case& c : cases) {
        const std::string stored = stored_page_text(c.source);
        EXPECT_EQ(stored, c.stored) << '"' << c.source << '"';
        // Whatever the compression, the page shows the same cells.
        EXPECT_EQ(visible_rows(stored), visible_rows(c.source)) << '"' << c.source << '"';
    }
}

TEST(HelpPageFormat, ChecksAgainstTheScreenSize)
{
    const std::string row80(80, 'x');
    const std::string row40(40, 'x');
    std::string rows24;
    for (int i = 0; i < 24; ++i)
        rows24 += (i ? "\n" : "") + row80;

    EXPECT_EQ(check_page_text(row80, wide_screen_page), "");
    EXPECT_EQ(check_page_text(rows24, wide_screen_page), "");
    EXPECT_EQ(check_page_text(row40, narrow_screen_page), "");

    EXPECT_EQ(check_page_text(row80 + "x", wide_screen_page), "row 1 is 81 columns wide; at most 80 fit on the screen");
    EXPECT_EQ(check_page_text("ok\n" + std::string(72, 'x') + "\ty", wide_screen_page),
              "row 2 is 81 columns wide; at most 80 fit on the screen");
    EXPECT_EQ(check_page_text(row40 + "x", narrow_screen_page),
              "row 1 is 41 columns wide; at most 40 fit on the screen");
    EXPECT_EQ(check_page_text(rows24 + "\nx", wide_screen_page), "has 25 rows; at most 24 fit above the message line");
    std::string rows24_narrow;
    for (int i = 0; i < 24; ++i)
        rows24_narrow += (i ? "\n" : "") + row40;
    EXPECT_EQ(check_page_text(rows24_narrow, narrow_screen_page), "has 24 rows; at most 23 fit above the message line");
}

TEST(HelpPageFormat, RejectsBytesAPageMayNotHold)
{
    EXPECT_EQ(check_page_text("", wide_screen_page), "is empty");
    EXPECT_EQ(check_page_text("a\nb\x01", wide_screen_page),
              "contains the byte 0x01, which would end the page, at row 2");
    EXPECT_EQ(check_page_text(std::string("a\0b", 3), wide_screen_page),
              "contains the byte 0x00, which would end the page, at row 1");
    EXPECT_EQ(check_page_text("line\r\nnext", wide_screen_page),
              "contains a carriage return at row 1; page sources must use bare line ends");
    EXPECT_EQ(check_page_text("ab\x1b", wide_screen_page), "contains the control byte 0x1B at row 1, column 3");
    // Tabs, line ends and CP437 glyphs are fine.
    EXPECT_EQ(check_page_text("a\tb\n\xC4\xC4\xB3", wide_screen_page), "");
}
