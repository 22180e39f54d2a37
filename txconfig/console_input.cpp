#include "txconfig/console_input.h"

#include <cerrno>
#include <unistd.h>

#include "txconfig/console_output.h"
#include "txconfig/terminal_mode.h"

ConsoleInput console_input;

namespace {

constexpr int ctrl_c = 0x03;

// The next raw byte, or -1 at the end of the input (or a read error).
int next_byte()
{
    if (console_input.scripted) {
        if (console_input.position >= console_input.script.size())
            return -1;
        return static_cast<unsigned char>(console_input.script[console_input.position++]);
    }
    for (;;) {
        unsigned char c;
        ssize_t n = read(STDIN_FILENO, &c, 1);
        if (n == 1)
            return c;
        if (n < 0 && errno == EINTR)
            continue;
        return -1;
    }
}

// The next byte with Ctrl-C and the end of input turned into exceptions
// and the LF of a CR LF pair dropped.
int next_console_byte()
{
    for (;;) {
        int c = next_byte();
        if (c < 0)
            throw InputEnded{};
        if (c == ctrl_c)
            throw BreakTyped{};
        bool pair = console_input.after_cr && c == '\n';
        console_input.after_cr = c == '\r';
        if (!pair)
            return c;
    }
}

}  // namespace

void use_standard_input()
{
    console_input = ConsoleInput{};
}

void use_script(std::string_view bytes)
{
    console_input = ConsoleInput{};
    console_input.scripted = true;
    console_input.script.assign(bytes);
}

int read_key()
{
    if (!console_input.scripted)
        terminal_set_mode(terminal_keys);
    flush_output();
    int c = next_console_byte();
    return c == '\n' ? '\r' : c;
}

char* read_console_line(unsigned char* buffer)
{
    if (!console_input.scripted)
        terminal_set_mode(terminal_line);
    flush_output();
    int capacity = buffer[0];
    char* text = reinterpret_cast<char*>(buffer + 2);
    int count = 0;
    for (;;) {
        int c = next_console_byte();
        if (c == '\r' || c == '\n')
            break;
        if (count < capacity - 1)
            text[count++] = static_cast<char>(c);
    }
    buffer[1] = static_cast<unsigned char>(count);
    text[count] = '\0';
    return text;
}
