// The memory pool: exact counting of the bytes asked for, exhaustion at the
// counted capacity, reuse of given-back blocks across sizes, the one-step
// reset, and the limit taken from the machine.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <vector>

#include "text/memory_pool.h"

namespace {

// The tests that fill the pool with small blocks do it at this capacity
// (the smallest record takes more than three times its count in storage,
// which over the whole limit would be gigabytes).
constexpr uint64_t filled_capacity = uint64_t(16) << 20;

void fresh_pool()
{
    pool_set_capacity(pool_capacity());
    pool_reset();
}

TEST(MemoryPool, CountsExactlyTheSizesAskedFor)
{
    fresh_pool();
    ASSERT_EQ(pool_free_bytes(), pool_capacity());
    const uint32_t sizes[] = {1, 7, 8, 9, 17, 262, 4096, 5000, pool_max_block};
    uint32_t taken = 0;
    std::vector<void*> blocks;
    for (uint32_t size : sizes) {
        void* block = pool_alloc(size);
        ASSERT_NE(block, nullptr) << size;
        EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % alignof(void*), 0u) << size;
        // The block holds its size plus the slack a line record's header needs.
        std::memset(block, 0xA5, size + pool_block_slack);
        taken += size;
        blocks.push_back(block);
        EXPECT_EQ(pool_free_bytes(), pool_capacity() - taken) << size;
    }
    EXPECT_EQ(pool_other_bytes(), taken);
    EXPECT_EQ(pool_line_bytes(), 0u);

    void* line = pool_alloc_line(10);
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(pool_line_bytes(), 10u);
    EXPECT_EQ(pool_other_bytes(), taken);
    pool_release_line(line, 10);
    EXPECT_EQ(pool_line_bytes(), 0u);

    for (size_t i = 0; i < blocks.size(); ++i)
        pool_release(blocks[i], sizes[i]);
    EXPECT_EQ(pool_free_bytes(), pool_capacity());
    EXPECT_EQ(pool_other_bytes(), 0u);
}

TEST(MemoryPool, RefusesBlocksLargerThanItsLargest)
{
    fresh_pool();
    EXPECT_EQ(pool_alloc(pool_max_block + 1), nullptr);
    EXPECT_EQ(pool_alloc(UINT32_MAX), nullptr);
    EXPECT_EQ(pool_free_bytes(), pool_capacity());
    pool_set_capacity(filled_capacity);
    EXPECT_EQ(pool_alloc(filled_capacity + 1), nullptr);
    EXPECT_EQ(pool_free_bytes(), filled_capacity);
}

// A whole 16 MiB capacity filled with the smallest line records (an empty
// line counts 7 bytes): exactly capacity / 7 of them fit, whatever the
// records really take in storage.
TEST(MemoryPool, FillsTheWholeCapacityWithTheSmallestRecords)
{
    fresh_pool();
    pool_set_capacity(filled_capacity);
    void* last = nullptr;
    size_t count = 0;
    for (void* block; (block = pool_alloc_line(7)) != nullptr; ++count)
        last = block;
    EXPECT_EQ(count, filled_capacity / 7);
    EXPECT_EQ(pool_free_bytes(), filled_capacity % 7);
    EXPECT_EQ(pool_alloc_line(7), nullptr);

    pool_release_line(last, 7);
    EXPECT_EQ(pool_free_bytes(), filled_capacity % 7 + 7);
    EXPECT_NE(pool_alloc_line(7), nullptr);
    EXPECT_EQ(pool_alloc_line(filled_capacity % 7 + 1), nullptr);
}

// The process's resident memory, in bytes.
uint64_t resident_bytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t size = 0, pages = 0;
    statm >> size >> pages;
    return pages * uint64_t(sysconf(_SC_PAGE_SIZE));
}

// The whole limit taken in the largest blocks. At a 4 GiB limit the count
// passes what 32 bits hold: a 32-bit count would wrap and hand out more
// than the limit, or show a full pool as empty. The pool touches no page
// of a block it hands out, so taking all of it costs next to no memory
// (under the address sanitizer, its shadow of an eighth of the blocks).
TEST(MemoryPool, CountsTheWholeLimitWithoutWrappingOrTouchingIt)
{
    fresh_pool();
    const uint64_t limit = pool_capacity();
    const uint64_t resident_before = resident_bytes();
    uint64_t taken = 0;
    while (pool_alloc(pool_max_block) != nullptr)
        taken += pool_max_block;
    EXPECT_LT(resident_bytes() - resident_before, limit / 4);
    ASSERT_EQ(taken, limit / pool_max_block * pool_max_block);
    EXPECT_EQ(pool_free_bytes(), limit - taken);
    const uint32_t rest = static_cast<uint32_t>(limit - taken);
    if (rest != 0) {
        ASSERT_NE(pool_alloc(rest), nullptr);
        taken += rest;
    }
    EXPECT_EQ(taken, limit);
    EXPECT_EQ(pool_free_bytes(), 0u);
    EXPECT_EQ(pool_other_bytes(), limit);
    EXPECT_EQ(pool_alloc(1), nullptr);
    pool_reset();
    EXPECT_EQ(pool_free_bytes(), limit);
}

