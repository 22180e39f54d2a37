// The settings record image, reading it from the end of files, the
// help-page table of QL.OVL and writing the record back.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>

#include "commands/settings_file.h"
#include "platform/headless_backend.h"
#include "platform/program_exit.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "tests/support/scenario.h"
#include "text/line_store.h"

namespace {

// Copies the struct's memory as it lies, zero bytes included, so an offset into the string is the
// same offset in the stored record. The explicit length matters: built from a plain C string, the
// copy would end at the zero that closes the signature.
std::string record_bytes(const SetupRecord& r)
{
    return std::string(reinterpret_cast<const char*>(&r), sizeof r);
}

// Gives -1 when the file is missing, and load_settings_trailer answers 0 to that just as it does
// to a refused trailer. The files must therefore be written first, or a 0 would prove nothing.
int open_read(const std::string& path)
{
    return open(path.c_str(), O_RDONLY);
}

}  // namespace

TEST(SetupRecordImage, DefaultsMatchTheStoredLayout)
{
    SetupRecord r = default_setup_record();
    std::string b = record_bytes(r);
    ASSERT_EQ(b.size(), 610u);
    // The length of 7 takes the signature's closing zero into the comparison.
    EXPECT_EQ(std::string(b.data(), 7), std::string("QL1.04\0", 7));
    // Puts a low-byte-first word together. The casts to uint8_t are needed where char is signed:
    // 500 is stored as F4 01, and an uncast F4 would be -12 and swamp the high byte instead of
    // giving 244 + 256.
    auto word = [&](int offset) { return (uint8_t)b[offset] | ((uint8_t)b[offset + 1] << 8); };
    EXPECT_EQ(word(11), 64);  // right margin
    EXPECT_EQ(word(41), 8);   // page indent
    EXPECT_EQ(word(45), 56);  // body lines
    EXPECT_EQ(std::string(b.data() + 55), "LPT1:");
    EXPECT_EQ(word(119), 500);  // menu delay
    EXPECT_EQ(word(123), 1);    // remember setup
    EXPECT_EQ(std::string(b.data() + 125), "txt");
    EXPECT_EQ(word(141), 1);  // line spacing
    for (int gap = 143; gap <= 149; gap += 2)
        EXPECT_EQ(word(gap), 2);
    // The record closes with its own size: bytes 608 and 609, the last two, hold 62 02, which is
    // 98 + 512 = 610.
    EXPECT_EQ(word(608), 610);
}

TEST(SettingsTrailer, AcceptsOnlyAFileEndingWithTheSignature)
{
    scenario_start();
    std::string dir = scenario_temp_dir();
    SetupRecord r = default_setup_record();
    r.right_margin = 40;
    std::strcpy(r.print_device, "COM1:");

    write_file(dir + "/good", "some text\x1a" + record_bytes(r));
    // One byte less than a record. The signature is there and correct, but no full 610 bytes end
    // the file.
    write_file(dir + "/short", record_bytes(r).substr(0, 609));
    SetupRecord bad = r;
    // Seven bytes again, terminator included, so this signature differs from the accepted one in a
    // single digit.
    std::memcpy(bad.signature, "QL1.05", 7);
    write_file(dir + "/other", "text\x1a" + record_bytes(bad));

    EXPECT_EQ(load_settings_trailer(-1), 0);
    EXPECT_EQ(load_settings_trailer(open_read(dir + "/short")), 0);
    EXPECT_EQ(load_settings_trailer(open_read(dir + "/other")), 0);
    // Checked before the good file is loaded, since afterwards 40 would be right. It shows that a
    // refused trailer leaves the setup alone. The braces pass a copy, because the test macros take
    // references and this word sits at odd offset 11.
    EXPECT_NE(int{setup.right_margin}, 40);
    EXPECT_EQ(load_settings_trailer(open_read(dir + "/good")), 1);
    EXPECT_EQ(int{setup.right_margin}, 40);
    EXPECT_STREQ(setup.print_device, "COM1:");
}

TEST(SettingsTrailer, SafeAccessorsTameDamagedValues)
{
    setup = default_setup_record();
    setup.right_margin = 300;
    setup.line_spacing = 7;
    setup.body_lines = -5;
    // 15 comes after 20, so the list ends at two stops; the 30 is not counted although it is above
    // 20.
    const uint8_t stops[] = {10, 20, 15, 30, 0};
    std::memcpy(setup.tab_stops, stops, sizeof stops);
    // Out of range does not always mean the nearest limit: 300 comes down to 254 and -5 up to 0,
    // but a line spacing of 7 falls back to 1.
    EXPECT_EQ(setting_right_margin(), 254);
    EXPECT_EQ(setting_line_spacing(), 1);
    EXPECT_EQ(setting_body_lines(), 0);
    EXPECT_EQ(setting_tab_count(), 2);  // stops out of order end the list
    // Fills the whole array, so no zero ends the list and the count must stop at the second 9 by
    // itself.
    std::memset(setup.tab_stops, 9, sizeof setup.tab_stops);
    EXPECT_EQ(setting_tab_count(), 1);  // 9, 9: not ascending after the first
}

