// DOS device names ("PRN:", "LPT1:", "COM2:", "NUL:" ...) and the Linux
// devices that stand for them.
#pragma once

// The Linux path that the DOS device name stands for, or nullptr when the
// name is none of the known device names. Letters may be of either case.
const char* device_path(const char* name);

// True for a name that ends in ':' (a DOS device or drive name).
bool is_device_name(const char* name);

// True for PRN: and LPT1: to LPT3:, the printer ports (either case).
bool is_printer_port(const char* name);

// True for a file name that ends in ".pdf" (either case): printing into it
// makes a PDF of the pages instead of the bytes a line printer takes.
bool is_pdf_file_name(const char* name);
