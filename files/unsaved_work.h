// Keeping unsaved work when the program is made to end without the user
// (the terminal went away, it was told to terminate, or it failed).
#pragma once

// When the document has unsaved changes, writes it in the document format
// to a new file: its name with the extension SAV (QUILLET.SAV when it has
// no name or is a device), in the first of these folders that takes it:
// the document's own, the working folder, $HOME, and a private folder made
// in /tmp. The file is complete or absent: it is written under a temporary
// name and only then given its own, and an existing file is never
// overwritten (a number is added instead: NAME1.SAV ...). Returns the path
// written (relative when the folder is the working one), or nullptr when
// there was nothing to save or no folder took it (errno tells why).
//
// Uses no heap of its own, so that it may run from a fault handler.
const char* save_unsaved_work();
// Forgets the path save_unsaved_work last gave.
void reset_unsaved_work_state();

// True when the document has changes that were not written.
bool has_unsaved_work();

// The program_hangup_hook: save_unsaved_work, then the line for standard
// error that says where the work went ("Unsaved work written to
// NAME.SAV") or that it could not be kept, in exit_message. Nothing when
// there was nothing to save.
void keep_unsaved_work();
