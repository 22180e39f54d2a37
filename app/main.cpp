// quillet: a full-screen word processor for text terminals.
#include "app/main_loop.h"
#include "platform/terminal_backend.h"

int main(int argc, char** argv)
{
    if (!terminal_install())
        return 1;
    return program_main(argc, argv);
}
