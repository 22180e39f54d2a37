// Turns the bytes a terminal sends into the key bytes DOS would deliver.
// Pure: no I/O. It is fed bytes with the time they were read and emits DOS
// key bytes; an incomplete escape sequence is completed by more bytes or
// flushed as plain keys once enough time has passed with no byte waiting
// (so a lone Esc is Esc).
//
// Only the reader can tell "no byte has come" from "nobody looked": a busy
// program may leave the rest of a sequence waiting unread for as long as it
// likes. So time alone never ends a sequence: feeding a byte, however late,
// continues what is pending, and a sequence is given up only when the reader
// reports with key_decoder_tick that it found no byte waiting.
#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

struct KeyDecoder {
    uint8_t pending[32];
    int pending_count;
    int64_t pending_since_ms;  // when the first pending byte was read
    int64_t last_byte_ms;      // when the latest pending byte was read
    bool overflowed;           // a sequence too long for `pending` is being skipped
    // Answers of the terminal to the back end's queries, which are never
    // keys: set when one has been decoded, cleared by the back end.
    bool keyboard_flags_reported;     // Esc [ ? flags u: the progressive keyboard form is there
    bool device_attributes_reported;  // Esc [ ? ... c: the answer to the primary device attributes
};

// How long an incomplete sequence may wait for the rest of its bytes.
constexpr int key_sequence_timeout_ms = 25;
// Once a sequence has begun (Esc and at least one more byte, or the first
// byte of a UTF-8 character), how long the next byte may take before the
// sequence is given up.
constexpr int key_sequence_rest_timeout_ms = 100;

void key_decoder_reset(KeyDecoder* d);
// Feeds one byte read at now_ms; appends any complete keys to out. A byte
// never makes a pending sequence time out: it continues it.
void key_decoder_feed(KeyDecoder* d, uint8_t byte, int64_t now_ms, std::vector<uint8_t>* out);
// Called when the reader found no byte waiting at now_ms; flushes a pending
// sequence whose time is up.
void key_decoder_tick(KeyDecoder* d, int64_t now_ms, std::vector<uint8_t>* out);
// Milliseconds until a pending sequence may time out (at a tick), or -1 when
// none pends.
int key_decoder_deadline(const KeyDecoder* d, int64_t now_ms);
// Registers terminfo strings for keys (optional; the common xterm, vt220,
// screen and Linux-console forms are built in). dos_bytes is the 1- or
// 2-byte DOS form the sequence stands for: dos0 0x00 means the pair
// 0x00, dos1 (an extended key); any other dos0 is that single byte, which
// must be ASCII (a byte of 0x80 and above would have to start a UTF-8
// character). Sequences must start with Esc; a later registration of the
// same sequence replaces the earlier one. Others are ignored.
void key_decoder_add_sequence(const char* sequence, uint8_t dos0, uint8_t dos1);
// Forgets every registered sequence (the built-in forms stay).
void key_decoder_clear_sequences();
// Whether bytes of 0x80 and above arrive as UTF-8 (the default) or as
// single Latin-1 characters. Either way a character beyond ASCII is
// emitted as its UTF-8 bytes.
void key_decoder_set_utf8(bool utf8);

// The Linux console sends the same bytes for Ctrl-Up as for Up, and for
// Shift-F9 as for F9; only the console itself knows which modifiers were
// held (the TIOCLINUX shift-state request, which the back end makes when
// the keys came from the console). Given that state, turns the extended
// keys of keys[from...] into their Ctrl forms (arrows, Home, End, PgUp,
// PgDn) and Shift forms (F1-F10).
constexpr uint8_t console_shift_held = 1 << 0;  // KG_SHIFT
constexpr uint8_t console_ctrl_held = 1 << 2;   // KG_CTRL
void key_decoder_apply_console_modifiers(uint8_t shift_state, std::vector<uint8_t>* keys, size_t from);
// No sequences registered and UTF-8 input, as before a back end set the
// decoder up. Part of the back end's installation, so reset_program_state
// leaves it alone.
void reset_key_decoder_setup();
