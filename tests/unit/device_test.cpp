// The device layer on the headless back end: cursor, teletype, blanking,
// scrolling, reverse video and the keyboard byte queue.
#include "platform/device.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "platform/headless_backend.h"

namespace {

// Row r (1-based) of the test picture is the letter 'a' + r - 1 across the
// whole width, in attribute 0x1E so that blanking (0x07) shows.
constexpr uint8_t picture_attribute = 0x1E;

// Gives 'a' for row 1 and 'y' for row 25. One letter per row lets a check tell, after a scroll,
// which row the text came from.
char picture_letter(int row)
{
    return char('a' + row - 1);
}

// Takes its size from the installed screen, so headless_install must come first.
void fill_picture()
{
    int w = screen_device.columns;
    std::vector<ScreenCell> cells(static_cast<size_t>(w));
    for (int r = 1; r <= screen_height(); ++r) {
        for (auto& c : cells)
            c = glyph_cell(uint8_t(picture_letter(r)), picture_attribute);
        // put_cells counts rows and columns from 0, while the picture counts its rows from 1.
        put_cells(r - 1, 0, 1, w, cells.data());
    }
}

// Uses the width at the moment of the call. The cases therefore call it inside their check
// functions, which run once the case's own screen is installed, and not while the table is being
// built.
std::string picture_row(int row)
{
    return std::string(size_t(screen_device.columns), picture_letter(row));
}
std::string blank_row()
{
    return std::string(size_t(screen_device.columns), ' ');
}

// 1-based cursor position.
int row_now()
{
    return cursor_row + 1;
}
int col_now()
{
    return cursor_col + 1;
}

// Row and columns count from 1, and both first and last are included.
void expect_attributes(int row, int first, int last, uint8_t attribute)
{
    for (int c = first; c <= last; ++c)
        EXPECT_EQ(headless_attribute(row, c), attribute) << "row " << row << " column " << c;
}

// What each row must show afterwards: the picture row it came from, or 0
// for a blank row in attribute 0x07.
void expect_rows(const std::vector<int>& sources)
{
    for (int r = 1; r <= screen_height(); ++r) {
        // sources must hold an entry for each screen row, since the index is not checked. Entry 0
        // speaks for row 1.
        int from = sources[size_t(r - 1)];
        if (from == 0) {
            EXPECT_EQ(headless_row_text(r), blank_row()) << "row " << r;
            expect_attributes(r, 1, screen_device.columns, attr_normal);
        } else {
            // For a picture row just the letters are compared. Cases that care about the
            // attributes of text left in place check them separately.
            EXPECT_EQ(headless_row_text(r), picture_row(from)) << "row " << r;
        }
    }
}

// The starting point for most expectations: entry r - 1 holds r, and a case then overwrites what
// should differ. Setting v[4] to 0, for instance, says that row 5 is blank.
std::vector<int> unchanged_rows()
{
    std::vector<int> v;
    for (int r = 1; r <= screen_height(); ++r)
        v.push_back(r);
    return v;
}

// One scenario: the screen is filled and the cursor placed at row, col, then action runs, the
// cursor is compared, and check looks at the screen. Both steps are stored as functions because
// the screen they work on does not exist until the loop reaches the case.
struct ScreenCase {
    const char* name;
    int columns;
    int row, col;  // cursor before (1-based)
    std::function<void()> action;
    int want_row, want_col;       // cursor after
    std::function<void()> check;  // the screen after
};

void put_string(const std::string& s)
{
    // The loop variable is unsigned so that bytes from 0x80 up reach console_put as 128 to 255 and
    // not as negative numbers.
    for (unsigned char ch : s)
        console_put(ch);
}

TEST(DeviceScreen, EdgeCases)
{
    // The digits 0 to 9 over and over. Index 79 is '9' and index 80 is '0', so the last column of
    // an 80-column row tells whether the 81st character replaced the 80th. At 40 columns the same
    // holds for index 39, '9', and index 40, '0'.
    const std::string eighty_one = [] {
        std::string s;
        for (int i = 0; i < 81; ++i)
            s.push_back(char('0' + i % 10));
        return s;
    }();

    const std::vector<ScreenCase> cases = {
        {"backspace in column 1 changes nothing", 80, 3, 1, [] { console_put(0x08); }, 3, 1,
         [] { expect_rows(unchanged_rows()); }},
        {"backspace in column 5 blanks column 4", 80, 3, 5, [] { console_put(0x08); }, 3, 4,
         [] {
             // The cursor moves left first and the cell it lands on is blanked: column 4, index 3.
             // The cell in column 5, where the cursor started, keeps its letter and attribute.
             std::string want = picture_row(3);
             want[3] = ' ';
             EXPECT_EQ(headless_row_text(3), want);
             EXPECT_EQ(headless_attribute(3, 4), attr_normal);
             EXPECT_EQ(headless_attribute(3, 5), picture_attribute);
         }},
        {"81 characters on an 80-column row stop in column 80", 80, 2, 1, [&] { put_string(eighty_one); }, 2, 80,
         [&] {
             std::string want = eighty_one.substr(0, 79) + eighty_one[80];
             EXPECT_EQ(headless_row_text(2), want);
             EXPECT_EQ(headless_row_text(3), picture_row(3));
             expect_attributes(2, 1, 80, attr_normal);
         }},
        {"41 characters on a 40-column row stop in column 40", 40, 25, 1, [&] { put_string(eighty_one.substr(0, 41)); },
         25, 40,
         [&] {
             // Filling the last column of the bottom row must not scroll: row 24 still shows its
             // own letter.
             EXPECT_EQ(headless_row_text(25), eighty_one.substr(0, 39) + eighty_one[40]);
             EXPECT_EQ(headless_row_text(24), picture_row(24));
         }},
        {"CR on row 1 moves down without scrolling", 80, 1, 30, [] { console_put(0x0D); }, 2, 1,
         [] { expect_rows(unchanged_rows()); }},
        {"CR on row 24 moves down without scrolling", 80, 24, 80, [] { console_put(0x0D); }, 25, 1,
         [] { expect_rows(unchanged_rows()); }},
        {"CR on row 25 scrolls the whole screen", 80, 25, 7, [] { console_put(0x0D); }, 25, 1,
         [] {
             // Row 1 now shows picture row 2, row 24 shows picture row 25, and the new bottom row
             // is blank.
             std::vector<int> v;
             for (int r = 2; r <= 25; ++r)
                 v.push_back(r);
             v.push_back(0);
             expect_rows(v);
         }},
        {"CR on row 25 of a 40-column screen", 40, 25, 1, [] { console_put(0x0D); }, 25, 1,
         [] {
             std::vector<int> v;
             for (int r = 2; r <= 25; ++r)
                 v.push_back(r);
             v.push_back(0);
             expect_rows(v);
         }},
        {"LF alone changes nothing", 80, 10, 10, [] { console_put(0x0A); }, 10, 10,
         [] { expect_rows(unchanged_rows()); }},
        {"NUL alone changes nothing", 80, 10, 10, [] { console_put(0x00); }, 10, 10,
         [] { expect_rows(unchanged_rows()); }},
        {"bell changes nothing on the screen", 80, 10, 10, [] { console_put(0x07); }, 10, 10,
         [] {
             expect_rows(unchanged_rows());
             EXPECT_EQ(headless_bell_count(), 1);
         }},
        {"control and high bytes are written as characters", 80, 4, 1,
         [] { put_string("\x01\x09\x0C\x10\x15\x1B\xB3\xFF"); }, 4, 9,
         [] { EXPECT_EQ(headless_row_text(4).substr(0, 9), std::string("\x01\x09\x0C\x10\x15\x1B\xB3\xFF") + 'd'); }},
        {"clear_to_line_end in column W leaves the row", 80, 5, 80, [] { clear_to_line_end(); }, 5, 80,
         [] { expect_rows(unchanged_rows()); }},
        {"clear_to_line_end in column W-1 blanks W-1 and W", 80, 5, 79, [] { clear_to_line_end(); }, 5, 79,
         [] {
             // From column 79 both last cells are blanked, while the case before shows that from
             // column 80 not even the cursor's own cell is touched. Column 78 and the next row
             // show that nothing spills to either side.
             EXPECT_EQ(headless_row_text(5), picture_row(5).substr(0, 78) + "  ");
             expect_attributes(5, 79, 80, attr_normal);
             EXPECT_EQ(headless_attribute(5, 78), picture_attribute);
             EXPECT_EQ(headless_row_text(6), picture_row(6));
         }},
        {"clear_to_line_end in column W-1 of 40 columns", 40, 5, 39, [] { clear_to_line_end(); }, 5, 39,
         [] { EXPECT_EQ(headless_row_text(5), picture_row(5).substr(0, 38) + "  "); }},
        {"clear_to_line_end in column 1 blanks the row", 80, 5, 1, [] { clear_to_line_end(); }, 5, 1,
         [] {
             auto v = unchanged_rows();
             v[4] = 0;
             expect_rows(v);
         }},
        {"clear_to_screen_end from column 1 blanks rows to 25", 80, 20, 1, [] { clear_to_screen_end(); }, 20, 1,
         [] {
             auto v = unchanged_rows();
             for (int r = 20; r <= 25; ++r)
                 v[size_t(r - 1)] = 0;
             expect_rows(v);
         }},
        {"clear_to_screen_end blanks a rectangle", 80, 24, 5, [] { clear_to_screen_end(); }, 24, 5,
         [] {
             // The cursor's column bounds the cleared area on the rows below as well: columns 1 to
             // 4 of row 25 stay, and 4 + 76 makes up the 80 columns.
             EXPECT_EQ(headless_row_text(24), picture_row(24).substr(0, 4) + std::string(76, ' '));
             EXPECT_EQ(headless_row_text(25), picture_row(25).substr(0, 4) + std::string(76, ' '));
             EXPECT_EQ(headless_row_text(23), picture_row(23));
         }},
        {"delete_screen_row on row 25 blanks row 25 only", 80, 25, 3, [] { delete_screen_row(); }, 25, 3,
         [] {
             auto v = unchanged_rows();
             v[24] = 0;
             expect_rows(v);
         }},
        {"delete_screen_row on row 10 pulls the rows below up", 80, 10, 3, [] { delete_screen_row(); }, 10, 3,
         [] {
             // Row 10 shows picture row 11, and so on to row 24, which shows picture row 25. Row
             // 25 is left blank.
             auto v = unchanged_rows();
             for (int r = 10; r <= 24; ++r)
                 v[size_t(r - 1)] = r + 1;
             v[24] = 0;
             expect_rows(v);
         }},
        {"insert_screen_row on row 25 blanks row 25 only", 80, 25, 3, [] { insert_screen_row(); }, 25, 3,
         [] {
             auto v = unchanged_rows();
             v[24] = 0;
             expect_rows(v);
         }},
        {"insert_screen_row on row 10 pushes the rows below down", 80, 10, 3, [] { insert_screen_row(); }, 10, 3,
         [] {
             // The cursor's row turns blank, row 11 shows picture row 10 and row 25 shows picture
             // row 24. Picture row 25 is pushed off the screen.
             auto v = unchanged_rows();
             v[9] = 0;
             for (int r = 11; r <= 25; ++r)
                 v[size_t(r - 1)] = r - 1;
             expect_rows(v);
         }},
        {"insert_screen_row on row 1 of 40 columns", 40, 1, 1, [] { insert_screen_row(); }, 1, 1,
         [] {
             // The braces make one element of value 0, the blank row 1. Parentheses would make an
             // empty vector.
             std::vector<int> v{0};
             for (int r = 2; r <= 25; ++r)
                 v.push_back(r - 1);
             expect_rows(v);
         }},
        {"blanking in reverse video still fills with 0x07", 80, 25, 5,
         [] {
             reverse_video_on();
             console_put(0x08);
             console_put(0x0D);
         },
         25, 1,
         [] {
             // The backspace blanked column 4 of row 25, whose letter is 'y', and the CR then
             // scrolled that row up to row 24. Both the blanked cell and the new bottom row must
             // be in the normal attribute although reverse video was on.
             EXPECT_EQ(headless_row_text(24).substr(0, 5), "yyy y");
             EXPECT_EQ(headless_attribute(24, 4), attr_normal);
             EXPECT_EQ(headless_row_text(25), blank_row());
             expect_attributes(25, 1, 80, attr_normal);
         }},
    };

    for (const ScreenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The order matters: fill_picture reads the width set here, and set_cursor limits the
        // position to the installed screen.
        headless_install(c.columns, false);
        fill_picture();
        set_cursor(c.row, c.col);
        c.action();
        EXPECT_EQ(row_now(), c.want_row);
        EXPECT_EQ(col_now(), c.want_col);
        c.check();
    }
}

TEST(DeviceScreen, ConsolePutUsesTheCurrentAttributeAndReturnsTheCharacter)
{
    headless_install(80, false);
    set_cursor(1, 1);
    EXPECT_EQ(console_put('A'), 'A');
    reverse_video_on();
    // The byte comes back as 179; a sign-extended char would give a negative number.
    EXPECT_EQ(console_put(0xB3), 0xB3);
    reverse_video_off();
    console_put('C');
    // The literal is split because C is a hex digit and would be read as part of the \xB3 escape.
    EXPECT_EQ(headless_row_text(1).substr(0, 3), "A\xB3"
                                                 "C");
    EXPECT_EQ(headless_attribute(1, 1), attr_normal);
    EXPECT_EQ(headless_attribute(1, 2), attr_reverse);
    EXPECT_EQ(headless_attribute(1, 3), attr_normal);
}

TEST(DeviceScreen, ReverseVideo)
{
    struct Case {
        uint8_t start, reversed;
    };
    // Colours exchanged, intensity set aside while reversed, blink kept.
    const Case cases[] = {{0x07, 0x70}, {0x0F, 0x70}, {0x01, 0x10}, {0x8F, 0xF0}, {0x1E, 0x61}, {0x70, 0x07}};
    headless_install(80, false);
    // Worked for 0x1E: the foreground E loses its intensity bit and becomes 6, then changes places
    // with background 1, giving 0x61. For 0x8F the foreground F becomes 7, the exchange gives
    // 0x70, and the kept blink bit 0x80 makes it 0xF0.
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.start));
        screen_device.attribute = c.start;
        reverse_video_on();
        EXPECT_TRUE(screen_device.reversed);
        EXPECT_EQ(screen_device.attribute, c.reversed);
        reverse_video_on();  // no effect when already reversed
        EXPECT_EQ(screen_device.attribute, c.reversed);
        reverse_video_off();
        EXPECT_FALSE(screen_device.reversed);
        // The start value cannot be worked out from the reversed one, since 0x07 and 0x0F both
        // turn into 0x70. It has to be remembered while reversed.
        EXPECT_EQ(screen_device.attribute, c.start);
        reverse_video_off();  // no effect when not reversed
        EXPECT_EQ(screen_device.attribute, c.start);
    }
}

