/*
 * Switches the terminal between key and line input and has signal handlers give it back in its
 * original state. terminal_begin saves the settings and installs the handlers, terminal_set_mode
 * changes mode as the readers need it, and terminal_end restores the saved state. The handlers
 * share the saved settings and the two flags with this code. Without a terminal on standard input,
 * mode changes do nothing and only SIGINT is caught.
 */
#include "txconfig/terminal_mode.h"

#include <csignal>
#include <termios.h>
#include <unistd.h>

namespace {

termios original_settings;
volatile sig_atomic_t have_terminal = 0;
volatile sig_atomic_t current_mode = terminal_untouched;

void apply_mode(int mode)
{
    // Starting from the saved settings each time keeps one mode's changes from leaking into the
    // other.
    termios settings = original_settings;
    if (mode == terminal_keys) {
        settings.c_lflag &= static_cast<tcflag_t>(~(ICANON | ECHO));
        settings.c_lflag |= ISIG;
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
    } else if (mode == terminal_line) {
        settings.c_lflag |= ICANON | ECHO | ISIG;
    }
    tcsetattr(STDIN_FILENO, TCSANOW, &settings);
}

void write_all(const char* text, size_t length)
{
    while (length > 0) {
        ssize_t n = write(STDOUT_FILENO, text, length);
        if (n <= 0)
            return;
        text += n;
        length -= static_cast<size_t>(n);
    }
}

// Ctrl-C: the program ends at once, TX.OVL untouched, status 0.
void on_interrupt(int)
{
    if (have_terminal) {
        tcsetattr(STDIN_FILENO, TCSANOW, &original_settings);
        // In line mode the terminal has already echoed the ^C itself.
        if (current_mode == terminal_line && (original_settings.c_lflag & ECHOCTL))
            write_all("\n", 1);
        else
            write_all("^C\n", 3);
    } else {
        write_all("^C\n", 3);
    }
    _exit(0);
}

// Hang-up, quit, terminate: restore the terminal, then die of the signal.
void on_fatal_signal(int signal_number)
{
    if (have_terminal)
        tcsetattr(STDIN_FILENO, TCSANOW, &original_settings);
    std::signal(signal_number, SIG_DFL);
    // The signal is blocked while its handler runs, so this one stays pending and ends the program
    // when the handler returns.
    raise(signal_number);
}

void catch_signal(int signal_number, void (*handler)(int));

// Ctrl-Z: hand the terminal back while stopped, take it again on resume.
void on_stop(int)
{
    if (have_terminal)
        tcsetattr(STDIN_FILENO, TCSANOW, &original_settings);
    std::signal(SIGTSTP, SIG_DFL);
    sigset_t unblock;
    sigemptyset(&unblock);
    sigaddset(&unblock, SIGTSTP);
    // SIGTSTP is blocked inside its own handler. Without unblocking it, raise would not stop the
    // program here, and the lines below would run before the stop instead of after the resume.
    sigprocmask(SIG_UNBLOCK, &unblock, nullptr);
    raise(SIGTSTP);
    // Running again.
    catch_signal(SIGTSTP, on_stop);
    if (have_terminal && current_mode != terminal_untouched)
        apply_mode(current_mode);
}

void catch_signal(int signal_number, void (*handler)(int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signal_number, &action, nullptr);
}

}  // namespace

int terminal_begin()
{
    catch_signal(SIGINT, on_interrupt);
    if (!isatty(STDIN_FILENO) || tcgetattr(STDIN_FILENO, &original_settings) != 0)
        return 0;
    // Set only after tcgetattr has filled original_settings, since the handlers restore from it
    // once this is 1.
    have_terminal = 1;
    catch_signal(SIGHUP, on_fatal_signal);
    catch_signal(SIGQUIT, on_fatal_signal);
    catch_signal(SIGTERM, on_fatal_signal);
    catch_signal(SIGTSTP, on_stop);
    return 1;
}

void terminal_set_mode(TerminalMode mode)
{
    if (!have_terminal || current_mode == mode)
        return;
    // Recorded first, so that a stop between the two steps resumes in the new mode.
    current_mode = mode;
    apply_mode(mode);
}

void terminal_end()
{
    if (!have_terminal)
        return;
    // Reset first, so that on_stop does not put a mode back after the restore.
    current_mode = terminal_untouched;
    tcsetattr(STDIN_FILENO, TCSANOW, &original_settings);
}
