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
#include <cstdint>

#include "platform/command_rows.h"

// What next_key asks of the layers above it. The defaults do nothing, so
// key input runs alone (in its own tests) with no printing and no message
// line.
struct KeyInputHooks {
    // Run when next_key must read the keyboard and no key is waiting: one
    // stretch of background printing, which ends once a key arrives.
    // Set by files/ (install_print_hooks).
    void (*while_idle)();
    // Posts a message (ending macro recording or playback). Set by screen/
    // (install_screen_hooks) to post_message.
    void (*post_message)(const char* message);
};

extern KeyInputHooks key_input_hooks;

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

extern uint16_t last_key;
extern bool key_pending;
extern uint16_t macro_state;      // 0 idle, 1 recording, 2 playing
extern uint16_t macro_position;
extern uint16_t macro_slot;
extern uint16_t play_count;
extern uint8_t record_buffer[255];

int next_key();
int next_command();
bool is_text_key(int key);
int command_index(int key);