TEST(DeviceScreen, PutCellsWritesCellsAsTheyAreAndClipsAtTheEdge)
{
    headless_install(80, false);
    // A position away from the cells written below, so that a put_cells which moved the cursor
    // would show in the checks of row and column 7, 9.
    set_cursor(7, 9);
    const ScreenCell cells[5] = {glyph_cell('A', 0x0F), glyph_cell('B', 0x70), glyph_cell('C', 0x01),
                                 glyph_cell('D', 0x07), glyph_cell('E', 0x70)};
    put_cells(2, 77, 1, 5, cells);  // columns 78..80 only
    EXPECT_EQ(headless_row_text(3).substr(77), "ABC");
    EXPECT_EQ(headless_attribute(3, 78), 0x0F);
    EXPECT_EQ(headless_attribute(3, 79), 0x70);
    EXPECT_EQ(headless_attribute(3, 80), 0x01);
    EXPECT_EQ(headless_row_text(4), blank_row());  // nothing spills over
    EXPECT_EQ(row_now(), 7);
    EXPECT_EQ(col_now(), 9);
    // Row 25 counted from 0 is one past the last row of a 25-row screen.
    put_cells(25, 0, 1, 5, cells);  // below the screen: ignored
    put_cells(-1, 0, 1, 5, cells);
    EXPECT_EQ(headless_row_text(25), blank_row());
}

