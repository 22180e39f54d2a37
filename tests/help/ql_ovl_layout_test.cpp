// Checks the QL.OVL that the build produced: its tail (two offset tables and
// the empty place of the settings record), that every table entry leads to a complete
// page inside the first 64 KB, and that every page shows within its screen
// when laid out the way the help viewer lays it out.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

constexpr int page_count = 60;
constexpr std::size_t wide_table_from_end = 850;
constexpr std::size_t narrow_table_from_end = 730;
constexpr std::size_t record_from_end = 610;

std::vector<unsigned char> read_overlay()
{
    std::ifstream in(QL_OVL_PATH, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

unsigned read_uint16(const std::vector<unsigned char>& bytes, std::size_t at)
{
    return bytes[at] | (bytes[at + 1] << 8);
}

struct ScreenSet {
    const char* name;
    std::size_t table_from_end;
    int width;
    int rows;
};

constexpr int narrow_width = 40;

constexpr ScreenSet screen_sets[] = {
    {"80-column", wide_table_from_end, 80, 24},
    {"40-column", narrow_table_from_end, narrow_width, 23},
};

class OverlayFile : public ::testing::Test {
protected:
    void SetUp() override
    {
        bytes = read_overlay();
        ASSERT_GT(bytes.size(), wide_table_from_end) << QL_OVL_PATH << " is missing or too short";
        help_end = bytes.size() - wide_table_from_end;
    }

    unsigned page_offset(const ScreenSet& set, int page) const
    {
        return read_uint16(bytes, bytes.size() - set.table_from_end + 2 * page);
    }

    // The page's bytes, from its offset up to (not including) its 0x01.
    std::string page_text(const ScreenSet& set, int page) const
    {
        const unsigned offset = page_offset(set, page);
        std::string text;
        for (std::size_t i = offset; i < help_end && bytes[i] != 0x01; ++i)
            text.push_back(static_cast<char>(bytes[i]));
        return text;
    }

    std::vector<unsigned char> bytes;
    std::size_t help_end = 0;  // where the first offset table starts
};

// Lays a page out as the viewer does: rows end at 0x0A, a tab moves to the
// next cell index above the current one that is a multiple of 8, and the
// page ends at 0x00, 0x01 or the end of the text. Counts what would be lost:
// characters beyond the screen width and rows beyond the window.
struct Layout {
    int rows = 0;
    int lost_characters = 0;
    int aligned_tabs = 0;  // tabs met at a cell that already is a multiple of 8
    std::vector<std::string> screen;
};

Layout lay_out(const std::string& text, int width)
{
    Layout layout;
    std::string row;
    auto end_row = [&] {
        layout.screen.push_back(row);
        row.clear();
    };
    for (char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b == 0x00 || b == 0x01)
            break;
        if (b == 0x0A) {
            end_row();
        } else if (b == 0x09) {
            if (row.size() % 8 == 0)
                ++layout.aligned_tabs;
            row.resize((row.size() / 8 + 1) * 8, ' ');
        } else {
            row.push_back(ch);
        }
        if (static_cast<int>(row.size()) > width && b != 0x09)
            ++layout.lost_characters;
    }
    end_row();
    layout.rows = static_cast<int>(layout.screen.size());
    return layout;
}

std::string upper(std::string s)
{
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::toupper(c); });
    return s;
}

}  // namespace

// A shipped record would replace the defaults at every start-up, the right
// margin a narrow screen gets among them; only Setup Write stores one.
TEST_F(OverlayFile, ShipsTheSettingsRecordPlaceWithoutARecord)
{
    const std::size_t at = bytes.size() - record_from_end;
    EXPECT_EQ(std::count(bytes.begin() + static_cast<std::ptrdiff_t>(at), bytes.end(), 0),
              static_cast<std::ptrdiff_t>(record_from_end))
        << "the last 610 bytes are not the empty place of the settings record";
}

