// Background printing: the spool file going to the device while the program
// waits for keys, copies, the pause for single sheets, Cancel's form feed,
// device errors, the print spooler, Quit during a job, and a slow device
// that must not hold up typing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "files/background_print.h"
#include "files/file_menu.h"
#include "files/print_device.h"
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
#include "text/repeat_count.h"

namespace {

Lines numbered(int n, const char* prefix = "line ")
{
    Lines lines;
    for (int i = 1; i <= n; i++)
        lines.push_back(std::string(prefix).append(std::to_string(i)));
    return lines;
}

std::string without_pauses(std::string s)
{
    std::erase(s, '\x13');
    return s;
}

// A keyboard the test drives: `typed` keys arrive only when the program
// waits for a key (read_key with nothing queued), so the printer's
// key_ready checks see none; `on_wait` runs at every look at the keyboard
// and may press keys (push_key) or act as the far end of the device.
std::deque<int> typed;
std::function<void(int)> on_wait;
void (*headless_wait)(int) = nullptr;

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

void push_key(int k)
{
    device_push_key_byte(static_cast<uint8_t>(k));
}

// The program after start-up, printing into `device` in its run folder.
void start(const char* device = "out.prn")
{
    scenario_start();
    std::strcpy(setup.print_device, device);
    on_wait = nullptr;
    typed.clear();
    headless_wait = device_backend.wait_input;
    device_backend.wait_input = test_wait;
}

// Prepares the job and gives back the spool file's bytes.
std::string begin(const Lines& document)
{
    replace_document(document);
    EXPECT_EQ(prepare_printing(), 1) << posted();
    return read_file(spool_file_name);
}

// The program waiting for its next key until it has none left: the
// printer runs whenever nothing is typed.
ScenarioResult idle()
{
    return scenario_run_loop();
}

void write_script(const std::string& path, const std::string& body)
{
    write_file(path, "#!/bin/sh\n" + body);
    chmod(path.c_str(), 0755);
}

}  // namespace

TEST(BackgroundPrint, TheJobGoesToAFileWhileIdleAndEnds)
{
    start();
    std::string spool = begin(numbered(70));
    ASSERT_TRUE(print_job_running());
    EXPECT_EQ(read_file("out.prn"), "") << "nothing is sent before the program waits for a key";

    idle();
    EXPECT_EQ(read_file("out.prn"), crlf(spool));
    EXPECT_FALSE(print_job_running());
    EXPECT_FALSE(exists(spool_file_name));
    EXPECT_EQ(streams_open(), 0);
    EXPECT_EQ(posted(), "");

    // Begin is accepted again (into a new out.prn: printing over the
    // printout would ask first).
    unlink("out.prn");
    EXPECT_EQ(prepare_printing(), 1);
    end_printing();
}

TEST(BackgroundPrint, TheJobSendsTheSpoolFileItWrote)
{
    // Another file put in QL.SPF's place while the job is prepared (by the
    // user, or by another Quillet in the same folder) is neither printed
    // nor removed when the job ends.
    start();
    write_file("other", "another file's text");
    bool replaced = false;
    on_wait = [&](int) {
        if (!replaced && exists(spool_file_name))
            replaced = rename("other", spool_file_name) == 0;
    };
    replace_document({"a"});
    ASSERT_EQ(prepare_printing(), 1) << posted();
    ASSERT_TRUE(replaced);
    idle();
    EXPECT_EQ(read_file("out.prn"), crlf("\n\n\n\n\n        a\n\f"));
    EXPECT_FALSE(print_job_running());
    EXPECT_EQ(read_file(spool_file_name), "another file's text");
}

TEST(BackgroundPrint, CopiesFromTheRepeatCountFollowEachOther)
{
    ScenarioOptions o;
    o.directory = scenario_temp_dir();
    write_file(o.directory + "/doc.txt", "a\r\nb\r\n");
    o.args = {"doc.txt"};
    // The repeat count typed in the COMMAND menu, then File Print Begin.
    ScenarioResult r = run_scenario(o, "<Esc>FPDout.prn<Enter><Esc>3FPB");
    EXPECT_FALSE(r.exited);
    // The file's last line end leaves an empty third line.
    const std::string copy = crlf("\n\n\n\n\n        a\n        b\n\n\f");
    EXPECT_EQ(read_file(o.directory + "/out.prn"), copy + copy + copy);
    EXPECT_FALSE(exists((o.directory + "/" + spool_file_name).c_str()));
}