// Row 3 of an 80-column screen: "ab", then the two-column U+4E2D in
// columns 3-4 and "cd" after it, all in attribute 0x70.
void put_wide_row()
{
    ScreenCell cells[6] = {glyph_cell('a', 0x70), glyph_cell('b', 0x70)};
    // Fills two entries, the character in cells[2] and its continuation in cells[3], which is why
    // 'c' goes into cells[4].
    place_char(cells, 2, 6, 0x4E2D, 0x70);
    cells[4] = glyph_cell('c', 0x70);
    cells[5] = glyph_cell('d', 0x70);
    put_cells(2, 0, 1, 6, cells);
}

TEST(DeviceScreen, RowTextOfCharactersBeyondAsciiIsUtf8)
{
    headless_install(80, false);
    put_wide_row();
    const ScreenCell accent = char_cell(0xE9, attr_normal);
    put_cells(2, 6, 1, 1, &accent);
    // The offset is in bytes, not columns: the wide character fills two columns but gives three
    // bytes, and its continuation adds none. So 2 + 3 + 2 + 2 + 3 blanks make 12. The literal is
    // split because c and d are hex digits and would run on from \xAD.
    EXPECT_EQ(headless_row_text(3).substr(0, 12), "ab\xE4\xB8\xAD" "cd\xC3\xA9   ");
    EXPECT_EQ(headless_attribute(3, 4), 0x70);  // the continuation keeps its attribute
}

