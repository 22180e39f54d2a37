// How often a busy program really looks at the keyboard. A program that
// prints, prepares a print job or searches asks for a key before every byte
// or line it handles, millions of times a second; a poll() for each would
// cost more than the work, and so would reading the clock for each. The
// pacer answers most looks from what the last real one found (nothing was
// waiting) and reads the clock only every so many looks, a number it keeps
// adapted so that the clock is read about every busy_clock_interval_us of
// work. A real look happens once busy_look_interval_us have gone by since
// the last one.
#pragma once
#include <cstdint>

// A key reaches a busy program within about this long.
constexpr int64_t busy_look_interval_us = 1000;
// How far apart the clock readings are meant to be: a twentieth of the
// look interval, so a real look is never much later than due.
constexpr int64_t busy_clock_interval_us = 50;
// The most looks answered between two clock readings (a look costing only
// a few nanoseconds still reads the clock several times a millisecond).
constexpr uint32_t busy_looks_per_clock_most = 1u << 16;

struct BusyLookPacer {
    int64_t last_look_us = 0;   // the clock at the last real look
    int64_t last_clock_us = 0;  // the clock at the last reading
    uint32_t looks_per_clock = 1;
    uint32_t looks_left = 0;  // looks still answered before the next reading
    // The program has waited for a key since the last reading, so the time
    // since then says nothing of the cost of a look.
    bool rested = true;

    bool operator==(const BusyLookPacer&) const = default;
};

// Whether this look of a busy program is to be a real one. now_us reads the
// monotonic clock in microseconds; it is called only every looks_per_clock
// looks. When the looks have become slower than expected, looks_per_clock
// shrinks in proportion at the next reading; it grows by doubling, one
// reading at a time. So a look that becomes k times dearer delays the next
// reading (and real look) once by at most about 4k x busy_clock_interval_us.
bool busy_look_due(BusyLookPacer* pacer, int64_t (*now_us)());
// The program waits for a key (it is no longer busy): the next look reads
// the clock.
void busy_look_rest(BusyLookPacer* pacer);
// For a back end's wait for input of timeout_ms (0: a look of a busy
// program, which may be answered at once; else a wait, after which the
// pacing starts afresh): true when no look is to be made. Inline, since it
// runs for every byte a busy program handles.
inline bool busy_look_skipped(BusyLookPacer* pacer, int timeout_ms, int64_t (*now_us)())
{
    if (timeout_ms != 0) {
        busy_look_rest(pacer);
        return false;
    }
    if (pacer->looks_left > 0) {
        --pacer->looks_left;
        return true;
    }
    return !busy_look_due(pacer, now_us);
}

// The monotonic clock in microseconds.
int64_t busy_clock_us();
