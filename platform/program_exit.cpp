/*
 * Ends the process through std::exit, or throws before the hook and the message are reached; the
 * reset clears the state, not the hooks.
 */
#include "platform/program_exit.h"

#include <cstdio>
#include <cstdlib>

ProgramExitState program_exit_state;
ProgramExitHooks program_exit_hooks;

void reset_program_exit_state()
{
    program_exit_state = ProgramExitState{};
}

void program_exit(int status)
{
    if (program_exit_throws)
        throw ProgramExit{status};
    if (program_exit_hook)
        program_exit_hook();
    if (exit_message[0])
        std::fputs(exit_message, stderr);
    std::exit(status);
}
