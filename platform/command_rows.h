// The keys of the program's commands: the key codes it names, and one row
// per command index.
//
// A row gives the key's code, its name in the macro listing (only the
// first 22 keys have one) and the handler the main loop runs for it. Key
// input needs the codes and names, the main loop the handlers, and the
// handlers live in every layer above this one. So the rows are written
// once, here, as a list each user expands for the columns it takes: key
// input the first two (the handler's name is dropped unseen), the command
// table of app/ the third. Adding, moving or removing a command is one
// row, and the indexes, keys, names and handlers cannot drift apart.
#pragma once

// Key codes of the keys the program names.
namespace key {
constexpr int down = 0xD0, up = 0xC8, pgup = 0xC9, pgdn = 0xD1, home = 0xC7, end = 0xCF;
constexpr int right = 0xCD, left = 0xCB, tab = 0x09, bktab = 0x8F;
constexpr int ctrl_pgup = 0x84, ctrl_pgdn = 0xF6, ctrl_home = 0xF7, ctrl_end = 0xF5;
constexpr int ctrl_right = 0xF4, ctrl_left = 0xF3, ctrl_enter = 0x0A, enter = 0x0D;
constexpr int bksp = 0x08, del = 0xD3, ins = 0xD2, esc = 0x1B;
constexpr int ctrl_z = 0x1A, ctrl_y = 0x19;
constexpr int f1 = 0xBB;        // F1..F10 = 0xBB..0xC4
constexpr int shift_f1 = 0xD4;  // Shift-F1..Shift-F10 = 0xD4..0xDD
}  // namespace key

// ROW(code, name, handler) for each command index 0..44 in order. The
// function keys are the twenty macro slots (F1..F10, then Shift-F1 to
// Shift-F10); undo and redo follow them, unnamed (the macro listing shows
// them as the control keys they are); the last row's code 0x00 is never a
// key, so its index is reached only by a key no row has.
#define QUILLET_COMMAND_ROWS(ROW)                                                                                      \
    ROW(key::down, "Down", cursor_down)                                                                                \
    ROW(key::up, "Up", cursor_up)                                                                                      \
    ROW(key::pgup, "PgUp", page_up)                                                                                    \
    ROW(key::pgdn, "PgDn", page_down)                                                                                  \
    ROW(key::home, "Home", document_start)                                                                             \
    ROW(key::end, "End", document_end)                                                                                 \
    ROW(key::right, "Right", cursor_right)                                                                             \
    ROW(key::left, "Left", cursor_left)                                                                                \
    ROW(key::tab, "Tab", tab_right)                                                                                    \
    ROW(key::bktab, "BkTab", tab_left)                                                                                 \
    ROW(key::ctrl_pgup, "C-PgUp", view_left)                                                                           \
    ROW(key::ctrl_pgdn, "C-PgDn", view_right)                                                                          \
    ROW(key::ctrl_home, "C-Home", line_start)                                                                          \
    ROW(key::ctrl_end, "C-End", line_end)                                                                              \
    ROW(key::ctrl_right, "C-Right", word_right)                                                                        \
    ROW(key::ctrl_left, "C-Left", word_left)                                                                           \
    ROW(key::ctrl_enter, "C-Enter", next_line_start)                                                                   \
    ROW(key::enter, "Enter", enter_key)                                                                                \
    ROW(key::bksp, "Bksp", backspace_key)                                                                              \
    ROW(key::del, "Del", delete_key)                                                                                   \
    ROW(key::ins, "Ins", toggle_insert)                                                                                \
    ROW(key::esc, "Esc", command_menu)                                                                                 \
    ROW(key::f1, nullptr, macro_key)                                                                                   \
    ROW(key::f1 + 1, nullptr, macro_key)                                                                               \
    ROW(key::f1 + 2, nullptr, macro_key)                                                                               \
    ROW(key::f1 + 3, nullptr, macro_key)                                                                               \
    ROW(key::f1 + 4, nullptr, macro_key)                                                                               \
    ROW(key::f1 + 5, nullptr, macro_key)                                                                               \
    ROW(key::f1 + 6, nullptr, macro_key)                                                                               \
    ROW(key::f1 + 7, nullptr, macro_key)                                                                               \
    ROW(key::f1 + 8, nullptr, macro_key)                                                                               \
    ROW(key::f1 + 9, nullptr, macro_key)                                                                               \
    ROW(key::shift_f1, nullptr, macro_key)                                                                             \
    ROW(key::shift_f1 + 1, nullptr, macro_key)                                                                         \
    ROW(key::shift_f1 + 2, nullptr, macro_key)                                                                         \
    ROW(key::shift_f1 + 3, nullptr, macro_key)                                                                         \
    ROW(key::shift_f1 + 4, nullptr, macro_key)                                                                         \
    ROW(key::shift_f1 + 5, nullptr, macro_key)                                                                         \
    ROW(key::shift_f1 + 6, nullptr, macro_key)                                                                         \
    ROW(key::shift_f1 + 7, nullptr, macro_key)                                                                         \
    ROW(key::shift_f1 + 8, nullptr, macro_key)                                                                         \
    ROW(key::shift_f1 + 9, nullptr, macro_key)                                                                         \
    ROW(key::ctrl_z, nullptr, undo_command)                                                                            \
    ROW(key::ctrl_y, nullptr, redo_command)                                                                            \
    ROW(0x00, nullptr, not_implemented)