TEST(BackgroundPrint, AKeyStopsPrintingWithinOneRun)
{
    start();
    // Runs of 16 bytes: a key found at the third look stops the job after
    // two looks' work (the first refills the spool's buffer and moves one
    // byte), whatever the device could still take.
    background_print_state.run_most = 16;
    std::string spool = begin(numbered(10));
    int looks = 0;
    on_wait = [&](int timeout) {
        if (timeout == 0 && ++looks == 3)
            push_key('x');
    };
    print_some();
    EXPECT_TRUE(print_job_running());
    // The bytes handled before the key: at most the two runs, and the
    // spool's first bytes exactly.
    size_t handled = 0;
    while (handled < spool.size() && crlf(spool.substr(0, handled)).size() < print_device_pending(printer_stream))
        handled++;
    EXPECT_EQ(crlf(spool.substr(0, handled)).size(), print_device_pending(printer_stream));
    EXPECT_GT(handled, 16u);
    EXPECT_LE(handled, 2 * 16u + 1);
    EXPECT_EQ(read_key(), 'x') << "the key stays for the caller";
    on_wait = nullptr;
    print_some();
    EXPECT_EQ(read_file("out.prn"), crlf(spool));
}

TEST(BackgroundPrint, AKeyStopsPrintingWithinOneByte)
{
    start();
    // A byte a look at the keyboard, the finest the runs go.
    background_print_state.run_most = 1;
    std::string spool = begin(numbered(10));
    int looks = 0;
    on_wait = [&](int timeout) {
        if (timeout == 0 && ++looks == 40)
            push_key('x');
    };
    print_some();
    // The 40th look found the key: 39 spool bytes were handled.
    EXPECT_TRUE(print_job_running());
    EXPECT_EQ(print_device_pending(printer_stream), crlf(spool.substr(0, 39)).size());
    EXPECT_EQ(read_key(), 'x') << "the key stays for the caller";
    on_wait = nullptr;
    print_some();
    EXPECT_EQ(read_file("out.prn"), crlf(spool));
}

TEST(BackgroundPrint, SheetPauseBetweenPagesOnly)
{
    start();
    setup.sheet_wait = 1;
    setup.body_lines = 1;
    repeat_count = 2;
    std::string spool = begin({"a", "b", "c"});
    ASSERT_EQ(std::count(spool.begin(), spool.end(), '\x13'), 2);

    // Another key during the pause is lost; Ctrl-Enter goes on.
    for (int i = 0; i < 4; i++) {
        typed.push_back('x');
        typed.push_back(key::ctrl_enter);
    }
    std::vector<std::string> messages;
    std::vector<std::string> printed_at_pause;
    int bells_before = headless_bell_count();
    std::vector<int> bells;
    on_wait = [&](int timeout) {
        if (timeout < 0 && typed.size() % 2 == 0) {
            messages.push_back(message_row_text());
            printed_at_pause.push_back(read_file("out.prn"));
            bells.push_back(headless_bell_count() - bells_before);
        }
    };
    set_output_position(25, 1);
    show_text("EDITING: keep me");
    set_output_position(3, 7);
    print_some();

    ASSERT_EQ(messages.size(), 4u) << "two pauses a copy; none before a copy's first page";
    for (const std::string& m : messages)
        EXPECT_EQ(m, "Insert next printer sheet and press Ctrl-Enter to continue...");
    EXPECT_EQ(bells, (std::vector<int>{1, 2, 3, 4}));
    // Each pause comes once the page before it is wholly out.
    size_t first_pause = spool.find('\x13');
    EXPECT_EQ(printed_at_pause[0], crlf(spool.substr(0, first_pause)));
    const std::string copy = crlf(without_pauses(spool));
    EXPECT_EQ(read_file("out.prn"), copy + copy);
    // The screen is as the pause found it.
    EXPECT_EQ(message_row_text(), "EDITING: keep me");
    EXPECT_EQ(output_row, 3);
    EXPECT_EQ(output_column, 7);
    EXPECT_FALSE(print_job_running());
}

TEST(BackgroundPrint, CancelSendsWhatIsBufferedAndAFormFeed)
{
    start();
    // A byte a look at the keyboard: the key comes after a known number
    // of bytes.
    background_print_state.run_most = 1;
    std::string spool = begin(numbered(10));
    int looks = 0;
    on_wait = [&](int timeout) {
        if (timeout == 0 && ++looks == 25)
            push_key('x');
    };
    print_some();
    ASSERT_TRUE(print_job_running());
    scenario_queue("C");
    print_menu();
    EXPECT_EQ(message_row_text().substr(0, 19), "Printing cancelled.");
    EXPECT_EQ(read_file("out.prn"), crlf(spool.substr(0, 24)) + "\f");
    EXPECT_FALSE(print_job_running());
    EXPECT_FALSE(exists(spool_file_name));
    EXPECT_EQ(streams_open(), 0);
}

