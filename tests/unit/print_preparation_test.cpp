// Print preparation: (settings, document) in, QL.SPF bytes out, and the
// failures of Begin, Cancel and Device with what they leave behind.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "files/background_print.h"
#include "files/print_preparation.h"
#include "files/text_stream.h"
#include "platform/device.h"
#include "platform/headless_backend.h"
#include "platform/key_input.h"
#include "platform/setup_record.h"
#include "screen/message_line.h"
#include "tests/support/document_fixture.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/document_name.h"
#include "text/line_store.h"
#include "text/repeat_count.h"

namespace {

constexpr Typestyle bold = Typestyle::bold;
constexpr Typestyle underline = Typestyle::underline;

// The program after start-up, printing into out.prn in its run folder.
void start()
{
    scenario_start();
    std::strcpy(setup.print_device, "out.prn");
}

// Builders for the expected spool bytes.
std::string lf(int n)
{
    return std::string(static_cast<size_t>(n), '\n');
}
std::string sp(int n)
{
    return std::string(static_cast<size_t>(n), ' ');
}
const std::string ff = "\f";
const std::string pause = "\x13";
// A text line with the default indent and single spacing.
std::string text_line(const std::string& text, int spacing = 1)
{
    // The spacing is the number of LFs that end the line: text_line("a", 3) is eight blanks, "a"
    // and three LFs, so two blank lines follow the text.
    return sp(8) + text + lf(spacing);
}
// The blocks with the default gaps (2 above, 2 below) and indent.
std::string block(const std::string& text = "")
{
    // The three LFs at the end are the line's own end and the gap of two below. With or without
    // text the block takes 2 + 1 + 2 = 5 lines, so a full page is 5 + 56 + 5 = 66 lines with the
    // initial settings. An empty text gets no indent either.
    return lf(2) + (text.empty() ? "" : sp(8) + text) + lf(3);
}

Lines numbered(int n, const char* prefix = "L")
{
    Lines lines;
    for (int i = 1; i <= n; i++)
        lines.push_back(std::string(prefix).append(std::to_string(i)));
    return lines;
}

// Both ends are included, so a page's share of numbered() can be cut out: numbered_text(57, 60) is
// the four lines that 56 body lines leave over from 60.
std::string numbered_text(int from, int to, int spacing = 1)
{
    std::string s;
    for (int i = from; i <= to; i++)
        s += text_line(std::string("L").append(std::to_string(i)), spacing);
    return s;
}

// Writes past `bytes` bytes into any file fail (EFBIG) while it lives.
// SIGXFSZ stays ignored afterwards, as the program keeps it from its first
// stream on: putting back the default it found would undo that for every
// later test of the process, whose stream was opened meanwhile, and the
// next write past a limit would end the process.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes)
    {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Ignored before the limit is lowered: with the signal's default action a write past the
        // limit ends the process instead of failing with EFBIG.
        signal(SIGXFSZ, SIG_IGN);
        // Copying the old limits keeps the hard limit as it was. Just the soft one goes down,
        // which a process without privileges may raise again, so the destructor can undo it.
        rlimit limit = saved_;
        limit.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limit);
    }
    ~FileSizeLimit()
    {
        setrlimit(RLIMIT_FSIZE, &saved_);
    }
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;

private:
    rlimit saved_;
};

struct SpoolCase {
    const char* name;
    // Run by the test after it has put the initial settings back, so a case names just what
    // differs from them.
    std::function<void()> settings;
    Lines document;
    std::string expected;
};

