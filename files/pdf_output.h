// PDF output: the bytes printing sends to a device, turned into a PDF file
// of the pages a line printer would print (files/line_printer.h): a grid of
// 66 lines at 6 lines per inch and 10 characters per inch from the top left
// of each sheet, struck characters in a monospaced font, bold where a line
// was struck over itself, underline where it was struck with underscores.
//
// It is drawn with cairo's PDF surface, which writes each page to the file
// as soon as it is finished and embeds only the glyphs used (fonts come
// from fontconfig: DejaVu Sans Mono, else the system's monospace font).
// Memory stays within a page however long the printout is, so bytes can
// come a few at a time while the user edits.
//
// Failures are results, never messages: the caller decides what to tell.
#pragma once
#include <cstddef>
#include <cstdint>

#include "files/paper_size.h"

enum PdfStatus : int {
    pdf_ok = 0,
    pdf_cannot_create = 1,   // the file could not be created (error: errno)
    pdf_no_font = 2,         // no monospaced font was found
    pdf_write_failed = 3,    // writing the file failed (error: errno)
    pdf_drawing_failed = 4,  // cairo failed otherwise (out of memory)
};

struct PdfResult {
    PdfStatus status;
    int error;  // errno for pdf_cannot_create and pdf_write_failed, else 0
};

// The line grid.
constexpr double pdf_points_per_inch = 72.0;
constexpr double pdf_characters_per_inch = 10.0;
constexpr double pdf_lines_per_inch = 6.0;
// The family looked for first.
constexpr const char* pdf_default_font = "DejaVu Sans Mono";

struct PdfOutput;

struct PdfOptions {
    Paper paper;
    const char* title;        // the document's title in the file, nullptr for none
    const char* font_family;  // nullptr: pdf_default_font, else the system's monospace font;
                              // a family given here is used only when it is installed
};

// Characters a row holds on the paper.
int pdf_columns(Paper paper);

// Creates the file (emptied when it exists) and gets the fonts. nullptr,
// with the reason in *result, when it cannot.
PdfOutput* pdf_output_create(const char* path, const PdfOptions& options, PdfResult* result);
// The same, writing to a file already open for writing; the output owns
// the descriptor from now on, and closes it even when it fails. It is
// written with writes that wait: meant for a file, not a pipe to a slow
// reader.
PdfOutput* pdf_output_create_on(int fd, const PdfOptions& options, PdfResult* result);
// Where the bytes of the file go when the caller takes them: all of them,
// in order. True when the writer took them whole; false, with errno in
// *error, when the file cannot take them (nothing more is written then).
using PdfWriter = bool (*)(void* closure, const unsigned char* data, size_t length, int* error);
// The same, the bytes going to the writer, a page's as soon as the page is
// drawn (print devices queue them for a device that is written without
// waiting).
PdfOutput* pdf_output_create_for(PdfWriter writer, void* closure, const PdfOptions& options, PdfResult* result);
// Prints bytes of the stream; every page they complete is written to the
// file. After a failure nothing more is printed and the failure is
// returned again.
PdfResult pdf_output_feed(PdfOutput* out, const uint8_t* bytes, size_t count);
// Ends the stream: the last page, the fonts and the file's trailer are
// written and the file is closed. The output is gone afterwards, failed
// or not. The result is the first failure of its life.
PdfResult pdf_output_finish(PdfOutput* out);
// Ends without the rest of the file: nothing more is written (a
// descriptor is closed), and the output is gone.
void pdf_output_discard(PdfOutput* out);
// Pages written to the file so far.
long pdf_output_pages(const PdfOutput* out);
// Lets go of what fontconfig and cairo keep for the life of the process
// (the fonts found and their caches), so that a leak checker at the
// program's end sees only real leaks. Only when no output is alive;
// fonts are found afresh if an output is made afterwards.
void pdf_output_release_fonts();
