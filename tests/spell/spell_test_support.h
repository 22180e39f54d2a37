// Shared helpers of the SPELL.EXE tests: scratch directories, whole-file
// reading and writing, and documents as the word processor hands them over.
#pragma once

#include <string>

// A new empty directory under the system's temporary directory, removed
// with everything in it when the object goes. The name holds a blank.
struct ScratchDirectory {
    std::string path;
    ScratchDirectory();
    ~ScratchDirectory();
    ScratchDirectory(const ScratchDirectory&) = delete;
    ScratchDirectory& operator=(const ScratchDirectory&) = delete;
};

std::string read_whole_file(const std::string& path);
void write_whole_file(const std::string& path, const std::string& contents);
bool file_exists(const std::string& path);

// A 610-byte settings record with the signature and the given
// spelling_state; the other bytes hold a pattern that includes 0x1A, 0x10,
// LF, CR and backslashes, so that any change to them shows.
std::string settings_record(unsigned spelling_state);

// text, the end mark, and a record that flags the spelling hand-off.
std::string handed_over_document(const std::string& text);

// The text with every '@' replaced by the mark byte 0x10 and every '~' by
// 0x90 (the mark with bit 7 set), so that expectations read easily.
std::string with_marks(const std::string& text);
