#include "platform/key_input.h"

#include "platform/device.h"
#include "platform/setup_record.h"

KeyInputState key_input_state;
MacroRecorder macro_recorder;

void reset_key_input_state()
{
    key_input_state = KeyInputState{};
}

void reset_macro_recorder()
{
    macro_recorder = MacroRecorder{};
}

// What the rest of the program counts on in the rows: 45 commands, the 22
// named keys first, the twenty macro keys in slot order (macro_key takes a
// slot from the key's distance to F1 or Shift-F1), undo and redo, and a
// last row no key reaches. Every code is in one row only, since the first row that matches
// wins.
static_assert(command_count == 45);
static_assert(named_key_count == 22);
static_assert(command_keys[last_movement_command] == key::ctrl_enter);
static_assert(command_keys[21] == key::esc && command_keys[no_command] == 0x00);
constexpr bool rows_hold_the_macro_keys_in_slot_order()
{
    for (int slot = 0; slot < 10; slot++)
        if (command_keys[named_key_count + slot] != key::f1 + slot ||
            command_keys[named_key_count + 10 + slot] != key::shift_f1 + slot)
            return false;
    return command_keys[named_key_count + 20] == key::ctrl_z && command_keys[named_key_count + 21] == key::ctrl_y &&
           named_key_count + 22 == no_command;
}
static_assert(rows_hold_the_macro_keys_in_slot_order());
constexpr bool every_name_comes_first_and_every_code_once()
{
    for (int i = 0; i < command_count; i++) {
        if ((key_names[i] != nullptr) != (i < named_key_count))
            return false;
        for (int j = 0; j < i; j++)
            if (command_keys[j] == command_keys[i])
                return false;
    }
    return true;
}
static_assert(every_name_comes_first_and_every_code_once());

namespace {

void no_idle_work()
{
}

void no_message(const char*)
{
}

}  // namespace

// The hooks as they are until the layers above fill them in.
constexpr KeyInputHooks no_key_input_hooks = {
    .while_idle = no_idle_work,
    .post_message = no_message,
};

KeyInputHooks key_input_hooks = no_key_input_hooks;

void reset_key_input_hooks()
{
    key_input_hooks = no_key_input_hooks;
}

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
        macro_state = MacroState::idle;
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
        macro_state = MacroState::idle;
        return -1;
    }
    macro_position++;
    return b;
}

}  // namespace

int next_key()
{
    int k = -1;
    if (macro_state == MacroState::playing)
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
        if (macro_state == MacroState::recording) {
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
