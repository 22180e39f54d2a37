#include "files/files_state.h"

#include "files/background_print.h"
#include "files/document_file.h"
#include "files/file_menu.h"
#include "files/print_device.h"
#include "files/print_preparation.h"
#include "files/text_stream.h"
#include "files/unsaved_work.h"

void reset_files_state()
{
    // The job first: it holds a stream and devices of its own.
    reset_background_print_state();
    reset_print_devices();
    reset_text_streams();
    reset_print_preparation_state();
    reset_file_menu_state();
    reset_document_file_state();
    reset_unsaved_work_state();
}
