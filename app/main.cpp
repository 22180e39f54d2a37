// quillet: a full-screen word processor for text terminals.
#include "app/command_line.h"
#include "app/main_loop.h"
#include "platform/path_search.h"
#include "platform/terminal_backend.h"

int main(int argc, char** argv)
{
    CommandLine line = parse_command_line(argc, argv);
    if (line.action != CommandLineAction::edit)
        return answer_command_line(line, argv);
    // The options are gone: the program's name is followed by the
    // document's name, as start-up expects.
    int first = line.first_argument;
    argv[first - 1] = argv[0];
    if (!terminal_install())
        return 1;
    // The programs that ship with this one (SPELL.EXE) lie beside it.
    learn_program_folder();
    return program_main(argc - first + 1, argv + first - 1);
}
