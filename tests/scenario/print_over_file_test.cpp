// File Print Begin into a print device that is a file already there: a
// file with something in it is printed over only when the user says Yes;
// the document's own file, by any of its names, never; empty files and
// devices need no question.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "files/background_print.h"
#include "files/text_stream.h"
#include "platform/device.h"
#include "platform/setup_record.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"

namespace {

// A document of one line "one", and how it comes out of the printer with
// the initial page settings.
const char document_text[] = "one";
const std::string printout = "\r\n\r\n\r\n\r\n\r\n        one\r\n\f";
const std::string earlier = "an earlier file\r\nof two lines\r\n";

// The message row without the blanks around it (a posted message is shown
// with a blank before it).
std::string message_row(const ScenarioResult& r)
{
    std::string row = trimmed(r.rows[24].substr(0, 70));
    return row.substr(std::min(row.find_first_not_of(' '), row.size()));
}

// The answer to a question, typed only once the program waits for it; the
// message row as the program waited.
std::string answer;
std::string row_when_asked;
void (*headless_wait)(int) = nullptr;
void answer_when_asked(int timeout_ms)
{
    if (timeout_ms < 0 && !answer.empty()) {
        row_when_asked = message_row(scenario_snapshot());
        for (int k : key_script(answer))
            device_push_key_byte(static_cast<uint8_t>(k));
        answer.clear();
        return;
    }
    headless_wait(timeout_ms);
}

// In a fresh folder holding doc.txt (and whatever `make` puts there): the
// document read from doc.txt, the print device set with the Device prompt
// (none: as `make` left it), then Begin, run through the main loop until
// the keys are used up.
ScenarioResult begin_printing(
    const std::string& device, void (*make)() = [] {})
{
    scenario_start();
    headless_wait = device_backend.wait_input;
    device_backend.wait_input = answer_when_asked;
    write_file("doc.txt", document_text);
    make();
    scenario_queue("<Esc>FRdoc.txt<Enter>" + (device.empty() ? "" : "<Esc>FPD" + device + "<Enter>") + "<Esc>FPB");
    return scenario_run_loop();
}

}  // namespace

