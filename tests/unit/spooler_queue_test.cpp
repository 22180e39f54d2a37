// Choosing the CUPS queue and what it gets, from what lpstat and lpoptions
// print. The texts are those of CUPS 2.4 with a raw queue (lpadmin -m raw),
// a Generic PDF Printer queue and a queue that does not exist.
#include "files/spooler_queue.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// What marks this queue as raw is an absence: its block has no Interface line. The first line,
// with the name after "printer", is what ties the block to its queue.
const char lpstat_raw[] = "printer raw1 is idle.  enabled since Thu Dec 31 10:04:03 2026\n"
                          "\tForm mounted:\n"
                          "\tContent types: any\n"
                          "\tPrinter types: unknown\n"
                          "\tDescription: raw1\n"
                          "\tAlerts: none\n"
                          "\tLocation: \n"
                          "\tConnection: direct\n"
                          "\tOn fault: no alert\n"
                          "\tAfter fault: continue\n"
                          "\tUsers allowed:\n"
                          "\t\t(all)\n"
                          "\tForms allowed:\n"
                          "\t\t(none)\n"
                          "\tBanner required\n"
                          "\tCharset sets:\n"
                          "\t\t(none)\n"
                          "\tDefault pitch:\n"
                          "\tDefault page size:\n"
                          "\tDefault port settings:\n";

// The Interface line is the one that tells of a driver. The queue is also disabled and paused, so
// its heading is worded differently from the raw one's and carries a reason on a line of its own.
const char lpstat_pdf[] = "printer pdf1 disabled since Thu Dec 31 10:11:33 2026 -\n"
                          "\tPaused\n"
                          "\tForm mounted:\n"
                          "\tContent types: any\n"
                          "\tPrinter types: unknown\n"
                          "\tDescription: pdf1\n"
                          "\tAlerts: none\n"
                          "\tLocation: \n"
                          "\tConnection: direct\n"
                          "\tInterface: /etc/cups/ppd/pdf1.ppd\n"
                          "\tOn fault: no alert\n"
                          "\tAfter fault: continue\n";

// Values with spaces are quoted and others are bare, and printer-location has no value at all. The
// apostrophe in the printer-info text is not escaped, so a reader that ends a value at the next
// quote loses its place before it reaches the make and model.
const char lpoptions_raw[] =
    "copies=1 device-uri=file:/dev/null finishings=3 job-cancel-after=10800 job-hold-until=no-hold "
    "job-priority=50 job-sheets=none,none marker-change-time=0 number-up=1 print-color-mode=monochrome "
    "printer-info='A long one's' printer-is-accepting-jobs=true printer-is-shared=true "
    "printer-is-temporary=false printer-location printer-make-and-model='Local Raw Printer' printer-state=3 "
    "printer-state-change-time=1798711443 printer-state-reasons=none printer-type=131076 "
    "printer-uri-supported=ipp://localhost:23631/printers/raw1\n";

// The same trap with double quotes added, and a make and model that names a driver.
const char lpoptions_pdf[] =
    "copies=1 device-uri=file:/dev/null finishings=3 job-cancel-after=10800 job-hold-until=no-hold "
    "job-priority=50 job-sheets=none,none marker-change-time=0 number-up=1 print-color-mode=monochrome "
    "printer-commands=none printer-info='It's a \"PDF\" q' printer-is-accepting-jobs=true "
    "printer-is-shared=true printer-is-temporary=false printer-location='room 1' "
    "printer-make-and-model='Generic PDF Printer' printer-state=3 printer-state-change-time=1798711448 "
    "printer-state-reasons=none printer-type=135196 printer-uri-supported=ipp://localhost:23631/printers/pdf1\n";

// The form of the -l answer: keyword, slash, label, colon, then the choices with a star at the
// current one. No keyword here is raw, so these options alone mean a PDF queue.
const char lpoptions_l_pdf[] = "PageSize/Page Size: *Letter Letter.Fullbleed A4 A4.Fullbleed A5\n"
                               "manualfeed/Manual Feed of Paper: *off on\n"
                               "Duplex/Double-Sided Printing: *None DuplexNoTumble DuplexTumble\n"
                               "Resolution/Resolution: 300dpi *600dpi 1200dpi\n";

}  // namespace