// Half the machine's memory, at most 4 GiB; where the memory is not known,
// the 16 MiB the pool always had.
TEST(MemoryPool, TakesItsLimitFromTheMachinesMemory)
{
    constexpr uint64_t mib = uint64_t(1) << 20, gib = uint64_t(1) << 30;
    const struct {
        uint64_t machine, limit;
    } cases[] = {
        {0, 16 * mib},      {64 * mib, 32 * mib},   {1 * gib, 512 * mib}, {6 * gib, 3 * gib},
        {8 * gib, 4 * gib}, {8 * gib + 2, 4 * gib}, {24 * gib, 4 * gib},  {uint64_t(1) << 40, 4 * gib},
    };
    for (const auto& c : cases)
        EXPECT_EQ(pool_capacity_for_memory(c.machine), c.limit) << c.machine;
    EXPECT_LE(pool_capacity(), pool_capacity_ceiling);
    EXPECT_GE(pool_capacity(), uint64_t(pool_max_block));
}

// Blocks given back in one size serve other sizes: a pool filled with small
// records and emptied again holds as many large ones as a fresh pool.
TEST(MemoryPool, GivenBackBlocksServeOtherSizes)
{
    fresh_pool();
    pool_set_capacity(filled_capacity / 4);  // keeps the test quick
    const uint64_t total = pool_total_bytes();
    const uint32_t sizes[] = {7, 100, 262, 4000, 19};
    for (uint32_t size : sizes) {
        std::vector<void*> blocks;
        for (void* block; (block = pool_alloc(size)) != nullptr;) {
            std::memset(block, 0x5A, size + pool_block_slack);
            blocks.push_back(block);
        }
        EXPECT_EQ(blocks.size(), total / size) << size;
        for (void* block : blocks)
            pool_release(block, size);
        ASSERT_EQ(pool_free_bytes(), total) << size;
    }
}

// A large document's pages go back to the system when the pool is reset,
// so that memory follows the document in use and not the largest one ever
// read.
TEST(MemoryPool, ResetGivesTheStorageOfALargeDocumentBack)
{
    fresh_pool();
    constexpr uint32_t record = 1000;
    const uint64_t kept = uint64_t(16) << 20;  // the pool keeps these for small documents
    const uint64_t document = std::min(uint64_t(128) << 20, pool_capacity() / 2);
    if (document < 2 * kept)
        GTEST_SKIP() << "the limit leaves no room for a large document";
    for (uint64_t n = 0; n < document / record; ++n) {
        void* block = pool_alloc_line(record);
        ASSERT_NE(block, nullptr);
        std::memset(block, 'x', record + pool_block_slack);
    }
    const uint64_t resident_full = resident_bytes();
    pool_reset();
    EXPECT_GT(resident_full - resident_bytes(), (document - kept) / 2);
}

TEST(MemoryPool, ResetMakesEverythingFreeAtOnce)
{
    fresh_pool();
    for (int i = 0; i < 1000; ++i)
        ASSERT_NE(pool_alloc_line(100), nullptr);
    ASSERT_NE(pool_alloc(4000), nullptr);
    ASSERT_EQ(pool_free_bytes(), pool_capacity() - 100000 - 4000);
    pool_reset();
    EXPECT_EQ(pool_free_bytes(), pool_capacity());
    EXPECT_EQ(pool_line_bytes(), 0u);
    EXPECT_EQ(pool_other_bytes(), 0u);
}

// A capacity made small for a test: allocation fails at the counted limit,
// whatever the sizes, and a block given back can be taken again.
TEST(MemoryPool, SmallCapacityRunsOutAtTheCountedLimit)
{
    fresh_pool();
    pool_set_capacity(1000);
    EXPECT_EQ(pool_total_bytes(), 1000u);
    EXPECT_EQ(pool_free_bytes(), 1000u);
    void* a = pool_alloc(600);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(pool_alloc(401), nullptr);
    void* b = pool_alloc(400);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pool_free_bytes(), 0u);
    EXPECT_EQ(pool_alloc_line(7), nullptr);
    pool_release(b, 400);
    EXPECT_NE(pool_alloc_line(262), nullptr);

    // Made smaller than what is taken: nothing is free until enough is back.
    pool_set_capacity(500);
    EXPECT_EQ(pool_free_bytes(), 0u);
    EXPECT_EQ(pool_alloc(1), nullptr);
    pool_release(a, 600);
    EXPECT_EQ(pool_free_bytes(), 500u - 262u);

    pool_set_capacity(pool_capacity() + 5);
    EXPECT_EQ(pool_total_bytes(), pool_capacity());
}

}  // namespace
