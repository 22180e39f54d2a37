/*
 * Spends one clock reading on a batch of looks and sizes the next batch from how long the last one
 * took; a rest discards that measurement.
 */
#include "platform/busy_look.h"

#include <time.h>

bool busy_look_due(BusyLookPacer* pacer, int64_t (*now_us)())
{
    if (pacer->looks_left > 0) {
        --pacer->looks_left;
        return false;
    }
    const int64_t now = now_us();
    if (pacer->rested) {
        pacer->rested = false;
        pacer->looks_per_clock = 1;
    } else {
        const int64_t spent = now - pacer->last_clock_us;
        if (spent > 2 * busy_clock_interval_us) {
            // Scaled down at once: a look has become dearer.
            int64_t fewer = int64_t(pacer->looks_per_clock) * busy_clock_interval_us / spent;
            // 64 looks that took 400 us become 64 * 50 / 400 = 8; the floor of 1 keeps the
            // unsigned subtraction below from wrapping.
            pacer->looks_per_clock = fewer > 1 ? uint32_t(fewer) : 1;
        } else if (2 * spent < busy_clock_interval_us && pacer->looks_per_clock < busy_looks_per_clock_most) {
            // Between 25 and 100 us the count stays put, so small variations do not move it.
            pacer->looks_per_clock *= 2;
        }
    }
    pacer->last_clock_us = now;
    pacer->looks_left = pacer->looks_per_clock - 1;
    if (now - pacer->last_look_us < busy_look_interval_us)
        return false;
    pacer->last_look_us = now;
    return true;
}

void busy_look_rest(BusyLookPacer* pacer)
{
    pacer->looks_left = 0;
    pacer->rested = true;
}

int64_t busy_clock_us()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t(ts.tv_sec) * 1000000 + ts.tv_nsec / 1000;
}
