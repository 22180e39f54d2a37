// Printing to a queue of the system print spooler, with stand-ins for
// CUPS's lpstat, lpoptions and lp on PATH: a raw queue gets the spool
// bytes as before, any other queue a PDF; CUPS:QUEUE names the queue; no
// printer set up, and lp's own complaint, are told on the message row at
// once, even while the user is idle; a hung scheduler cannot hold Begin.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/key_input.h"
#include "app/main_loop.h"
#include "commands/settings_file.h"
#include "app/command_menu.h"
#include "files/background_print.h"
#include "files/print_device.h"
#include "files/print_preparation.h"
#include "platform/headless_backend.h"
#include "platform/device.h"
#include "screen/message_line.h"
#include "tests/support/document_fixture.h"
#include "tests/support/pdf_check.h"
#include "tests/support/scenario.h"
#include "tests/support/test_helpers.h"
#include "text/document_name.h"
#include "text/line_store.h"

namespace {

void write_script(const std::string& name, const std::string& body)
{
    write_file(name, "#!/bin/sh\n" + body);
    chmod(name.c_str(), 0755);
}

// What the stand-ins for lpstat and lpoptions answer; each call is written
// to cups.calls with its arguments.
struct Cups {
    const char* default_queue;  // lpstat -d
    const char* attributes;     // lpoptions -pQUEUE
    const char* options;        // lpoptions -pQUEUE -l
    const char* status;         // lpstat -l -pQUEUE
};

const char default_shop[] = "system default destination: shop\n";
// The two attribute lines differ only in printer-make-and-model. With raw_model nothing more is
// asked about the queue; with pdf_model the program goes on to lpoptions -l.
const char raw_model[] = "copies=1 printer-info=shop printer-make-and-model='Local Raw Printer' printer-state=3\n";
const char pdf_model[] = "copies=1 printer-info=shop printer-make-and-model='Generic PDF Printer' printer-state=3\n";
const char driver_options[] = "PageSize/Page Size: *Letter A4\nDuplex/Double-Sided Printing: *None DuplexNoTumble\n";

// The program after start-up, in its run folder, which is all of PATH:
// the stand-ins answer as `cups` says, and lp keeps its arguments in
// lp.args and the job in lp.job (or does `lp_body`).
std::deque<int> typed;
std::function<void(int)> on_wait;
void (*headless_wait)(int) = nullptr;

// Runs on_wait first, so a test sees the message row as it stood before the next key arrives. A
// key from `typed` is given only at a wait without a time limit (a negative timeout), one key a
// wait, and the backend's own wait is then skipped because there is input already.
void test_wait(int timeout_ms)
{
    if (on_wait)
        on_wait(timeout_ms);
    if (timeout_ms < 0 && !typed.empty()) {
        device_push_key_byte(static_cast<uint8_t>(typed.front()));
        typed.pop_front();
        return;
    }
    headless_wait(timeout_ms);
}

// May be called again within one test. It relies on scenario_start() having put the backend's own
// wait function back: were test_wait still in place, headless_wait would be test_wait and would
// call itself without end.
void start(const char* device, const Cups& cups,
           const std::string& lp_body = "printf '%s\\n' \"$@\" > lp.args\necho \"$LC_ALL\" > lp.locale\n"
                                        "exec /bin/cat > lp.job\n")
{
    scenario_start();
    std::strcpy(setup.print_device, device);
    std::strcpy(document_name, "letter.txt");
    typed.clear();
    on_wait = nullptr;
    headless_wait = device_backend.wait_input;
    device_backend.wait_input = test_wait;
    // Writes only the answers that are given and does not remove one left by an earlier call, so a
    // test that calls start() in a loop has to unlink the files between cases.
    auto answer = [](const char* name, const char* text) {
        if (text != nullptr)
            write_file(name, text);
    };
    answer("lpstat.d", cups.default_queue);
    answer("lpoptions.p", cups.attributes);
    answer("lpoptions.l", cups.options);
    answer("lpstat.l", cups.status);
    // Any first argument but -d is taken as the question about a queue's status. LC_ALL is written
    // down with the call, so a test can tell that the answers are asked for in the C locale.
    write_script("lpstat", "echo \"lpstat $* LC_ALL=$LC_ALL\" >> cups.calls\n"
                           "case \"$1\" in -d) f=lpstat.d ;; *) f=lpstat.l ;; esac\n"
                           "[ -f $f ] && /bin/cat $f\nexit 0\n");
    // The queue is the first argument, joined to -p, so -l can only be the second: "-pshop -l"
    // answers from lpoptions.l and "-pshop" alone from lpoptions.p.
    write_script("lpoptions", "echo \"lpoptions $*\" >> cups.calls\n"
                              "if [ \"$2\" = -l ]; then f=lpoptions.l; else f=lpoptions.p; fi\n"
                              "[ -f $f ] && /bin/cat $f\nexit 0\n");
    write_script("lp", lp_body);
}

// Begin, and the spool file it made.
std::string begin(const Lines& document)
{
    replace_document(document);
    EXPECT_EQ(prepare_printing(), 1) << pending_message;
    // Read before the main loop runs, because the spool file is gone once the job has ended.
    return read_file(spool_file_name);
}

// Handles the queued keys and then lets background printing go on while the program waits for
// more, so a short job has ended when this returns.
ScenarioResult idle()
{
    return scenario_run_loop();
}

}  // namespace

