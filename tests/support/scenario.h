// Scenario runner: starts the real program on the headless screen with a
// key script, runs it until the script is used up (or the program exits),
// and gives back the screen and the exit status.
//
// The tests run many to a process; before each one the program is back at
// the state the process starts with (tests/support/in_process.cpp), so a
// test may start the program once as if it were alone. Tests that call
// command handlers directly use scenario_start() to bring the program to
// the state start-up leaves.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "tests/support/temp_files.h"

struct ScenarioOptions {
    int columns = 80;
    int rows = 25;
    bool colour = false;
    std::vector<std::string> args;  // command-line arguments after the program name
    std::string directory;          // working directory for the run ("" = a fresh temp dir)
    bool with_overlay = false;      // use the built QL.OVL (help pages) instead of a bare settings record
    bool no_overlay_file = false;   // no QL.OVL at all
    uint16_t menu_delay = 0;        // the menu delay of the QL.OVL the run finds (0 draws menus at once)
};

struct ScenarioResult {
    // Rows 1..H (index 0 = row 1): code page 437 glyphs as their bytes,
    // characters beyond ASCII as UTF-8 (append_cell_text).
    std::vector<std::string> rows;
    std::vector<std::vector<uint8_t>> attributes;  // one for each column
    // The bytes of each column's text in rows: 1 for a glyph, the length
    // of its UTF-8 for a character, 0 for the second column of a wide one.
    std::vector<std::vector<uint8_t>> cell_bytes;
    int cursor_row;     // 1-based
    int cursor_column;  // 1-based
    bool exited;        // program_exit was called
    int exit_status;
    int bells;
    std::string directory;  // where the run took place
};

// Parses a key script: plain characters are typed as they are (one in
// UTF-8 beyond ASCII as its character's key, sent as the terminal sends
// it, in UTF-8); <Name>
// stands for a key: <Esc> <Enter> <C-Enter> <Bksp> <Tab> <BkTab> <Del> <Ins>
// <Up> <Down> <Left> <Right> <PgUp> <PgDn> <Home> <End> <C-PgUp> <C-PgDn>
// <C-Home> <C-End> <C-Left> <C-Right> <F1>..<F10> <S-F1>..<S-F10>
// <C-A>..<C-Z> <Alt-A>..<Alt-Z> <0xNN> (any key code) and <<> for '<'.
// <Size WxH> is no key: the screen takes the size W x H while the program
// waits for the key after it (key_script gives it as a negative entry,
// -(W * 1000 + H)).
std::vector<int> key_script(const std::string& script);

// Runs the whole program: start-up, then the main loop on the script.
ScenarioResult run_scenario(const ScenarioOptions& options, const std::string& script);

// Brings the program to the state after start-up with no document named,
// without the banner wait and without entering the main loop. The default
// settings are in force (menu delay 0 unless options say otherwise).
void scenario_start(const ScenarioOptions& options = ScenarioOptions());
// Queues more keys for direct calls of next_key etc.
void scenario_queue(const std::string& script);
// Runs the main loop on the queued keys until they are used up or the
// program exits; gives back the screen.
ScenarioResult scenario_run_loop();
// The screen as it is now.
ScenarioResult scenario_snapshot();
// The document's lines as text (bit 7 kept).
std::vector<std::string> document_lines();
