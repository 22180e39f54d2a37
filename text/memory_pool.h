// The document memory pool: one fixed 16 MiB arena from which every line
// record and every open file's buffer is taken, with exact-size accounting.
// Allocation and release are O(1); the whole pool can be reset in one step.
#pragma once
#include <cstddef>
#include <cstdint>

constexpr uint32_t pool_capacity = 16u * 1024u * 1024u;

// Claims the arena (first call) and makes it wholly free.
void pool_reset();
// Takes `size` counted bytes; nullptr when the pool cannot supply them.
void* pool_alloc(uint32_t size);
// Gives back a block taken with pool_alloc(size).
void pool_release(void* block, uint32_t size);
// Bytes free, as the pool counts them.
uint32_t pool_free_bytes();
