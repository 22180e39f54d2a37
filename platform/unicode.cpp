// UTF-8 by the Unicode standard's table of well-formed byte sequences, and
// the character properties by way of utf8proc (see unicode.h for why).
#include "platform/unicode.h"

#include <utf8proc.h>

#include <algorithm>
#include <array>
#include <cstring>

#include "platform/cp437.h"

namespace {

constexpr uint32_t surrogate_first = 0xD800;
constexpr uint32_t surrogate_last = 0xDFFF;
constexpr uint8_t ascii_limit = 0x80;
constexpr uint8_t ascii_delete = 0x7F;
constexpr uint8_t continuation_tag = 0x80;
constexpr uint8_t continuation_mask = 0xC0;
constexpr uint8_t payload_bits = 6;
constexpr uint8_t payload_mask = 0x3F;

// The well-formed sequences by their lead byte: the sequence's length and
// the range of its second byte. The narrowed second-byte ranges are what
// keep out overlong forms (after E0 and F0), surrogates (after ED) and
// values above 10FFFF (after F4); every later byte is 80 to BF. Bytes 80
// to C1 and F5 to FF lead nothing.
struct LeadBytes {
    uint8_t first;
    uint8_t last;
    uint8_t length;
    uint8_t second_low;
    uint8_t second_high;
};

constexpr LeadBytes lead_bytes[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF}, {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF}, {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

struct LeadRule {
    uint8_t length;  // 0: the byte leads no sequence
    uint8_t second_low;
    uint8_t second_high;
};

// lead_bytes spread over every byte value, so that decoding looks its lead
// byte up in one step.
constexpr std::array<LeadRule, 256> lead_rules = [] {
    std::array<LeadRule, 256> rules{};
    for (const LeadBytes& row : lead_bytes)
        for (int b = row.first; b <= row.last; ++b)
            rules[b] = {row.length, row.second_low, row.second_high};
    return rules;
}();

// The bits of the lead byte that carry the value: 0x1F, 0x0F or 0x07.
constexpr uint8_t lead_payload_mask(int length)
{
    return 0x7F >> length;
}

inline Utf8Char decode_at(const uint8_t* p, size_t size)
{
    if (size == 0)
        return {Utf8Status::incomplete, 0, 0};
    const uint8_t lead = p[0];
    if (lead < ascii_limit)
        return {Utf8Status::valid, 1, lead};
    const LeadRule& rule = lead_rules[lead];
    if (rule.length == 0)
        return {Utf8Status::invalid, 1, 0};
    if (size < 2)
        return {Utf8Status::incomplete, 1, 0};
    if (p[1] < rule.second_low || p[1] > rule.second_high)
        return {Utf8Status::invalid, 1, 0};
    uint32_t cp = uint32_t(lead & lead_payload_mask(rule.length)) << payload_bits | (p[1] & payload_mask);
    for (int i = 2; i < rule.length; ++i) {
        if (size <= size_t(i))
            return {Utf8Status::incomplete, i, 0};
        if ((p[i] & continuation_mask) != continuation_tag)
            return {Utf8Status::invalid, i, 0};
        cp = cp << payload_bits | (p[i] & payload_mask);
    }
    return {Utf8Status::valid, rule.length, cp};
}

// Bit 7 of every byte of a 64-bit word.
constexpr uint64_t high_bits = 0x8080808080808080ull;

inline uint64_t load_word(const uint8_t* p)
{
    uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

// The end of the run of ASCII bytes that starts at `at`: whole words at a
// time, four of them while they last, then byte by byte.
inline size_t skip_ascii(const uint8_t* bytes, size_t at, size_t size)
{
    constexpr size_t word = sizeof(uint64_t);
    while (size - at >= 4 * word) {
        const uint64_t any = load_word(bytes + at) | load_word(bytes + at + word) | load_word(bytes + at + 2 * word) |
                             load_word(bytes + at + 3 * word);
        if (any & high_bits)
            break;
        at += 4 * word;
    }
    while (size - at >= word && (load_word(bytes + at) & high_bits) == 0)
        at += word;
    while (at < size && bytes[at] < ascii_limit)
        ++at;
    return at;
}

// The whole-buffer check runs lead_bytes as an automaton. A state says what
// the next byte must be: anything (between characters), nothing (once
// broken), or a continuation byte in a given range, after which comes a
// given state. There are nine states, few enough to pack the moves of one
// byte from every state into one 64-bit word, six bits a state: the state
// is the shift that finds its move (a "shift automaton"). A step is then a
// load that depends on the byte only and a shift, with no branch on the
// length of a sequence. (A table with more states than fit would not
// compile: the builder would write past `expected`.)
constexpr int state_bits = 6;
constexpr uint64_t state_mask = (uint64_t(1) << state_bits) - 1;
constexpr int automaton_room = 64 / state_bits;
constexpr int between_index = 0;
constexpr int broken_index = 1;
constexpr uint8_t between_characters = between_index * state_bits;
constexpr uint8_t broken = broken_index * state_bits;

constexpr std::array<uint64_t, 256> automaton = [] {
    struct Expected {
        uint8_t low;
        uint8_t high;
        int then;
    };
    Expected expected[automaton_room]{};
    int next[automaton_room][256];
    for (auto& row : next)
        for (int& to : row)
            to = broken_index;
    int states = broken_index + 1;
    // still_to_come[k]: k more continuation bytes of any value.
    int still_to_come[utf8_max_length] = {between_index};
    for (int k = 1; k < utf8_max_length; ++k) {
        expected[states] = {continuation_tag, continuation_tag | payload_mask, still_to_come[k - 1]};
        still_to_come[k] = states++;
    }
    for (int b = 0; b < ascii_limit; ++b)
        next[between_index][b] = between_index;
    for (const LeadBytes& row : lead_bytes) {
        int after_lead = still_to_come[row.length - 1];
        if (row.second_low != continuation_tag || row.second_high != (continuation_tag | payload_mask)) {
            expected[states] = {row.second_low, row.second_high, still_to_come[row.length - 2]};
            after_lead = states++;
        }
        for (int b = row.first; b <= row.last; ++b)
            next[between_index][b] = after_lead;
    }
    for (int state = broken_index + 1; state < states; ++state)
        for (int b = expected[state].low; b <= expected[state].high; ++b)
            next[state][b] = expected[state].then;
    std::array<uint64_t, 256> packed{};
    for (int b = 0; b < 256; ++b)
        for (int state = 0; state < states; ++state)
            packed[b] |= uint64_t(next[state][b] * state_bits) << (state * state_bits);
    return packed;
}();

inline uint8_t step(uint8_t state, uint8_t byte)
{
    return uint8_t((automaton[byte] >> state) & state_mask);
}

// Room for a decomposition, which Unicode keeps to 18 code points.
constexpr int decomposition_room = 32;
// A full case folding is at most three code points.
constexpr int folding_room = 4;

// Unicode full case folding (one to three code points); the length, or 0.
int full_folding(uint32_t code_point, utf8proc_int32_t* out)
{
    utf8proc_ssize_t n =
        utf8proc_decompose_char(utf8proc_int32_t(code_point), out, folding_room, UTF8PROC_CASEFOLD, nullptr);
    return n > 0 && n <= folding_room ? int(n) : 0;
}

bool is_ascii_letter_or_digit(uint32_t c)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

}  // namespace

bool is_scalar_value(uint32_t code_point)
{
    return code_point <= max_code_point && (code_point < surrogate_first || code_point > surrogate_last);
}

Utf8Char utf8_decode(const uint8_t* bytes, size_t size)
{
    return decode_at(bytes, size);
}

int utf8_encode(uint32_t code_point, uint8_t* out)
{
    if (code_point < ascii_limit) {
        out[0] = uint8_t(code_point);
        return 1;
    }
    if (!is_scalar_value(code_point))
        return 0;
    // Lead byte tags by length: 110xxxxx, 1110xxxx, 11110xxx.
    static constexpr uint8_t lead_tag[] = {0, 0, 0xC0, 0xE0, 0xF0};
    const int length = code_point < 0x800 ? 2 : code_point < 0x10000 ? 3 : 4;
    for (int i = length - 1; i > 0; --i) {
        out[i] = uint8_t(continuation_tag | (code_point & payload_mask));
        code_point >>= payload_bits;
    }
    out[0] = uint8_t(lead_tag[length] | code_point);
    return length;
}

int utf8_append(std::string* out, uint32_t code_point)
{
    uint8_t bytes[utf8_max_length];
    const int n = utf8_encode(code_point, bytes);
    out->append(reinterpret_cast<const char*>(bytes), static_cast<size_t>(n));
    return n;
}

void utf8_check_start(Utf8Check* check)
{
    check->state = between_characters;
}

bool utf8_check_chunk(Utf8Check* check, const uint8_t* bytes, size_t size)
{
    // Runs of ASCII are skipped a word at a time; whatever else comes goes
    // through the automaton a stretch at a time, ASCII bytes in it
    // included, which costs less than leaving the automaton at every blank.
    constexpr size_t stretch = 32;
    uint8_t state = check->state;
    size_t at = 0;
    while (at < size && state != broken) {
        if (state == between_characters && bytes[at] < ascii_limit)
            at = skip_ascii(bytes, at, size);
        const size_t stop = std::min(size, at + stretch);
        for (; at < stop; ++at)
            state = step(state, bytes[at]);
    }
    check->state = state;
    return state != broken;
}

bool utf8_check_end(const Utf8Check* check)
{
    return check->state == between_characters;
}

bool utf8_valid(const uint8_t* bytes, size_t size)
{
    Utf8Check check;
    utf8_check_start(&check);
    return utf8_check_chunk(&check, bytes, size) && utf8_check_end(&check);
}

int display_width(uint32_t code_point)
{
    if (code_point < ascii_limit || !is_scalar_value(code_point))
        return 1;
    const utf8proc_category_t category = utf8proc_category(utf8proc_int32_t(code_point));
    // utf8proc counts controls and spacing marks as 0 (see unicode.h).
    if (category == UTF8PROC_CATEGORY_CC || category == UTF8PROC_CATEGORY_MC)
        return 1;
    return utf8proc_charwidth(utf8proc_int32_t(code_point));
}

bool is_lower(uint32_t code_point)
{
    if (code_point < ascii_limit)
        return code_point >= 'a' && code_point <= 'z';
    return is_scalar_value(code_point) && utf8proc_islower(utf8proc_int32_t(code_point));
}

bool is_upper(uint32_t code_point)
{
    if (code_point < ascii_limit)
        return code_point >= 'A' && code_point <= 'Z';
    return is_scalar_value(code_point) && utf8proc_isupper(utf8proc_int32_t(code_point));
}

uint32_t fold_case(uint32_t code_point)
{
    if (code_point < ascii_limit)
        return code_point >= 'A' && code_point <= 'Z' ? code_point + ('a' - 'A') : code_point;
    if (!is_scalar_value(code_point))
        return code_point;
    // utf8proc has the full folding only. Where that is one code point it
    // is the simple folding as well.
    utf8proc_int32_t full[folding_room];
    const int n = full_folding(code_point, full);
    if (n == 1)
        return uint32_t(full[0]);
    // Where it is longer, the simple folding is the single code point with
    // the same full folding, which Unicode names for some capitals (capital
    // sharp s, Greek capitals with prosgegrammeni): their lower-case form.
    // Other characters (sharp s, dotted capital I, the ligatures) fold to
    // themselves. This gives Unicode 15.0's simple folding exactly; the
    // three pairs of lower-case letters that 15.1 folds together (U+1FD3
    // and U+0390, U+1FE3 and U+03B0, U+FB05 and U+FB06) it would leave
    // apart.
    const uint32_t lower = uint32_t(utf8proc_tolower(utf8proc_int32_t(code_point)));
    if (lower == code_point || n == 0)
        return code_point;
    utf8proc_int32_t lower_full[folding_room];
    if (full_folding(lower, lower_full) != n || !std::equal(full, full + n, lower_full))
        return code_point;
    return lower;
}

bool matches_either_case(uint32_t pattern, uint32_t text)
{
    return pattern == text || (is_lower(pattern) && fold_case(pattern) == fold_case(text));
}

bool is_letter_or_digit(uint32_t code_point)
{
    if (code_point < ascii_limit)
        return is_ascii_letter_or_digit(code_point);
    if (!is_scalar_value(code_point))
        return false;
    // Letters, marks, decimal digits.
    switch (utf8proc_category(utf8proc_int32_t(code_point))) {
    case UTF8PROC_CATEGORY_LU:
    case UTF8PROC_CATEGORY_LL:
    case UTF8PROC_CATEGORY_LT:
    case UTF8PROC_CATEGORY_LM:
    case UTF8PROC_CATEGORY_LO:
    case UTF8PROC_CATEGORY_MN:
    case UTF8PROC_CATEGORY_MC:
    case UTF8PROC_CATEGORY_ME:
    case UTF8PROC_CATEGORY_ND: return true;
    default: return false;
    }
}

uint8_t cp437_printer_byte(uint32_t code_point)
{
    if (code_point < ascii_limit)
        return uint8_t(code_point);
    const int code = cp437_from_unicode(code_point);
    return code >= 0 ? uint8_t(code) : uint8_t('?');
}

char ascii_stand_in(uint32_t code_point)
{
    if (code_point < ascii_limit)
        return char(code_point);
    if (!is_scalar_value(code_point))
        return '?';
    // Decomposed, with the marks dropped and dashes, spaces and single
    // quotes lumped into their ASCII forms: usable when one ASCII
    // character remains.
    utf8proc_int32_t parts[decomposition_room];
    const auto options = utf8proc_option_t(UTF8PROC_DECOMPOSE | UTF8PROC_COMPAT | UTF8PROC_STRIPMARK | UTF8PROC_LUMP);
    const utf8proc_ssize_t n =
        utf8proc_decompose_char(utf8proc_int32_t(code_point), parts, decomposition_room, options, nullptr);
    if (n == 1 && parts[0] >= ' ' && parts[0] < ascii_delete)
        return char(parts[0]);
    const int code = cp437_from_unicode(code_point);
    if (code >= 0)
        return cp437_ascii[code];
    // The double quotes, which utf8proc does not lump.
    const utf8proc_category_t category = utf8proc_category(utf8proc_int32_t(code_point));
    if (category == UTF8PROC_CATEGORY_PI || category == UTF8PROC_CATEGORY_PF)
        return '"';
    return '?';
}
