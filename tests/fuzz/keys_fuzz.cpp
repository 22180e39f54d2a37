// The terminal key decoder, fed any bytes at any times.
//
// Input: one byte of options, then the registered sequences, then steps.
//   options bit 0   bytes of 0x80 and above are Latin-1 (else UTF-8)
//   options bits 1-2  number of terminfo sequences registered first; each
//                   is a length byte (at most 15), that many bytes (an Esc
//                   is put in front), and the two DOS bytes it stands for
//   a step is two bytes: milliseconds since the last step (low 7 bits;
//   bit 7: the reader also found no byte waiting, a tick, before this
//   byte was read) and the byte that is read.
//
// Whatever arrives, the decoder must give well-formed DOS key bytes (an
// extended key is 0x00 and a scan code, a character beyond ASCII its whole
// UTF-8 form, never a C1 control, a surrogate or an overlong form, neither
// split between calls), its
// deadline must stay within the sequence timeouts, and once the input
// stops every pending byte must be settled when the deadline has passed.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/key_decoder.h"
#include "platform/unicode.h"
#include "tests/fuzz/fuzz_rule.h"

namespace {

// The bytes one call appended: whole keys only.
void check_keys(const std::vector<uint8_t>& out, size_t from)
{
    size_t i = from;
    while (i < out.size()) {
        if (out[i] == 0x00) {
            require(i + 1 < out.size(), "an extended key comes with its scan code");
            require(out[i + 1] != 0x00, "a scan code is never 0");
            i += 2;
        } else if (out[i] >= 0x80) {
            const Utf8Char c = utf8_decode(out.data() + i, out.size() - i);
            require(c.status == Utf8Status::valid, "a byte of 0x80 and above belongs to a whole UTF-8 character");
            require(c.code_point >= 0xA0, "a character beyond ASCII is no C1 control");
            i += static_cast<size_t>(c.length);
        } else {
            i += 1;
        }
    }
}

void check_deadline(const KeyDecoder& d, int64_t now)
{
    int left = key_decoder_deadline(&d, now);
    require(left >= -1 && left <= key_sequence_rest_timeout_ms, "the deadline stays within the timeouts");
    require((left == -1) == (d.pending_count == 0), "a deadline exactly while bytes are pending");
    require(d.pending_count >= 0 && d.pending_count <= static_cast<int>(sizeof d.pending),
            "the pending count fits the buffer");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    size_t at = 0;
    const uint8_t options = data[at++];
    key_decoder_clear_sequences();
    key_decoder_set_utf8(!(options & 1));
    int sequences = (options >> 1) & 3;
    for (int s = 0; s < sequences && at < size; s++) {
        size_t length = data[at++] & 15;
        if (at + length + 2 > size)
            break;
        std::string sequence = "\x1b";
        for (size_t i = 0; i < length; i++)
            sequence.push_back(data[at + i] == 0 ? '\x01' : static_cast<char>(data[at + i]));
        at += length;
        uint8_t dos0 = data[at++];
        uint8_t dos1 = data[at++];
        // A registered key stands for a real key: an extended one has a scan code.
        if (dos0 == 0 && dos1 == 0)
            dos1 = 1;
        key_decoder_add_sequence(sequence.c_str(), dos0, dos1);
    }

    KeyDecoder d;
    key_decoder_reset(&d);
    std::vector<uint8_t> out;
    int64_t now = 1000;
    for (; at + 1 < size; at += 2) {
        now += data[at] & 0x7F;
        if (data[at] & 0x80) {
            size_t from = out.size();
            key_decoder_tick(&d, now, &out);
            check_keys(out, from);
            check_deadline(d, now);
        }
        size_t from = out.size();
        key_decoder_feed(&d, data[at + 1], now, &out);
        check_keys(out, from);
        check_deadline(d, now);
    }
    // Nothing more arrives: by the deadline everything pending is settled.
    for (int i = 0; i < 3 && d.pending_count > 0; i++) {
        int left = key_decoder_deadline(&d, now);
        now += left;
        size_t from = out.size();
        key_decoder_tick(&d, now, &out);
        check_keys(out, from);
    }
    require(d.pending_count == 0, "pending bytes are settled once their time is up");
    key_decoder_clear_sequences();
    key_decoder_set_utf8(true);
    return 0;
}
