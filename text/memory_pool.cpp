// The document memory pool.
//
// Counting and storage are kept apart. The pool counts exactly the sizes it
// is asked for against its capacity of 16 MiB, so the free-byte count is the
// one the status line and the line store reason about. Physically each block
// is rounded up to a multiple of 8 after adding pool_block_slack, so that a
// line record keeps its natural header. The storage is one reserved stretch
// of address space, larger than the capacity by the worst rounding ratio and
// more; pages are only touched as blocks are first handed out.
//
// Blocks come from per-size free lists, or else from a bump region. A block
// given back goes onto the free list of the size it is given back with. When
// the bump region is used up and a size's list is empty, a block from the
// next larger list that has one is used instead (it later returns to the
// smaller size's list, which wastes its tail but stays correct). Every step
// is O(1) except that last fallback, which looks at a bounded number of
// lists. Should storage still run out before the count does (possible only
// after the pool has been filled several times over with records of ever
// different sizes), the request fails like any request on an exhausted pool.
// Resetting forgets every block at once.
#include "text/memory_pool.h"

#include <sys/mman.h>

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

namespace {

constexpr uint32_t granule = 8;
constexpr uint32_t class_count = (pool_max_block + pool_block_slack + granule - 1) / granule + 1;

// An empty line record counts 7 bytes and takes 32 in storage. The
// reservation leaves room for the whole capacity in the smallest records
// several times over; address space only, pages are touched as they are used.
// Where the system will not reserve that much, less is taken.
constexpr size_t reserve_factors[] = {16, 8, 4};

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
    uint32_t capacity = pool_capacity;
    uint32_t used = 0;       // counted bytes taken
    uint32_t line_used = 0;  // of which line records
};
PoolState pool;

unsigned char*& arena = pool.arena;
size_t& reserve_bytes = pool.reserve_bytes;
size_t& bump = pool.bump;
FreeBlock* (&free_heads)[class_count] = pool.free_heads;
uint32_t& highest_class = pool.highest_class;
uint32_t& capacity = pool.capacity;
uint32_t& used = pool.used;
uint32_t& line_used = pool.line_used;

inline uint32_t class_of(uint32_t size)
{
    return (size + pool_block_slack + granule - 1) / granule;
}

void claim_arena()
{
    for (size_t factor : reserve_factors) {
        const size_t bytes = size_t(pool_capacity) * factor;
        void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p != MAP_FAILED) {
            arena = static_cast<unsigned char*>(p);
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
    if (arena == nullptr || size > pool_max_block || size > capacity || used > capacity - size)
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

void pool_reset()
{
    if (arena == nullptr)
        claim_arena();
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

uint32_t pool_free_bytes()
{
    return used >= capacity ? 0 : capacity - used;
}

uint32_t pool_line_bytes()
{
    return line_used;
}

uint32_t pool_other_bytes()
{
    return used - line_used;
}

uint32_t pool_total_bytes()
{
    return capacity;
}

void pool_set_capacity(uint32_t bytes)
{
    capacity = bytes < pool_capacity ? bytes : pool_capacity;
}
