#include "platform/program_exit.h"

#include <cstdio>
#include <cstdlib>

bool program_exit_throws;
char exit_message[exit_message_size];
void (*program_exit_hook)();
void (*program_hangup_hook)();
void (*program_resume_hook)();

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