std::vector<SpoolCase> spool_cases()
{
    std::vector<SpoolCase> cases;
    // With no footer text a full page still gets its footer block of five LFs, while the short
    // last page is ended by a form feed in place of padding and footer.
    cases.push_back({"60 lines, initial settings: the end is a forced break with a form feed", [] {}, numbered(60),
                     block() + numbered_text(1, 56) + block() + block() + numbered_text(57, 60) + ff});
    // The last page holds 4 of 56 body lines, so 52 LFs pad it before the footer: 5 + 4 + 52 + 5 =
    // 66.
    cases.push_back(
        {"60 lines with a footer text: page 2 padded to 66 lines, no form feed",
         [] { std::strcpy(setup.footer_text, "F"); }, numbered(60),
         block() + numbered_text(1, 56) + block("F") + block() + numbered_text(57, 60) + lf(52) + block("F")});
    // The \f at the start of the document line forces the break and is not printed itself. Padding
    // counts printed lines, not text lines: 10 * 2 = 20 leaves 56 - 20 = 36, and X with its blank
    // line leaves 54.
    cases.push_back(
        {"double spacing: 28 text lines a page, a break after 10 padded with 36 LFs",
         [] {
             setup.line_spacing = 2;
             std::strcpy(setup.footer_text, "F");
         },
         [] {
             Lines l = numbered(10);
             l.push_back("\fX");
             return l;
         }(),
         block() + numbered_text(1, 10, 2) + lf(36) + block("F") + block() + text_line("X", 2) + lf(54) + block("F")});
    cases.push_back({"double spacing fills a page with 28 lines", [] { setup.line_spacing = 2; }, numbered(30),
                     block() + numbered_text(1, 28, 2) + block() + block() + numbered_text(29, 30, 2) + ff});
    // 18 * 3 = 54, and a 19th line would need 57 of the 56 lines. The two lines left over are not
    // padded when the footer text is empty; the blocks follow at once.
    cases.push_back({"triple spacing: 18 text lines, the page 2 lines short", [] { setup.line_spacing = 3; },
                     numbered(20),
                     block() + numbered_text(1, 18, 3) + block() + block() + numbered_text(19, 20, 3) + ff});
    // The form feed stands for both the rest of the page and the footer block, in the middle of
    // the document as at its end.
    cases.push_back({"forced break with an empty footer text: a form feed, no footer block",
                     [] {},
                     {"a", "\fb"},
                     block() + text_line("a") + ff + block() + text_line("b") + ff});
    // The \f is taken off and what remains is an empty line, which still takes its place on the
    // new page as a bare LF without indent.
    cases.push_back({"a forced break's line without text after the form feed",
                     [] {},
                     {"a", "\f", "b"},
                     block() + text_line("a") + ff + block() + lf(1) + text_line("b") + ff});
    cases.push_back({"a form feed inside a line is passed on", [] {}, {"a\fb"}, block() + text_line("a\fb") + ff});
    // The line is printed in full, then each CR goes back to the left edge for a stroke that
    // repeats just the styled part. The LF comes after the last stroke, and the " w" behind the
    // styled part leaves no blanks in the overlay.
    cases.push_back({"bold: struck three times, the overlay without trailing blanks",
                     [] { document_typestyle = bold; },
                     {"x " + styled("yz") + " w"},
                     block() + sp(8) + "x yz w" + "\r" + sp(8) + "  yz" + "\r" + sp(8) + "  yz" + lf(1) + ff});
    // The overlay has an underscore in each styled column: "yz" stands two columns after the
    // indent, hence two blanks and "__".
    cases.push_back({"underline: one underscore stroke",
                     [] { document_typestyle = underline; },
                     {"x " + styled("yz") + " w"},
                     block() + sp(8) + "x yz w" + "\r" + sp(8) + "  __" + lf(1) + ff});
    cases.push_back({"styled text without a typestyle prints underscores",
                     [] { document_typestyle = Typestyle::none; },
                     {styled("ab")},
                     block() + sp(8) + "ab\r" + sp(8) + "__" + lf(1) + ff});
    // The last page is full with its one line, yet ends with a form feed and no footer block: a
    // page gets its full-page ending when a further line follows.
    cases.push_back({"header page numbers: each page one line, Page 1 to Page 3",
                     [] {
                         setup.body_lines = 1;
                         std::strcpy(setup.header_text, "Page \x15");
                     },
                     {"a", "b", "c"},
                     block("Page 1") + text_line("a") + block() + block("Page 2") + text_line("b") + block() +
                         block("Page 3") + text_line("c") + ff});
    // The expected bytes are built by hand, since block() puts in eight blanks and the indent is 0
    // here. Pages 10 to 12 show a number of two digits taking the place of a one-character mark.
    cases.push_back({"the page number mark stands anywhere, twice, past page 9",
                     [] {
                         setup.body_lines = 1;
                         setup.page_indent = 0;
                         std::strcpy(setup.header_text, "\x15-\x15");
                     },
                     numbered(12),
                     [] {
                         std::string s;
                         for (int p = 1; p <= 12; p++) {
                             std::string n = std::to_string(p);
                             s += lf(2) + n + "-" + n + lf(3) + "L" + n + lf(1);
                             s += p < 12 ? lf(5) : ff;
                         }
                         return s;
                     }()});
    // The header and footer texts are set to prove that body_lines 0 leaves them out. The pause
    // follows the form feed of the forced break, but not the one at the end.
    cases.push_back({"no pagination: lines, a form feed and pause at the break, a form feed at the end",
                     [] {
                         setup.body_lines = 0;
                         setup.sheet_wait = 1;
                         std::strcpy(setup.header_text, "H");
                         std::strcpy(setup.footer_text, "F");
                     },
                     {"a", "", "\fb", "c"},
                     text_line("a") + lf(1) + ff + pause + text_line("b") + text_line("c") + ff});
    cases.push_back({"one empty line, empty footer text", [] {}, {""}, block() + lf(1) + ff});
    // The empty line counts as one printed line, so 56 - 1 = 55 LFs pad the page.
    cases.push_back({"one empty line with a footer text: padding and the footer",
                     [] { std::strcpy(setup.footer_text, "F"); },
                     {""},
                     block() + lf(1) + lf(55) + block("F")});
    cases.push_back({"sheet wait: a pause mark between pages, none before the first",
                     [] {
                         setup.body_lines = 1;
                         setup.sheet_wait = 1;
                     },
                     {"a", "b"},
                     block() + text_line("a") + block() + pause + block() + text_line("b") + ff});
    // A text line of 3 does not fit into 2 body lines, but each page still takes one, so the
    // document moves on.
    cases.push_back({"2 body lines with triple spacing: one text line on each page",
                     [] {
                         setup.body_lines = 2;
                         setup.line_spacing = 3;
                     },
                     {"a", "b"},
                     block() + text_line("a", 3) + block() + block() + text_line("b", 3) + ff});
    // Each page has 9 lines: 1 + 1 + 0 for the header, 2 for the body, 3 + 1 + 1 for the footer.
    // The bare LF in the body is the empty text line on page 1 and padding on page 2.
    cases.push_back({"other gaps and indent; the indent only on lines with text",
                     [] {
                         setup.header_above = 1;
                         setup.header_below = 0;
                         setup.footer_above = 3;
                         setup.footer_below = 1;
                         setup.body_lines = 2;
                         setup.page_indent = 2;
                         std::strcpy(setup.header_text, "H");
                         std::strcpy(setup.footer_text, "F");
                     },
                     {"a", "", "b"},
                     lf(1) + "  H" + lf(1) + "  a\n" + lf(1) + lf(3) + "  F" + lf(2) + lf(1) + "  H" + lf(1) + "  b\n" +
                         lf(1) + lf(3) + "  F" + lf(2)});
    return cases;
}

}  // namespace

