// Ending the program, and the hooks the layers above set so that whatever
// must be put back or kept is, however the program ends: the terminal back
// end restores the terminal (program_exit_hook, program_resume_hook),
// start-up keeps unsaved work when the program is made to end
// (program_hangup_hook). They live here, at the bottom, because the code
// that runs them (the back ends, program_exit itself, the program switch)
// must not depend on the layers that fill them in.
#pragma once
#include <climits>

// Ends the program with the given status. The terminal back end restores
// the terminal first. In tests the headless back end turns this into a
// ProgramExit exception.
[[noreturn]] void program_exit(int status);

struct ProgramExit {
    int status;
};

// Set by the test harness: program_exit throws ProgramExit instead of
// ending the process.
extern bool program_exit_throws;
// A text to print on standard error once the terminal is restored (the
// messages start-up shows before it ends the program, and where unsaved
// work went: room for a whole path).
constexpr int exit_message_size = PATH_MAX + 128;
extern char exit_message[exit_message_size];

// Hook run when the program is made to end without the user (hang-up,
// termination, a fault): it keeps unsaved work and leaves the line that
// says where in exit_message. Set by start-up.
extern void (*program_hangup_hook)();

// Run after the terminal was handed back for a program switch that then
// failed: the terminal back end sets it to take the terminal again.
extern void (*program_resume_hook)();

// Hook run by program_exit before the process ends (the terminal back end
// sets it to restore the terminal).
extern void (*program_exit_hook)();
