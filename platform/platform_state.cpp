#include "platform/platform_state.h"

#include "platform/device.h"
#include "platform/key_input.h"
#include "platform/path_search.h"
#include "platform/program_exit.h"
#include "platform/setup_record.h"

void reset_platform_state()
{
    reset_device_state();
    reset_key_input_state();
    reset_macro_recorder();
    reset_key_input_hooks();
    reset_device_hooks();
    reset_setup();
    reset_path_search_state();
    reset_program_exit_state();
    // Filled in by start-up, unlike the back end's own hooks.
    program_hangup_hook = nullptr;
}
