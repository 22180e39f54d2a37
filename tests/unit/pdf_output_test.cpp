// PDF output: layouts prepared by the real print preparation, their spool
// bytes printed to .pdf, and the file read back with poppler's pdftotext,
// pdfinfo and pdffonts. Failures come back as results.
#include "files/pdf_output.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "files/background_print.h"
#include "files/print_device.h"
#include "files/print_preparation.h"
#include "platform/setup_record.h"
#include "tests/support/document_fixture.h"
#include "tests/support/pdf_check.h"
#include "tests/support/scenario.h"
#include "text/line_store.h"
#include "text/repeat_count.h"

namespace {

// Writes the bytes to a PDF, a few at a time as printing sends them.
PdfResult write_pdf(const std::string& path, const std::string& bytes, Paper paper = paper_letter,
                    long* pages_before_finish = nullptr)
{
    PdfResult r;
    PdfOutput* out = pdf_output_create(path.c_str(), {paper, "Test printout", nullptr}, &r);
    if (out == nullptr)
        return r;
    const uint8_t* data = reinterpret_cast<const uint8_t*>(bytes.data());
    for (size_t i = 0; i < bytes.size(); i += 7) {
        r = pdf_output_feed(out, data + i, std::min<size_t>(7, bytes.size() - i));
        if (r.status != pdf_ok)
            break;
    }
    if (pages_before_finish != nullptr)
        *pages_before_finish = pdf_output_pages(out);
    PdfResult f = pdf_output_finish(out);
    return r.status != pdf_ok ? r : f;
}

// The spool bytes print preparation makes for the document.
std::string prepared_spool(const Layout& layout, const SetupRecord& initial)
{
    setup = initial;
    document_typestyle = Typestyle::none;
    layout.settings();
    replace_document(layout.document);
    repeat_count = static_cast<uint16_t>(layout.copies);
    EXPECT_EQ(prepare_printing(), 1);
    std::string spool;
    for (int i = 0; i < copies_left; i++)
        spool += read_file(spool_file_name);
    end_printing();
    repeat_count = 1;
    return spool;
}

}  // namespace

TEST(PdfOutput, LayoutsPrintAsTheSpoolShowsThem)
{
    NEED_POPPLER();
    scenario_start();
    std::strcpy(setup.print_device, "out.prn");
    const SetupRecord initial = setup;
    for (const Layout& layout : layouts()) {
        SCOPED_TRACE(layout.name);
        const std::string spool = prepared_spool(layout, initial);
        ASSERT_FALSE(spool.empty());
        const std::string pdf = "layout.pdf";
        PdfResult r = write_pdf(pdf, spool, layout.paper);
        ASSERT_EQ(r.status, pdf_ok) << r.error;

        expect_pdf_of_spool(pdf, spool, static_cast<size_t>(layout.pages), layout.paper, layout.bold_font);
    }
}

TEST(PdfOutput, NonAsciiCharactersPrintAsThemselves)
{
    NEED_POPPLER();
    const std::string dir = scenario_temp_dir();
    const std::string pdf = dir + "/unicode.pdf";
    // UTF-8 as it comes, and a byte that is no UTF-8 (0x82) as its code
    // page 437 glyph.
    const std::string spool =
        "\n\n        Caf\xc3\xa9 cr\xc3\xa8me, \xce\xb1\xce\xb2\xce\xb3, \xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 "
        "\x82t\xc3\xa9\n\f";
    ASSERT_EQ(write_pdf(pdf, spool).status, pdf_ok);
    const std::vector<Grid> pages = grid_of_pdf(pdf);
    ASSERT_EQ(pages.size(), 1u);
    ASSERT_EQ(pages[0].size(), 3u);
    EXPECT_EQ(pages[0][2],
              "        Caf\xc3\xa9 cr\xc3\xa8me, \xce\xb1\xce\xb2\xce\xb3, \xe2\x94\x8c\xe2\x94\x80\xe2\x94\x90 "
              "\xc3\xa9t\xc3\xa9");
}

// The whole way of a UTF-8 document to a PDF: print preparation's spool,
// then the print device, put a byte at a time as background printing puts
// them, so that the characters cross its calls in pieces.
TEST(PdfOutput, AUtf8DocumentPrintsAsItselfThroughThePrintDevice)
{
    NEED_POPPLER();
    scenario_start();
    const std::string dir = scenario_snapshot().directory;
    std::strcpy(setup.print_device, "out.pdf");
    const std::string text = "Caf\xC3\xA9 \xE2\x80\x9C"
                             "cr\xC3\xA8me\xE2\x80\x9D \xE2\x80\x94 \xCE\xB1\xCE\xB2\xCE\xB3 \xD0\xBC\xD0\xB8\xD1\x80";
    use_document({text}, 0, 0, 0, true, true);
    ASSERT_EQ(prepare_printing(), 1);
    const std::string spool = read_file(spool_file_name);
    end_printing();
    ASSERT_NE(spool.find(text), std::string::npos) << "the spool holds the UTF-8 as it is";

    PrintDevice* d = print_device_open((dir + "/out.pdf").c_str(), "QL.SPF");
    ASSERT_NE(d, nullptr);
    for (unsigned char b : spool)
        ASSERT_EQ(print_device_put(d, b), 1);
    int step;
    while ((step = print_device_close_step(d)) == 0) {
    }
    ASSERT_EQ(step, 1);
    const std::vector<Grid> pages = grid_of_pdf(dir + "/out.pdf");
    ASSERT_FALSE(pages.empty());
    bool found = false;
    for (const std::string& row : pages[0])
        found = found || row.find(text) != std::string::npos;
    EXPECT_TRUE(found) << "the PDF shows the characters themselves";
}

