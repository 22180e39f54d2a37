// Background printing of the spool file while the keyboard is idle.
#pragma once
#include <sys/types.h>

#include <cstdint>


struct TextStream;
struct PrintDevice;

// The spool file, in the current folder.
constexpr const char* spool_file_name = "QL.SPF";

// The print job, from its preparation to the last byte its device takes.
struct BackgroundPrintState {
    // QL.SPF: written while a job is prepared, read while it prints;
    // nullptr when there is no job.
    TextStream* spool_stream = nullptr;
    // The print device of the job (prepared or printing); nullptr when none.
    PrintDevice* printer_stream = nullptr;
    // How many more times the spool file is to be sent, the current pass
    // included.
    int copies_left = 0;
    bool sending = false;           // the spool file is being sent
    bool pause_pending = false;     // a pause mark was read; the pause follows once the device has the page
    bool failure_reported = false;  // the job's printer problem has been posted
    bool failure_pending = false;   // the job failed: told once its device is closed, with what the device said
    bool problem_to_show = false;   // this print_some posted the job's problem
    PrintDevice* closing_printer = nullptr;  // a finished job's device, still taking its last bytes
    // The spool file this job created, held open from its creation to the
    // job's end so that the job reads back what it wrote; and its
    // identity, to tell whether QL.SPF still names it when the job ends.
    int spool_fd = -1;
    dev_t spool_device = 0;
    ino_t spool_inode = 0;
    // The most bytes a printing step moves between two looks at the
    // keyboard (tests that stop a job after so many bytes make it 1).
    uint32_t run_most = 4096;

    bool operator==(const BackgroundPrintState&) const = default;
};

extern BackgroundPrintState background_print_state;
// No job: a job left open is dropped as it stands, its streams and
// devices closed without finishing (the spool file stays where it is).
void reset_background_print_state();

inline TextStream*& spool_stream = background_print_state.spool_stream;
inline PrintDevice*& printer_stream = background_print_state.printer_stream;
inline int& copies_left = background_print_state.copies_left;

// True while a print job is open (the spool stream is open) or the print
// device is still taking the last of a finished job.
bool print_job_running();
// Sends spool bytes to the printer until a key is waiting or the job ends.
void print_some();
// Key input's idle time (the keyboard was looked at and found empty):
// print_some while a job is running.
void print_while_idle();
// Closes and deletes the spool file and closes the printer.
void end_printing();
// Fills in the hooks through which the layers below reach printing: key
// input gives its idle time to print_some while a job is running, and the
// line store's reset asks print_job_running whether to keep the pool.
void install_print_hooks();

// True from the moment the prepared spool file is opened for sending until
// the job ends (the device may still be finishing afterwards).
bool print_job_under_way();
// Creates QL.SPF anew and opens it for writing. A regular file left in
// its place by an earlier job is removed first, never emptied: emptying
// would empty its other names too (a hard link), and another Quillet
// still printing it keeps its own copy. A symbolic link, or anything else
// that is not a regular file, under that name is refused and left alone,
// so that preparing never writes through it into some other file (or
// waits on a FIFO). nullptr when the file could not be created (errno
// tells why). The spool file is held open until end_printing, which
// removes the name only while it is still this file.
TextStream* create_spool_file();
// Makes the prepared QL.SPF the job being sent: reads back the file that
// create_spool_file made, whatever stands under its name now. False (and
// no job) when it cannot be read.
bool start_sending_spool();
// True while a finished or cancelled job's device is still taking its last
// bytes (or the spooler has not yet ended).
bool printer_finishing();
// Gives up on a device that is still finishing: what it has not taken yet
// is dropped.
void abandon_printer();

// Waits for the device to become writable or a key (the device layer has
// no call that waits for both): at most this many milliseconds per try.
constexpr int print_retry_ms = 5;
