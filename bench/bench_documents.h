// What the benchmarks share: the program started on the headless screen in
// a fresh folder, and documents of ordinary prose.
#pragma once
#include <cstddef>
#include <string>

// Starts the program's state (no QL.OVL, PATH = the folder) in a fresh
// folder made once per run and removed at exit; returns the folder.
const std::string& bench_start_program();
// One line of about 55 characters of prose; `seed` moves on.
std::string prose_line(unsigned* seed);
// One line of about 100 bytes of words of Greek, Russian, Chinese and
// Japanese and of emoji: UTF-8 of two to four bytes a character, with only
// the blanks in ASCII (some 40 characters).
std::string foreign_line(unsigned* seed);
// Writes a document file of about `bytes` bytes of prose lines (CR LF) in
// the bench folder, unless it is there already; returns its path. With
// `foreign` the lines are foreign_line's.
std::string prose_file(const std::string& name, size_t bytes, unsigned seed, bool foreign = false);
// Replaces the document with `count` lines of the same prose, the cursor
// on the first.
void fill_prose_document(long count);
