// UTF-8 decoding, encoding and the whole-buffer check, fed any bytes.
//
// Input: the bytes themselves.
//
// Walking the input character by character, every valid character must
// encode back to its own bytes, an invalid start must be skipped by 1 to 3
// bytes, and only the end of the input may leave a character incomplete;
// decoding any shorter window of the same bytes must agree with that. The
// whole-buffer check must say what the walk says, in one piece, split in
// two at every point and fed one byte at a time. Every buffer handed over
// is a heap copy of exactly its size, so that a read beyond it is caught by
// AddressSanitizer. The code points met, and the input read as 32-bit
// values, must also keep the rules of the character properties.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/cp437.h"
#include "platform/unicode.h"
#include "tests/fuzz/fuzz_rule.h"

namespace {

// A heap block of exactly `size` bytes holding bytes[0, size).
std::unique_ptr<uint8_t[]> exact_copy(const uint8_t* bytes, size_t size)
{
    std::unique_ptr<uint8_t[]> copy(new uint8_t[size == 0 ? 1 : size]);
    if (size > 0)
        std::memcpy(copy.get(), bytes, size);
    return copy;
}

Utf8Char decode_exactly(const uint8_t* bytes, size_t size)
{
    std::unique_ptr<uint8_t[]> copy = exact_copy(bytes, size);
    // An empty buffer is passed as a pointer to nothing readable.
    return utf8_decode(size == 0 ? nullptr : copy.get(), size);
}

// A byte that can start no character: not ASCII, not a lead byte.
bool leads_nothing(uint8_t b)
{
    return b >= 0x80 && (b < 0xC2 || b > 0xF4);
}

// A shorter window onto the same bytes must give the same answer once it
// holds the byte that settles it (the last byte of a character, the byte
// that breaks a sequence), and be incomplete before.
void check_windows(const uint8_t* at, size_t left, const Utf8Char& whole)
{
    size_t settled = left + 1;
    if (whole.status == Utf8Status::valid)
        settled = static_cast<size_t>(whole.length);
    else if (whole.status == Utf8Status::invalid)
        settled = leads_nothing(at[0]) ? 1 : static_cast<size_t>(whole.length) + 1;
    for (size_t w = 0; w < left && w <= static_cast<size_t>(utf8_max_length); w++) {
        Utf8Char part = decode_exactly(at, w);
        if (w >= settled)
            require(part.status == whole.status && part.length == whole.length &&
                        (part.status != Utf8Status::valid || part.code_point == whole.code_point),
                    "a window that holds the settling byte gives the same answer");
        else
            require(part.status == Utf8Status::incomplete && static_cast<size_t>(part.length) == w,
                    "a window that ends before the settling byte is incomplete");
    }
}

// The rules every character property keeps, for any value.
void check_properties(uint32_t cp)
{
    int width = display_width(cp);
    require(width >= 0 && width <= 2, "a width is 0, 1 or 2");
    uint32_t folded = fold_case(cp);
    require(fold_case(folded) == folded, "folding twice is folding once");
    require(is_scalar_value(folded) == is_scalar_value(cp), "folding gives a character for a character");
    require(!(is_lower(cp) && is_upper(cp)), "no character is of both cases");
    require(matches_either_case(cp, cp), "a character matches itself");
    char stand_in = ascii_stand_in(cp);
    if (cp < 0x80)
        require(static_cast<uint32_t>(static_cast<unsigned char>(stand_in)) == cp, "ASCII stands for itself");
    else
        require(stand_in >= 0x20 && stand_in < 0x7F, "a stand-in is printable ASCII");
    uint8_t printed = cp437_printer_byte(cp);
    if (cp < 0x80)
        require(printed == cp, "ASCII goes to the printer as it is");
    else
        require(printed == '?' || (printed >= 0x80 && cp437_unicode[printed] == cp),
                "a printer byte is the code page 437 code of the character, or '?'");
    uint8_t out[utf8_max_length];
    int n = utf8_encode(cp, out);
    require((n > 0) == is_scalar_value(cp), "exactly the scalar values encode");
    if (n > 0) {
        Utf8Char back = decode_exactly(out, static_cast<size_t>(n));
        require(back.status == Utf8Status::valid && back.length == n && back.code_point == cp,
                "an encoded character decodes back");
    }
}

bool check_in_two(const uint8_t* data, size_t size, size_t split)
{
    std::unique_ptr<uint8_t[]> first = exact_copy(data, split);
    std::unique_ptr<uint8_t[]> second = exact_copy(data + split, size - split);
    Utf8Check check;
    utf8_check_start(&check);
    utf8_check_chunk(&check, first.get(), split);
    utf8_check_chunk(&check, second.get(), size - split);
    return utf8_check_end(&check);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<uint8_t[]> input = exact_copy(data, size);
    const uint8_t* bytes = input.get();

    // Character by character.
    bool all_valid = true;
    std::vector<uint8_t> again;
    size_t at = 0;
    while (at < size) {
        const size_t left = size - at;
        Utf8Char c = utf8_decode(bytes + at, left);
        check_windows(bytes + at, left, c);
        if (c.status == Utf8Status::valid) {
            require(c.length >= 1 && c.length <= utf8_max_length && static_cast<size_t>(c.length) <= left,
                    "a character is 1 to 4 bytes of the buffer");
            require(is_scalar_value(c.code_point), "a character is a scalar value");
            uint8_t out[utf8_max_length];
            int n = utf8_encode(c.code_point, out);
            require(n == c.length && std::memcmp(out, bytes + at, static_cast<size_t>(n)) == 0,
                    "a decoded character encodes to its own bytes");
            again.insert(again.end(), out, out + n);
            check_properties(c.code_point);
        } else if (c.status == Utf8Status::invalid) {
            require(c.length >= 1 && c.length < utf8_max_length && static_cast<size_t>(c.length) <= left,
                    "an invalid start is skipped by 1 to 3 bytes");
            all_valid = false;
        } else {
            require(c.length >= 1 && static_cast<size_t>(c.length) == left && c.length < utf8_max_length,
                    "only the end of the buffer leaves a character incomplete");
            all_valid = false;
            break;
        }
        at += static_cast<size_t>(c.length);
    }
    if (all_valid)
        require(again.size() == size && std::equal(again.begin(), again.end(), bytes),
                "valid input decoded and encoded again is the same bytes");

    // The whole-buffer check, in one piece and in pieces.
    const bool valid = utf8_valid(size == 0 ? nullptr : bytes, size);
    require(valid == all_valid, "the whole-buffer check agrees with decoding");
    for (size_t split = 0; split <= size; split++)
        require(check_in_two(bytes, size, split) == valid, "a check split in two agrees with the whole");
    Utf8Check check;
    utf8_check_start(&check);
    for (size_t i = 0; i < size; i++) {
        std::unique_ptr<uint8_t[]> one = exact_copy(bytes + i, 1);
        utf8_check_chunk(&check, one.get(), 1);
    }
    require(utf8_check_end(&check) == valid, "a check fed byte by byte agrees with the whole");

    // The input as 32-bit values, most of them beyond Unicode, and the same
    // values brought into its range.
    for (size_t i = 0; i + 4 <= size; i += 4) {
        uint32_t v;
        std::memcpy(&v, bytes + i, sizeof v);
        check_properties(v);
        check_properties(v % (max_code_point + 1));
    }
    return 0;
}
