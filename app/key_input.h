// Key input: every key the program acts on comes from next_key, which also
// replays and records keystroke macros and runs background printing while
// the keyboard is idle; next_command maps a key to its command index.
#pragma once
#include <cstdint>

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