// The size is that of the whole QL.OVL. Less the record's 610 bytes, 850 leaves 240 for the help
// table and 800 leaves 190; at 40 columns 730 leaves 120, which is enough, and 729 leaves 119,
// which is not.
struct OverlayCase {
    int columns;
    size_t size;
    bool ends_program;
};

// GoogleTest finds this by the parameter's type, so it has to stay in the same namespace as
// OverlayCase. Without it a failing case would be shown as raw bytes.
void PrintTo(const OverlayCase& c, std::ostream* os)
{
    *os << c.columns << " columns, " << c.size << " bytes";
}

class OverlaySize : public ::testing::TestWithParam<OverlayCase> {};

TEST_P(OverlaySize, HelpTableNeedsRoomBeforeTheRecord)
{
    const OverlayCase& c = GetParam();
    std::string dir = scenario_temp_dir();
    // The size is unsigned, so a case below 610 would wrap round to a huge length.
    std::string image(c.size - 610, 'x');
    // Each table byte holds its own position, so a value read from the table tells where it came
    // from. Bytes 0 and 1 are 00 01, which read low byte first is 0x0100.
    for (size_t i = 0; i < image.size() && i < 240; i++)
        image[i] = static_cast<char>(i);
    image += record_bytes(default_setup_record());
    write_file(dir + "/QL.OVL", image);
    ScenarioOptions o;
    o.columns = c.columns;
    o.directory = dir;
    o.no_overlay_file = true;
    ScenarioResult r = run_scenario(o, "");
    EXPECT_EQ(r.exited, c.ends_program);
    if (c.ends_program) {
        // The exit status is 0 even for a bad overlay, so only the message tells why the program
        // ended.
        EXPECT_EQ(r.exit_status, 0);
        EXPECT_STREQ(exit_message, "Bad overlay file.  Try again using a backup copy.\n");
    } else if (c.columns == 80) {
        EXPECT_EQ(help_page_offsets[0], 0x0100);  // bytes 0, 1 of the file
    }
}

INSTANTIATE_TEST_SUITE_P(Sizes, OverlaySize,
                         ::testing::Values(OverlayCase{80, 850, false}, OverlayCase{80, 800, true},
                                           OverlayCase{40, 730, false}, OverlayCase{40, 729, true}));

TEST(SaveSettings, AppendsToADocumentOnlyWhenRemembering)
{
    scenario_start();
    std::string dir = scenario_temp_dir();
    std::string doc = dir + "/doc.txt";
    write_file(doc, "abc\r\n\x1a");
    setup.remember_setup = 0;
    // With remembering off the call still reports success, and the document keeps its 6 bytes:
    // three letters, CR, LF and the 0x1A.
    EXPECT_EQ(save_settings(doc.c_str(), 0), 1);
    EXPECT_EQ(read_file(doc).size(), 6u);
    setup.remember_setup = 1;
    cursor_column = 7;
    EXPECT_EQ(save_settings(doc.c_str(), 0), 1);
    std::string bytes = read_file(doc);
    ASSERT_EQ(bytes.size(), 616u);
    SetupRecord stored;
    // The record starts right after the document's 6 bytes, which makes 6 + 610 = 616 in all.
    std::memcpy(&stored, bytes.data() + 6, 610);
    EXPECT_EQ(int{stored.saved_line}, 1);
    EXPECT_EQ(int{stored.saved_column}, 7);
    EXPECT_EQ(save_settings((dir + "/missing").c_str(), 0), 0);
    EXPECT_STREQ(pending_message, "File write error (setup info)!");
}

TEST(SaveSettings, OverwritesTheOverlayRecordInPlace)
{
    scenario_start();  // the run folder holds a QL.OVL of 850 bytes
    std::string before = read_file("QL.OVL");
    setup.menu_delay = 123;
    // The second argument is where the record goes, counted from the end of the file: -610 in 850
    // bytes is offset 240, just past the help table, while the 0 used for documents appends.
    EXPECT_EQ(save_settings("QL.OVL", -610), 1);
    std::string after = read_file("QL.OVL");
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(after.substr(0, 240), before.substr(0, 240));
    SetupRecord stored;
    std::memcpy(&stored, after.data() + 240, 610);
    EXPECT_EQ(int{stored.menu_delay}, 123);

    unlink("QL.OVL");
    EXPECT_EQ(save_settings("QL.OVL", -610), 0);
    EXPECT_STREQ(pending_message, "QL.OVL not present or writable -- unable to save!");
}

