// The document memory pool: one fixed 16 MiB arena from which every line
// record and every open file's buffer is taken, with exact-size accounting.
// Allocation and release are O(1); the whole pool can be reset in one step.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t pool_capacity = 16u * 1024u * 1024u;

// Largest block the pool hands out (counted bytes).
constexpr uint32_t pool_max_block = 65535u;

// Every block has room for at least its counted size plus this many bytes,
// so that a line record, whose header the pool counts as 6 bytes, can keep
// its real header (a 16-bit size and two pointers) on this machine. Blocks
// are aligned for any pointer or integer type.
constexpr uint32_t pool_block_slack = 18u;

// Claims the arena (first call) and makes it wholly free.
void pool_reset();
// Takes `size` counted bytes; nullptr when the pool cannot supply them.
void* pool_alloc(uint32_t size);
// Gives back a block taken with pool_alloc(size).
void pool_release(void* block, uint32_t size);
// Bytes free, as the pool counts them.
uint32_t pool_free_bytes();

// Line records are taken and given back with these. They behave exactly as
// pool_alloc and pool_release, but the pool keeps their bytes apart from
// the other blocks' so that the line store can check its books.
void* pool_alloc_line(uint32_t size);
void pool_release_line(void* block, uint32_t size);
// Counted bytes of line records currently taken.
uint32_t pool_line_bytes();
// Counted bytes of the other blocks (file buffers and the like) currently
// taken with pool_alloc.
uint32_t pool_other_bytes();

// Counted capacity in force (pool_capacity unless made smaller).
uint32_t pool_total_bytes();
// Makes the pool's counted capacity `bytes` (at most pool_capacity) from
// now on, without discarding anything; tests use it to make memory run out
// early. When more than that is already taken, nothing is free until enough
// is given back.
void pool_set_capacity(uint32_t bytes);
