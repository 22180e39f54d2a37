#include "platform/key_input.h"

#include <cstring>

#include "platform/device.h"
#include "platform/setup_record.h"
#include "platform/unicode.h"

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

int macro_key_bytes(int key, uint8_t* out)
{
    if (key > 0 && key <= 0xFF) {
        out[0] = static_cast<uint8_t>(key);
        return 1;
    }
    const uint32_t cp = key_code_point(key);
    if (cp < 0x80)
        return 0;
    const int n = utf8_encode(cp, out + 1);
    if (n == 0)
        return 0;
    out[0] = macro_char_escape;
    return n + 1;
}

MacroKey macro_key_at(const uint8_t* bytes, size_t size)
{
    if (size == 0 || bytes[0] == 0)
        return {0, 0};
    if (bytes[0] == macro_char_escape && size > 1) {
        const Utf8Char c = utf8_decode(bytes + 1, size - 1);
        if (c.status == Utf8Status::valid && c.length > 1)
            return {char_key(c.code_point), c.length + 1};
    }
    return {bytes[0], 1};
}

namespace {

// The key at a playback position, stepping over it; a position outside the
// pool (a damaged record's start index) reads as the end of the macro.
int take_pool_key()
{
    const unsigned position = macro_position;
    if (position >= sizeof setup.macro_pool)
        return 0;
    const MacroKey k = macro_key_at(setup.macro_pool + position, sizeof setup.macro_pool - position);
    macro_position = static_cast<uint16_t>(position + k.length);
    return k.key;
}

// One key from the keyboard's bytes: a character, 0x00 and a scan code (an
// extended key), or the UTF-8 bytes of a character beyond ASCII. The bytes
// of a character arrive together, so a byte that does not continue one is
// left for the next key; -1 when the bytes read were broken UTF-8, which
// are dropped (only a script or a fuzzer sends them: the terminal's
// decoder never does).
int take_keyboard_key()
{
    const int b = read_key();
    if (b == 0)
        return 0x80 | read_key();
    if (b < 0x80)
        return b;
    uint8_t bytes[utf8_max_length] = {static_cast<uint8_t>(b)};
    size_t n = 1;
    Utf8Char c = utf8_decode(bytes, n);
    while (c.status == Utf8Status::incomplete && key_ready()) {
        const int next = read_key();
        if (next < 0x80 || next > 0xBF) {
            unread_key(next);
            break;
        }
        bytes[n++] = static_cast<uint8_t>(next);
        c = utf8_decode(bytes, n);
    }
    return c.status == Utf8Status::valid ? char_key(c.code_point) : -1;
}

// One key from the macro being played, or -1 when playback has ended and
// the keyboard must be read.
int playback_key()
{
    int k = take_pool_key();
    if (k != 0)
        return k;
    if (play_count > 0)
        play_count--;
    if (play_count == 0) {
        macro_state = MacroState::idle;
        return -1;
    }
    // A key typed during the pass is thrown away whole, unless it is Esc.
    if (key_ready() && take_keyboard_key() == key::esc) {
        key_input_hooks.post_message("Esc detected -- macro stopped.");
        return -1;
    }
    unsigned slot = macro_slot < 20 ? macro_slot : 0;
    macro_position = setup.macro_starts[slot];
    k = take_pool_key();
    if (k == 0) {
        // An empty macro cannot make progress.
        macro_state = MacroState::idle;
        return -1;
    }
    return k;
}

// Keeps a key typed while recording, in its macro form; a key that does not
// fit whole ends the recording.
void record_key(int k)
{
    uint8_t bytes[macro_key_max_bytes];
    const int n = macro_key_bytes(k, bytes);
    if (macro_position + n > static_cast<int>(sizeof record_buffer)) {
        key_input_hooks.post_message("Too many keys for a macro.");
        return;
    }
    std::memcpy(record_buffer + macro_position, bytes, static_cast<size_t>(n));
    macro_position = static_cast<uint16_t>(macro_position + n);
}

}  // namespace

int next_key()
{
    int k = -1;
    if (macro_state == MacroState::playing)
        k = playback_key();
    while (k < 0) {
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
        k = take_keyboard_key();
        if (k >= 0 && macro_state == MacroState::recording)
            record_key(k);
    }
    last_key = static_cast<uint32_t>(k);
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
    const uint32_t c = key_code_point(key);
    return (c >= 0x20 && c <= 0x7E) || c >= 0xA0;
}

int command_index(int key)
{
    for (int i = 0; i < command_count; i++)
        if (command_keys[i] == key)
            return i;
    return no_command;
}
