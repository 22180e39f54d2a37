// Reading and writing documents: DOS text with typestyle marks and the
// optional settings trailer.
#pragma once

struct TextStream;   // files/text_stream.h

// Opens a file as a text stream ("r" or "w"); nullptr when it cannot be opened.
TextStream* open_document_stream(const char* name, const char* mode);
int read_document(const char* name, TextStream* stream, int insert);
int write_document(TextStream* stream);
