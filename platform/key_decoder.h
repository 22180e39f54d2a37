// Turns the bytes a terminal sends into the key bytes DOS would deliver.
// Pure: no I/O. It is fed bytes with the time they arrived and emits DOS
// key bytes; an incomplete escape sequence is completed by more bytes or
// flushed as plain keys once enough time has passed (so a lone Esc is Esc).
#pragma once
#include <cstdint>
#include <vector>

struct KeyDecoder {
    uint8_t pending[32];
    int pending_count;
    int64_t pending_since_ms;   // arrival time of the first pending byte
};

// How long an incomplete sequence may wait for the rest of its bytes.
constexpr int key_sequence_timeout_ms = 25;

void key_decoder_reset(KeyDecoder* d);
// Feeds one byte that arrived at now_ms; appends any complete keys to out.
void key_decoder_feed(KeyDecoder* d, uint8_t byte, int64_t now_ms, std::vector<uint8_t>* out);
// Called when no byte arrived; flushes a pending sequence that timed out.
void key_decoder_tick(KeyDecoder* d, int64_t now_ms, std::vector<uint8_t>* out);
// Milliseconds until a pending sequence times out, or -1 when none pends.
int key_decoder_deadline(const KeyDecoder* d, int64_t now_ms);
// Registers terminfo strings for keys (optional; the common xterm, vt220,
// screen and Linux-console forms are built in). dos_bytes is the 1- or
// 2-byte DOS form the sequence stands for.
void key_decoder_add_sequence(const char* sequence, uint8_t dos0, uint8_t dos1);
