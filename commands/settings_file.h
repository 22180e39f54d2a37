// The settings record on disk: at the end of QL.OVL (after the help-page
// table, which is read from there too) and at the end of documents. The
// record in force is platform/setup_record.h's; this is where it is loaded
// from and saved to. It sits with the commands, the lowest layer that uses
// it: Help reads its pages through it, Setup Write saves the record with it
// and take_document_settings asks its question with a menu; start-up and
// the file commands above use it too.
#pragma once
#include <cstdint>

#include "platform/setup_record.h"

// What load_overlay read besides the settings: where each help page
// starts in QL.OVL.
struct OverlayState {
    uint16_t help_page_offsets[60] = {};

    bool operator==(const OverlayState&) const = default;
};

extern OverlayState overlay_state;
// As before load_overlay: no help pages known.
void reset_overlay_state();

inline uint16_t (&help_page_offsets)[60] = overlay_state.help_page_offsets;

void load_overlay();
// Reads help_page_offsets from QL.OVL: the table of the pages written for
// 80 columns on a wide screen, the other on a narrow one. Start-up reads
// it with the settings; a resize that changes the layout reads it again.
// False (the table as it was) when QL.OVL has no such table; true, and
// nothing read, when there is no QL.OVL.
bool load_help_page_table();
// QL.OVL opened along PATH with the open(2) flags given (O_RDONLY or
// O_WRONLY), or -1 when there is none. What is found there must be a
// regular file: a pipe or a device would make the program wait forever;
// it is refused, and *refused (when given) is set.
int open_overlay_file(int flags, bool* refused = nullptr);
// fd is an open file descriptor or -1; the file is closed in every case.
// A valid record replaces the whole record in memory (QL.OVL's settings
// are the user's own).
int load_settings_trailer(int fd);
// As load_settings_trailer, but the record only goes into *record.
int read_settings_trailer(int fd, SetupRecord* record);
// Takes the settings record a document brought along. The print device
// and the macros decide where output goes and what keys do, so a document
// from someone else must not change them unasked: when they differ from
// the ones in force, the user is asked once, and any answer but Yes keeps
// them as they are; everything else is taken. With `trusted` (the copy the
// spelling checker hands back, whose settings are the user's own) the
// whole record is taken without asking.
void take_document_settings(const SetupRecord& record, bool trusted);
// Puts the cursor's place into the record, as every record that is saved
// carries it; the line field is 16 bits wide, and a longer document keeps
// the nearest value.
void store_cursor_place();
int save_settings(const char* name, int32_t position);
// Clears the spelling hand-off flag that File Spelling left in the settings
// trailer of the named file, once the correction mode is over, so that the
// file reads as an ordinary document again. With Remember on before the
// hand-off the flag word is cleared in place; with it off the trailer goes
// (a plain Write would have written none). A file without a flagged
// trailer is left alone. 1 when the file changed.
int clear_hand_off_flag(const char* name);