TEST(PdfOutput, PagesAreWrittenAsTheyComplete)
{
    NEED_POPPLER();
    const std::string dir = scenario_temp_dir();
    const std::string pdf = dir + "/stream.pdf";
    long before_finish = 0;
    ASSERT_EQ(write_pdf(pdf, "one\fTwo\fThree\fFour", paper_letter, &before_finish).status, pdf_ok);
    EXPECT_EQ(before_finish, 3) << "three form feeds, three pages out before the end";
    EXPECT_EQ(pdfinfo_field(pdf, "Pages"), "4");
}

TEST(PdfOutput, AnEmptyPrintoutIsAFileOfNoPagesThatStillOpens)
{
    NEED_POPPLER();
    const std::string pdf = scenario_temp_dir() + "/empty.pdf";
    ASSERT_EQ(write_pdf(pdf, "").status, pdf_ok);
    EXPECT_NE(pdfinfo_field(pdf, "Producer"), "");
}

TEST(PdfOutput, ATitleThatIsNotUtf8StillMakesTheFile)
{
    // cairo gives up on the whole file for such a title; a document's name
    // may be any bytes. The title is read as the printer reads text.
    NEED_POPPLER();
    const std::string pdf = scenario_temp_dir() + "/title.pdf";
    PdfResult r;
    PdfOutput* out = pdf_output_create(pdf.c_str(), {paper_letter, "R\x82sum\x82.txt", nullptr}, &r);
    ASSERT_NE(out, nullptr) << r.status;
    ASSERT_EQ(pdf_output_finish(out).status, pdf_ok);
    EXPECT_EQ(pdfinfo_field(pdf, "Title"), "R\xc3\xa9sum\xc3\xa9.txt");
}

TEST(PdfOutput, ADescriptorOpenedWithoutWaitingGetsTheWholeFile)
{
    // Print devices are opened without waiting; a reader that is slower
    // than the writer must not make the output fail.
    int p[2];
    ASSERT_EQ(pipe(p), 0);
    fcntl(p[1], F_SETFL, fcntl(p[1], F_GETFL) | O_NONBLOCK);
    std::string received;
    std::thread reader([&] {
        char buffer[1024];
        ssize_t n;
        while ((n = read(p[0], buffer, sizeof buffer)) > 0) {
            received.append(buffer, static_cast<size_t>(n));
            usleep(100);
        }
    });
    PdfResult r;
    PdfOutput* out = pdf_output_create_on(p[1], {paper_letter, nullptr, nullptr}, &r);
    EXPECT_NE(out, nullptr);
    if (out != nullptr) {
        std::string pages;
        for (int i = 0; i < 300; i++)
            pages += "        Page " + std::to_string(i) + " of a printout that goes to a pipe.\n\f";
        EXPECT_EQ(pdf_output_feed(out, reinterpret_cast<const uint8_t*>(pages.data()), pages.size()).status, pdf_ok);
        EXPECT_EQ(pdf_output_finish(out).status, pdf_ok);
    }
    reader.join();  // the output has closed the pipe's end, failed or not
    close(p[0]);
    EXPECT_EQ(received.substr(0, 5), "%PDF-");
    EXPECT_NE(received.find("%%EOF", received.size() - 8), std::string::npos);
}

TEST(PdfOutput, ColumnsOfEachPaper)
{
    EXPECT_EQ(pdf_columns(paper_letter), 85);
    EXPECT_EQ(pdf_columns(paper_a4), 82);
}

TEST(PdfOutput, FailuresAreResults)
{
    const std::string dir = scenario_temp_dir();
    PdfResult r;
    // A file that cannot be created.
    EXPECT_EQ(pdf_output_create((dir + "/no/such/folder/x.pdf").c_str(), {paper_letter, nullptr, nullptr}, &r),
              nullptr);
    EXPECT_EQ(r.status, pdf_cannot_create);
    EXPECT_EQ(r.error, ENOENT);

    // A font that is not installed: no file is made.
    const std::string no_font = dir + "/font.pdf";
    EXPECT_EQ(pdf_output_create(no_font.c_str(), {paper_letter, nullptr, "Quillet No Such Font"}, &r), nullptr);
    EXPECT_EQ(r.status, pdf_no_font);
    struct stat st;
    EXPECT_NE(stat(no_font.c_str(), &st), 0);

    // A disk that is full: the pages cannot be written.
    std::string many;
    for (int i = 0; i < 200; i++)
        many += "        A page of text that fills the file with something to write.\n\f";
    r = write_pdf("/dev/full", many);
    EXPECT_EQ(r.status, pdf_write_failed);
    EXPECT_EQ(r.error, ENOSPC);
}

TEST(PdfOutput, AFeedAfterAFailureDoesNothing)
{
    PdfResult r;
    PdfOutput* out = pdf_output_create("/dev/full", {paper_letter, nullptr, nullptr}, &r);
    ASSERT_NE(out, nullptr);
    std::string page = "x\f";
    for (int i = 0; i < 2000 && r.status == pdf_ok; i++)
        r = pdf_output_feed(out, reinterpret_cast<const uint8_t*>(page.data()), page.size());
    ASSERT_EQ(r.status, pdf_write_failed);
    const long pages = pdf_output_pages(out);
    EXPECT_EQ(pdf_output_feed(out, reinterpret_cast<const uint8_t*>(page.data()), page.size()).status,
              pdf_write_failed);
    EXPECT_EQ(pdf_output_pages(out), pages);
    EXPECT_EQ(pdf_output_finish(out).status, pdf_write_failed);
}
