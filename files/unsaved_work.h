// Keeping unsaved work when the program is made to end without the user
// (the terminal went away, or it was told to terminate).
#pragma once

// When the document has unsaved changes, writes it in the document format
// to a new file beside it: its name with the extension SAV, or QUILLET.SAV
// in the current directory when it has no name (or is a device); an existing
// file is never overwritten (a number is added instead). Returns the name
// written, or nullptr when there was nothing to save or it failed.
const char* save_unsaved_work();
