// Whole dialogues: TX.OVL and the keys typed go in, what is printed and
// TX.OVL afterwards come out. Every case runs twice: in this process
// through the scripted runner, and as the real program with its standard
// input and output on pipes.
#include <gtest/gtest.h>

#include <array>
#include <csignal>
#include <cstdint>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>
#include <vector>

#include "scratch_dir.h"
#include "txconfig/configuration_run.h"

using namespace std::string_literals;

namespace {

// ---- what the program prints ----

const std::string kBanner = "Tabulex 1.00 Configuration Program\n"
                            "\nThis program will configure Tabulex to\n"
                            "your system.\n\n";
const std::string kMonochromeQuestion = "Are you using a monochrome display of\n"
                                        "any type? (If your display can not show\n"
                                        "colors then answer \"Yes\", even if your\n"
                                        "computer has full color capability.) ";
const std::string kPleaseYesNo = "\a\nPlease answer Yes or No: ";
const std::string kDoneDisplay = "Done with terminal configuration...\n";
const std::string kColourChart = "1:   Black\t\t  9: * Dark Grey\t\n"
                                 "2:   Blue \t\t 10: * Light Blue\t\n"
                                 "3:   Green\t\t 11: * Light Green\t\n"
                                 "4:   Cyan \t\t 12: * Light Cyan\t\n"
                                 "5:   Red \t \t 13: * Light Red\t\n"
                                 "6:   Magenta\t\t 14: * Light Magenta\n"
                                 "7: * Brown\t\t 15:   Yellow\t\n"
                                 "8: * Light Grey\t\t 16:   White\t\n";
const std::string kPleaseItem = "\aPlease type 1-5 or <return>: ";
const std::string kPleaseColour = "\aPlease type 1-16 from the color chart: ";
const std::string kPrinterIntro = "\nNow let's configure Tabulex for your\n"
                                  "printer.  In addition to line width,\n"
                                  "you may specify a sequence of hex codes\n"
                                  "to be sent to your printer before and\n"
                                  "after printing a Tabulex file.  For\n"
                                  "example, you may wish to select\n"
                                  "condensed type for Tabulex data files to\n"
                                  "to fit more of the worksheet on a\n"
                                  "single page.\n\n";
const std::string kPleasePrinterItem = "\aPlease type 1-3 only!";
const std::string kInitPrompt = "Initialization string = ";
const std::string kDeinitPrompt = "Deinitialization string = ";
const std::string kTooLarge = "\a\nHex code too large!  Please try again, using only\n2-hex-digit (8 bit) numbers.\n";
const std::string kNonHex = "\a\nNon-hex code entered!  Please try again, using only\n2-hex-digit (8 bit) numbers.\n";
const std::string kOverflow = "\a\nOverflow!  Please type a shorter string.\n";
const std::string kDonePrinter = "Done with printer configuration...\n";
const std::string kUpdated = "Update of TX.OVL complete.\n";
const std::string kCannotUpdate = "\aCannot update TX.OVL.  Your disk may be\nwrite-protected or full.\n";
const std::string kCannotFind = "\aCannot find TX.OVL on default disk.\nDo you have the correct disk selected?\n";
const std::string kCannotRead = "\aCannot read TX.OVL.  Try again\nusing a backup copy.\n";
const std::string kNotRegular = "\aNot a regular file: ";
const std::string kExit = "Exiting to DOS...\n";

// The chart's text for a colour without its number, mark and tabs kept. The stored value is one
// less than the chart number: Blue, number 2, is 1 in the file, and White, number 16, is 15.
const std::string kBlack = "  Black\t", kBlue = "  Blue \t", kGreen = "  Green\t", kRed = "  Red \t ",
                  kLightGrey = "* Light Grey\t", kLightGreen = "* Light Green\t", kYellow = "  Yellow\t",
                  kWhite = "  White\t";

// The arguments follow the order of the five colour words in the block. Each brings its own mark
// and tabs, also "  Unknown\t" for a value outside the chart.
std::string colour_menu(const std::string& axis, const std::string& command_line, const std::string& negative,
                        const std::string& normal, const std::string& formulas)
{
    return "\nCOLOR SELECTION MENU:\n"
           "You MAY but do NOT have to change\n"
           "colors using this menu.\n"
           "Available colors are:\n" +
           kColourChart + "CURRENT COLOR SELECTIONS:\n" + "1 - Axis = " + axis + "\n" +
           "2 - Command line = " + command_line + "\n" + "3 - Negative entries = " + negative + "\n" +
           "4 - Normal entries = " + normal + "\n" + "5 - Formulas = " + formulas + "\n" +
           "Please select an item 1-5 to change.\n"
           "Type <return> alone when you're done.\n"
           "Your choice: ";
}

// `width` is the text expected on the screen, not the number stored, as the 16-bit word is shown
// signed: 70000 wraps to 4464 (70000 - 65536), and 40000 shows as -25536 while word(40000) goes
// into the file. `init` and `deinit` are codes in the form shown_codes makes, or "(none)" for an
// empty string.
std::string printer_menu(const std::string& width, const std::string& init, const std::string& deinit)
{
    return "\nCurrent Printer Configuration:\n"
           "\n1 - Printer width (decimal) = " +
           width + "\n2 - Initialization string = " + init + "\n3 - Deinitialization string = " + deinit +
           "\n\nPlease select one of the above to\n"
           "change, or just <return> when finished.\n"
           "Your choice: ";
}

// ---- TX.OVL contents ----

std::string word(uint16_t v)
{
    // Low byte first: 0xBEEF becomes EF BE. The braces make a string of two characters;
    // parentheses would mean a count and a character.
    return std::string{static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
}

std::string sized(std::string bytes, size_t size)
{
    bytes.resize(size, '\0');
    return bytes;
}

// Builds the 55 bytes that end the overlay: display word at offset 0 (1 for colour, 0 for
// monochrome), five colours at 2 to 11, reserved word at 12, printer width at 14, initialization
// string at 16 to 35, deinitialization string at 36 to 54. The offsets passed to patch rest on
// this layout and must change with it.
std::string block(uint16_t display, std::array<uint16_t, 5> colours, uint16_t reserved, uint16_t width,
                  const std::string& init, const std::string& deinit)
{
    std::string b = word(display);
    for (uint16_t c : colours)
        b += word(c);
    b += word(reserved) + word(width) + sized(init, 20) + sized(deinit, 19);
    return b;
}

// `file` with `bytes` put at `offset` within its last 55 bytes.
std::string patch(std::string file, size_t offset, const std::string& bytes)
{
    // The file must hold at least 55 bytes, or the position wraps below zero, and offset plus
    // length must not pass 55, or the file grows. Offset 14 with word(132), for example, replaces
    // the two width bytes and keeps the length.
    file.replace(file.size() - 55 + offset, bytes.size(), bytes);
    return file;
}

// Code bytes 1..19 and 0xE1.., as typed and as shown.
std::string typed_codes(int first, int count, const char* separator)
{
    std::string line;
    for (int i = 0; i < count; ++i) {
        char text[8];
        snprintf(text, sizeof text, "%x", first + i);
        if (i)
            line += separator;
        line += text;
    }
    return line;
}
std::string code_bytes(int first, int count)
{
    std::string bytes;
    for (int i = 0; i < count; ++i)
        bytes += static_cast<char>(first + i);
    return bytes;
}
std::string shown_codes(int first, int count)
{
    std::string shown;
    for (int i = 0; i < count; ++i) {
        char text[8];
        // Two places filled with a space, upper case, then a space: 1 gives " 1 " and 0xE1 gives
        // "E1 ". The last code keeps its space too, as the menu prints it.
        snprintf(text, sizeof text, "%2X ", first + i);
        shown += text;
    }
    return shown;
}

// Everything before the overlay's configuration block, which the program
// must never touch.
const std::string kPrefix = "MZ overlay code\x00\x01\x02\xfe\xff"s + std::string(40, '\xAA');
// The init field has stale bytes behind its NUL; they stay unless overwritten.
const std::string kBaseFile = kPrefix + block(1, {1, 14, 4, 7, 10}, 0xBEEF, 80, "\x1b\x45\x00\x77\x77"s, "\x1b\x46");
// Display word 0 is what the answer Yes stores. Cases that start from this file and answer No
// check that the word turns back to 1.
const std::string kMonoFile = patch(kBaseFile, 0, word(0));
const std::string kBaseColours = colour_menu(kBlue, kYellow, kRed, kLightGrey, kLightGreen);
const std::string kBasePrinter = printer_menu("80", "1B 45 ", "1B 46 ");
// Answered Yes to the monochrome question, now in the printer questions.
const std::string kMonoStart = kBanner + kMonochromeQuestion + "Yes\n" + kDoneDisplay + kPrinterIntro;
const std::string kFinished = kDonePrinter + kUpdated + kExit;

// Where the test puts TX.OVL before the run. Each value has a branch in both switches of
// PrintsAndWritesExactly: one lays the files out, the other checks them afterwards.
enum Where {
    in_current_dir,
    in_second_path_dir,
    nowhere,
    on_full_device,  // TX.OVL is a link to /dev/full
    read_only_here_writable_on_path,
    fifo_here,                // TX.OVL is a FIFO that nobody writes
    fifo_on_path_copy_after,  // a FIFO in the first PATH directory, a file in the second
};

// One dialogue. `output` must match byte for byte and includes the program's echo of the keys.
// on_full_device and fifo_here use neither `file` nor `file_after`;
// read_only_here_writable_on_path compares both copies with `file`.
struct TranscriptCase {
    // Becomes part of the test's name, so it must be unique in the table and made of letters,
    // digits and underscores.
    const char* name;
    std::string file;        // TX.OVL before
    // "\r\n" counts as one Enter, like "\n". "n2\n16\n\n\n" reads: No, item 2, colour 16, Enter to
    // leave the colour menu, Enter to leave the printer menu.
    std::string input;       // the keys typed
    std::string output;      // printed
    std::string file_after;  // TX.OVL after
    Where where = in_current_dir;
    // Gives the copy in the current directory mode 0444, and makes a run started by root change to
    // nobody.
    bool read_only = false;
};

// Built on the first call and kept, so references into the table stay valid and an index means the
// same row for a test's name and its body. Rows cut off by the end of input or by Ctrl-C expect
// the file unchanged, since the update comes after the printer menu; the first kind still prints
// kExit, the second just "^C".
const std::vector<TranscriptCase>& transcript_cases()
{
    // Some rows turn on exact numbers. init_1b_40 writes three bytes at offset 16, so the stale 77
    // 77 at 19 and 20 stays. In nineteen_and_twenty_codes, 19 codes and a NUL fill offsets 16 to
    // 35, while 19 codes alone fill 36 to 54. In hex_code_forms, 0FF is accepted, 100 is too large
    // and the four digits of 00FF count as non-hex. In hex_line_over_69_characters, "1", 67 spaces
    // and "2" make up the 69.
    static const std::vector<TranscriptCase> cases = {
        {"monochrome_yes", kBaseFile, "xY\n",
         kBanner + kMonochromeQuestion + kPleaseYesNo + "Yes\n" + kDoneDisplay + kPrinterIntro + kBasePrinter + "\n" +
             kFinished,
         kMonoFile},

        {"colour_item_2_is_white", kMonoFile, "n2\n16\n\n\n",
         kBanner + kMonochromeQuestion + "No\n" + kBaseColours + "2\n" + "Command line = 16\n" +
             colour_menu(kBlue, kWhite, kRed, kLightGrey, kLightGreen) + "\n" + kDoneDisplay + kPrinterIntro +
             kBasePrinter + "\n" + kFinished,
         patch(kBaseFile, 4, word(15))},

        {"enter_as_cr_lf", kMonoFile, "N2\r\n16\r\n\r\n\r\n",
         kBanner + kMonochromeQuestion + "No\n" + kBaseColours + "2\n" + "Command line = 16\n" +
             colour_menu(kBlue, kWhite, kRed, kLightGrey, kLightGreen) + "\n" + kDoneDisplay + kPrinterIntro +
             kBasePrinter + "\n" + kFinished,
         patch(kBaseFile, 4, word(15))},

        // Item 7 (ended by x), colours 0 and 17, printer item 4, and Esc
        // (not echoed) ending the printer menu. The axis colour read from
        // the file is outside the chart.
        {"out_of_range_choices", patch(kBaseFile, 2, word(0x20)), "n7x1\n0\n17\n3\n\n4\n\x1b",
         kBanner + kMonochromeQuestion + "No\n" + colour_menu("  Unknown\t", kYellow, kRed, kLightGrey, kLightGreen) +
             "7x" + kPleaseItem + "1\n" + "Axis = " + "0\n" + kPleaseColour + "17\n" + kPleaseColour + "3\n" +
             colour_menu(kGreen, kYellow, kRed, kLightGrey, kLightGreen) + "\n" + kDoneDisplay + kPrinterIntro +
             kBasePrinter + "4\n" + kPleasePrinterItem + kBasePrinter + kFinished,
         patch(kBaseFile, 2, word(2))},

        {"init_1b_40", kBaseFile, "y2\n1b 40\n\n",
         kMonoStart + kBasePrinter + "2\n" + kInitPrompt + printer_menu("80", "1B 40 ", "1B 46 ") + "\n" + kFinished,
         patch(kMonoFile, 16, "\x1b\x40\x00"s)},

        // 20 codes overflow; 19 fill the de-initialisation field without a
        // NUL and the initialisation field up to its NUL.
        {"nineteen_and_twenty_codes", kBaseFile,
         "y3\n" + typed_codes(0xE1, 20, " ") + "\n" + typed_codes(0xE1, 19, " ") + "\n2\n" + typed_codes(1, 19, ",") +
             "\n\n",
         kMonoStart + kBasePrinter + "3\n" + kDeinitPrompt + kOverflow + kDeinitPrompt +
             printer_menu("80", "1B 45 ", shown_codes(0xE1, 19)) + "2\n" + kInitPrompt +
             printer_menu("80", shown_codes(1, 19), shown_codes(0xE1, 19)) + "\n" + kFinished,
         patch(patch(kMonoFile, 16, code_bytes(1, 19) + '\0'), 36, code_bytes(0xE1, 19))},

        {"hex_code_forms", kBaseFile, "y2\n00FF\n100\n1G\nx\nFFF\n0FF 1bh,0f\n3\n\n\n",
         kMonoStart + kBasePrinter + "2\n" + kInitPrompt + kNonHex + kInitPrompt + kTooLarge + kInitPrompt + kNonHex +
             kInitPrompt + kNonHex + kInitPrompt + kTooLarge + kInitPrompt + printer_menu("80", "FF 1B  F ", "1B 46 ") +
             "3\n" + kDeinitPrompt + printer_menu("80", "FF 1B  F ", "(none)") + "\n" + kFinished,
         patch(patch(kMonoFile, 16, "\xff\x1b\x0f\x00"s), 36, "\x00"s)},

        // Only the first 69 characters of a line count: the "3" is dropped.
        {"hex_line_over_69_characters", kBaseFile, "y2\n1" + std::string(67, ' ') + "23\n\n",
         kMonoStart + kBasePrinter + "2\n" + kInitPrompt + printer_menu("80", " 1  2 ", "1B 46 ") + "\n" + kFinished,
         patch(kMonoFile, 16, "\x01\x02\x00"s)},

        {"printer_width_40000_and_wrap", kBaseFile, "y1\n70000\n1\n40000\n\n",
         kMonoStart + kBasePrinter + "1\n" + "Printer width = 70000\n" + printer_menu("4464", "1B 45 ", "1B 46 ") +
             "1\n" + "Printer width = 40000\n" + printer_menu("-25536", "1B 45 ", "1B 46 ") + "\n" + kFinished,
         patch(kMonoFile, 14, word(40000))},

        {"file_missing", "", "y\n", kBanner + kCannotFind + kExit, "", nowhere},

        {"file_shorter_than_55_bytes", kBaseFile.substr(kBaseFile.size() - 54), "y\n", kBanner + kCannotRead + kExit,
         kBaseFile.substr(kBaseFile.size() - 54)},

        {"file_read_only", kBaseFile, "y\n", kMonoStart + kBasePrinter + "\n" + kDonePrinter + kCannotUpdate + kExit,
         kBaseFile, in_current_dir, true},

        // The copy that was read is the one to update, never another one
        // further along PATH.
        {"read_only_here_other_copy_on_path", kBaseFile, "y\n",
         kMonoStart + kBasePrinter + "\n" + kDonePrinter + kCannotUpdate + kExit, kBaseFile,
         read_only_here_writable_on_path, true},

        {"found_in_second_path_dir", kBaseFile.substr(kBaseFile.size() - 55), "y\n",
         kMonoStart + kBasePrinter + "\n" + kFinished, kMonoFile.substr(kMonoFile.size() - 55), in_second_path_dir},

        // Neither a device nor a FIFO is read (reading either may never
        // end): the search stops at it with the name that was found.
        {"link_to_a_device_refused", "", "y\n", kBanner + kNotRegular + "TX.OVL\n" + kExit, "", on_full_device},

        {"fifo_refused_at_once", "", "y\n", kBanner + kNotRegular + "TX.OVL\n" + kExit, "", fifo_here},

        {"fifo_along_path_refused", kBaseFile, "y\n", kBanner + kNotRegular + "<root>/a/TX.OVL\n" + kExit, kBaseFile,
         fifo_on_path_copy_after},

        {"input_ends_at_a_key", kBaseFile, "n2\n1",
         kBanner + kMonochromeQuestion + "No\n" + kBaseColours + "2\n" + "Command line = 1\n" + kExit, kBaseFile},

        {"input_ends_in_a_hex_line", kBaseFile, "y2\n1b",
         kMonoStart + kBasePrinter + "2\n" + kInitPrompt + "\n" + kExit, kBaseFile},

        {"ctrl_c_at_a_key", kBaseFile,
         "n\x03"
         "2\n16\n\n\n",
         kBanner + kMonochromeQuestion + "No\n" + kBaseColours + "^C\n", kBaseFile},

        {"ctrl_c_in_a_hex_line", kBaseFile, "y2\n1b\x03 40\n\n",
         kMonoStart + kBasePrinter + "2\n" + kInitPrompt + "^C\n", kBaseFile},
    };
    return cases;
}

// ---- running the dialogue ----

constexpr uid_t kNobody = 65534;

// A run that would wait for ever (a FIFO opened for reading with no writer)
// is ended by the alarm's signal, which fails the test.
constexpr unsigned kWatchdogSeconds = 20;

// Read-only files mean nothing to root: such cases run as nobody.
bool must_drop_root(const TranscriptCase& c)
{
    // File access goes by the effective user. For a user other than root, mode 0444 is enough to
    // stop the write.
    return c.read_only && geteuid() == 0;
}

// The program as a case runs it. As nobody, a copy in the scratch
// directory: the build tree may lie where nobody cannot go (root's home, a
// folder made by mktemp -d).
std::string program_for(const TranscriptCase& c, const ScratchDir& dir)
{
    if (!must_drop_root(c))
        return TXCONFIG_BINARY;
    std::string copy = dir.root + "/txconfig";
    write_file(copy, read_file(TXCONFIG_BINARY), 0755);
    return copy;
}

// Why nobody cannot run the program, or "" when it can.
std::string why_nobody_cannot_run(const std::string& program)
{
    // A child tries it, because a process that has given up root with setuid cannot take it back.
    // Its exit status is the answer: 0 can run, 1 cannot, 2 could not become nobody.
    pid_t pid = fork();
    if (pid == 0) {
        // The group goes first: after setuid the process no longer has the right to change it.
        if (setgid(kNobody) != 0 || setuid(kNobody) != 0)
            _exit(2);
        _exit(access(program.c_str(), X_OK) == 0 ? 0 : 1);
    }
    int status = -1;
    waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0)
        return "";
    if (WIFEXITED(status) && WEXITSTATUS(status) == 2)
        return "cannot become nobody";
    return "nobody cannot run " + program + " (is TMPDIR a folder others cannot enter, or mounted noexec?)";
}

// Changes just the effective user, so the real user stays root and seteuid(0) can undo it. With
// setuid, the tests that follow in this process would have lost root as well.
std::string run_in_process(const TranscriptCase& c)
{
    bool drop = must_drop_root(c);
    if (drop && seteuid(kNobody) != 0)
        ADD_FAILURE() << "seteuid failed";
    // The signal would end the whole test process, not one case, so the alarm must be cleared once
    // the run returns.
    alarm(kWatchdogSeconds);
    std::string output = run_scripted_configuration(c.input);
    alarm(0);
    if (drop && seteuid(0) != 0)
        ADD_FAILURE() << "seteuid back failed";
    return output;
}

// The program in the current directory, stdin and stdout on pipes.
std::string run_binary(const TranscriptCase& c, const std::string& program, int* status)
{
    int to_child[2], from_child[2];
    if (pipe(to_child) != 0 || pipe(from_child) != 0) {
        ADD_FAILURE() << "pipe failed";
        return "";
    }
    pid_t pid = fork();
    if (pid == 0) {
        dup2(to_child[0], STDIN_FILENO);
        dup2(from_child[1], STDOUT_FILENO);
        // Once copied to 0 and 1, the originals must go: a child that kept to_child[1] would hold
        // its own input open and never see it end.
        close(to_child[0]);
        close(to_child[1]);
        close(from_child[0]);
        close(from_child[1]);
        // 126 here and 127 after a failed exec reach the test as exit statuses, where it expects
        // 0.
        if (must_drop_root(c) && (setgid(kNobody) != 0 || setuid(kNobody) != 0))
            _exit(126);
        alarm(kWatchdogSeconds);  // kept across exec
        execl(program.c_str(), "txconfig", static_cast<char*>(nullptr));
        _exit(127);
    }
    // The parent gives up the child's ends. If it held on to from_child[1], the read loop below
    // would never see the end of the output.
    close(to_child[0]);
    close(from_child[1]);
    // The program may end without reading all of its input.
    auto old_handler = std::signal(SIGPIPE, SIG_IGN);
    // All input is sent before any output is read. This works because the inputs in the table are
    // far smaller than a pipe holds; a long dialogue could leave both sides blocked on full pipes.
    size_t sent = 0;
    while (sent < c.input.size()) {
        // write may take part of the bytes, so `sent` moves on by what it took. With SIGPIPE
        // ignored, a program that has already ended shows up as -1.
        ssize_t n = write(to_child[1], c.input.data() + sent, c.input.size() - sent);
        if (n <= 0)
            break;
        sent += static_cast<size_t>(n);
    }
    // This gives the program its end of input, which the input_ends_ cases depend on.
    close(to_child[1]);
    std::signal(SIGPIPE, old_handler);
    std::string output;
    char buffer[4096];
    ssize_t n;
    while ((n = read(from_child[0], buffer, sizeof buffer)) > 0)
        output.append(buffer, static_cast<size_t>(n));
    close(from_child[0]);
    // Comes after the output is drained: a program blocked on a full pipe would never end, and
    // neither would this wait.
    waitpid(pid, status, 0);
    return output;
}

// The parameter is an index into transcript_cases and a choice: true runs the real program, false
// the scripted runner. Each run gets a new tree, so no file carries over to the next.
class Transcript : public ::testing::TestWithParam<std::tuple<size_t, bool>> {
protected:
    void SetUp() override
    {
        enter_scratch_dir(dir);
    }
    void TearDown() override
    {
        leave_scratch_dir(dir);
    }
    ScratchDir dir;
};

// Lays out the files for `where`, runs the dialogue, compares the printed text, then checks which
// copies exist and what they hold.
TEST_P(Transcript, PrintsAndWritesExactly)
{
    const TranscriptCase& c = transcript_cases()[std::get<0>(GetParam())];
    const bool as_program = std::get<1>(GetParam());
    const std::string here = "TX.OVL", in_a = dir.root + "/a/TX.OVL", in_b = dir.root + "/b/TX.OVL";
    switch (c.where) {
    case in_current_dir: write_file(here, c.file, c.read_only ? 0444 : 0644); break;
    case in_second_path_dir: write_file(in_b, c.file); break;
    case nowhere: break;
    case on_full_device: ASSERT_EQ(symlink("/dev/full", here.c_str()), 0); break;
    case read_only_here_writable_on_path:
        write_file(here, c.file, 0444);
        // Mode 0666 lets any user write this copy, so if it is unchanged afterwards, permissions
        // were not what protected it.
        write_file(in_b, c.file, 0666);
        break;
    case fifo_here: ASSERT_EQ(mkfifo(here.c_str(), 0644), 0); break;
    case fifo_on_path_copy_after:
        ASSERT_EQ(mkfifo(in_a.c_str(), 0644), 0);
        write_file(in_b, c.file);
        break;
    }

    std::string output;
    if (as_program) {
        std::string program = program_for(c, dir);
        if (must_drop_root(c)) {
            std::string why = why_nobody_cannot_run(program);
            if (!why.empty())
                GTEST_SKIP() << why;
        }
        int status = -1;
        output = run_binary(c, program, &status);
        // A run ended by a signal, such as the alarm's, did not exit and stops the test here.
        // Status 0 is expected even from cases that print an error or end by Ctrl-C.
        ASSERT_TRUE(WIFEXITED(status)) << "status " << status;
        EXPECT_EQ(WEXITSTATUS(status), 0);
    } else {
        output = run_in_process(c);
    }
    std::string expected = c.output;
    // The scratch directory's name is known just at run time, so the row holds "<root>", 6
    // characters, in its place. The first one found is replaced.
    if (size_t at = expected.find("<root>"); at != std::string::npos)
        expected.replace(at, 6, dir.root);
    EXPECT_EQ(output, expected);

    bool exists_here = false, exists_b = false;
    std::string after_here, after_b;
    // (Reading the link to /dev/full or a FIFO would never end.)
    if (c.where != on_full_device && c.where != fifo_here)
        after_here = read_file(here, &exists_here);
    after_b = read_file(in_b, &exists_b);
    struct stat info;
    // Apart from the FIFO case nothing is put in "a", so the name must still be absent there.
    // lstat looks at the name itself, so even a dangling link would be noticed.
    if (c.where != fifo_on_path_copy_after) {
        EXPECT_NE(lstat(in_a.c_str(), &info), 0);
    }
    // Where a case has its file in one place, the other must still be empty: the program updates
    // the copy it found and creates none.
    switch (c.where) {
    case in_current_dir:
        EXPECT_EQ(after_here, c.file_after);
        EXPECT_FALSE(exists_b);
        break;
    case in_second_path_dir:
        EXPECT_FALSE(exists_here);
        EXPECT_EQ(after_b, c.file_after);
        break;
    case nowhere:
        EXPECT_FALSE(exists_here);
        EXPECT_FALSE(exists_b);
        break;
    case on_full_device: break;
    case read_only_here_writable_on_path:
        EXPECT_EQ(after_here, c.file);
        EXPECT_EQ(after_b, c.file);
        break;
    case fifo_here: EXPECT_FALSE(exists_b); break;
    case fifo_on_path_copy_after:
        EXPECT_FALSE(exists_here);
        EXPECT_EQ(after_b, c.file_after);
        break;
    }
}

// Combine pairs each index with false and true, so a row added to transcript_cases gets both runs
// without a change here.
INSTANTIATE_TEST_SUITE_P(Cases, Transcript,
                         ::testing::Combine(::testing::Range<size_t>(0, transcript_cases().size()), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<std::tuple<size_t, bool>>& param_info) {
                             return std::string(transcript_cases()[std::get<0>(param_info.param)].name) +
                                    (std::get<1>(param_info.param) ? "_program" : "_in_process");
                         });

// A second pass over the same file in one process starts from what the
// first one wrote, and the block only ever lands in the last 55 bytes.
TEST(TranscriptSequence, SecondRunSeesFirstUpdate)
{
    ScratchDir dir;
    enter_scratch_dir(dir);
    write_file("TX.OVL", kBaseFile);
    // Yes, item 1, width 132, Enter: leaves display word 0 and width 132 in the file.
    run_scripted_configuration("y1\n132\n\n");
    std::string output = run_scripted_configuration("n\n\n");
    EXPECT_EQ(output, kBanner + kMonochromeQuestion + "No\n" + kBaseColours + "\n" + kDoneDisplay + kPrinterIntro +
                          printer_menu("132", "1B 45 ", "1B 46 ") + "\n" + kFinished);
    // The second run's No put the display word back to 1, so the file differs from kBaseFile just
    // in the width at offset 14. Comparing the whole file covers the prefix too.
    EXPECT_EQ(read_file("TX.OVL"), patch(kBaseFile, 14, word(132)));
    leave_scratch_dir(dir);
}

}  // namespace