TEST(SpoolFile, BytesForSettingsAndDocument)
{
    start();
    // Taken after start(), so it holds out.prn as the device. Putting it back for each case undoes
    // the settings of the case before.
    const SetupRecord initial = setup;
    for (const SpoolCase& c : spool_cases()) {
        SCOPED_TRACE(c.name);
        setup = initial;
        // The typestyle is set on its own, so that the bold and underline cases do not carry over
        // into the ones after them.
        document_typestyle = Typestyle::none;
        c.settings();
        replace_document(c.document);
        ASSERT_EQ(prepare_printing(), 1) << posted();
        EXPECT_TRUE(print_job_running());
        // Read while the job is still under way, because end_printing() removes the file.
        EXPECT_EQ(read_file(spool_file_name), c.expected);
        end_printing();
        EXPECT_FALSE(exists(spool_file_name));
        EXPECT_FALSE(print_job_running());
        EXPECT_EQ(streams_open(), 0);
    }
}

TEST(SpoolFile, TheEditedLineIsPrintedAsEdited)
{
    start();
    replace_document({"old", "two"});
    load_line(cursor_line);
    // The new text goes into the edit buffer, while the document was stored with "old" in this
    // line. Printing "new" therefore proves that preparation takes in an edit still in the buffer.
    chars_of_bytes(reinterpret_cast<const unsigned char*>("new"), edit_buffer);
    buffer_dirty++;
    ASSERT_EQ(prepare_printing(), 1);
    EXPECT_EQ(read_file(spool_file_name), block() + text_line("new") + text_line("two") + ff);
    end_printing();
}

TEST(SpoolFile, CopiesComeFromTheRepeatCount)
{
    start();
    replace_document({"a"});
    repeat_count = 3;
    ASSERT_EQ(prepare_printing(), 1);
    EXPECT_EQ(copies_left, 3);
    end_printing();
}

namespace {

// The message row as it was when preparation first looked at the keyboard.
std::string row_while_preparing;
void (*headless_wait)(int) = nullptr;
// Stands in for the backend's wait, so that the test can look at the screen in the middle of
// prepare_printing(), which returns only after the message is gone.
void note_message_row(int timeout_ms)
{
    // Keeps the first look; later waits find the text set and leave it. Rows count from 1 here, so
    // 25 is the row that the snapshot holds at index 24.
    if (row_while_preparing.empty())
        row_while_preparing = headless_row_text(25);
    headless_wait(timeout_ms);
}

}  // namespace

