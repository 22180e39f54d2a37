/*
 * Returns the text layer to its starting state by running its parts' own resets in turn, line
 * store first, undo last.
 */
#include "text/text_state.h"

#include "text/document_name.h"
#include "text/line_store.h"
#include "text/repeat_count.h"
#include "text/undo_history.h"
#include "text/view.h"

void reset_text_state()
{
    reset_line_store_state();
    reset_line_store_hooks();
    reset_window_state();
    reset_view_hooks();
    reset_repeat_count();
    reset_document_name();
    reset_undo_history();
    release_undo_scratch();
}
