// The programs of the system print spooler (CUPS): lp, which takes a
// printout, and lpstat and lpoptions, which tell which queue is the
// default and what kind of queue it is (files/spooler_queue.h reads their
// answers). All of them are found by the program search, never in the
// current folder, and started with an argument vector, never through a
// shell, so that a queue's name, whatever its bytes, only ever names a
// queue. They run with LC_ALL=C: what they print is then CUPS's own
// English, which the answers are read by and which the message row shows.
#pragma once
#include <sys/types.h>

#include "files/spooler_queue.h"

// How long the questions of one choice of queue may take together: a
// hung scheduler must not hold the editor for longer. Begin asks them,
// before the document is prepared.
constexpr int spooler_answer_ms = 3000;
// The most of an answer that is kept.
constexpr size_t spooler_answer_size = 65536;

// The spooler program `lp` found by the program search (find_program) into
// `path`; false when none.
bool find_print_spooler(char* path, int size);

// Starts the spooler program at `path` with `argv`, in a session of its own
// (it finishes handing a job over even when the terminal goes away), with
// the default signal handling and no signal blocked, and LC_ALL=C. `in`,
// `out` and `err` become its standard input, output and error; -1 gives it
// /dev/null there. 0 with its process id in *pid, or an errno.
int spawn_spooler_program(const char* path, char* const argv[], int in, int out, int err, pid_t* pid);

// The questions of choose_spooler_queue asked of the real lpstat and
// lpoptions, all within spooler_answer_ms from the first.
SpoolerChoice ask_spooler_queue(SpoolerTarget target, const char* named_queue);

// Answers one question by running its command (a SpoolerAsk); `context`
// points to the deadline, a CLOCK_MONOTONIC time in milliseconds. The
// command is stopped when the deadline passes first.
bool ask_cups(void* context, SpoolerQuestion question, const char* queue, std::string* answer);