TEST(SpoolFile, BeginShowsTheDocumentNameWhilePreparing)
{
    start();
    std::strcpy(document_name, "letter.txt");
    replace_document({"a"});
    // The old function must be saved before the wrapper goes in, since note_message_row() calls on
    // through this pointer.
    headless_wait = device_backend.wait_input;
    device_backend.wait_input = note_message_row;
    ASSERT_EQ(prepare_printing(), 1);
    EXPECT_EQ(row_while_preparing.substr(0, 36), "Preparing letter.txt for printing...");
    EXPECT_EQ(scenario_snapshot().rows[24].find("Preparing"), std::string::npos) << "the line is restored";
    end_printing();
}

TEST(PrintFailures, DeviceThatCannotBeOpened)
{
    start();
    std::strcpy(setup.print_device, "BAD:");
    replace_document({"a"});
    EXPECT_EQ(prepare_printing(), 0);
    EXPECT_EQ(posted(), "Cannot print to selected device!");
    EXPECT_FALSE(print_job_running());
    EXPECT_FALSE(exists(spool_file_name));
}

TEST(PrintFailures, SpoolFileThatCannotBeCreated)
{
    start();
    // A folder under the spool file's name makes its creation fail, whatever rights the user
    // running the test has.
    ASSERT_EQ(mkdir(spool_file_name, 0755), 0);
    replace_document({"a"});
    EXPECT_EQ(prepare_printing(), 0);
    EXPECT_EQ(posted(), "Cannot prepare file.  Diskette write-enabled?");
    EXPECT_FALSE(print_job_running());
    EXPECT_EQ(printer_stream, nullptr);
    EXPECT_EQ(streams_open(), 0);
    EXPECT_TRUE(exists(spool_file_name)) << "what stands in its place is left alone";
}

TEST(PrintFailures, WhatStandsForTheSpoolFileIsNeitherFollowedNorWaitedOn)
{
    // A symbolic link in QL.SPF's place would have the spool file written
    // into whatever it points to; a FIFO would leave Begin waiting for a
    // reader that never comes.
    struct Case {
        const char* name;
        void (*make)();
        mode_t type;  // of what stands under the name afterwards
    } cases[] = {
        {"a link to a file", [] { ASSERT_EQ(symlink("victim.txt", spool_file_name), 0); }, S_IFLNK},
        {"a link to no file", [] { ASSERT_EQ(symlink("absent.txt", spool_file_name), 0); }, S_IFLNK},
        {"a FIFO", [] { ASSERT_EQ(mkfifo(spool_file_name, 0600), 0); }, S_IFIFO},
        {"a folder", [] { ASSERT_EQ(mkdir(spool_file_name, 0755), 0); }, S_IFDIR},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The case before leaves its link, FIFO or folder in place, so each round needs a fresh
        // start to find the name free.
        start();
        write_file("victim.txt", "the victim's own text\n");
        c.make();
        replace_document({"a"});
        EXPECT_EQ(prepare_printing(), 0);
        EXPECT_EQ(posted(), "Cannot prepare file.  Diskette write-enabled?");
        EXPECT_FALSE(print_job_running());
        EXPECT_EQ(printer_stream, nullptr);
        EXPECT_EQ(streams_open(), 0);
        EXPECT_EQ(read_file("victim.txt"), "the victim's own text\n");
        // Creating the spool file through the dangling link would have made this file.
        EXPECT_FALSE(exists("absent.txt"));
        struct stat st;
        // lstat() looks at the link itself. stat() would follow it, reporting a regular file for
        // victim.txt and failing for absent.txt.
        ASSERT_EQ(lstat(spool_file_name, &st), 0);
        EXPECT_EQ(st.st_mode & S_IFMT, c.type) << "what stands in its place is left alone";
    }
}

