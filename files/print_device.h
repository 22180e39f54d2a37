// The print device: where the printout goes. A plain file name prints into
// that file; PRN: and LPT1: to LPT3: hand the printout to the system print
// spooler (`lp`, found along PATH) or, without one, to /dev/lp0 to /dev/lp2;
// COM1: to COM4: write to /dev/ttyS0 to /dev/ttyS3 and NUL: to /dev/null.
// Any other name ending in ':' names no device.
//
// Output is buffered and written in text mode (LF goes out as CR LF). The
// device is written without ever waiting: when it cannot take data now the
// caller is told it is busy and tries again later, so editing goes on.
#pragma once
#include <cstdint>
#include <sys/stat.h>
#include <sys/types.h>

constexpr uint32_t print_buffer_size = 32768;
constexpr uint32_t print_fallback_size = 512;
constexpr int print_path_size = 4096;
constexpr int print_title_size = 64;

struct PrintDevice {
    bool in_use;
    int fd;                 // -1 while the spooler has not been started
    bool via_spooler;       // output goes to `lp` through a pipe
    pid_t spooler;          // the running `lp`, 0 when none
    bool failed;            // a write failed or the spooler reported an error
    int error;              // errno of the first failure (0 for a spooler exit status)
    unsigned char* buffer;
    uint32_t capacity;
    bool pooled;            // buffer came from the memory pool
    uint32_t start;         // bytes buffer[start..fill) are waiting for the device
    uint32_t fill;
    char spooler_path[print_path_size];
    char title[print_title_size];   // the spooler's job title ("" for none)
    bool form_feed_owed;    // a form feed that found the buffer full goes out at close
    unsigned char fallback[print_fallback_size];
};

// Opens the named device for printing; `title` names the spooler's job.
// The spooler itself is started when the first bytes go out, so a job
// that never prints anything leaves no empty job behind. nullptr when the
// name cannot be opened (errno tells why). A plain file is opened as it
// stands, not emptied: the caller looks at what was opened
// (print_device_file) before it decides to print over it
// (print_device_empty_file), so that the decision holds for the very file
// that will be written whatever happens to its name meanwhile.
PrintDevice* print_device_open(const char* name, const char* title);
// True when the device is a regular file; `st` then describes it.
bool print_device_file(const PrintDevice* d, struct stat* st);
// Empties a device that is a regular file. False when that failed.
bool print_device_empty_file(PrintDevice* d);
// Whether the name could be opened for printing. Opens it and closes it
// again at once; a plain file is created when missing but never emptied.
bool print_device_can_open(const char* name);

// Room for `bytes` more bytes in the buffer without writing to the device.
bool print_device_has_room(const PrintDevice* d, uint32_t bytes);
// Puts one byte into the buffer (LF as CR LF), writing the buffer out
// when it is full. 1 when the byte was taken; 0 when the buffer is full
// and the device takes nothing now (nothing taken: try again later); -1
// once the device has failed.
int print_device_put(PrintDevice* d, int byte);
// Queues a form feed that must go out before the device is closed, even
// when the buffer is full now (Cancel's page eject).
void print_device_put_form_feed(PrintDevice* d);
// Writes what the device takes now. 1 when nothing is left waiting, 0
// when some is (the device is busy), -1 once the device has failed.
int print_device_flush(PrintDevice* d);
// Bytes waiting in the buffer.
uint32_t print_device_pending(const PrintDevice* d);

// One step of closing: writes what is still waiting, then closes the
// device and collects the spooler's exit status. 1 when the device is
// closed and everything went out; 0 when it is not finished yet (call
// again later); -1 when it is closed after a failure (a write error, or
// the spooler ended with an error). The device is free after 1 or -1.
int print_device_close_step(PrintDevice* d);
// Closes at once: what is still waiting is dropped and a running spooler
// is stopped. The device is free afterwards.
void print_device_abandon(PrintDevice* d);

// The spooler program `lp` found by the program search (find_program) into
// `path`; false when none.
bool find_print_spooler(char* path, int size);
