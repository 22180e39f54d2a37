// The document memory pool.
//
// Counting and storage are kept apart. The pool counts exactly the sizes it
// is asked for against its capacity, so the free-byte count is the one the
// status line and the line store reason about. Physically each block is
// rounded up to a multiple of 8 after adding pool_block_slack, so that a
// line record keeps its natural header. The storage is one stretch of
// address space reserved once, larger than the capacity by the worst
// rounding ratio and more; pages are only touched as blocks are first
// handed out, so the memory the program takes grows with the document and
// not with the limit.
//
// Blocks come from per-size free lists, or else from a bump region. A block
// given back goes onto the free list of the size it is given back with. When
// the bump region is used up and a size's list is empty, a block from the
// next larger list that has one is used instead (it later returns to the
// smaller size's list, which wastes its tail but stays correct). Every step
// is O(1) except that last fallback, which looks at a bounded number of
// lists. Should storage still run out before the count does (possible only
// after the pool has been filled several times over with records of ever
// different sizes, or where the system would reserve less than asked), the
// request fails like any request on an exhausted pool. Resetting forgets
// every block at once.
#include "text/memory_pool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
#define POOL_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define POOL_ASAN 1
#endif
#endif

#ifdef POOL_ASAN
#include <sanitizer/asan_interface.h>
#define POOL_POISON(p, n) ASAN_POISON_MEMORY_REGION((p), (n))
#define POOL_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION((p), (n))
#else
#define POOL_POISON(p, n) ((void)(p), (void)(n))
#define POOL_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

unsigned char* pool_arena_start = nullptr;

namespace {

constexpr uint32_t granule = pool_granule;
constexpr uint32_t class_count = (pool_max_block + pool_block_slack + granule - 1) / granule + 1;

// The limit the build sets, 0 where it leaves it to the machine.
#ifdef QUILLET_POOL_LIMIT
constexpr uint64_t built_limit = QUILLET_POOL_LIMIT;
#else
constexpr uint64_t built_limit = 0;
#endif
static_assert(built_limit <= pool_capacity_ceiling, "the pool's limit is at most pool_capacity_ceiling");

// Where the machine's memory cannot be read.
constexpr uint64_t fallback_limit = uint64_t(16) << 20;

// An empty line record counts 7 bytes and takes 32 in storage. The
// reservation leaves room for the whole capacity in the smallest records
// several times over; address space only, pages are touched as they are used.
// Where the system will not reserve that much, less is taken.
constexpr size_t reserve_factors[] = {16, 8, 4, 2, 1};

// After a reset, storage beyond this much is given back to the system, so
// that a large document once closed no longer holds memory; the first part
// stays, for the small documents and the tests that reset the pool often.
constexpr size_t kept_storage = size_t(16) << 20;

struct FreeBlock {
    FreeBlock* next;
};

// The address space reserved, once for the whole run (pool_reset hands
// all of it out afresh), and what is taken of it. pool_reset and
// pool_set_capacity put the second back to its start.
struct PoolState {
    unsigned char* arena = nullptr;
    size_t reserve_bytes = 0;
    size_t bump = 0;  // storage handed out from the bump region
    FreeBlock* free_heads[class_count] = {};
    uint32_t highest_class = 0;  // no free list above this one holds a block
    uint64_t limit = 0;          // pool_capacity(), 0 until the pool is first used
    uint64_t capacity = 0;       // counted capacity in force
    uint64_t used = 0;           // counted bytes taken
    uint64_t line_used = 0;      // of which line records
};
PoolState pool;

unsigned char*& arena = pool.arena;
size_t& reserve_bytes = pool.reserve_bytes;
size_t& bump = pool.bump;
FreeBlock* (&free_heads)[class_count] = pool.free_heads;
uint32_t& highest_class = pool.highest_class;
uint64_t& capacity = pool.capacity;
uint64_t& used = pool.used;
uint64_t& line_used = pool.line_used;

inline uint32_t class_of(uint32_t size)
{
    return (size + pool_block_slack + granule - 1) / granule;
}

uint64_t machine_memory()
{
    const long pages = sysconf(_SC_PHYS_PAGES);
    const long page_size = sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0)
        return 0;
    return uint64_t(pages) * uint64_t(page_size);
}

