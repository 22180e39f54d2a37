// Printing to a file whose name ends in .pdf, through the program: File
// Print Device, then Begin, and background printing while the user is
// idle; the PDF read back with poppler's tools against the spool file the
// job sent. Copies, Cancel, a full disk and a job stopped before it printed.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>

#include "platform/key_input.h"
#include "app/main_loop.h"
#include "commands/settings_file.h"
#include "app/command_menu.h"
#include "files/background_print.h"
#include "files/file_menu.h"
#include "files/paper_size.h"
#include "files/print_preparation.h"
#include "platform/headless_backend.h"
#include "platform/device.h"
#include "screen/message_line.h"
#include "tests/support/document_fixture.h"
#include "tests/support/pdf_check.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/line_store.h"

namespace {

std::function<void(int)> on_wait;
void (*headless_wait)(int) = nullptr;

void test_wait(int timeout_ms)
{
    if (on_wait)
        on_wait(timeout_ms);
    if (timeout_ms < 0 && device_queued_key_bytes() > 0)
        return;  // on_wait typed a key
    headless_wait(timeout_ms);
}

// The program after start-up, its keyboard watched by on_wait.
void start()
{
    scenario_start();
    on_wait = nullptr;
    headless_wait = device_backend.wait_input;
    device_backend.wait_input = test_wait;
}

// The spool file's bytes as the job starts sending them; and the user at
// the sheet pause, who puts in the next sheet and presses Ctrl-Enter.
std::string spool_when_sent;
int sheet_pauses;
void keep_spool_when_sent(int timeout_ms)
{
    if (spool_when_sent.empty() && print_job_under_way())
        spool_when_sent = read_file(spool_file_name);
    if (timeout_ms < 0 && headless_row_text(25).rfind("Insert next printer sheet", 0) == 0) {
        sheet_pauses++;
        device_push_key_byte(key::ctrl_enter);
    }
}

// Prints the document with the keys a user types: the Device prompt, then
// Begin with a repeat count for copies; the program then waits for keys
// until the job has ended.
void print_to(const std::string& device, int copies)
{
    spool_when_sent.clear();
    sheet_pauses = 0;
    on_wait = keep_spool_when_sent;
    const std::string count = copies > 1 ? std::to_string(copies) : "";
    scenario_queue("<Esc>FPD" + device + "<Enter><Esc>" + count + "FPB");
    scenario_run_loop();
    on_wait = nullptr;
}

std::string repeated(const std::string& s, int n)
{
    std::string out;
    for (int i = 0; i < n; i++)
        out += s;
    return out;
}

}  // namespace

TEST(PdfPrint, LayoutsPrintedToAPdfShowTheSpoolsPages)
{
    NEED_POPPLER();
    start();
    const SetupRecord initial = setup;
    const Paper paper = system_paper();
    int n = 0;
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.name);
        setup = initial;
        document_typestyle = Typestyle::none;
        layout.settings();
        replace_document(layout.document);
        const std::string pdf = "layout" + std::to_string(++n) + ".pdf";
        print_to(pdf, layout.copies);
        ASSERT_FALSE(spool_when_sent.empty()) << "the job was sent";
        EXPECT_FALSE(print_job_running());
        EXPECT_FALSE(exists(spool_file_name));
        EXPECT_EQ(message_row_text().find("Problem"), std::string::npos) << message_row_text();
        EXPECT_STREQ(setup.print_device, pdf.c_str()) << "a .pdf name keeps its extension";
        // The pause for single sheets comes between pages, as on paper.
        EXPECT_EQ(sheet_pauses, setup.sheet_wait ? layout.pages / layout.copies - 1 : 0);
        // Copies are the spool file's pages again, in the one PDF.
        expect_pdf_of_spool(pdf, repeated(spool_when_sent, layout.copies), static_cast<size_t>(layout.pages), paper,
                            layout.bold_font);
    }
}

TEST(PdfPrint, AnUpperCaseExtensionIsAPdfToo)
{
    NEED_POPPLER();
    start();
    replace_document(numbered(3));
    print_to("REPORT.PDF", 1);
    EXPECT_EQ(read_file("REPORT.PDF").substr(0, 5), "%PDF-");
    EXPECT_EQ(pdfinfo_field("REPORT.PDF", "Pages"), "1");
}

TEST(PdfPrint, TheDocumentsNameIsThePdfsTitle)
{
    NEED_POPPLER();
    start();
    std::strcpy(document_name, "letter.txt");
    replace_document(numbered(3));
    print_to("out.pdf", 1);
    EXPECT_EQ(pdfinfo_field("out.pdf", "Title"), "letter.txt");
}

TEST(PdfPrint, CancelEndsThePdfAfterThePagesPrintedSoFar)
{
    NEED_POPPLER();
    start();
    std::strcpy(setup.print_device, "out.pdf");
    replace_document(numbered(56 * 5));
    ASSERT_EQ(prepare_printing(), 1);
    // The user comes back after two pages and a bit have been sent.
    const std::string spool = read_file(spool_file_name);
    // A byte a look at the keyboard: the key comes after a known number
    // of bytes.
    background_print_state.run_most = 1;
    const size_t two_pages_and_a_bit = spool.size() * 2 / 5 + 100;
    int looks = 0;
    on_wait = [&](int timeout) {
        if (timeout == 0 && ++looks == static_cast<int>(two_pages_and_a_bit))
            device_push_key_byte('x');
    };
    print_some();
    ASSERT_TRUE(print_job_under_way());
    on_wait = nullptr;
    scenario_queue("C");
    print_menu();
    EXPECT_EQ(message_row_text().substr(0, 19), "Printing cancelled.");
    EXPECT_FALSE(print_job_running());
    // Cancel's form feed ends the third page: a whole file of three pages.
    EXPECT_EQ(pdfinfo_field("out.pdf", "Pages"), "3");
    const std::vector<Grid> pages = grid_of_pdf("out.pdf");
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[2], paper_of(spool.substr(0, two_pages_and_a_bit - 1) + "\f")[2]);
}

TEST(PdfPrint, AJobStoppedBeforeItPrintedWritesNoPdf)
{
    start();
    std::strcpy(setup.print_device, "out.pdf");
    replace_document(numbered(20));
    scenario_queue("<Esc>");
    EXPECT_EQ(prepare_printing(), 0);
    EXPECT_EQ(pending_message, std::string("Esc detected.  Printing terminated."));
    EXPECT_EQ(read_file("out.pdf"), "") << "nothing printed, no empty PDF either";
}

TEST(PdfPrint, AFullDiskIsAPrinterProblem)
{
    start();
    ASSERT_EQ(symlink("/dev/full", "full.pdf"), 0);
    replace_document(numbered(200));
    print_to("full.pdf", 1);
    EXPECT_EQ(message_row_text(), " Problem printing file.  Check your printer.");
    EXPECT_FALSE(print_job_running());
    EXPECT_FALSE(exists(spool_file_name));
}
