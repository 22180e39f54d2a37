// Key input: every key the program acts on comes from next_key, which also
// replays and records keystroke macros and, while the keyboard is idle,
// gives the time to background printing; next_command maps a key to its
// command index.
//
// Key input sits in the lowest layer because every layer reads keys and the
// macro state, but two of the things next_key does belong higher up: the
// idle work (printing) and the messages it posts. It reaches them through
// key_input_hooks, filled in at start-up.
#pragma once
#include <cstddef>
#include <cstdint>

#include "platform/command_rows.h"

// What next_key asks of the layers above it. The defaults do nothing, so
// key input runs alone (in its own tests) with no printing and no message
// line.
struct KeyInputHooks {
    // Run when next_key must read the keyboard and no key is waiting: one
    // stretch of background printing, which ends once a key arrives or the
    // terminal has a new size (screen_device.size_pending).
    // Set by files/ (install_print_hooks).
    void (*while_idle)();
    // Posts a message (ending macro recording or playback). Set by screen/
    // (install_screen_hooks) to post_message.
    void (*post_message)(const char* message);
};

extern KeyInputHooks key_input_hooks;
// Back to the defaults, as before start-up filled them in.
void reset_key_input_hooks();

// The code of each command index's key, and its name in the macro listing
// (nullptr for the keys without one), from the rows.
#define QUILLET_KEY_CODE_COLUMN(code, name, handler) code,
#define QUILLET_KEY_NAME_COLUMN(code, name, handler) name,
inline constexpr uint8_t command_keys[] = {QUILLET_COMMAND_ROWS(QUILLET_KEY_CODE_COLUMN)};
inline constexpr const char* key_names[] = {QUILLET_COMMAND_ROWS(QUILLET_KEY_NAME_COLUMN)};
#undef QUILLET_KEY_CODE_COLUMN
#undef QUILLET_KEY_NAME_COLUMN

constexpr int command_count = sizeof command_keys;
// The index of the last row, which stands for every key of no other.
constexpr int no_command = command_count - 1;
// The cursor-movement commands, Down to C-Enter, come first: indexes 0 to
// this one. Menus move the end of a block with them.
constexpr int last_movement_command = 16;
// The keys with a name come first: indexes 0 to named_key_count - 1.
constexpr int named_key_count = [] {
    int n = 0;
    while (n < command_count && key_names[n] != nullptr)
        n++;
    return n;
}();

// The key the program is acting on, and whether next_key is to hand it
// out once more (a key read ahead and given back).
struct KeyInputState {
    uint32_t last_key = 0;
    bool key_pending = false;

    bool operator==(const KeyInputState&) const = default;
};

extern KeyInputState key_input_state;
void reset_key_input_state();

inline uint32_t& last_key = key_input_state.last_key;
inline bool& key_pending = key_input_state.key_pending;

// What the macro recorder is doing, in the 16-bit word and with the
// values the key input state has always had.
enum class MacroState : uint16_t {
    idle = 0,
    recording = 1,
    playing = 2,
};

// The keystroke macro recorder: while recording, position counts the bytes
// kept in record_buffer; while playing, it is the index of the next byte in
// the settings' macro pool (both in the macro form of keys, below). slot is the macro being assigned or played (0
// to 19), play_count the passes still to run, the current one included.
struct MacroRecorder {
    MacroState state = MacroState::idle;
    uint16_t position = 0;
    uint16_t slot = 0;
    uint16_t play_count = 1;
    uint8_t record_buffer[255] = {};

    bool operator==(const MacroRecorder&) const = default;
};

extern MacroRecorder macro_recorder;
void reset_macro_recorder();

inline MacroState& macro_state = macro_recorder.state;
inline uint16_t& macro_position = macro_recorder.position;
inline uint16_t& macro_slot = macro_recorder.slot;
inline uint16_t& play_count = macro_recorder.play_count;
inline uint8_t (&record_buffer)[255] = macro_recorder.record_buffer;

// Key codes: 0x00-0x7F an ASCII character (or control key), 0x80-0xFF an
// extended key (0x80 | its scan code), and from char_key_offset + 0x80 on a
// character beyond ASCII, its code point plus the offset. The offset keeps
// U+0080 to U+00FF clear of the extended keys: a key code names one key.
constexpr int char_key_offset = 0x100;
constexpr int char_key(uint32_t code_point)
{
    return code_point < 0x80 ? static_cast<int>(code_point) : static_cast<int>(code_point) + char_key_offset;
}
// The code point of a character key (ASCII or beyond); 0 for an extended
// key and for no key.
constexpr uint32_t key_code_point(int key)
{
    if (key >= 0 && key < 0x80)
        return static_cast<uint32_t>(key);
    if (key >= char_key_offset + 0x80 && key <= char_key_offset + 0x10FFFF)
        return static_cast<uint32_t>(key - char_key_offset);
    return 0;
}

// The keys of a macro, as record_buffer and the settings' macro pool hold
// them: one byte for an ASCII key (0x01-0x7F) or an extended key
// (0x80-0xFF), and 0 ends the macro. A character beyond ASCII is the byte
// macro_char_escape followed by its UTF-8 bytes, none of them 0. Records
// made before characters beyond ASCII were keys load and replay byte for
// byte as they always did: their macros hold no such sequence, since no key
// ever had the code 0x7F (the terminal's Delete, 0x7F, is Backspace, 0x08).
// A 0x7F that is not followed by one whole UTF-8 character beyond ASCII is
// the key 0x7F, as before.
constexpr uint8_t macro_char_escape = 0x7F;
// The most bytes one key takes.
constexpr int macro_key_max_bytes = 5;
// Writes the macro form of a key to out (room for macro_key_max_bytes) and
// returns its length; 0 for a code that is no key (0, or no code point).
int macro_key_bytes(int key, uint8_t* out);
// The key at the start of a macro's bytes[0, size) and the bytes it takes;
// length 0 at the macro's end (a 0, or no bytes left).
struct MacroKey {
    int key;
    int length;
};
MacroKey macro_key_at(const uint8_t* bytes, size_t size);

int next_key();
int next_command();
// The keys that type themselves: printable ASCII and the characters beyond
// ASCII that are not controls (C1 controls, U+0080 to U+009F, are not).
bool is_text_key(int key);
int command_index(int key);
