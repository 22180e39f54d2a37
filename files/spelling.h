// The hand-off to the spelling checker and the correction mode.
#pragma once

// The byte the checker puts in front of each questionable word; it is
// handed to the checker after "-w".
constexpr char spelling_mark_byte = 0x10;

// The Spelling keyword of the FILE menu: writes the document with the
// hand-off flag and replaces the program by SPELL.EXE. Comes back only
// when the checker could not be started (or Esc was typed ahead).
void check_spelling();
// The SPELL correction mode over the marks in the document just read.
void correct_spelling(const char* mark);
