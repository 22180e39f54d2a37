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

// What program_exit works with: whether it throws (set by the test
// harness: program_exit throws ProgramExit instead of ending the process),
// and a text to print on standard error once the terminal is restored (the
// messages start-up shows before it ends the program, and where unsaved
// work went: room for a whole path).
constexpr int exit_message_size = PATH_MAX + 128;
struct ProgramExitState {
    bool throws = false;
    char exit_message[exit_message_size] = {};

    bool operator==(const ProgramExitState&) const = default;
};

extern ProgramExitState program_exit_state;
void reset_program_exit_state();

inline bool& program_exit_throws = program_exit_state.throws;
inline char (&exit_message)[exit_message_size] = program_exit_state.exit_message;

// The hooks the layers above fill in; set once, at start-up or when a back
// end is installed, and left as they are by the resets.
struct ProgramExitHooks {
    // Run when the program is made to end without the user (hang-up,
    // termination, a fault): it keeps unsaved work and leaves the line that
    // says where in exit_message. Set by start-up.
    void (*hangup)() = nullptr;
    // Run after the terminal was handed back for a program switch that then
    // failed: the terminal back end sets it to take the terminal again.
    void (*resume)() = nullptr;
    // Run by program_exit before the process ends (the terminal back end
    // sets it to restore the terminal).
    void (*exit)() = nullptr;
};

extern ProgramExitHooks program_exit_hooks;

inline void (*&program_hangup_hook)() = program_exit_hooks.hangup;
inline void (*&program_resume_hook)() = program_exit_hooks.resume;
inline void (*&program_exit_hook)() = program_exit_hooks.exit;