TEST(PrintQueue, ARawQueueGetsTheSpoolBytesAsBefore)
{
    start("PRN:", {default_shop, raw_model, nullptr, nullptr});
    const std::string spool = begin(numbered(70));
    EXPECT_EQ(read_file("cups.calls"), "lpstat -d LC_ALL=C\nlpoptions -pshop\n")
        << "asked at Begin, and no more than needed";
    EXPECT_FALSE(exists("lp.args")) << "lp starts with the first bytes printed";
    idle();
    // One argument a line: the queue is joined to -d, while -o and raw are two arguments.
    EXPECT_EQ(read_file("lp.args"), "-s\n-dshop\n-o\nraw\n-t\nletter.txt\n");
    EXPECT_EQ(read_file("lp.locale"), "C\n");
    EXPECT_EQ(read_file("lp.job"), crlf(spool));
    EXPECT_FALSE(print_job_running());
    EXPECT_FALSE(exists(spool_file_name));
    EXPECT_EQ(read_file("cups.calls"), "lpstat -d LC_ALL=C\nlpoptions -pshop\n") << "asked once per job";
}

TEST(PrintQueue, AQueueWithADriverGetsAPdfOfThePages)
{
    NEED_POPPLER();
    start("LPT1:", {default_shop, pdf_model, driver_options, nullptr});
    // 130 lines at 56 to a page fill two pages and leave 18 lines for a third, hence the 3 pages
    // expected below.
    const std::string spool = begin(numbered(130));
    idle();
    EXPECT_EQ(read_file("lp.args"), "-s\n-dshop\n-t\nletter.txt\n") << "a document for the filters: no -o raw";
    EXPECT_EQ(read_file("lp.job").substr(0, 5), "%PDF-");
    expect_pdf_of_spool("lp.job", spool, 3, system_paper(), false);
    // The model name does not say raw, so a third question, for the driver's options, is needed
    // before the PDF is chosen.
    EXPECT_EQ(read_file("cups.calls"), "lpstat -d LC_ALL=C\nlpoptions -pshop\nlpoptions -pshop -l\n");
    EXPECT_FALSE(print_job_running());
}

