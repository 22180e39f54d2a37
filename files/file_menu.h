// The FILE menu, file-name prompts and Quit.
#pragma once

#include "text/document_name.h"

struct TextStream;

struct FileMenuState {
    // The second name that Transfer exchanges with document_name.
    char other_file_name[file_name_size] = {};
    // The name last given to File Insert, offered again by the next Insert.
    char insert_file_name[file_name_size] = {};

    bool operator==(const FileMenuState&) const = default;
};

extern FileMenuState file_menu_state;
void reset_file_menu_state();

inline char (&other_file_name)[file_name_size] = file_menu_state.other_file_name;
inline char (&insert_file_name)[file_name_size] = file_menu_state.insert_file_name;

struct MenuTable;

extern const MenuTable file_menu_table;

void file_menu();
void quit_command();
// Continues the prompt line the caller began with a label: " <name>: " or
// ": ", then reads a name of at most file_name_length_limit characters into
// `name`, a buffer of file_name_size bytes (Enter alone keeps it). Only
// text keys are taken: any other key is refused with the bell. A default
// too long for the prompt row shows its end. The buffer, or nullptr when
// cancelled.
char* ask_file_name(char* name);
// ask_file_name, the default extension, then opens the file: mode "r" for
// reading, "w" for writing without a backup, nullptr for a document write
// (the backup rule applies). The stream, or nullptr after "New File" or
// "\aCannot write to NAME" has been shown.
TextStream* open_named_file(char* name, const char* mode);

// The FILE menu's commands.
void read_command();
// 1 when the document was written, 0 when not. `clear_line` 0 continues
// the message line (Transfer's "TRANSFER--").
int write_command(int clear_line);
void transfer_command();
void insert_command();
void erase_memory_command();

// The PRINT menu (printing).
void print_menu();