TEST(PrintOverFile, AFileWithSomethingInItAsksFirst)
{
    struct Case {
        const char* answer;
        bool prints;
    } cases[] = {
        {"N", false},
        {"<Esc>", false},
        {"<Enter>", false},  // No is the default
        {"Y", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        answer = c.answer;
        ScenarioResult r = begin_printing("out.prn", [] { write_file("out.prn", earlier); });
        EXPECT_EQ(row_when_asked, "Overwrite out.prn? No Yes");
        EXPECT_FALSE(print_job_running());
        EXPECT_FALSE(exists(spool_file_name));
        EXPECT_EQ(streams_open(), 0);
        EXPECT_EQ(read_file("out.prn"), c.prints ? printout : earlier);
        EXPECT_EQ(message_row(r).find("Overwrite"), std::string::npos) << "the message line is restored";
    }
}

TEST(PrintOverFile, APdfWithSomethingInItAsksFirstToo)
{
    for (const char* a : {"N", "Y"}) {
        SCOPED_TRACE(a);
        answer = a;
        begin_printing("out.pdf", [] { write_file("out.pdf", earlier); });
        EXPECT_EQ(row_when_asked, "Overwrite out.pdf? No Yes");
        EXPECT_FALSE(print_job_running());
        if (a[0] == 'N') {
            EXPECT_EQ(read_file("out.pdf"), earlier);
        } else {
            const std::string pdf = read_file("out.pdf");
            EXPECT_EQ(pdf.substr(0, 5), "%PDF-") << "printed over from its first byte";
            EXPECT_NE(pdf.find("%%EOF", pdf.size() - 8), std::string::npos);
        }
    }
}

TEST(PrintOverFile, TheNameAsPrintingUsesItWithTheDefaultExtension)
{
    answer = "N";
    begin_printing("report", [] { write_file("report.txt", earlier); });
    EXPECT_EQ(row_when_asked, "Overwrite report.txt? No Yes");
}

TEST(PrintOverFile, EmptyFilesAndDevicesNeedNoQuestion)
{
    struct Case {
        const char* device;
        void (*make)();
        const char* printed_to;  // nullptr: not a file the test can read back
    } cases[] = {
        {"out.prn", [] { write_file("out.prn", ""); }, "out.prn"},
        {"new.prn", [] {}, "new.prn"},
        {"NUL:", [] {}, nullptr},
        {"", [] { std::strcpy(setup.print_device, "/dev/null"); }, nullptr},
        {"lp.txt", [] { ASSERT_EQ(symlink("/dev/null", "lp.txt"), 0); }, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        ScenarioResult r = begin_printing(c.device, c.make);
        EXPECT_EQ(message_row(r).find("Overwrite"), std::string::npos);
        EXPECT_FALSE(print_job_running()) << "the job ran to its end while idle";
        EXPECT_FALSE(exists(spool_file_name));
        if (c.printed_to != nullptr) {
            EXPECT_EQ(read_file(c.printed_to), printout);
        }
    }
}

TEST(PrintOverFile, TheDocumentsOwnFileIsRefusedByAnyName)
{
    struct Case {
        const char* name;
        const char* device_keys;  // typed at the Device prompt
        void (*make)();
    } cases[] = {
        {"its name", "doc.txt", [] {}},
        {"its name without the extension", "doc", [] {}},
        {"its name through the folder", "./doc.txt", [] {}},
        {"a symbolic link to it", "link.txt", [] { ASSERT_EQ(symlink("doc.txt", "link.txt"), 0); }},
        {"a hard link of it", "hard.txt", [] { ASSERT_EQ(link("doc.txt", "hard.txt"), 0); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScenarioResult r = begin_printing(c.device_keys, c.make);
        EXPECT_EQ(message_row(r), "Cannot print over the document itself.");
        EXPECT_EQ(read_file("doc.txt"), document_text);
        EXPECT_FALSE(print_job_running());
        EXPECT_FALSE(exists(spool_file_name));
        EXPECT_EQ(streams_open(), 0);
    }
}

TEST(PrintOverFile, TheDocumentsOwnFileIsRefusedEvenWhenEmpty)
{
    scenario_start();
    write_file("doc.txt", "");
    scenario_queue("<Esc>FRdoc.txt<Enter>one<Esc>FPDdoc.txt<Enter><Esc>FPB");
    ScenarioResult r = scenario_run_loop();
    EXPECT_EQ(message_row(r), "Cannot print over the document itself.");
    EXPECT_EQ(read_file("doc.txt"), "");
    EXPECT_FALSE(print_job_running());
}

// The device's name used to be put into the question's format: a '%' in
// it cut the question short, and a 0xFE byte (a name from a file's
// settings) switched reverse video on and took no column.
TEST(PrintOverFile, TheDevicesNameIsShownWholeInTheQuestion)
{
    struct Case {
        const char* device_keys;  // typed at the Device prompt ("": set by `make`)
        void (*make)();
        const char* file;
        const char* shown;
    } cases[] = {
        {"a%sb", [] { write_file("a%sb.txt", earlier); }, "a%sb.txt", "Overwrite a%sb.txt? No Yes"},
        {"50%off.txt", [] { write_file("50%off.txt", earlier); }, "50%off.txt", "Overwrite 50%off.txt? No Yes"},
        {"",
         [] {
             std::strcpy(setup.print_device, "n\xFEme.prn");
             write_file("n\xFEme.prn", earlier);
         },
         "n\xFEme.prn", "Overwrite n~me.prn? No Yes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        answer = "N";
        begin_printing(c.device_keys, c.make);
        EXPECT_EQ(row_when_asked, c.shown);
        EXPECT_EQ(read_file(c.file), earlier);

        answer = "Y";
        begin_printing(c.device_keys, c.make);
        EXPECT_EQ(read_file(c.file), printout);
    }
}
