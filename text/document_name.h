// The document's file name, and the rules every file name the program
// takes follows. The document is the text layer's; its name is read by the
// Setup information, the file commands and start-up alike.
#pragma once
#include "platform/setup_record.h"

// File names live in buffers of this size: a Linux path has up to 4,095
// bytes, and a name is kept whole or refused, never cut.
constexpr int file_name_size = 4096;
// The longest name taken from the user or the command line: the default
// extension, a dot and as much as the settings record can hold, must still
// fit the buffer behind it.
constexpr int file_name_length_limit = file_name_size - 1 - static_cast<int>(sizeof(SetupRecord::default_extension));
// The message a name that does not fit where it must go is refused with.
constexpr const char name_too_long_message[] = "Name too long";

struct DocumentNameState {
    char document_name[file_name_size] = {};

    bool operator==(const DocumentNameState&) const = default;
};

extern DocumentNameState document_name_state;
// No name: the document as start-up leaves it before the command line.
void reset_document_name();

inline char (&document_name)[file_name_size] = document_name_state.document_name;

// name must be a buffer of file_name_size bytes. A result that would not
// fit it leaves the name unchanged and gives 0.
int apply_extension(char* name, const char* extension, int replace);
// apply_extension with the default extension of the settings, in add mode.
int apply_default_extension(char* name);