TEST(BackgroundPrint, DeviceWriteErrorEndsTheJob)
{
    // A full device: once in the middle of a long job, once at its end.
    for (int lines : {3000, 3}) {
        SCOPED_TRACE(lines);
        start("/dev/full");
        begin(numbered(lines, "a line long enough to fill the printer's buffer soon "));
        post_message("");
        idle();
        // Found while the user was idle: on the message row at once.
        EXPECT_EQ(message_row_text(), " Problem printing file.  Check your printer.");
        EXPECT_EQ(posted(), "");
        EXPECT_FALSE(print_job_running());
        EXPECT_FALSE(exists(spool_file_name));
        EXPECT_EQ(streams_open(), 0);
    }
}

TEST(BackgroundPrint, SlowDeviceKeepsTypingGoing)
{
    start("slow.fifo");
    ASSERT_EQ(mkfifo("slow.fifo", 0600), 0);
    int reader = open("slow.fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);
    std::string spool = begin(numbered(2000, "a slow printer takes this line a little at a time "));
    ASSERT_GT(spool.size(), 3 * print_buffer_size);

    // The far end reads 1000 bytes whenever the program waits; every
    // 10th wait the user types a key, eight in all.
    std::string received;
    int waits = 0;
    int keys_typed = 0;
    std::vector<bool> handled_while_printing;
    on_wait = [&](int timeout) {
        if (timeout == 0)
            return;
        waits++;
        char buffer[1000];
        ssize_t n = read(reader, buffer, sizeof buffer);
        if (n > 0)
            received.append(buffer, static_cast<size_t>(n));
        if (timeout > 0 && waits % 10 == 0 && keys_typed < 8) {
            // The key typed before this one has been handled already.
            std::string first = document_lines()[0];
            handled_while_printing.push_back(std::count(first.begin(), first.end(), '#') == keys_typed &&
                                             print_job_running());
            push_key('#');
            keys_typed++;
        }
    };
    for (int round = 0; round < 100 && (print_job_running() || received.size() < crlf(spool).size()); round++)
        idle();
    close(reader);

    EXPECT_EQ(keys_typed, 8);
    EXPECT_EQ(handled_while_printing, std::vector<bool>(8, true));
    std::string first = document_lines()[0];
    EXPECT_EQ(std::count(first.begin(), first.end(), '#'), 8);
    EXPECT_EQ(received, crlf(spool));
    EXPECT_FALSE(print_job_running());
    EXPECT_FALSE(exists(spool_file_name));
}

TEST(BackgroundPrint, CancelGivesUpOnADeviceStillFinishing)
{
    start("stuck.fifo");
    ASSERT_EQ(mkfifo("stuck.fifo", 0600), 0);
    int reader = open("stuck.fifo", O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    fcntl(reader, F_SETPIPE_SZ, 4096);
    std::string spool = begin(numbered(300));
    ASSERT_LT(spool.size(), print_buffer_size);
    // Nobody reads: the whole spool file is taken, the device takes a
    // pipe's worth; the user presses a key after a while.
    int waits = 0;
    on_wait = [&](int timeout) {
        if (timeout > 0 && ++waits == 20)
            push_key('x');
    };
    print_some();
    EXPECT_FALSE(exists(spool_file_name));
    EXPECT_TRUE(print_job_running());
    EXPECT_TRUE(printer_finishing());

    post_message("");
    begin_command();
    EXPECT_EQ(posted(), "Sorry...printer in use.");
    cancel_command();
    EXPECT_EQ(message_row_text().substr(0, 19), "Printing cancelled.");
    EXPECT_FALSE(print_job_running());
    char buffer[8192];
    ssize_t n = read(reader, buffer, sizeof buffer);
    EXPECT_EQ(n, 4096);
    EXPECT_EQ(std::string(buffer, 4096), crlf(spool).substr(0, 4096));
    close(reader);
}

TEST(BackgroundPrint, QuitAsksToAbortPrinting)
{
    start();
    begin(numbered(5));
    // The question, answered No: the job goes on and ends while idle.
    scenario_queue("<Esc>QN");
    ScenarioResult r = idle();
    EXPECT_FALSE(r.exited);
    EXPECT_FALSE(print_job_running());
    EXPECT_NE(read_file("out.prn"), "");

    // Each job prints into a new out.prn (printing over the last one would
    // ask first).
    unlink("out.prn");
    begin(numbered(5));
    scenario_queue("<Esc>Q");
    idle();
    EXPECT_EQ(message_row_text().substr(0, 22), "Abort printing? No Yes");

    unlink("out.prn");
    begin(numbered(5));
    scenario_queue("<Esc>QY");
    r = idle();
    EXPECT_TRUE(r.exited);
    EXPECT_EQ(r.exit_status, 0);
    EXPECT_FALSE(exists(spool_file_name));
}

TEST(BackgroundPrint, PrintingToNul)
{
    start("NUL:");
    begin(numbered(50));
    idle();
    EXPECT_EQ(posted(), "");
    EXPECT_FALSE(print_job_running());
    EXPECT_FALSE(exists(spool_file_name));
}

TEST(PrintSpooler, PrinterPortsGoToLp)
{
    start("PRN:");
    write_script(scenario_snapshot().directory + "/lp", "printf '%s\\n' \"$@\" > lp.args\nexec /bin/cat > lp.job\n");
    std::strcpy(document_name, "letter.txt");
    std::string spool = begin(numbered(20));
    EXPECT_FALSE(exists("lp.args")) << "the spooler starts with the first bytes printed";
    idle();
    EXPECT_EQ(read_file("lp.job"), crlf(spool));
    EXPECT_EQ(read_file("lp.args"), "-s\n-o\nraw\n-t\nletter.txt\n");
    EXPECT_EQ(posted(), "");
    EXPECT_FALSE(print_job_running());
    EXPECT_FALSE(exists(spool_file_name));
}

TEST(PrintSpooler, ItsFailureIsReported)
{
    start("LPT2:");
    write_script(scenario_snapshot().directory + "/lp", "/bin/cat > /dev/null\nexit 3\n");
    begin(numbered(20));
    idle();
    EXPECT_EQ(message_row_text(), " Problem printing file.  Check your printer.");
    EXPECT_FALSE(print_job_running());
    EXPECT_FALSE(exists(spool_file_name));
}

TEST(PrintSpooler, NoJobWhenPreparationIsStopped)
{
    start("lpt1:");
    write_script(scenario_snapshot().directory + "/lp", "echo started > lp.args\n/bin/cat > /dev/null\n");
    replace_document(numbered(20));
    scenario_queue("<Esc>");
    EXPECT_EQ(prepare_printing(), 0);
    EXPECT_EQ(posted(), "Esc detected.  Printing terminated.");
    EXPECT_FALSE(exists("lp.args"));
}

TEST(PrintDevices, WhichNamesOpen)
{
    start();
    auto writable = [](const char* path) { return access(path, W_OK) == 0; };
    struct Case {
        const char* name;
        bool opens;
    } cases[] = {
        {"NUL:", true},
        {"nul:", true},
        {"COM1:", writable("/dev/ttyS0")},
        {"COM4:", writable("/dev/ttyS3")},
        {"COM5:", false},
        {"LPT1:", writable("/dev/lp0")},  // no spooler on PATH
        {"PRN:", writable("/dev/lp0")},
        {"LPT3:", writable("/dev/lp2")},
        {"LPT4:", false},
        {"A:", false},
        {"XYZ:", false},
        {"", false},
        {"plain.prn", true},
        {"no/such/folder/x.prn", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(print_device_can_open(c.name), c.opens) << c.name;
    EXPECT_TRUE(exists("plain.prn"));

    write_script(scenario_snapshot().directory + "/lp", "exit 0\n");
    for (const char* port : {"PRN:", "LPT1:", "lpt2:", "LPT3:"})
        EXPECT_TRUE(print_device_can_open(port)) << port;
    EXPECT_FALSE(print_device_can_open("LPT4:"));
}

TEST(PrintDevices, DeviceCommandStoresTheName)
{
    start();
    scenario_queue("D");
    try {
        print_menu();
    } catch (const HeadlessInputExhausted&) {
    }
    EXPECT_EQ(message_row_text(), "Print to Device <out.prn>:");

    struct Case {
        const char* keys;
        const char* stored;
        const char* message;
    } cases[] = {
        {"Dreport<Enter>", "report.txt", ""},
        {"D<Enter>", "report.txt", ""},
        {"DNUL:<Enter>", "NUL:", ""},
        {"DQ:<Enter>", "Q:", "Cannot print to that device!"},
        {"Dx<Esc>", "Q:", ""},
        {"Dno/such/x.prn<Enter>", "no/such/x.prn", "Cannot print to that device!"},
        // A queue's name gets no extension; without a spooler it cannot
        // be printed to.
        {"DCUPS:office<Enter>", "CUPS:office", "Cannot print to that device!"},
        {"Dout.pdf<Enter>", "out.pdf", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys);
        post_message("");
        scenario_queue(c.keys);
        print_menu();
        EXPECT_STREQ(setup.print_device, c.stored);
        EXPECT_EQ(posted(), c.message);
    }
    EXPECT_EQ(read_file("report.txt"), "");
}