// ---------------------------------------------------------------------------
// Settings a document brings

namespace {

constexpr const char* settings_question = "This document brings its own macros and print device. Use them? No Yes";

// What a received document's trailer may hold: a print device that is a
// file of the user's, and an F1 macro that writes the document over
// another file.
SetupRecord foreign_record()
{
    SetupRecord r = default_setup_record();
    r.right_margin = 40;
    std::memset(r.print_device, 0, sizeof r.print_device);
    std::strcpy(r.print_device, "victim.txt");
    // The literal is split because a hex escape takes every hex digit that follows: unsplit, the F
    // of FW would become part of the escape.
    const char keys[] = "\x1b"
                        "FWvictim2.txt\r";
    // The start is an index into the pool and must agree with the offset the keys are copied to.
    // The copy includes the terminating zero.
    r.macro_starts[0] = 1;
    std::memcpy(r.macro_pool + 1, keys, sizeof keys);
    return r;
}

bool same_output_and_keys(const SetupRecord& a, const SetupRecord& b)
{
    // Whole fields are compared, bytes after a terminator included. The margin is left out on
    // purpose, as it is taken whatever the answer.
    return std::memcmp(a.print_device, b.print_device, sizeof a.print_device) == 0 &&
           std::memcmp(a.macro_starts, b.macro_starts, sizeof a.macro_starts) == 0 &&
           std::memcmp(a.macro_pool, b.macro_pool, sizeof a.macro_pool) == 0;
}

// True when take_document_settings asked (and so ran out of keys).
bool asks(const SetupRecord& record, bool trusted)
{
    // No keys are queued, so a prompt that waits for one throws. A normal return means that no key
    // was wanted.
    try {
        take_document_settings(record, trusted);
    } catch (const HeadlessInputExhausted&) {
        return true;
    }
    return false;
}

}  // namespace

TEST(DocumentSettings, PrintDeviceAndMacrosAreTakenOnlyWhenTheUserSaysYes)
{
    const SetupRecord foreign = foreign_record();
    struct Case {
        const char* keys;
        bool taken;
    } cases[] = {{"<Enter>", false}, {"N", false}, {"<Esc>", false}, {"Y", true}, {" <Enter>", true}};
    for (const Case& c : cases) {
        scenario_start();
        // Must be taken after the fresh start and before the call, since a No is judged by what
        // was in force just then.
        const SetupRecord before = setup;
        scenario_queue(c.keys);
        take_document_settings(foreign, false);
        EXPECT_TRUE(same_output_and_keys(setup, c.taken ? foreign : before)) << c.keys;
        EXPECT_EQ(int{setup.right_margin}, 40) << c.keys << ": the rest is taken all the same";
    }
}

TEST(DocumentSettings, AskedOnlyWhenTheyWouldChangeAndNotForTheCheckersCopy)
{
    scenario_start();
    const SetupRecord foreign = foreign_record();
    EXPECT_TRUE(asks(foreign, false));
    // The exception left the prompt on the screen, so its text can still be read from row 24.
    EXPECT_TRUE(scenario_snapshot().rows[24].starts_with(settings_question)) << scenario_snapshot().rows[24];

    SetupRecord device_only = setup;
    std::strcpy(device_only.print_device, "victim.txt");
    SetupRecord macro_only = setup;
    macro_only.macro_starts[3] = 1;
    macro_only.macro_pool[1] = 'x';
    SetupRecord harmless = setup;
    harmless.right_margin = 20;
    harmless.word_wrap = 1;
    struct Case {
        const char* what;
        const SetupRecord& record;
        bool trusted;
        bool asked;
    } cases[] = {
        {"its own print device", device_only, false, true},
        {"its own macro", macro_only, false, true},
        {"the print device and macros in force", harmless, false, false},
        {"the checker's copy", foreign, true, false},
    };
    for (const Case& c : cases) {
        scenario_start();
        EXPECT_EQ(asks(c.record, c.trusted), c.asked) << c.what;
        if (!c.asked) {
            // When nothing is asked the whole record must arrive, which for the checker's copy
            // includes the foreign device and macros.
            EXPECT_EQ(std::memcmp(&setup, &c.record, sizeof setup), 0) << c.what << ": all of it taken";
        }
    }
}
