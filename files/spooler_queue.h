// Which queue of the system print spooler (CUPS) a printout goes to, and
// what it must be sent: a raw queue passes bytes to the printer untouched,
// so it gets the spool bytes as a line printer takes them; any other queue
// runs CUPS's filters, which need a document format, so it gets the PDF.
//
// Pure functions over the text that the CUPS commands print, run with
// LC_ALL=C (their messages are translated otherwise). What they print, as
// seen from CUPS 2.4:
// - `lpstat -d`: "system default destination: NAME" (NAME may be
//   QUEUE/INSTANCE), or "no system default destination", also when no
//   scheduler is running.
// - `lpoptions -p QUEUE`: the queue's attributes on one line, among them
//   printer-make-and-model='Local Raw Printer' for a raw queue (a value
//   with blanks is quoted with ', others stand bare; a ' inside is not
//   escaped). Nothing at all for a queue that does not exist.
// - `lpoptions -p QUEUE -l`: a line "Keyword/Text: choices" for each
//   option of the queue's driver; for a raw queue, which has none,
//   "lpoptions: Unable to get PPD file for QUEUE: Not Found".
// - `lpstat -l -p QUEUE`: a block "printer QUEUE is idle.  enabled since
//   ..." with tab-indented lines, among them "Interface: ....ppd" when the
//   queue has a driver; a raw queue has no Interface line. For a queue
//   that does not exist, "lpstat: Invalid destination name in list ...".
//
// The choice (choose_spooler_queue), asking as little as it can:
// 1. The queue: CUPS:QUEUE names it; for PRN: and LPT1: to LPT3: it is the
//    default destination that `lpstat -d` shows (which, as for lp, follows
//    LPDEST, PRINTER and the user's lpoptions default). When lpstat says
//    there is none, no printer is set up; when it cannot tell (no lpstat,
//    no answer in time), lp is left to find its own default, raw as
//    before queues were told apart.
// 2. Its kind: raw when `lpoptions -p QUEUE` shows the make and model
//    "Local Raw Printer" (what CUPS shows for a raw queue, or for a queue
//    without a driver), or when `lpoptions -p QUEUE -l` shows an option
//    raw or no driver at all; a document for the filters when either shows
//    a driver's make and model or options. When neither tells (a queue
//    that does not exist), `lpstat -l -p QUEUE` may: a queue with an
//    Interface (its driver) gets the document. When nothing tells, raw:
//    lp then reports what is wrong with the queue.
#pragma once
#include <cstddef>
#include <string>

// A queue name as CUPS allows it: at most 127 bytes, with an instance after
// a '/'.
constexpr size_t queue_name_size = 256;

enum QueueKind : int {
    queue_unknown = 0,  // the text does not tell
    queue_raw = 1,      // bytes as they are
    queue_pdf = 2,      // a document for CUPS's filters
};

enum DefaultQueue : int {
    default_queue_unreadable = 0,  // the text is not lpstat -d's answer
    default_queue_none = 1,        // no printer is set up as the default
    default_queue_named = 2,
};

enum SpoolerTarget : int {
    spooler_not_used = 0,       // the device is no printer port and no CUPS: name
    spooler_default_queue = 1,  // PRN:, LPT1: to LPT3:
    spooler_named_queue = 2,    // CUPS:queue
    spooler_bad_name = 3,       // CUPS: with no queue name CUPS would accept
};

// The "CUPS:" that names a queue in a device name (letters of either case).
constexpr const char* cups_device_prefix = "CUPS:";

// True for a device name that begins with "CUPS:": it names a queue (a
// valid one or not), not a file.
bool names_cups_queue(const char* device);
// Whether CUPS would accept this as a destination: QUEUE or
// QUEUE/INSTANCE, each part 1 to 127 bytes, no blank or control character,
// no '/', '\', '?', ''', '"' or '#' in a part.
bool valid_queue_name(const char* name);
// The queue that the print device's name stands for; the named queue is
// copied into `queue` (size bytes).
SpoolerTarget spooler_target(const char* device, char* queue, size_t size);
// The default destination in lpstat -d's output; named: copied into `queue`.
DefaultQueue parse_lpstat_default(const char* text, char* queue, size_t size);
// The queue's kind from `lpoptions -p QUEUE` (its make and model) or from
// `lpoptions -p QUEUE -l` (an option named raw, or no driver at all).
QueueKind queue_kind_from_lpoptions(const char* text);
// The queue's kind from `lpstat -l -p QUEUE`.
QueueKind queue_kind_from_lpstat(const char* text, const char* queue);

// The questions the choice may ask of CUPS.
enum SpoolerQuestion : int {
    ask_default_queue = 0,     // lpstat -d
    ask_queue_attributes = 1,  // lpoptions -p QUEUE
    ask_queue_options = 2,     // lpoptions -p QUEUE -l
    ask_queue_status = 3,      // lpstat -l -p QUEUE
};

// Puts what the command printed (its output and its errors) into
// `answer`; false when it could not be asked (no such program, no answer
// in time).
using SpoolerAsk = bool (*)(void* context, SpoolerQuestion question, const char* queue, std::string* answer);

struct SpoolerChoice {
    bool no_printer;              // lpstat -d shows no default destination
    char queue[queue_name_size];  // "" when lp is left to find its default
    QueueKind kind;               // queue_raw or queue_pdf
};

// The queue and its kind for a printer port or a CUPS: name (not for
// spooler_not_used or spooler_bad_name), from the answers of `ask`.
SpoolerChoice choose_spooler_queue(SpoolerTarget target, const char* named_queue, SpoolerAsk ask, void* context);