TEST_F(OverlayFile, EveryOffsetLeadsToACompletePageInsideTheFirst64K)
{
    ASSERT_LE(help_end, 65536u) << "the help pages pass the first 64 KB";
    for (const ScreenSet& set : screen_sets) {
        for (int page = 0; page < page_count; ++page) {
            SCOPED_TRACE(std::string(set.name) + " page " + std::to_string(page));
            const unsigned offset = page_offset(set, page);
            ASSERT_LT(offset, help_end) << "offset points into the tables";
            // A page starts at the file's start or right after another page's end.
            if (offset > 0) {
                EXPECT_EQ(bytes[offset - 1], 0x01) << "offset points into the middle of a page";
            }
            std::size_t end = offset;
            while (end < help_end && bytes[end] != 0x01) {
                EXPECT_NE(bytes[end], 0x00) << "a NUL would end the page early";
                ++end;
            }
            ASSERT_LT(end, help_end) << "the page has no 0x01 before the tables";
            EXPECT_GT(end, offset) << "empty page";
            EXPECT_LT(end, 65536u);
        }
    }
}

TEST_F(OverlayFile, EveryPageFitsItsScreen)
{
    for (const ScreenSet& set : screen_sets) {
        for (int page = 0; page < page_count; ++page) {
            SCOPED_TRACE(std::string(set.name) + " page " + std::to_string(page));
            const std::string text = page_text(set, page);
            const Layout layout = lay_out(text, set.width);
            EXPECT_LE(layout.rows, set.rows);
            EXPECT_EQ(layout.lost_characters, 0) << "characters beyond column " << set.width;
            // Such a tab would show differently in a viewer that stays put there.
            EXPECT_EQ(layout.aligned_tabs, 0) << "tabs at a multiple of 8";
            for (char ch : text) {
                const auto b = static_cast<unsigned char>(ch);
                EXPECT_TRUE(b == 0x09 || b == 0x0A || (b >= 0x20 && b < 0x7F))
                    << "byte " << static_cast<int>(b) << " is not plain ASCII";
            }
        }
    }
}

// Each table points at a set of its own: a page written for 40 columns
// shows on an 80-column screen as a narrow strip with its page number in
// the middle of the top row.
TEST_F(OverlayFile, EachScreenHasItsOwnSetOfPages)
{
    for (int page = 0; page < page_count; ++page) {
        EXPECT_NE(page_offset(screen_sets[0], page), page_offset(screen_sets[1], page))
            << "page " << page << " is the same for both screens";
    }
}

TEST_F(OverlayFile, EveryPageIsWrittenForItsScreenWidth)
{
    for (const ScreenSet& set : screen_sets) {
        for (int page = 0; page < page_count; ++page) {
            SCOPED_TRACE(std::string(set.name) + " page " + std::to_string(page));
            const Layout layout = lay_out(page_text(set, page), set.width);
            ASSERT_FALSE(layout.screen.empty());
            // The page number ends the top row at the screen's right edge.
            const std::string number = "page " + std::to_string(page);
            const std::string& title = layout.screen[0];
            EXPECT_EQ(static_cast<int>(title.size()), set.width) << "top row \"" << title << "\"";
            EXPECT_TRUE(title.size() >= number.size() &&
                        title.compare(title.size() - number.size(), number.size(), number) == 0)
                << "top row \"" << title << "\" does not end with \"" << number << "\"";
            // The text below uses the width: a wide page has rows that would
            // not fit a narrow screen.
            if (set.width > narrow_width) {
                const bool uses_width =
                    std::any_of(layout.screen.begin() + 1, layout.screen.end(),
                                [](const std::string& row) { return static_cast<int>(row.size()) > narrow_width; });
                EXPECT_TRUE(uses_width) << "no row below the title is wider than " << narrow_width << " columns";
            }
        }
    }
}

