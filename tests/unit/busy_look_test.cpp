// The pacing of a busy program's looks at the keyboard, on a clock that
// moves by a fixed cost per look: real looks about once a millisecond and
// never closer, the clock read a few times a millisecond however cheap a
// look is, and a look that becomes dearer slowing the pacing down at once.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/busy_look.h"

namespace {

int64_t clock_ns = 0;
long clock_reads = 0;

int64_t fake_now_us()
{
    ++clock_reads;
    return clock_ns / 1000;
}

// Looks that each cost look_ns of work, for duration_us; the clock times
// of the real looks.
std::vector<int64_t> busy_for(BusyLookPacer* pacer, int64_t look_ns, int64_t duration_us)
{
    std::vector<int64_t> real;
    const int64_t end = clock_ns + duration_us * 1000;
    while (clock_ns < end) {
        clock_ns += look_ns;
        if (busy_look_due(pacer, fake_now_us))
            real.push_back(clock_ns / 1000);
    }
    return real;
}

struct PaceCase {
    int64_t look_ns;      // the work between two looks
    int64_t most_gap_us;  // the longest time between two real looks
};

const PaceCase pace_cases[] = {
    {10, 1000 + 4 * busy_clock_interval_us},    // printing: a byte
    {2000, 1000 + 4 * busy_clock_interval_us},  // a line of a search
    {300000, 1200},                             // a paragraph: every fourth look
    {5000000, 5000},                            // each look takes longer than the interval
};

}  // namespace

TEST(BusyLook, RealLooksAboutOnceAMillisecondWithFewClockReadings)
{
    for (const PaceCase& c : pace_cases) {
        SCOPED_TRACE(c.look_ns);
        BusyLookPacer pacer;
        clock_ns = 1000000000;
        clock_reads = 0;
        const int64_t duration_us = 200000;
        std::vector<int64_t> real = busy_for(&pacer, c.look_ns, duration_us);
        ASSERT_GE(real.size(), 2u);
        for (size_t i = 1; i < real.size(); ++i) {
            EXPECT_GE(real[i] - real[i - 1], busy_look_interval_us);
            EXPECT_LE(real[i] - real[i - 1], c.most_gap_us);
        }
        // The clock every busy_clock_interval_us / 2 at the most, after the
        // doublings that adapt the pacing to the cost of a look.
        long most_reads = long(duration_us / (busy_clock_interval_us / 2)) + 32;
        EXPECT_LE(clock_reads, most_reads);
    }
}

TEST(BusyLook, FirstLookAfterAWaitReadsTheClock)
{
    BusyLookPacer pacer;
    clock_ns = 1000000000;
    busy_for(&pacer, 10, 5000);
    busy_look_rest(&pacer);
    // The program waited for a key for a while, then is busy again: its
    // first look is a real one.
    clock_ns += 3000000;
    clock_reads = 0;
    EXPECT_TRUE(busy_look_due(&pacer, fake_now_us));
    EXPECT_EQ(clock_reads, 1);
    EXPECT_EQ(pacer.looks_per_clock, 1u);
}

TEST(BusyLook, DearerLooksSlowThePacingDownAtOnce)
{
    BusyLookPacer pacer;
    clock_ns = 1000000000;
    busy_for(&pacer, 10, 50000);
    // Each look now costs a hundred times as much: one reading comes late,
    // after it the looks are paced as before.
    std::vector<int64_t> real = busy_for(&pacer, 1000, 100000);
    ASSERT_GE(real.size(), 3u);
    EXPECT_LE(real[0] - 1000000 - 50000, 4 * 100 * busy_clock_interval_us);
    for (size_t i = 2; i < real.size(); ++i)
        EXPECT_LE(real[i] - real[i - 1], 1000 + 4 * busy_clock_interval_us);
}
