#include "txconfig/typed_answers.h"

#include "txconfig/console_input.h"
#include "txconfig/console_output.h"

namespace {

// Echo of a key read without echo. Control keys and bytes outside ASCII
// are not sent back, so a stray key cannot drive the terminal.
void echo_key(int key)
{
    if (key == '\r')
        put_char('\n');
    else if (key >= 0x20 && key < 0x7F)
        put_char(static_cast<char>(key));
}

}  // namespace

uint16_t read_typed_number()
{
    uint16_t value = 0;
    for (;;) {
        int key = read_key();
        echo_key(key);
        if (key < '0' || key > '9')
            return value;
        value = static_cast<uint16_t>(value * 10 + (key - '0'));
    }
}

int answer_yes_no(const char* question)
{
    put_text(question);
    for (;;) {
        int key = read_key();
        if (key >= 'A' && key <= 'Z')
            key += 'a' - 'A';
        if (key == 'y') {
            put_text("Yes\n");
            return 1;
        }
        if (key == 'n') {
            put_text("No\n");
            return 0;
        }
        put_text("\a\nPlease answer Yes or No: ");
    }
}
