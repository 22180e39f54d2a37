// quillet: a full-screen word processor for text terminals.
#include "app/main_loop.h"
#include "platform/path_search.h"
#include "platform/terminal_backend.h"

int main(int argc, char** argv)
{
    if (!terminal_install())
        return 1;
    // The programs that ship with this one (SPELL.EXE) lie beside it.
    learn_program_folder();
    return program_main(argc, argv);
}
