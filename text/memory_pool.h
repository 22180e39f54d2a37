// The document memory pool: one arena from which every line record and
// every open file's buffer is taken, with exact-size accounting against a
// counted capacity. Allocation and release are O(1); the whole pool can be
// reset in one step.
#pragma once
#include <cstddef>
#include <cstdint>

// The largest counted capacity the pool is ever given, whatever the build
// and the machine: 4 GiB. Counts of bytes are 64-bit because of it, and a
// document of empty lines filling it has line numbers of 9 digits.
constexpr uint64_t pool_capacity_ceiling = uint64_t(4) << 30;

// The pool's limit for this run, set when the program is built
// (QUILLET_POOL_LIMIT) or else the smaller of half the machine's memory,
// read when the pool is first used, and pool_capacity_ceiling.
uint64_t pool_capacity();

// The limit the pool takes on a machine with `machine_bytes` of memory when
// the build leaves it open: half of it, at most pool_capacity_ceiling; 16 MiB
// where the memory cannot be read (0).
uint64_t pool_capacity_for_memory(uint64_t machine_bytes);

// Largest block the pool hands out (counted bytes).
constexpr uint32_t pool_max_block = 65535u;

// Every block has room for at least its counted size plus this many bytes,
// so that a line record, whose header the pool counts as 6 bytes, can keep
// its real header (a 16-bit size, its form and two 32-bit links) on this
// machine. Blocks are aligned for any pointer or integer type, on
// pool_granule bytes.
constexpr uint32_t pool_block_slack = 6u;
constexpr uint32_t pool_granule = 8u;
// The whole arena lies within this many bytes of its start, so that a
// block's place in it, counted in granules, fits in 32 bits: the links
// between line records are such places (text/line_store.h).
constexpr uint64_t pool_arena_most = uint64_t(pool_granule) << 32;
// The start of the arena, once claimed (pool_reset); it never moves.
extern unsigned char* pool_arena_start;

// Claims the arena (first call) and makes it wholly free.
void pool_reset();
// Takes `size` counted bytes; nullptr when the pool cannot supply them.
void* pool_alloc(uint32_t size);
// Gives back a block taken with pool_alloc(size).
void pool_release(void* block, uint32_t size);
// Bytes free, as the pool counts them.
uint64_t pool_free_bytes();

// Line records are taken and given back with these. They behave exactly as
// pool_alloc and pool_release, but the pool keeps their bytes apart from
// the other blocks' so that the line store can check its books.
void* pool_alloc_line(uint32_t size);
void pool_release_line(void* block, uint32_t size);
// Counted bytes of line records currently taken.
uint64_t pool_line_bytes();
// Counted bytes of the other blocks (file buffers and the like) currently
// taken with pool_alloc.
uint64_t pool_other_bytes();

// Counted capacity in force (pool_capacity() unless made smaller).
uint64_t pool_total_bytes();
// Makes the pool's counted capacity `bytes` (at most pool_capacity()) from
// now on, without discarding anything; tests use it to make memory run out
// early. When more than that is already taken, nothing is free until enough
// is given back.
void pool_set_capacity(uint64_t bytes);