// Whatever covers one half of a two-column character, the other half goes
// too: the grid never holds half a character.
struct HalfCase {
    const char* what;
    std::function<void()> action;
    // UTF-8 text, compared over its own length in bytes; whatever follows on the row is not looked
    // at.
    const char* row;  // the start of row 3 afterwards
};

// The cases start from put_wide_row, with the wide character in columns 3 and 4. Writing 'x' in
// column 3 turns column 4 into a blank, and writing it in column 4 blanks column 3. Clearing from
// column 4 takes column 3 along, leaving just "ab".
const HalfCase half_cases[] = {
    {"put on the first half", [] { set_cursor(3, 3), console_put('x'); }, "abx cd"},
    {"put on the second half", [] { set_cursor(3, 4), console_put('x'); }, "ab xcd"},
    {"backspace onto the second half", [] { set_cursor(3, 5), console_put(0x08); }, "ab  cd"},
    {"cells over the second half",
     [] {
         const ScreenCell c = glyph_cell('y', attr_normal);
         // Column 3 counted from 0 is column 4 of the screen, the second half.
         put_cells(2, 3, 1, 1, &c);
     },
     "ab ycd"},
    {"cleared from the second half", [] { set_cursor(3, 4), clear_to_line_end(); }, "ab    "},
    {"a whole new character", [] { put_wide_row(); },
     "ab\xE4\xB8\xAD"
     "cd"},
};