TEST(PrintQueue, WhatTheAnswersMakeOfAQueue)
{
    // Each case changes what the tools answer and looks at two things in lp's arguments: whether
    // "-o raw" is there, and whether a queue is named. In the first case the raw option outweighs
    // a model name that would otherwise mean a PDF. In the last, no queue name could be read, so
    // -d is left out altogether.
    struct Case {
        const char* name;
        Cups cups;
        const char* args;  // lp's arguments before -t
    } cases[] = {
        {"an option raw makes a queue raw",
         {default_shop, pdf_model, "raw/Raw: *True False\n", nullptr},
         "-s\n-dshop\n-o\nraw\n"},
        {"no driver at all is raw",
         {default_shop, nullptr, "lpoptions: Unable to get PPD file for shop: Not Found\n", nullptr},
         "-s\n-dshop\n-o\nraw\n"},
        {"lpstat shows the driver when lpoptions cannot",
         {default_shop, nullptr, nullptr, "printer shop is idle.\n\tInterface: /etc/cups/ppd/shop.ppd\n"},
         "-s\n-dshop\n"},
        {"nothing tells: raw, and lp says what is wrong",
         {default_shop, nullptr, nullptr, nullptr},
         "-s\n-dshop\n-o\nraw\n"},
        {"lpstat -d gives no answer it can read: lp's own default, raw",
         {"lpstat: Bad file descriptor\n", nullptr, nullptr, nullptr},
         "-s\n-o\nraw\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("PRN:", c.cups);
        begin(numbered(5));
        idle();
        EXPECT_EQ(read_file("lp.args"), std::string(c.args) + "-t\nletter.txt\n");
        EXPECT_FALSE(print_job_running());
        // A leftover answer file would speak for a tool that the next case wants silent.
        for (const char* f : {"lp.args", "lp.job", "cups.calls", "lpstat.d", "lpoptions.p", "lpoptions.l", "lpstat.l"})
            unlink(f);
    }
}

TEST(PrintQueue, CupsNameSelectsTheQueue)
{
    start("out.prn", {default_shop, raw_model, nullptr, nullptr});
    // The Device prompt adds no extension to a queue's name.
    scenario_queue("<Esc>FPDCUPS:office<Enter>");
    idle();
    EXPECT_STREQ(setup.print_device, "CUPS:office");
    EXPECT_EQ(pending_message, std::string(""));
    const std::string spool = begin(numbered(5));
    idle();
    EXPECT_EQ(read_file("cups.calls"), "lpoptions -poffice\n") << "the default queue is not asked for";
    EXPECT_EQ(read_file("lp.args"), "-s\n-doffice\n-o\nraw\n-t\nletter.txt\n");
    EXPECT_EQ(read_file("lp.job"), crlf(spool));
}

TEST(PrintQueue, AQueueNameThatBeginsWithADashStaysAName)
{
    start("CUPS:-x", {nullptr, raw_model, nullptr, nullptr});
    begin(numbered(5));
    idle();
    // Joined to -p and -d, the name cannot be read by the tools as an option -x of its own.
    EXPECT_EQ(read_file("cups.calls"), "lpoptions -p-x\n");
    EXPECT_EQ(read_file("lp.args"), "-s\n-d-x\n-o\nraw\n-t\nletter.txt\n");
}

TEST(PrintQueue, ACupsNameNeedsTheSpooler)
{
    start("CUPS:office", {default_shop, raw_model, nullptr, nullptr});
    // lpstat and lpoptions stay in place, so it is the missing lp alone that makes the queue
    // unusable.
    unlink("lp");
    EXPECT_FALSE(print_device_can_open("CUPS:office"));
    EXPECT_FALSE(print_device_can_open("CUPS:two words"));
    replace_document(numbered(5));
    EXPECT_EQ(prepare_printing(), 0);
    EXPECT_EQ(pending_message, std::string("Cannot print to selected device!"));
    EXPECT_FALSE(exists("office")) << "no file of that name";
}

TEST(PrintQueue, NoPrinterIsSetUp)
{
    // A plain statement that there is no default stops the job at Begin, unlike an answer that
    // cannot be read, which leaves the choice to lp.
    start("PRN:", {"no system default destination\n", nullptr, nullptr, nullptr});
    replace_document(numbered(5));
    scenario_queue("<Esc>FPB");
    idle();
    EXPECT_EQ(message_row_text(), " No printer is set up (lpstat -d shows none)");
    EXPECT_FALSE(print_job_running());
    EXPECT_FALSE(exists(spool_file_name));
    EXPECT_FALSE(exists("lp.args"));
}

TEST(PrintQueue, LpsOwnMessageIsShownWhileTheUserIsIdle)
{
    // The first lp exits without reading its input, so the job may be writing to a pipe nobody
    // reads. The second takes everything and then writes three lines, the middle one blank and the
    // last without a line end; that last one is to be shown.
    struct Case {
        const char* name;
        const char* lp;
    } cases[] = {
        {"at once, reading nothing", "echo 'lp: Error - The printer or class does not exist.' >&2\nexit 1\n"},
        {"after taking the whole job, its last line",
         "/bin/cat > /dev/null\nprintf 'lp: warming up\\n\\nlp: Error - The printer or class does not exist.' "
         ">&2\nexit 1\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        start("PRN:", {default_shop, raw_model, nullptr, nullptr}, c.lp);
        begin(numbered(300));
        // No key comes: the program only waits.
        idle();
        EXPECT_EQ(message_row_text(), " lp: Error - The printer or class does not exist.");
        EXPECT_FALSE(print_job_running());
        EXPECT_FALSE(exists(spool_file_name));
    }
}

TEST(PrintQueue, ALongMessageIsCutToTheMessageRow)
{
    // Its bytes shown as text of its own: printable ASCII, '?' for the rest.
    const std::string said = "lp: \x01odd\xe9 " + std::string(100, 'w');
    start("PRN:", {default_shop, raw_model, nullptr, nullptr}, "printf '%s' '" + said + "' >&2\nexit 2\n");
    begin(numbered(3));
    idle();
    // "lp: ?odd? " is 10 characters, so 68 of the 100 w's fit in the 78 kept; a blank on each side
    // fills the row's 80 columns.
    EXPECT_EQ(headless_row_text(25), " " + ("lp: ?odd? " + std::string(100, 'w')).substr(0, 78) + " ");
}

TEST(PrintQueue, AProblemShownInAPromptGivesThePromptBackAtTheNextKey)
{
    start("PRN:", {default_shop, raw_model, nullptr, nullptr},
          "echo 'lp: Error - The printer or class does not exist.' >&2\nexit 1\n");
    begin(numbered(5));
    std::vector<std::string> rows_at_waits;
    // Keeps the message row at each wait without a time limit: first with the problem shown over
    // the prompt, then after 'd' has been typed.
    on_wait = [&](int timeout) {
        if (timeout < 0)
            rows_at_waits.push_back(message_row_text());
    };
    typed = {'d'};
    // The user stops in the middle of typing what to find.
    scenario_queue("<Esc>SFabc");
    idle();
    ASSERT_EQ(rows_at_waits.size(), 2u);
    EXPECT_EQ(rows_at_waits[0], " lp: Error - The printer or class does not exist.");
    // The key that clears the problem is not lost: 'd' joins the "abc" typed before the message
    // came.
    EXPECT_EQ(rows_at_waits[1].substr(rows_at_waits[1].size() - 4), "abcd") << rows_at_waits[1];
    EXPECT_EQ(rows_at_waits[1].find("lp:"), std::string::npos);
}

TEST(PrintQueue, AHungSchedulerCannotHoldBegin)
{
    start("PRN:", {default_shop, raw_model, nullptr, nullptr});
    // exec keeps the shell's process number, so the number written to lpstat.pid is that of the
    // sleep itself.
    write_script("lpstat", "echo $$ > lpstat.pid\nexec /bin/sleep 100000\n");
    // lpstat -d never answers: after the time allowed it is stopped, and
    // lp takes its own default, raw, as before queues were told apart.
    const std::string spool = begin(numbered(5));
    const pid_t lpstat = static_cast<pid_t>(std::stol(read_file("lpstat.pid")));
    // Signal 0 only asks whether the process exists. One that was killed but not waited for would
    // still count, so the program must have collected it too.
    EXPECT_NE(kill(lpstat, 0), 0) << "the hung lpstat is gone";
    idle();
    EXPECT_EQ(read_file("lp.args"), "-s\n-o\nraw\n-t\nletter.txt\n");
    EXPECT_EQ(read_file("lp.job"), crlf(spool));
}

TEST(PrintQueue, TheJobsTitleIsUtf8ForCups)
{
    start("PRN:", {default_shop, raw_model, nullptr, nullptr});
    // \x82 alone is not valid UTF-8 and \x01 is a control character, so each becomes '?'; the pair
    // \xc3\xa9 is a valid character and stays.
    std::strcpy(document_name, "R\x82sum\xc3\xa9\x01.txt");
    begin(numbered(3));
    idle();
    EXPECT_EQ(read_file("lp.args"), "-s\n-dshop\n-o\nraw\n-t\nR?sum\xc3\xa9?.txt\n");
}
