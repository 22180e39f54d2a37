// txconfig: configures the Tabulex spreadsheet by rewriting the settings
// block at the end of its overlay file TX.OVL.
#include <csignal>

#include "txconfig/command_line.h"
#include "txconfig/configuration_run.h"
#include "txconfig/console_input.h"
#include "txconfig/terminal_mode.h"

int main(int argc, char** argv)
{
    int answered = answer_txconfig_options(argc, argv);
    if (answered >= 0)
        return answered;
    // A closed standard output must not end the program with a signal.
    std::signal(SIGPIPE, SIG_IGN);
    terminal_begin();
    use_standard_input();
    run_configuration();
    terminal_end();
    return 0;
}