TEST(DeviceScreen, NoHalfCharacterStaysOnTheGrid)
{
    for (const HalfCase& c : half_cases) {
        headless_install(80, false);
        put_wide_row();
        c.action();
        EXPECT_EQ(headless_row_text(3).substr(0, std::string(c.row).size()), c.row) << c.what;
    }
    // A two-column character in the last column has no room for its second
    // half: it shows as the stand-in.
    headless_install(80, false);
    const ScreenCell wide = char_cell(0x4E2D, attr_normal);
    put_cells(0, 79, 1, 1, &wide);
    // The 79 columns before it are one-byte blanks, so byte offset 79 is column 80 here.
    EXPECT_EQ(headless_row_text(1).substr(79), ">");
}

// Positions outside the screen are pulled to the nearest edge: 0 becomes 1, and on this 40-column
// screen 26, 41 becomes 25, 40. The character written afterwards shows that the cursor really
// stands on the last cell.
TEST(DeviceScreen, SetCursorKeepsTheCursorOnTheScreen)
{
    headless_install(40, false);
    set_cursor(0, 0);
    EXPECT_EQ(row_now(), 1);
    EXPECT_EQ(col_now(), 1);
    set_cursor(26, 41);
    EXPECT_EQ(row_now(), 25);
    EXPECT_EQ(col_now(), 40);
    console_put('x');
    EXPECT_EQ(headless_row_text(25).back(), 'x');
}