// Reads the limit once; the capacity starts at it.
void settle_limit()
{
    if (pool.limit != 0)
        return;
    pool.limit = built_limit != 0 ? built_limit : pool_capacity_for_memory(machine_memory());
    capacity = pool.limit;
}

void claim_arena()
{
    settle_limit();
    for (size_t factor : reserve_factors) {
        size_t bytes = size_t(pool.limit) * factor;
        if (bytes > pool_arena_most)
            bytes = pool_arena_most;
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            arena = static_cast<unsigned char*>(p);
            pool_arena_start = arena;
            reserve_bytes = bytes;
            return;
        }
    }
}

FreeBlock* pop(uint32_t c)
{
    FreeBlock* b = free_heads[c];
    POOL_UNPOISON(b, sizeof(FreeBlock));
    free_heads[c] = b->next;
    return b;
}

void* take(uint32_t size)
{
    if (arena == nullptr)
        claim_arena();
    if (arena == nullptr || size > pool_max_block || used + size > capacity)
        return nullptr;
    uint32_t c = class_of(size);
    void* block = nullptr;
    if (free_heads[c] != nullptr) {
        block = pop(c);
    } else if (bump + size_t(c) * granule <= reserve_bytes) {
        block = arena + bump;
        bump += size_t(c) * granule;
    } else {
        for (uint32_t k = c + 1; k <= highest_class; ++k) {
            if (free_heads[k] != nullptr) {
                block = pop(k);
                break;
            }
        }
        if (block == nullptr)
            return nullptr;
    }
    POOL_UNPOISON(block, size + pool_block_slack);
    used += size;
    return block;
}

void give_back(void* block, uint32_t size)
{
    uint32_t c = class_of(size);
    auto* b = static_cast<FreeBlock*>(block);
    b->next = free_heads[c];
    free_heads[c] = b;
    if (c > highest_class)
        highest_class = c;
    POOL_POISON(block, size_t(c) * granule);
    used -= size;
}

}  // namespace

uint64_t pool_capacity()
{
    settle_limit();
    return pool.limit;
}

uint64_t pool_capacity_for_memory(uint64_t machine_bytes)
{
    if (machine_bytes == 0)
        return fallback_limit;
    const uint64_t half = machine_bytes / 2;
    return half < pool_capacity_ceiling ? half : pool_capacity_ceiling;
}

void pool_reset()
{
    if (arena == nullptr)
        claim_arena();
    if (arena != nullptr && bump > kept_storage) {
        const size_t page = size_t(sysconf(_SC_PAGE_SIZE));
        const size_t from = (kept_storage + page - 1) / page * page;
        if (bump > from)
            madvise(arena + from, bump - from, MADV_DONTNEED);
    }
    if (arena != nullptr && bump > 0)
        POOL_POISON(arena, bump);
    bump = 0;
    std::memset(free_heads, 0, sizeof free_heads);
    highest_class = 0;
    used = 0;
    line_used = 0;
}

void* pool_alloc(uint32_t size)
{
    return take(size);
}

void pool_release(void* block, uint32_t size)
{
    if (block == nullptr)
        return;
    give_back(block, size);
}

void* pool_alloc_line(uint32_t size)
{
    void* block = take(size);
    if (block != nullptr)
        line_used += size;
    return block;
}

void pool_release_line(void* block, uint32_t size)
{
    if (block == nullptr)
        return;
    give_back(block, size);
    line_used -= size;
}

uint64_t pool_free_bytes()
{
    settle_limit();
    return used >= capacity ? 0 : capacity - used;
}

uint64_t pool_line_bytes()
{
    return line_used;
}

uint64_t pool_other_bytes()
{
    return used - line_used;
}

uint64_t pool_total_bytes()
{
    settle_limit();
    return capacity;
}

void pool_set_capacity(uint64_t bytes)
{
    settle_limit();
    capacity = bytes < pool.limit ? bytes : pool.limit;
}
