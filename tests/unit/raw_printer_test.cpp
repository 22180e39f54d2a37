// What a raw line printer gets for the UTF-8 printout: each character its
// code page 437 byte or '?', whole however the bytes are put; and which
// devices count as one.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>

#include "files/print_device.h"
#include "tests/support/temp_files.h"

namespace {

std::string printer_bytes(const std::string& printout)
{
    PrinterCharacters c{};
    std::string got;
    for (unsigned char b : printout) {
        uint8_t out[utf8_max_length];
        const int n = printer_characters_feed(&c, b, out);
        got.append(reinterpret_cast<const char*>(out), static_cast<size_t>(n));
    }
    return got;
}

// Puts the printout and closes the device; false when anything failed.
bool print_and_close(PrintDevice* d, const std::string& printout)
{
    for (unsigned char b : printout)
        if (print_device_put(d, b) != 1)
            return false;
    int step;
    while ((step = print_device_close_step(d)) == 0) {
    }
    return step == 1;
}

}  // namespace

TEST(RawPrinter, CharactersBecomeCodePage437BytesOrAQuestionMark)
{
    struct Case {
        const char* what;
        std::string printout;
        std::string printed;
    } cases[] = {
        {"ASCII and controls as they are", "ab\x0c\t1", "ab\x0c\t1"},
        {"accented letters", "\xC3\xA9\xC3\xBC\xC3\x84", "\x82\x81\x8E"},
        {"pound and box drawing", "\xC2\xA3\xE2\x94\x80", "\x9C\xC4"},
        {"no code page 437 byte: euro, CJK, emoji", "\xE2\x82\xAC\xE6\x97\xA5\xF0\x9F\x98\x80", "???"},
        {"a lead byte broken by ASCII", "\xC3(", "?("},
        {"a stray continuation byte",
         "a\xA9"
         "b",
         "a?b"},
        {"a byte that starts nothing", "\xFF", "?"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(printer_bytes(c.printout), c.printed) << c.what;
}

TEST(RawPrinter, AFileGetsUtf8AndARawPrinterItsBytes)
{
    const std::string dir = scenario_temp_dir();
    const std::string file = dir + "/out.prn";
    PrintDevice* d = print_device_open(file.c_str(), "QL.SPF");
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->code_page_437) << "a file is no line printer";
    ASSERT_TRUE(print_and_close(d, "\xC3\xA9\xE2\x82\xAC\n"));
    EXPECT_EQ(read_file(file), "\xC3\xA9\xE2\x82\xAC\r\n");

    // The same device made a raw printer: a character cut by the end of
    // the printout prints as '?'.
    d = print_device_open(file.c_str(), "QL.SPF");
    ASSERT_NE(d, nullptr);
    ASSERT_TRUE(print_device_empty_file(d));
    d->code_page_437 = true;
    ASSERT_TRUE(print_and_close(d, "\xC3\xA9\xE2\x82\xAC\n\xC3"));
    EXPECT_EQ(read_file(file), "\x82?\r\n?");
}

TEST(RawPrinter, ACharacterDeviceThatIsNoTerminalIsARawPrinter)
{
    PrintDevice* d = print_device_open("/dev/zero", "QL.SPF");
    ASSERT_NE(d, nullptr);
    EXPECT_TRUE(d->code_page_437);
    print_device_abandon(d);

    d = print_device_open("/dev/null", "QL.SPF");
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(d->code_page_437) << "the null device prints nothing";
    print_device_abandon(d);
}