TEST(DeviceScreen, DetectDisplayAsksTheBackEnd)
{
    headless_install(40, true);
    // Wiped so that the 40 found below must come from detect_display and not from the
    // installation.
    screen_device.columns = 0;
    detect_display();
    EXPECT_EQ(screen_device.columns, 40);
    EXPECT_TRUE(screen_device.colour);
    EXPECT_FALSE(screen_device.graphics);
    EXPECT_FALSE(screen_device.retrace_sync);
    headless_install(80, false);
    detect_display();
    EXPECT_EQ(screen_device.columns, 80);
    // Colour was on a moment ago, so detection must also turn the flag off, not just on.
    EXPECT_FALSE(screen_device.colour);
    EXPECT_EQ(screen_device.attribute, attr_normal);
    EXPECT_EQ(headless_row_text(1), blank_row());
    EXPECT_EQ(headless_attribute(1, 1), attr_normal);
}

TEST(DeviceKeys, KeyReadyTwiceThenReadOnce)
{
    headless_install(80, false);
    headless_queue_bytes({'k'});
    EXPECT_TRUE(key_ready());
    // Asking twice must neither use up the byte nor count it as two.
    EXPECT_TRUE(key_ready());
    EXPECT_EQ(read_key(), 'k');
    EXPECT_FALSE(key_ready());
    EXPECT_FALSE(key_ready_within(50));
    EXPECT_THROW(read_key(), HeadlessInputExhausted);
    // The one count comes from read_key. key_ready and key_ready_within also found nothing, but
    // they report false without adding to it.
    EXPECT_EQ(headless_exhausted_count(), 1);
}

TEST(DeviceKeys, KeyReadyNeverWaits)
{
    headless_install(80, false);
    EXPECT_FALSE(key_ready());
    EXPECT_EQ(headless_exhausted_count(), 0);
}

TEST(DeviceKeys, UnreadKeyHoldsOneByte)
{
    headless_install(80, false);
    headless_queue_bytes({'q'});
    EXPECT_EQ(unread_key('u'), 'u');
    // There is room for one byte, so a second one is refused with -1 and does not replace 'u'.
    EXPECT_EQ(unread_key('v'), -1);  // the held byte stays held
    EXPECT_TRUE(key_ready());
    // The held byte comes out ahead of what is already queued.
    EXPECT_EQ(read_key(), 'u');
    EXPECT_EQ(read_key(), 'q');
    EXPECT_EQ(unread_key(0xC8), 0xC8);
    EXPECT_EQ(read_key(), 0xC8);
}

TEST(DeviceKeys, KeyReadyHoldsTheWaitingByte)
{
    headless_install(80, false);
    headless_queue_bytes({'a', 'b'});
    ASSERT_TRUE(key_ready());
    // key_ready has moved 'a' from the queue into the one-byte hold, so there is no room for 'z'.
    // The order of 'a' and 'b' must survive this.
    EXPECT_EQ(unread_key('z'), -1);
    EXPECT_EQ(read_key(), 'a');
    EXPECT_EQ(read_key(), 'b');
}