TEST_F(OverlayFile, EachPageIsAboutItsTopic)
{
    // The first row of a page names its topic: the keyword of the menu entry
    // whose help page it is.
    const char* topics[page_count] = {"QUILLET HELP INDEX",
                                      "KEYBOARD",
                                      "APPEAR",
                                      "CENTER",
                                      "FILL",
                                      "JUSTIFY",
                                      "PAGE",
                                      "BREAK",
                                      "FOOTER",
                                      "FOOTER TEXT",
                                      "FOOTER ABOVE",
                                      "FOOTER BELOW",
                                      "HEADER",
                                      "HEADER TEXT",
                                      "HEADER ABOVE",
                                      "HEADER BELOW",
                                      "INDENT",
                                      "LENGTH",
                                      "PREVIEW",
                                      "SPACING",
                                      "WAIT",
                                      "QUOTE",
                                      "RULER",
                                      "MARGIN",
                                      "ON/OFF",
                                      "TAB",
                                      "SETUP",
                                      "BAK_FILE",
                                      "DISPLAY",
                                      "EXT",
                                      "MENU_DELAY",
                                      "REMEMBER",
                                      "WRITE",
                                      "WRAP",
                                      "CUT",
                                      "DUP",
                                      "FILE",
                                      "READ",
                                      "WRITE",
                                      "TRANSFER",
                                      "PRINT",
                                      "BEGIN",
                                      "CANCEL",
                                      "DEVICE",
                                      "INSERT",
                                      "SPELLING",
                                      "ERASE_MEMORY",
                                      "MACRO",
                                      "PASTE",
                                      "QUIT",
                                      "SEARCH",
                                      "CHANGE",
                                      "ALL",
                                      "SOME",
                                      "FIND",
                                      "LINE_NUMBER",
                                      "TYPESTYLE",
                                      "NORMAL",
                                      "BOLD",
                                      "UNDERLINE"};
    for (const ScreenSet& set : screen_sets) {
        for (int page = 0; page < page_count; ++page) {
            const std::string text = page_text(set, page);
            const std::string title = upper(text.substr(0, text.find('\n')));
            EXPECT_EQ(title.rfind(topics[page], 0), 0u)
                << set.name << " page " << page << " has the title \"" << title << "\"";
            EXPECT_NE(title.find("PAGE " + std::to_string(page)), std::string::npos)
                << set.name << " page " << page << " does not show its number";
        }
    }
}

TEST_F(OverlayFile, IndexAndKeyboardPagesCoverTheirSubjects)
{
    const char* help_keywords[] = {"ExitHelp", "Index", "Keyboard", "Macros", "Next", "Prev"};
    const char* keys[] = {"Left",  "Right", "Up",        "Down", "Ctrl-Left", "Home",        "End",
                          "PgUp",  "PgDn",  "Ctrl-PgUp", "Tab",  "Shift-Tab", "Ctrl-Enter",  "Ins",
                          "Enter", "Bksp",  "Del",       "Esc",  "F1-F10",    "Shift-F1-F10"};
    for (const ScreenSet& set : screen_sets) {
        const std::string index = page_text(set, 0);
        for (const char* keyword : help_keywords)
            EXPECT_NE(index.find(keyword), std::string::npos) << set.name << " index lacks " << keyword;
        // The index names every other page by its number.
        std::vector<bool> listed(page_count);
        for (std::size_t i = 0; i < index.size();) {
            if (!std::isdigit(static_cast<unsigned char>(index[i]))) {
                ++i;
                continue;
            }
            int number = 0;
            while (i < index.size() && std::isdigit(static_cast<unsigned char>(index[i])))
                number = number * 10 + (index[i++] - '0');
            if (number < page_count)
                listed[number] = true;
        }
        for (int page = 1; page < page_count; ++page)
            EXPECT_TRUE(listed[page]) << set.name << " index lacks page " << page;

        const std::string keyboard = page_text(set, 1);
        for (const char* key : keys)
            EXPECT_NE(keyboard.find(key), std::string::npos) << set.name << " keyboard page lacks " << key;
    }
}
