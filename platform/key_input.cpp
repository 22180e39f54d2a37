#include "platform/key_input.h"

#include "platform/device.h"
#include "platform/setup_record.h"

uint16_t last_key;
bool key_pending;
uint16_t macro_state;
uint16_t macro_position;
uint16_t macro_slot;
uint16_t play_count = 1;
uint8_t record_buffer[255];

const uint8_t command_keys[command_count] = {
    0xD0, 0xC8, 0xC9, 0xD1, 0xC7, 0xCF, 0xCD, 0xCB, 0x09, 0x8F,
    0x84, 0xF6, 0xF7, 0xF5, 0xF4, 0xF3, 0x0A, 0x0D, 0x08, 0xD3,
    0xD2, 0x1B,
    0xBB, 0xBC, 0xBD, 0xBE, 0xBF, 0xC0, 0xC1, 0xC2, 0xC3, 0xC4,
    0xD4, 0xD5, 0xD6, 0xD7, 0xD8, 0xD9, 0xDA, 0xDB, 0xDC, 0xDD,
    0x00,
};

const char* const key_names[22] = {
    "Down", "Up", "PgUp", "PgDn", "Home", "End", "Right", "Left", "Tab", "BkTab", "C-PgUp",
    "C-PgDn", "C-Home", "C-End", "C-Right", "C-Left", "C-Enter", "Enter", "Bksp", "Del", "Ins", "Esc",
};

namespace {

void no_idle_work() {}

void no_message(const char*) {}

}  // namespace

KeyInputHooks key_input_hooks = {
    .while_idle = no_idle_work,
    .post_message = no_message,
};

namespace {

// The pool byte at a playback position; a position outside the pool (a
// damaged record's start index) reads as the end of the macro.
int pool_byte(unsigned position)
{
    return position < sizeof setup.macro_pool ? setup.macro_pool[position] : 0;
}

// One key from the macro being played, or -1 when playback has ended and
// the keyboard must be read.
int playback_key()
{
    int b = pool_byte(macro_position);
    if (b != 0) {
        macro_position++;
        return b;
    }
    if (play_count > 0)
        play_count--;
    if (play_count == 0) {
        macro_state = 0;
        return -1;
    }
    if (key_ready()) {
        int k = read_key();
        if (k == 0)
            read_key();  // an extended key's scan code: the key is thrown away whole
        else if (k == 0x1B) {
            key_input_hooks.post_message("Esc detected -- macro stopped.");
            return -1;
        }
    }
    unsigned slot = macro_slot < 20 ? macro_slot : 0;
    macro_position = setup.macro_starts[slot];
    b = pool_byte(macro_position);
    if (b == 0) {
        // An empty macro cannot make progress.
        macro_state = 0;
        return -1;
    }
    macro_position++;
    return b;
}

}  // namespace

int next_key()
{
    int k = -1;
    if (macro_state == 2)
        k = playback_key();
    if (k < 0) {
        // The idle work gives way to a new screen size as to a key: the
        // screen is drawn again at its new size, and the work goes on.
        for (;;) {
            device_follow_size();
            if (key_ready())
                break;
            key_input_hooks.while_idle();
            if (!screen_device.size_pending)
                break;
        }
        k = read_key();
        if (k == 0)
            k = 0x80 | read_key();
        if (macro_state == 1) {
            if (macro_position >= 255)
                key_input_hooks.post_message("Too many keys for a macro.");
            else
                record_buffer[macro_position++] = static_cast<uint8_t>(k);
        }
    }
    last_key = static_cast<uint16_t>(k);
    return k;
}

int next_command()
{
    if (!key_pending)
        next_key();
    key_pending = false;
    return command_index(last_key);
}

bool is_text_key(int key)
{
    return key >= 0x20 && key <= 0x7E;
}

int command_index(int key)
{
    for (int i = 0; i < command_count; i++)
        if (command_keys[i] == key)
            return i;
    return no_command;
}