TEST(SpoolerQueue, DefaultDestinationFromLpstat)
{
    // Named needs one whole word after the English label; blanks and line ends behind it are
    // dropped, but "a b" is refused. The answer "none" needs its own sentence: an empty text or an
    // empty name is unreadable, which choose_spooler_queue treats differently from having no
    // default.
    struct Case {
        const char* text;
        DefaultQueue want;
        const char* queue;
    } cases[] = {
        {"system default destination: raw1\n", default_queue_named, "raw1"},
        {"system default destination: office/duplex\n", default_queue_named, "office/duplex"},
        {"system default destination: pdf1", default_queue_named, "pdf1"},
        {"system default destination: pdf1 \r\n", default_queue_named, "pdf1"},
        {"no system default destination\n", default_queue_none, ""},
        {"no system default destination", default_queue_none, ""},
        // lpstat -d -p: the answer among other lines.
        {"printer raw1 is idle.  enabled since Thu Dec 31 10:04:03 2026\nsystem default destination: raw1\n",
         default_queue_named, "raw1"},
        // A translated answer, an error and nothing are not readable.
        {"systemvoreingestelltes Ziel: raw1\n", default_queue_unreadable, ""},
        {"lpstat: Bad file descriptor\n", default_queue_unreadable, ""},
        {"", default_queue_unreadable, ""},
        {"system default destination: \n", default_queue_unreadable, ""},
        {"system default destination: a b\n", default_queue_unreadable, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        char queue[queue_name_size] = "";
        EXPECT_EQ(parse_lpstat_default(c.text, queue, sizeof queue), c.want);
        // The name is compared only when one was found. For the other results the table's empty
        // string is a filler, and nothing is claimed about the buffer.
        if (c.want == default_queue_named) {
            EXPECT_STREQ(queue, c.queue);
        }
    }
    // "office" needs 7 bytes with its terminator. Cut to fit 4 it would be "off", which could be
    // another queue's name, so the result is unreadable instead.
    char small[4];
    EXPECT_EQ(parse_lpstat_default("system default destination: office\n", small, sizeof small),
              default_queue_unreadable)
        << "a name that does not fit is not cut";
}

TEST(SpoolerQueue, KindFromLpoptions)
{
    // One function reads the answers both with and without -l, so the cases mix the two forms. The
    // error texts differ only in their ends: "Not Found" means a queue without a driver, hence
    // raw, while "No such file or directory" means no such queue, hence unknown.
    struct Case {
        const char* name;
        const char* text;
        QueueKind want;
    } cases[] = {
        {"make and model Local Raw Printer", lpoptions_raw, queue_raw},
        {"a driver's make and model", lpoptions_pdf, queue_pdf},
        {"a bare make and model", "printer-info=pass1 printer-make-and-model=Pass-through printer-state=3\n",
         queue_pdf},
        {"the raw make and model only as a whole value",
         "printer-make-and-model='Local Raw Printer 2' printer-state=3\n", queue_pdf},
        {"another attribute's text does not count",
         "printer-info='x printer-make-and-model='Local Raw Printer' y' printer-make-and-model='Generic PDF "
         "Printer'\n",
         queue_pdf},
        {"-l: a driver's options", lpoptions_l_pdf, queue_pdf},
        {"-l: an option named raw", "PageSize/Media Size: *Letter\nraw/Raw output: *True False\n", queue_raw},
        {"-l: no driver at all", "lpoptions: Unable to get PPD file for raw1: Not Found\n", queue_raw},
        {"-l: a queue that does not exist", "lpoptions: Unable to get PPD file for nosuch: No such file or directory\n",
         queue_unknown},
        {"a queue that does not exist prints nothing", "", queue_unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(queue_kind_from_lpoptions(c.text), c.want);
    }
}

TEST(SpoolerQueue, KindFromLpstat)
{
    // The PDF block comes first, so looking up raw1 passes an Interface line that belongs to
    // another queue. A search of the whole text, not of the queue's own block, would call raw1 a
    // PDF queue.
    const std::string both = std::string(lpstat_pdf) + lpstat_raw;
    // The name must match whole, apart from an instance: "raw1/draft" is looked up as raw1, but
    // "raw" does not match the heading of raw1. A queue without a block is unknown, not raw,
    // although it has no Interface line either.
    struct Case {
        const char* name;
        const char* text;
        const char* queue;
        QueueKind want;
    } cases[] = {
        {"no Interface line: raw", lpstat_raw, "raw1", queue_raw},
        {"an Interface line: a driver", lpstat_pdf, "pdf1", queue_pdf},
        {"the queue's own block among others", both.c_str(), "raw1", queue_raw},
        {"the other block", both.c_str(), "pdf1", queue_pdf},
        {"an instance is shown as its queue", lpstat_raw, "raw1/draft", queue_raw},
        {"a queue whose name starts another's is not that one", lpstat_raw, "raw", queue_unknown},
        {"a queue that does not exist", "lpstat: Invalid destination name in list \"nosuch\".\n", "nosuch",
         queue_unknown},
        {"nothing", "", "raw1", queue_unknown},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(queue_kind_from_lpstat(c.text, c.queue), c.want);
    }
}

TEST(SpoolerQueue, DeviceNames)
{
    // Case does not matter in the device part, but the queue's name keeps its own, as Office_2
    // shows. At most one slash is allowed, with text after it. A faulty name after "CUPS:" is a
    // bad name rather than not used, so it is kept apart from names such as out.pdf that have
    // nothing to do with the spooler.
    struct Case {
        const char* device;
        SpoolerTarget want;
        const char* queue;
    } cases[] = {
        {"PRN:", spooler_default_queue, ""},
        {"lpt1:", spooler_default_queue, ""},
        {"LPT3:", spooler_default_queue, ""},
        {"CUPS:office", spooler_named_queue, "office"},
        {"cups:Office_2", spooler_named_queue, "Office_2"},
        {"CUPS:office/duplex", spooler_named_queue, "office/duplex"},
        {"CUPS:", spooler_bad_name, ""},
        {"CUPS:two words", spooler_bad_name, ""},
        {"CUPS:a#b", spooler_bad_name, ""},
        {"CUPS:a/", spooler_bad_name, ""},
        {"CUPS:a/b/c", spooler_bad_name, ""},
        {"CUPS:it's", spooler_bad_name, ""},
        {"COM1:", spooler_not_used, ""},
        {"NUL:", spooler_not_used, ""},
        {"LPT4:", spooler_not_used, ""},
        {"out.pdf", spooler_not_used, ""},
        {"CUPSX:q", spooler_not_used, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        char queue[queue_name_size] = "";
        EXPECT_EQ(spooler_target(c.device, queue, sizeof queue), c.want);
        if (c.want == spooler_named_queue) {
            EXPECT_STREQ(queue, c.queue);
        }
    }
    // The longest name that is taken: 127 characters, 128 bytes with the terminator. One more is a
    // bad name and, as with lpstat's answer, is not shortened.
    const std::string longest = "CUPS:" + std::string(127, 'q');
    char queue[queue_name_size];
    EXPECT_EQ(spooler_target(longest.c_str(), queue, sizeof queue), spooler_named_queue);
    EXPECT_EQ(spooler_target((longest + "q").c_str(), queue, sizeof queue), spooler_bad_name);
}

namespace {

// Answers from a table; the questions asked, in order.
struct Answers {
    // The four texts stand in the order of the question numbers. A null pointer and an empty text
    // are different cases: the question could not be asked, or it was asked and nothing came back.
    const char* default_queue;  // nullptr: the question cannot be asked
    const char* attributes;
    const char* options;
    const char* status;
    // Grows by one entry per question, each closed by a semicolon, so a single string comparison
    // checks which questions were put, for which queue and in what order.
    std::string asked;
};

// Stands in for running the commands. The context is the Answers of the current case, handed
// through choose_spooler_queue untouched.
bool answer_from_table(void* context, SpoolerQuestion question, const char* queue, std::string* answer)
{
    Answers* a = static_cast<Answers*>(context);
    // Both arrays are indexed by the question's value, so their order must follow the
    // SpoolerQuestion enumerators. If those are reordered, the wrong text is given and the wrong
    // name logged.
    const char* texts[] = {a->default_queue, a->attributes, a->options, a->status};
    const char* names[] = {"lpstat -d", "lpoptions -p", "lpoptions -p -l", "lpstat -l -p"};
    // Logged before the null check, so a question that gets no answer still counts as asked. The
    // queue is null where the question concerns no queue, as with the default.
    a->asked += std::string(names[question]) + (queue != nullptr ? " " + std::string(queue) : "") + ";";
    if (texts[question] == nullptr)
        return false;
    *answer = texts[question];
    return true;
}

}  // namespace

TEST(SpoolerQueue, ChoiceAsksOnlyWhatItNeeds)
{
    const char* shop = "system default destination: shop\n";
    const char* none = "no system default destination\n";
    const char* no_driver = "lpoptions: Unable to get PPD file for shop: Not Found\n";
    // The rows follow the search from its first question to its last. Raw ends it at once; PDF
    // from the attributes does not, because the options may still hold one named raw. With both
    // lpoptions answers of no use, lpstat's block is read, and if that tells nothing either the
    // queue counts as raw. Texts are also given for questions that must not be asked: the named
    // queue's row has a default, and the unreadable one has attributes.
    struct Case {
        const char* name;
        SpoolerTarget target;
        const char* named;
        Answers answers;
        // True only for lpstat's plain statement that there is no default. A missing or unreadable
        // answer leaves it false with an empty queue name, and since there is then no name to ask
        // about, the questions end after the first.
        bool no_printer;
        const char* queue;
        QueueKind kind;
        const char* asked;
    } cases[] = {
        {"raw by make and model",
         spooler_default_queue,
         nullptr,
         {shop, lpoptions_raw, nullptr, nullptr, ""},
         false,
         "shop",
         queue_raw,
         "lpstat -d;lpoptions -p shop;"},
        {"a driver: its options are looked at for raw too",
         spooler_default_queue,
         nullptr,
         {shop, lpoptions_pdf, lpoptions_l_pdf, nullptr, ""},
         false,
         "shop",
         queue_pdf,
         "lpstat -d;lpoptions -p shop;lpoptions -p -l shop;"},
        {"a driver with an option raw",
         spooler_default_queue,
         nullptr,
         {shop, lpoptions_pdf, "raw/Raw: *True\n", nullptr, ""},
         false,
         "shop",
         queue_raw,
         "lpstat -d;lpoptions -p shop;lpoptions -p -l shop;"},
        {"no make and model, no driver",
         spooler_default_queue,
         nullptr,
         {shop, "", no_driver, nullptr, ""},
         false,
         "shop",
         queue_raw,
         "lpstat -d;lpoptions -p shop;lpoptions -p -l shop;"},
        {"a driver's options alone",
         spooler_default_queue,
         nullptr,
         {shop, nullptr, lpoptions_l_pdf, nullptr, ""},
         false,
         "shop",
         queue_pdf,
         "lpstat -d;lpoptions -p shop;lpoptions -p -l shop;"},
        {"lpstat tells when lpoptions cannot",
         spooler_default_queue,
         nullptr,
         {"system default destination: pdf1\n", nullptr, nullptr, lpstat_pdf, ""},
         false,
         "pdf1",
         queue_pdf,
         "lpstat -d;lpoptions -p pdf1;lpoptions -p -l pdf1;lpstat -l -p pdf1;"},
        {"nothing tells: raw",
         spooler_default_queue,
         nullptr,
         {shop, "", "", "", ""},
         false,
         "shop",
         queue_raw,
         "lpstat -d;lpoptions -p shop;lpoptions -p -l shop;lpstat -l -p shop;"},
        {"no default: no printer",
         spooler_default_queue,
         nullptr,
         {none, nullptr, nullptr, nullptr, ""},
         true,
         "",
         queue_raw,
         "lpstat -d;"},
        {"no lpstat: lp's own default, raw",
         spooler_default_queue,
         nullptr,
         {nullptr, nullptr, nullptr, nullptr, ""},
         false,
         "",
         queue_raw,
         "lpstat -d;"},
        {"an answer that cannot be read: lp's own default",
         spooler_default_queue,
         nullptr,
         {"lpstat: Bad file descriptor\n", lpoptions_pdf, nullptr, nullptr, ""},
         false,
         "",
         queue_raw,
         "lpstat -d;"},
        {"a named queue: no default asked for",
         spooler_named_queue,
         "office/draft",
         {shop, lpoptions_pdf, lpoptions_l_pdf, nullptr, ""},
         false,
         "office/draft",
         queue_pdf,
         "lpoptions -p office/draft;lpoptions -p -l office/draft;"},
    };
    // Not const, because the callback adds to the log inside the case's own answers. Each case
    // starts with an empty log, so nothing carries over from the one before.
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        SpoolerChoice choice = choose_spooler_queue(c.target, c.named, answer_from_table, &c.answers);
        EXPECT_EQ(choice.no_printer, c.no_printer);
        EXPECT_STREQ(choice.queue, c.queue);
        EXPECT_EQ(choice.kind, c.kind);
        // An exact match, so a question too many fails the case just as a missing one does, even
        // when the choice itself is right.
        EXPECT_EQ(c.answers.asked, c.asked);
    }
}

TEST(SpoolerQueue, CupsNamesAreQueuesNotFiles)
{
    // The prefix alone decides. "CUPS:" and "CUPS:two words" count here although spooler_target
    // refuses them as bad names, so a mistyped queue is not taken for the name of a file.
    for (const char* name : {"CUPS:office", "cups:x", "CUPS:", "CUPS:two words"})
        EXPECT_TRUE(names_cups_queue(name)) << name;
    // The prefix needs its colon, must be spelled in full and must stand at the very start. PRN:
    // is no match either, although it does lead to the spooler's default queue.
    for (const char* name : {"cups.txt", "CUP:x", "PRN:", "out.pdf", "", "xCUPS:a"})
        EXPECT_FALSE(names_cups_queue(name)) << name;
}