TEST(DeviceKeys, ExtendedKeysArriveAsPairs)
{
    headless_install(80, false);
    headless_queue_keys({0xD0, 'x', 0x84, 0x0D});
    // A key code with the high bit set arrives as 0x00 and then its low seven bits: 0xD0 gives
    // 0x00, 0x50 and 0x84 gives 0x00, 0x04. 'x' and 0x0D arrive as single bytes, so four keys make
    // six bytes.
    const int want[] = {0x00, 0x50, 'x', 0x00, 0x04, 0x0D};
    for (int b : want)
        EXPECT_EQ(read_key(), b);
}

TEST(DeviceKeys, DiscardEmptiesQueueAndHeldByte)
{
    headless_install(80, false);
    headless_queue_bytes({'a', 'b', 'c'});
    ASSERT_TRUE(key_ready());
    // Three bytes were queued, but key_ready has taken 'a' into the hold, which this count leaves
    // out. Emptying the queue alone would let key_ready still report 'a', hence the last check.
    EXPECT_EQ(device_queued_key_bytes(), 2);
    device_discard_keys();
    EXPECT_EQ(device_queued_key_bytes(), 0);
    EXPECT_FALSE(key_ready());
}

// The grid at the back end's size, and a new size taken only when the
// program waits for a key: blank, with the layers above asked to draw it,
// or, below the least size, the one line "Terminal too small" and the keys
// kept until it grows.
int size_changes = 0;
// Takes the place of the layers above and counts how often they are asked to draw. The counter is
// global, so a test sets it to zero before using it.
void count_size_change()
{
    ++size_changes;
}

TEST(DeviceSize, TheGridTakesANewSizeOnlyWhenTheProgramWaits)
{
    // The last argument is the height; the tests that leave it out get 25 rows.
    headless_install(132, false, 43);
    EXPECT_EQ(screen_width(), 132);
    EXPECT_EQ(screen_height(), 43);
    EXPECT_TRUE(wide_screen());
    set_cursor(43, 132);
    EXPECT_EQ(row_now(), 43);
    EXPECT_EQ(col_now(), 132);

    device_hooks.size_changed = count_size_change;
    size_changes = 0;
    headless_queue_bytes({'a'});
    headless_queue_resize(60, 30);
    headless_queue_bytes({'b'});
    EXPECT_EQ(read_key(), 'a');
    // 'a' was there to be read at once, so the size change queued behind it has not been taken
    // yet.
    EXPECT_EQ(size_changes, 0);
    EXPECT_EQ(read_key(), 'b');  // the wait before 'b' took the size
    EXPECT_EQ(size_changes, 1);
    EXPECT_EQ(screen_width(), 60);
    EXPECT_EQ(screen_height(), 30);
    EXPECT_FALSE(wide_screen());
    // The grid is blank at its new width, because the hook used here draws nothing.
    EXPECT_EQ(headless_row_text(1), std::string(60, ' '));

    // Too small: one line; the key typed meanwhile waits for the program.
    headless_queue_resize(39, 30);
    // 39 columns is one too few, while 40 by 24 is enough. 'c' is typed between the two sizes, so
    // read_key must hold it back until the second one arrives.
    headless_queue_bytes({'c'});
    headless_queue_resize(40, 24);
    headless_queue_bytes({'d'});
    EXPECT_EQ(read_key(), 'c');
    // Up by one from the earlier count of 1: the 39-column size did not call the hook.
    EXPECT_EQ(size_changes, 2);  // drawn once, at the size that fits
    EXPECT_EQ(screen_height(), 24);
    EXPECT_EQ(read_key(), 'd');

    headless_queue_resize(20, 5);
    // No larger size follows in the queue, so the wait for room runs out of input.
    EXPECT_THROW(read_key(), HeadlessInputExhausted);
    // The message is 18 characters long and two blanks fill the 20 columns.
    EXPECT_EQ(headless_row_text(1), "Terminal too small  ");
    EXPECT_EQ(size_changes, 2);
    // device_hooks outlives this test, so the counting function is replaced by one that does
    // nothing.
    device_hooks.size_changed = [] {};
}

}  // namespace
