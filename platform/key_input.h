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

constexpr int command_count = 43;
constexpr int no_command = 42;

extern uint16_t last_key;
extern bool key_pending;
extern uint16_t macro_state;      // 0 idle, 1 recording, 2 playing
extern uint16_t macro_position;
extern uint16_t macro_slot;
extern uint16_t play_count;
extern uint8_t record_buffer[255];

extern const uint8_t command_keys[command_count];
extern const char* const key_names[22];

int next_key();
int next_command();
bool is_text_key(int key);
int command_index(int key);

// Key codes of the keys the program names.
namespace key {
constexpr int down = 0xD0, up = 0xC8, pgup = 0xC9, pgdn = 0xD1, home = 0xC7, end = 0xCF;
constexpr int right = 0xCD, left = 0xCB, tab = 0x09, bktab = 0x8F;
constexpr int ctrl_pgup = 0x84, ctrl_pgdn = 0xF6, ctrl_home = 0xF7, ctrl_end = 0xF5;
constexpr int ctrl_right = 0xF4, ctrl_left = 0xF3, ctrl_enter = 0x0A, enter = 0x0D;
constexpr int bksp = 0x08, del = 0xD3, ins = 0xD2, esc = 0x1B;
constexpr int f1 = 0xBB;          // F1..F10 = 0xBB..0xC4
constexpr int shift_f1 = 0xD4;    // Shift-F1..Shift-F10 = 0xD4..0xDD
}
