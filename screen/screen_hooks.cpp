#include "screen/screen_hooks.h"

#include "platform/key_input.h"
#include "screen/message_line.h"

void install_screen_hooks()
{
    key_input_hooks.post_message = post_message;
}