TEST(PrintFailures, ALeftoverSpoolFileIsReplacedNotEmptied)
{
    // A QL.SPF left by an earlier run is a new file for the new job, so
    // that another name of the old one keeps its text.
    for (bool hard_linked : {false, true}) {
        SCOPED_TRACE(hard_linked ? "with another name" : "with one name");
        start();
        write_file("keep.txt", "kept text");
        // Both names now lead to the same file, so emptying QL.SPF and writing into it would
        // destroy the text of keep.txt.
        if (hard_linked)
            ASSERT_EQ(link("keep.txt", spool_file_name), 0);
        else
            write_file(spool_file_name, "old spool");
        replace_document({"a"});
        ASSERT_EQ(prepare_printing(), 1) << posted();
        EXPECT_EQ(read_file(spool_file_name), block() + text_line("a") + ff);
        struct stat st;
        ASSERT_EQ(lstat(spool_file_name, &st), 0);
        // A new file has one name. The old one, if reused, would still count 2 in the linked
        // round.
        EXPECT_EQ(st.st_nlink, 1u);
        end_printing();
        EXPECT_FALSE(exists(spool_file_name));
        EXPECT_EQ(read_file("keep.txt"), "kept text");
    }
}

TEST(PrintFailures, EscDuringPreparation)
{
    start();
    replace_document(numbered(5));
    // Queued beforehand, so the key is waiting when preparation looks at the keyboard.
    scenario_queue("<Esc>");
    EXPECT_EQ(prepare_printing(), 0);
    EXPECT_EQ(posted(), "Esc detected.  Printing terminated.");
    EXPECT_FALSE(print_job_running());
    EXPECT_EQ(printer_stream, nullptr);
    EXPECT_EQ(spool_stream, nullptr);
    EXPECT_FALSE(exists(spool_file_name));
    EXPECT_EQ(read_file("out.prn"), "") << "nothing is printed";
}

TEST(PrintFailures, OtherKeysDuringPreparationAreLost)
{
    start();
    replace_document(numbered(3));
    scenario_queue("xy");
    EXPECT_EQ(prepare_printing(), 1);
    EXPECT_EQ(read_file(spool_file_name), block() + numbered_text(1, 3) + ff);
    // 'y' was queued last, so both keys were taken, and the spool file is complete despite them.
    EXPECT_EQ(last_key, 'y');
    end_printing();
}

TEST(PrintFailures, LineEndThatCannotBeWritten)
{
    // A spool file on a full disk: once in the middle of a long document,
    // once when a short one is closed. A file size limit of a few bytes
    // stands in for the full disk.
    start();
    for (int lines : {2000, 2}) {
        SCOPED_TRACE(lines);
        // Even two lines go past the limit: 5 LFs, 2 * 56 bytes and a form feed make 118 bytes
        // against 16.
        replace_document(numbered(lines, "a line of some length to fill the buffer soon "));
        FileSizeLimit full_disk(16);
        EXPECT_EQ(prepare_printing(), 0);
        EXPECT_EQ(posted(), "Problem preparing file.  Try another diskette.");
        EXPECT_FALSE(print_job_running());
        EXPECT_EQ(printer_stream, nullptr);
        EXPECT_EQ(streams_open(), 0);
        EXPECT_FALSE(exists(spool_file_name));
    }
}

TEST(PrintFailures, DeviceThatIsTheSpoolFileItself)
{
    start();
    // Device and spool file would be one file, which the job would both read and write. The
    // refusal is reported as a device error, not as a spool file error.
    std::strcpy(setup.print_device, spool_file_name);
    replace_document({"a"});
    EXPECT_EQ(prepare_printing(), 0);
    EXPECT_EQ(posted(), "Cannot print to selected device!");
    EXPECT_FALSE(print_job_running());
    EXPECT_EQ(streams_open(), 0);
}

TEST(PrintFailures, RefusalsWhileAJobIsUnderWay)
{
    start();
    replace_document({"a"});
    ASSERT_EQ(prepare_printing(), 1);
    // Kept to show that the refused second Begin did not change the spool file.
    const std::string spool = read_file(spool_file_name);

    begin_command();
    EXPECT_EQ(posted(), "Sorry...printer in use.");
    EXPECT_TRUE(print_job_running());
    EXPECT_EQ(read_file(spool_file_name), spool) << "the job goes on";

    // Empties the posted text, so that the next check sees what device_command() posts.
    post_message("");
    device_command();
    EXPECT_EQ(posted(), "Cannot change device during printing.");
    EXPECT_STREQ(setup.print_device, "out.prn");
    end_printing();
}

TEST(PrintFailures, CancelWithoutAJob)
{
    start();
    cancel_command();
    EXPECT_EQ(posted(), "No printing to cancel!");
}

TEST(PrintFailures, DeviceNameThatCannotBeOpenedStays)
{
    start();
    scenario_queue("XYZ:<Enter>");
    device_command();
    EXPECT_EQ(posted(), "Cannot print to that device!");
    // The message does not undo the entry: the name typed replaces out.prn even though it cannot
    // be opened.
    EXPECT_STREQ(setup.print_device, "XYZ:");
}
