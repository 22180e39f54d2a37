// Reading and writing documents: DOS text with typestyle marks and the
// optional settings trailer.
#pragma once

struct TextStream;   // files/text_stream.h

// Opens a file as a text stream ("r" or "w"); nullptr when it cannot be opened.
// DOS device names ("NUL:", "LPT1:", "COM1:" ...) open their Linux devices.
// For "w" an existing regular file is never truncated: the text goes to a
// temporary file in the same directory, which write_document puts in its
// place only when everything has been written (a symbolic link stays and
// its target is replaced; the old file's permissions are kept). Devices and
// other files that are not regular are written directly. A directory
// cannot be opened either way.
TextStream* open_document_stream(const char* name, const char* mode);
// Reads the stream into the document (insert 0: the whole, empty document,
// then the settings trailer; insert 1: before the cursor line). Closes the
// stream. Returns 1 when the whole file was read, 0 when memory ran out.
int read_document(const char* name, TextStream* stream, int insert);
// Writes the document and, with Remember on, the settings trailer, then
// closes the stream. 1 on success; 0 after a reported failure, with the
// old file left as it was.
int write_document(TextStream* stream);

// The backup rule of a document write: with the target name a regular file,
// NAME.BAK (the extension replaced) becomes the old file. The old file stays
// under its own name until the new text replaces it. Failures are silent.
void make_backup_copy(const char* name);
// Fills in saved_line and saved_column from the cursor and, when Remember
// is on, appends the 610-byte settings record to the stream unchanged, as
// save_settings does for a file. 1, or 0 after posting the setup-info error.
int append_settings_trailer(TextStream* stream);
