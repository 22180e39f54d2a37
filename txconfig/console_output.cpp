/*
 * Collects printed text in one shared buffer and passes it on in flush_output, either to standard
 * output or, while capturing, to a second string. put_char and put_format both go through
 * put_text, so line_open is kept up to date in one place.
 */
#include "txconfig/console_output.h"

#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <unistd.h>

ConsoleOutput console_output;

void put_text(std::string_view text)
{
    // back() must not be called on an empty view; returning here also leaves line_open as it was.
    if (text.empty())
        return;
    console_output.pending.append(text);
    console_output.line_open = text.back() != '\n';
}

void put_char(char c)
{
    put_text(std::string_view(&c, 1));
}

void put_format(const char* format, ...)
{
    char buffer[256];
    va_list args;
    va_start(args, format);
    int length = std::vsnprintf(buffer, sizeof buffer, format, args);
    va_end(args);
    if (length < 0)
        return;
    // vsnprintf returns the full length the text needed, so a longer result is cut to the 255
    // characters that fit.
    if (static_cast<size_t>(length) >= sizeof buffer)
        length = sizeof buffer - 1;
    put_text(std::string_view(buffer, static_cast<size_t>(length)));
}

void flush_output()
{
    std::string& text = console_output.pending;
    if (console_output.capture) {
        console_output.captured.append(text);
        text.clear();
        return;
    }
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = write(STDOUT_FILENO, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;  // nowhere to write: the dialogue goes on regardless
        done += static_cast<size_t>(n);
    }
    text.clear();
}

void begin_output_capture()
{
    console_output = ConsoleOutput{};
    console_output.capture = true;
}

std::string end_output_capture()
{
    // Moves text still pending into captured before that string is taken.
    flush_output();
    std::string result = std::move(console_output.captured);
    console_output = ConsoleOutput{};
    return result;
}
