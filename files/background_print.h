// Background printing of the spool file while the keyboard is idle.
#pragma once

// True while a print job is open (the spool stream is open).
bool print_job_running();
// Sends spool bytes to the printer until a key is waiting or the job ends.
void print_some();
// Closes and deletes the spool file and closes the printer.
void end_printing();
