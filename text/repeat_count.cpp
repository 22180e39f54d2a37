/*
 * Holds the shared repeat count and resets it in place, so the repeat_count reference reads 1
 * again.
 */
#include "text/repeat_count.h"

RepeatCountState repeat_count_state;

void reset_repeat_count()
{
    repeat_count_state = RepeatCountState{};
}
