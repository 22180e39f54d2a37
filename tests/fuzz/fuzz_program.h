// What the word-processor fuzz targets share: a scratch directory to run
// in, a fresh program state for every input (libFuzzer runs many inputs in
// one process, so every global the program keeps is put back as start-up
// finds it), documents read from bytes, and the checks that stop a run.
#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Stops the run (abort, so that libFuzzer and the sanitizers report it)
// when `ok` is false, naming the broken rule.
void fuzz_require(bool ok, const char* rule);

// line_store_consistent(), and when it fails, which of its rules broke
// (printed on standard error).
bool fuzz_line_store_consistent();

// The scratch directory: made on first use, empty of everything but what
// the input puts there. A PATH that leads nowhere is set while inside, so
// that no program and no other copy of the program's files is ever found.
const std::string& fuzz_scratch_dir();
// Enters the scratch directory (emptied first); fuzz_leave_scratch goes
// back to where the process was.
void fuzz_enter_scratch();
void fuzz_leave_scratch();
void fuzz_write_file(const std::string& name, const void* data, size_t size);

// The settings record the fuzz runs start from: the defaults, the menus
// drawn at once, printing into a file of the scratch directory.
std::vector<uint8_t> fuzz_setup_record();
// A QL.OVL with no help pages: empty offset tables and `record`.
std::vector<uint8_t> fuzz_bare_overlay(const std::vector<uint8_t>& record);

// Puts every global of the word processor back as a fresh process has it,
// installs the headless screen (80 or 40 columns) and makes the memory
// pool `capacity` bytes (the full pool when 0). Start-up itself
// (startup_prepare) is left to the caller.
void fuzz_reset_program(int columns, bool colour, uint32_t capacity);

// Reads bytes as a document file with read_document (insert 0: the whole
// document, trailer included; 1: inserted before the cursor line). A
// trailer bringing its own print device or macros is taken whole with
// take_settings, else without them. The result of read_document.
int fuzz_read_document(const uint8_t* data, size_t size, int insert, bool take_settings = false);
// The document's lines as text.
std::vector<std::string> fuzz_document_lines();
