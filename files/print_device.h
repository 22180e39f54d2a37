// The print device: where the printout goes. A plain file name prints into
// that file; PRN: and LPT1: to LPT3: hand the printout to the system print
// spooler (`lp`, found by the program search) or, without one, to /dev/lp0
// to /dev/lp2; CUPS:QUEUE hands it to that queue of the spooler; COM1: to
// COM4: write to /dev/ttyS0 to /dev/ttyS3 and NUL: to /dev/null. Any other
// name ending in ':' names no device.
//
// What the device gets, its form:
// - The bytes of the printout, in text mode (LF goes out as CR LF): files,
//   the serial and parallel ports, NUL:, and raw spooler queues. The spool
//   file is UTF-8, and so is what these get, with one exception: a raw
//   line printer, a character device that is no terminal (/dev/lp0, the
//   parallel port PRN: and LPT1: fall back to, or /dev/usb/lp0), gets each
//   character beyond ASCII as its code page 437 byte, or '?' where code
//   page 437 has none, since such a printer prints bytes with its own
//   character set and would print a UTF-8 sequence as two to four wrong
//   characters. A serial port is a terminal line and gets UTF-8, as a
//   spooler queue does; the spooler and the printer's driver know the
//   printer.
// - A PDF of the pages a line printer would print (files/pdf_output.h):
//   files whose names end in .pdf, and spooler queues that run CUPS's
//   filters, which turn the PDF into what the printer speaks. Which form a
//   queue gets is decided once per job, when the device is opened at
//   Begin, by asking lpstat and lpoptions (files/spooler_queue.h).
//
// The device is written without ever waiting: when it cannot take data now
// the caller is told it is busy and tries again later, so editing goes on.
// A PDF is drawn from the bytes as they are put, a page at a time, and its
// file's bytes wait in memory for the device like the buffer's.
#pragma once
#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

#include "files/spooler_programs.h"
#include "platform/unicode.h"

constexpr uint32_t print_buffer_size = 32768;
constexpr uint32_t print_fallback_size = 512;
constexpr int print_path_size = 4096;
constexpr int print_title_size = 64;
// The spooler's last line of text on its standard error, as kept.
constexpr int print_message_size = 256;

// Why a device could not be opened, when that is something the user can
// put right (print_device_open's `problem`).
constexpr const char* no_printer_message = "No printer is set up (lpstat -d shows none)";
constexpr const char* no_pdf_font_message = "No font for PDF printing (install fonts-dejavu-core)";

enum PrintForm : int {
    print_form_bytes = 0,  // the printout's bytes, LF as CR LF
    print_form_pdf = 1,    // a PDF of its pages
};

struct PdfPrinting;

// A raw line printer's characters: the UTF-8 of the printout, taken a byte
// at a time, with each character made its code page 437 byte or '?'
// (cp437_printer_byte). A sequence cut between two bytes put waits here for
// the rest; a byte that is no part of valid UTF-8 prints as '?'.
using PrinterCharacters = Utf8Pending;
// Takes the next byte of the printout; writes what the printer gets for it
// now (none to utf8_max_length bytes) to out and returns how many.
int printer_characters_feed(PrinterCharacters* c, uint8_t byte, uint8_t* out);

struct PrintDevice {
    bool in_use;
    int fd;            // -1 while the spooler has not been started
    bool via_spooler;  // output goes to `lp` through a pipe
    pid_t spooler;     // the running `lp`, 0 when none
    bool failed;       // a write failed or the spooler reported an error
    int error;         // errno of the first failure (0 for a spooler exit status)
    unsigned char* buffer;
    uint32_t capacity;
    bool pooled;     // buffer came from the memory pool
    uint32_t start;  // bytes buffer[start..fill) are waiting for the device
    uint32_t fill;
    char spooler_path[print_path_size];
    char title[print_title_size];  // the spooler's job title ("" for none)
    bool form_feed_owed;           // a form feed that found the buffer full goes out at close
    unsigned char fallback[print_fallback_size];
    PrintForm form;
    bool code_page_437;                     // a raw line printer (see above)
    PrinterCharacters characters;           // its character under way
    PdfPrinting* pdf;                       // the PDF being drawn and its bytes waiting (print_form_pdf)
    bool printed;                           // a byte of the printout has been put
    char queue[queue_name_size];            // the spooler's queue; "" lets lp take its default
    int message_fd;                         // the spooler's standard error, -1 when none
    char message[print_message_size];       // its last line of text
    char message_line[print_message_size];  // the line it is writing
    int message_length;
};

// Opens the named device for printing; `title` names the spooler's job
// and the PDF. A spooler queue's form is found out here (a bounded wait:
// spooler_answer_ms at most); the spooler itself is started when the
// first bytes go out, so a job that never prints anything leaves no empty
// job behind, and a PDF that never had a byte is never written. nullptr
// when the name cannot be opened: errno tells why, and *problem (when
// given) is the message to show when the reason is one the user can put
// right (no printer set up, no font), nullptr otherwise. A plain file is opened as it
// stands, not emptied: the caller looks at what was opened
// (print_device_file) before it decides to print over it
// (print_device_empty_file), so that the decision holds for the very file
// that will be written whatever happens to its name meanwhile.
PrintDevice* print_device_open(const char* name, const char* title, const char** problem = nullptr);
// True when the device is a regular file; `st` then describes it.
bool print_device_file(const PrintDevice* d, struct stat* st);
// Empties a device that is a regular file. False when that failed.
bool print_device_empty_file(PrintDevice* d);
// Whether the name could be opened for printing. Opens it and closes it
// again at once; a plain file is created when missing but never emptied.
bool print_device_can_open(const char* name);

// Room for `bytes` more bytes in the buffer without writing to the device
// (for a PDF: its file's bytes waiting are below the buffer's size).
bool print_device_has_room(const PrintDevice* d, uint32_t bytes);
// Puts one byte into the buffer (LF as CR LF), writing the buffer out
// when it is full. 1 when the byte was taken; 0 when the buffer is full
// and the device takes nothing now (nothing taken: try again later); -1
// once the device has failed.
int print_device_put(PrintDevice* d, int byte);
// Puts up to n bytes, as print_device_put puts each, as far as the buffer
// has room without writing to the device: the run a printing step moves
// at once. Returns how many were taken (0 when the buffer is full), or -1
// once the device has failed.
int print_device_put_run(PrintDevice* d, const unsigned char* bytes, uint32_t n);
// Queues a form feed that must go out before the device is closed, even
// when the buffer is full now (Cancel's page eject).
void print_device_put_form_feed(PrintDevice* d);
// Writes what the device takes now. 1 when nothing is left waiting, 0
// when some is (the device is busy), -1 once the device has failed.
int print_device_flush(PrintDevice* d);
// Bytes waiting in the buffer.
uint32_t print_device_pending(const PrintDevice* d);

// One step of closing: ends the PDF, writes what is still waiting, then
// closes the device and collects the spooler's exit status. 1 when the
// device is closed and everything went out; 0 when it is not finished yet
// (call again later); -1 when it is closed after a failure (a write error,
// or the spooler ended with an error). The device is free after 1 or -1.
// After -1, `problem` (size bytes, when given) holds the spooler's own
// last message, printable ASCII, or "" when it said nothing.
int print_device_close_step(PrintDevice* d, char* problem = nullptr, size_t size = 0);
// Closes at once: what is still waiting is dropped and a running spooler
// is stopped. The device is free afterwards.
void print_device_abandon(PrintDevice* d);
// Every device abandoned, the slots as at start-up.
void reset_print_devices();
