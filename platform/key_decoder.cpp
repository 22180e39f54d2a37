// Terminal input to DOS key bytes.
//
// Plain characters pass through (Backspace 0x7F becomes 0x08). Escape
// sequences of xterm, vt220, rxvt, screen, tmux and the Linux console, and
// any sequences registered from terminfo, become the 0x00 + scan code pairs
// the PC keyboard BIOS gives for the same keys. Esc followed at once by a
// letter or digit is the Alt key of that character. Sequences that mean
// nothing here are swallowed whole so their bytes never turn into text.
// A character beyond ASCII comes out as its UTF-8 bytes, whether it came
// as UTF-8 or, from a terminal that sends Latin-1, as one byte: so a byte
// of 0x80 and above in the output always belongs to a whole UTF-8
// character (apart from the scan code after a 0x00), and next_key makes
// the character's key of it. Broken UTF-8 and the C1 controls (U+0080 to
// U+009F, which no keyboard types) are dropped.
#include "platform/key_decoder.h"

#include <cstring>
#include <string>

#include "platform/unicode.h"

namespace {

constexpr uint8_t esc = 0x1B;

struct RegisteredSequence {
    std::string bytes;
    uint8_t dos0;
    uint8_t dos1;
};

// What the back end told the decoder about its terminal: the sequences
// its terminfo entry names, and how bytes of 0x80 and above arrive.
struct DecoderSetup {
    std::vector<RegisteredSequence> registered;
    bool utf8_input = true;
};
DecoderSetup decoder_setup;

std::vector<RegisteredSequence>& registered = decoder_setup.registered;
bool& utf8_input = decoder_setup.utf8_input;

// Keys that escape sequences name.
enum NamedKey {
    k_up,
    k_down,
    k_right,
    k_left,
    k_home,
    k_end,
    k_pgup,
    k_pgdn,
    k_ins,
    k_del,
    k_f1,
    k_f2,
    k_f3,
    k_f4,
    k_f5,
    k_f6,
    k_f7,
    k_f8,
    k_f9,
    k_f10,
    k_f11,
    k_f12,
    k_backtab,
    k_count
};

// PC keyboard scan codes by key: plain, with Shift, with Ctrl, with Alt.
constexpr uint8_t key_scans[k_count][4] = {
    {0x48, 0x48, 0x8D, 0x98},  // Up
    {0x50, 0x50, 0x91, 0xA0},  // Down
    {0x4D, 0x4D, 0x74, 0x9D},  // Right
    {0x4B, 0x4B, 0x73, 0x9B},  // Left
    {0x47, 0x47, 0x77, 0x97},  // Home
    {0x4F, 0x4F, 0x75, 0x9F},  // End
    {0x49, 0x49, 0x84, 0x99},  // PgUp
    {0x51, 0x51, 0x76, 0xA1},  // PgDn
    {0x52, 0x52, 0x92, 0xA2},  // Ins
    {0x53, 0x53, 0x93, 0xA3},  // Del
    {0x3B, 0x54, 0x5E, 0x68},  // F1
    {0x3C, 0x55, 0x5F, 0x69},  // F2
    {0x3D, 0x56, 0x60, 0x6A},  // F3
    {0x3E, 0x57, 0x61, 0x6B},  // F4
    {0x3F, 0x58, 0x62, 0x6C},  // F5
    {0x40, 0x59, 0x63, 0x6D},  // F6
    {0x41, 0x5A, 0x64, 0x6E},  // F7
    {0x42, 0x5B, 0x65, 0x6F},  // F8
    {0x43, 0x5C, 0x66, 0x70},  // F9
    {0x44, 0x5D, 0x67, 0x71},  // F10
    {0x85, 0x87, 0x89, 0x8B},  // F11
    {0x86, 0x88, 0x8A, 0x8C},  // F12
    {0x0F, 0x0F, 0x94, 0xA5},  // Shift-Tab
};

// Scan code of the key that gives this character, for Alt combinations;
// 0 when there is no Alt form.
uint8_t alt_scan(uint8_t ch)
{
    static const char* const rows[] = {"qwertyuiop[]", "asdfghjkl;'`", "zxcvbnm,./"};
    static const uint8_t first_scan[] = {0x10, 0x1E, 0x2C};
    if (ch >= 'A' && ch <= 'Z')
        ch = uint8_t(ch - 'A' + 'a');
    for (int r = 0; r < 3; ++r) {
        const char* p = std::strchr(rows[r], ch);
        if (ch != 0 && p)
            return uint8_t(first_scan[r] + (p - rows[r]));
    }
    if (ch == '\\')
        return 0x2B;
    if (ch >= '1' && ch <= '9')
        return uint8_t(0x78 + (ch - '1'));
    if (ch == '0')
        return 0x81;
    if (ch == '-')
        return 0x82;
    if (ch == '=')
        return 0x83;
    return 0;
}

void emit_byte(std::vector<uint8_t>* out, uint8_t b)
{
    out->push_back(b);
}

void emit_extended(std::vector<uint8_t>* out, uint8_t scan)
{
    out->push_back(0x00);
    out->push_back(scan);
}

// xterm modifier parameter: 1 + (1 Shift, 2 Alt, 4 Ctrl, 8 Meta).
void emit_key(std::vector<uint8_t>* out, NamedKey key, int modifier)
{
    int bits = modifier > 1 ? modifier - 1 : 0;
    int column = 0;
    if (bits & (2 | 8))
        column = 3;
    else if (bits & 4)
        column = 2;
    else if (bits & 1)
        column = 1;
    emit_extended(out, key_scans[key][column]);
}

void clear_pending(KeyDecoder* d)
{
    d->pending_count = 0;
    d->overflowed = false;
}

void start_pending(KeyDecoder* d, uint8_t b, int64_t now_ms)
{
    d->pending[0] = b;
    d->pending_count = 1;
    d->pending_since_ms = now_ms;
    d->last_byte_ms = now_ms;
    d->overflowed = false;
}

void append_pending(KeyDecoder* d, uint8_t b, int64_t now_ms)
{
    if (d->pending_count < int(sizeof d->pending))
        d->pending[d->pending_count++] = b;
    else
        d->overflowed = true;
    d->last_byte_ms = now_ms;
}

// A character beyond ASCII: its UTF-8 bytes, never a half of them.
void emit_code_point(std::vector<uint8_t>* out, uint32_t cp)
{
    if (cp < 0xA0)
        return;  // ASCII is emitted as its key; C1 controls are no keys
    uint8_t bytes[utf8_max_length];
    const int n = utf8_encode(cp, bytes);
    out->insert(out->end(), bytes, bytes + n);
}

// A byte that does not continue anything pending.
void start_byte(KeyDecoder* d, uint8_t b, int64_t now_ms, std::vector<uint8_t>* out)
{
    if (b == esc) {
        start_pending(d, b, now_ms);
    } else if (b >= 0x80) {
        if (!utf8_input)
            emit_code_point(out, b);
        else if (b >= 0xC2 && b <= 0xF4)
            start_pending(d, b, now_ms);
        // Stray continuation bytes and invalid leads are dropped.
    } else if (b == 0x7F) {
        emit_byte(out, 0x08);
    } else if (b == 0x00) {
        // Ctrl-@ (Ctrl-Space): the keyboard BIOS gives it as an extended key.
        emit_extended(out, 0x03);
    } else {
        emit_byte(out, b);
    }
}

// Numeric parameters of a sequence; false when it holds anything else
// (private markers, sub-parameters, intermediates).
bool parse_parameters(const uint8_t* p, int n, int* values, int* count)
{
    *count = 0;
    int value = -1;
    for (int i = 0; i < n; ++i) {
        uint8_t c = p[i];
        if (c >= '0' && c <= '9') {
            if (value < 0)
                value = 0;
            // Code points take up to seven digits; a longer number stops
            // growing while already too large for any key.
            if (value <= 10000000)
                value = value * 10 + (c - '0');
        } else if (c == ';') {
            if (*count < 4)
                values[(*count)++] = value;
            value = -1;
        } else {
            return false;
        }
    }
    if (n > 0 && *count < 4)
        values[(*count)++] = value;
    return true;
}

// The keys of "Esc [ number ~" by number. A row with a modifier of its own
// gives the key with that modifier whatever the sequence says; 0 takes the
// sequence's. Numbers missing here are swallowed.
struct TildeKey {
    int number;
    NamedKey key;
    int modifier;
};
constexpr TildeKey tilde_keys[] = {
    {1, k_home, 0},
    {7, k_home, 0},
    {2, k_ins, 0},
    {3, k_del, 0},
    {4, k_end, 0},
    {8, k_end, 0},
    {5, k_pgup, 0},
    {6, k_pgdn, 0},
    {11, k_f1, 0},
    {12, k_f2, 0},
    {13, k_f3, 0},
    {14, k_f4, 0},
    {15, k_f5, 0},
    {17, k_f6, 0},
    {18, k_f7, 0},
    {19, k_f8, 0},
    {20, k_f9, 0},
    {21, k_f10, 0},
    {23, k_f11, 0},
    {24, k_f12, 0},
    // F13..F20 (vt220 numbering): the Linux console sends them for
    // Shift-F1..Shift-F8. (rxvt counts differently; its terminfo entry
    // registers its own forms.)
    {25, k_f1, 2},
    {26, k_f2, 2},
    {28, k_f3, 2},
    {29, k_f4, 2},
    {31, k_f5, 2},
    {32, k_f6, 2},
    {33, k_f7, 2},
    {34, k_f8, 2},
};

// rxvt ends the tilde form with another byte for a modifier of its own:
// "Esc [ number ^" is Ctrl, "$" Shift and "@" Ctrl-Shift.
struct TildeFinal {
    uint8_t final;
    int modifier;
};
constexpr TildeFinal rxvt_tilde_finals[] = {{'^', 5}, {'$', 2}, {'@', 6}};

// Keys named by a final letter, shared by CSI and SS3 forms.
struct LetterKey {
    uint8_t final;
    NamedKey key;
};
constexpr LetterKey letter_keys[] = {
    {'A', k_up},  {'B', k_down}, {'C', k_right}, {'D', k_left}, {'H', k_home},
    {'F', k_end}, {'P', k_f1},   {'Q', k_f2},    {'R', k_f3},   {'S', k_f4},
};
// rxvt's arrows with a modifier, named by a lower-case final: Shift after
// "Esc [", Ctrl after "Esc O".
constexpr LetterKey rxvt_arrow_keys[] = {{'a', k_up}, {'b', k_down}, {'c', k_right}, {'d', k_left}};

// The numeric keypad in application mode: "Esc O" and a final for the
// character its key types.
struct KeypadFinal {
    uint8_t final;
    uint8_t character;
};
constexpr KeypadFinal keypad_finals[] = {
    {'M', 0x0D}, {'X', '='}, {'j', '*'}, {'k', '+'}, {'l', ','}, {'m', '-'}, {'n', '.'}, {'o', '/'}, {'p', '0'},
    {'q', '1'},  {'r', '2'}, {'s', '3'}, {'t', '4'}, {'u', '5'}, {'v', '6'}, {'w', '7'}, {'x', '8'}, {'y', '9'},
};

// The row of a table whose field `field` equals `value`, or nullptr.
template <typename Row, size_t N, typename Field, typename Value>
constexpr const Row* find_row(const Row (&rows)[N], Field Row::*field, Value value)
{
    for (const Row& row : rows)
        if (row.*field == value)
            return &row;
    return nullptr;
}

// Whether no two rows of a table have the same `field`: find_row takes the
// first, so a second row would never be reached.
template <typename Row, size_t N, typename Field> constexpr bool unique_rows(const Row (&rows)[N], Field Row::*field)
{
    for (size_t i = 0; i < N; ++i)
        for (size_t j = 0; j < i; ++j)
            if (rows[i].*field == rows[j].*field)
                return false;
    return true;
}
static_assert(unique_rows(tilde_keys, &TildeKey::number) && unique_rows(rxvt_tilde_finals, &TildeFinal::final) &&
              unique_rows(letter_keys, &LetterKey::final) && unique_rows(rxvt_arrow_keys, &LetterKey::final) &&
              unique_rows(keypad_finals, &KeypadFinal::final));
// A final is looked up in the letter keys, the rxvt arrows and (after
// "Esc O") the keypad, in an order that must not matter: no final is in
// two of them.
static_assert([] {
    for (const LetterKey& k : rxvt_arrow_keys)
        if (find_row(letter_keys, &LetterKey::final, k.final))
            return false;
    for (const KeypadFinal& k : keypad_finals)
        if (find_row(letter_keys, &LetterKey::final, k.final) || find_row(rxvt_arrow_keys, &LetterKey::final, k.final))
            return false;
    return true;
}());

// CSI n ~ (and rxvt's ^ $ @ forms).
void emit_tilde_key(std::vector<uint8_t>* out, int number, int modifier)
{
    if (const TildeKey* row = find_row(tilde_keys, &TildeKey::number, number))
        emit_key(out, row->key, row->modifier != 0 ? row->modifier : modifier);
}

// The key of a final byte in a table of letter keys, with the modifier;
// false when the table has no row for it.
template <size_t N>
bool emit_letter_key(std::vector<uint8_t>* out, const LetterKey (&rows)[N], uint8_t final, int modifier)
{
    const LetterKey* row = find_row(rows, &LetterKey::final, final);
    if (row == nullptr)
        return false;
    emit_key(out, row->key, modifier);
    return true;
}

// Modifier of a letter-final sequence: CSI 1;5C, or the older CSI 5C.
int letter_modifier(const int* values, int count)
{
    if (count >= 2)
        return values[1];
    if (count == 1 && values[0] > 1)
        return values[0];
    return 1;
}

// The keypad in the progressive keyboard form: its keys have codes of
// their own, from this one on, in this order. Each is the key or character
// it gives on the PC keypad.
constexpr int keypad_first_code = 57399;
struct KeypadKey {
    char character;  // the character it types, or 0
    int named;       // else the NamedKey, or -1 (Begin: the middle key)
};
const KeypadKey keypad_keys[] = {
    {'0', -1},   {'1', -1},  {'2', -1},   {'3', -1},    {'4', -1}, {'5', -1},   {'6', -1},   {'7', -1},
    {'8', -1},   {'9', -1},  {'.', -1},   {'/', -1},    {'*', -1}, {'-', -1},   {'+', -1},   {'\r', -1},
    {'=', -1},   {',', -1},  {0, k_left}, {0, k_right}, {0, k_up}, {0, k_down}, {0, k_pgup}, {0, k_pgdn},
    {0, k_home}, {0, k_end}, {0, k_ins},  {0, k_del},   {0, -1},
};

// A key reported by its character and modifiers: "Esc [ code ; m u" (tmux
// extended keys, the fixterms/kitty form) and "Esc [ 27 ; m ; code ~"
// (xterm's modifyOtherKeys). Terminals send these for combinations the
// plain bytes cannot tell apart, Ctrl-Enter above all.
void emit_character_key(std::vector<uint8_t>* out, int code, int modifier)
{
    int bits = modifier > 1 ? modifier - 1 : 0;
    const bool shift = bits & 1;
    const bool alt = bits & (2 | 8);
    const bool ctrl = bits & 4;
    switch (code) {
    case 0x0D: emit_byte(out, ctrl ? 0x0A : 0x0D); return;
    case 0x0A: emit_byte(out, 0x0A); return;
    case 0x09:
        if (bits == 0)
            emit_byte(out, 0x09);
        else
            emit_key(out, k_backtab, modifier);
        return;
    case 0x1B: emit_byte(out, esc); return;
    case 0x08:
    case 0x7F: emit_byte(out, 0x08); return;
    default: break;
    }
    if (code >= keypad_first_code && code < keypad_first_code + int(sizeof keypad_keys / sizeof keypad_keys[0])) {
        const KeypadKey& k = keypad_keys[code - keypad_first_code];
        if (k.character != 0)
            emit_character_key(out, k.character, modifier);
        else if (k.named >= 0)
            emit_key(out, NamedKey(k.named), modifier);
        return;
    }
    if (code <= 0 || code > 0x10FFFF || (code >= 0xE000 && code <= 0xF8FF))
        return;  // other private keys
    if (code < 0x20) {
        emit_byte(out, uint8_t(code));
        return;
    }
    if (code < 0x7F) {
        uint8_t c = uint8_t(code);
        if (shift && c >= 'a' && c <= 'z')
            c = uint8_t(c - 'a' + 'A');
        if (alt) {
            if (uint8_t scan = alt_scan(c))
                emit_extended(out, scan);
            return;
        }
        if (ctrl) {
            if (c == ' ' || c == '@' || c == '2')
                emit_extended(out, 0x03);  // Ctrl-@, as a plain 0x00 byte gives it
            else if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '[' && c <= '_'))
                emit_byte(out, uint8_t(c & 0x1F));
            else if (c == '6')
                emit_byte(out, 0x1E);
            else if (c == '-')
                emit_byte(out, 0x1F);
            return;  // Ctrl with anything else means nothing
        }
        emit_byte(out, c);
        return;
    }
    if (!alt && !ctrl)
        emit_code_point(out, uint32_t(code));
}

// A complete CSI sequence: the bytes between "Esc [" and the final byte.
void finish_csi(KeyDecoder* d, const uint8_t* params, int n, uint8_t final, std::vector<uint8_t>* out)
{
    if (n > 0 && params[0] == '?') {
        // An answer to a query, never a key.
        if (final == 'u')
            d->keyboard_flags_reported = true;
        else if (final == 'c')
            d->device_attributes_reported = true;
        return;
    }
    int values[4] = {-1, -1, -1, -1};
    int count = 0;
    if (!parse_parameters(params, n, values, &count))
        return;
    if (final == '~') {
        if (values[0] == 27 && count >= 3)
            emit_character_key(out, values[2], values[1]);
        else if (values[0] > 0)
            emit_tilde_key(out, values[0], count >= 2 ? values[1] : 1);
        return;
    }
    if (final == 'u') {
        if (values[0] > 0)
            emit_character_key(out, values[0], count >= 2 ? values[1] : 1);
        return;
    }
    if (const TildeFinal* row = find_row(rxvt_tilde_finals, &TildeFinal::final, final)) {
        if (values[0] > 0)
            emit_tilde_key(out, values[0], row->modifier);
        return;
    }
    if (final == 'Z') {
        emit_key(out, k_backtab, 1);
        return;
    }
    if (!emit_letter_key(out, rxvt_arrow_keys, final, 1))
        emit_letter_key(out, letter_keys, final, letter_modifier(values, count));
}

// A complete SS3 sequence ("Esc O", parameters, final).
void finish_ss3(const uint8_t* params, int n, uint8_t final, std::vector<uint8_t>* out)
{
    int values[4] = {-1, -1, -1, -1};
    int count = 0;
    if (!parse_parameters(params, n, values, &count))
        return;
    int modifier = count >= 2 ? values[1] : (count == 1 ? values[0] : 1);
    if (emit_letter_key(out, letter_keys, final, modifier) || emit_letter_key(out, rxvt_arrow_keys, final, 5))
        return;
    if (const KeypadFinal* row = find_row(keypad_finals, &KeypadFinal::final, final))
        emit_byte(out, row->character);
}

// Esc and one more byte that began no longer sequence after all: Alt of
// that character ("Esc [" and "Esc O" alone are Alt-[ and Alt-O). A byte
// without an Alt form (the start of a registered sequence can be any byte)
// comes out as Esc and that byte, each a key of its own.
void emit_escape_pair(uint8_t second, std::vector<uint8_t>* out)
{
    if (uint8_t scan = alt_scan(second)) {
        emit_extended(out, scan);
        return;
    }
    emit_byte(out, esc);
    if (second == 0x7F)
        emit_byte(out, 0x08);
    else if (second < 0x80)
        emit_byte(out, second);
    else if (!utf8_input)
        emit_code_point(out, second);
    // A UTF-8 lead byte alone is dropped, as any incomplete character is.
}

enum class Match { none, prefix, exact };

Match match_registered(const uint8_t* bytes, int n, const RegisteredSequence** found)
{
    Match best = Match::none;
    for (const RegisteredSequence& s : registered) {
        if (int(s.bytes.size()) < n)
            continue;
        if (std::memcmp(s.bytes.data(), bytes, size_t(n)) != 0)
            continue;
        if (int(s.bytes.size()) == n) {
            *found = &s;
            return Match::exact;
        }
        best = Match::prefix;
    }
    return best;
}

void emit_registered(const RegisteredSequence* s, std::vector<uint8_t>* out)
{
    if (s->dos0 == 0x00)
        emit_extended(out, s->dos1);
    else
        emit_byte(out, s->dos0);
}

// The pending sequence and one more byte as (the start of) a registered
// sequence: true when that took the byte.
bool continue_registered(KeyDecoder* d, uint8_t b, int64_t now_ms, std::vector<uint8_t>* out)
{
    if (d->overflowed || d->pending_count >= int(sizeof d->pending))
        return false;
    uint8_t probe[sizeof d->pending];
    std::memcpy(probe, d->pending, size_t(d->pending_count));
    probe[d->pending_count] = b;
    const RegisteredSequence* found = nullptr;
    Match m = match_registered(probe, d->pending_count + 1, &found);
    if (m == Match::exact) {
        clear_pending(d);
        emit_registered(found, out);
        return true;
    }
    if (m == Match::prefix) {
        append_pending(d, b, now_ms);
        return true;
    }
    return false;
}

// The byte after a lone pending Esc.
void continue_lone_escape(KeyDecoder* d, uint8_t b, int64_t now_ms, std::vector<uint8_t>* out)
{
    if (b == '[' || b == 'O') {
        append_pending(d, b, now_ms);
    } else if (b == esc) {
        // Esc pressed twice: the first one is a key of its own.
        emit_byte(out, esc);
        start_pending(d, b, now_ms);
    } else if (uint8_t scan = alt_scan(b)) {
        clear_pending(d);
        emit_extended(out, scan);
    } else {
        clear_pending(d);
        emit_byte(out, esc);
        start_byte(d, b, now_ms, out);
    }
}

// The final byte ends the pending sequence: its parameters go to `finish`,
// unless the sequence was too long to keep (then it is dropped whole).
template <typename Finish> void end_sequence(KeyDecoder* d, Finish finish)
{
    const int n = d->pending_count - 2;
    const bool skipped = d->overflowed;
    uint8_t copy[sizeof d->pending];
    std::memcpy(copy, d->pending + 2, size_t(n));
    clear_pending(d);
    if (!skipped)
        finish(copy, n);
}

// One more byte of "Esc [ ...": true when the byte went into the sequence
// or ended it.
bool continue_csi(KeyDecoder* d, uint8_t b, int64_t now_ms, std::vector<uint8_t>* out)
{
    const uint8_t* params = d->pending + 2;
    const int n = d->pending_count - 2;
    // The Linux console's F1-F5: Esc [ [ A .. Esc [ [ E.
    if (n == 0 && b == '[') {
        append_pending(d, b, now_ms);
        return true;
    }
    if (n >= 1 && params[0] == '[') {
        clear_pending(d);
        if (b >= 'A' && b <= 'E')
            emit_key(out, NamedKey(k_f1 + (b - 'A')), 1);
        else if (b < 0x20 || b >= 0x7F)
            start_byte(d, b, now_ms, out);
        return true;
    }
    if ((b >= 0x30 && b <= 0x3F) || (b >= 0x20 && b <= 0x2F && b != '$')) {
        append_pending(d, b, now_ms);
        return true;
    }
    if (b == '$' || (b >= 0x40 && b <= 0x7E)) {
        end_sequence(d, [&](const uint8_t* copy, int length) { finish_csi(d, copy, length, b, out); });
        return true;
    }
    return false;
}

// One more byte of "Esc O ...", as continue_csi.
bool continue_ss3(KeyDecoder* d, uint8_t b, int64_t now_ms, std::vector<uint8_t>* out)
{
    if (b >= 0x30 && b <= 0x3F) {
        append_pending(d, b, now_ms);
        return true;
    }
    if (b >= 0x40 && b <= 0x7E) {
        end_sequence(d, [&](const uint8_t* copy, int length) { finish_ss3(copy, length, b, out); });
        return true;
    }
    return false;
}

// The byte cannot continue the pending sequence. Esc and one byte alone
// ("Esc [", "Esc O", the start of a registered sequence) stand for
// themselves; a longer, broken sequence is dropped. The byte then starts
// afresh.
void abandon_sequence(KeyDecoder* d, uint8_t b, int64_t now_ms, std::vector<uint8_t>* out)
{
    const uint8_t introducer = d->pending[1];
    const int n = d->pending_count - 2;
    clear_pending(d);
    if (n == 0)
        emit_escape_pair(introducer, out);
    start_byte(d, b, now_ms, out);
}

// One more byte while an escape sequence is pending.
void continue_escape(KeyDecoder* d, uint8_t b, int64_t now_ms, std::vector<uint8_t>* out)
{
    if (continue_registered(d, b, now_ms, out))
        return;
    if (d->pending_count == 1) {
        continue_lone_escape(d, b, now_ms, out);
        return;
    }
    // Only the start of a registered sequence has another introducer, and
    // it went no further.
    const uint8_t introducer = d->pending[1];
    if (introducer == '[' && continue_csi(d, b, now_ms, out))
        return;
    if (introducer == 'O' && continue_ss3(d, b, now_ms, out))
        return;
    abandon_sequence(d, b, now_ms, out);
}

// One more byte while a UTF-8 character is pending. A byte that cannot
// continue it drops what is pending and starts afresh, so the character
// after a broken one is not lost.
void continue_utf8(KeyDecoder* d, uint8_t b, int64_t now_ms, std::vector<uint8_t>* out)
{
    append_pending(d, b, now_ms);
    const Utf8Char c = utf8_decode(d->pending, size_t(d->pending_count));
    if (c.status == Utf8Status::incomplete)
        return;
    const bool taken = c.length == d->pending_count;
    clear_pending(d);
    if (c.status == Utf8Status::valid)
        emit_code_point(out, c.code_point);
    else if (!taken)
        start_byte(d, b, now_ms, out);
}

// The pending bytes when their time is up.
void flush_pending(KeyDecoder* d, std::vector<uint8_t>* out)
{
    if (d->pending_count == 0)
        return;
    if (d->pending[0] == esc) {
        if (d->pending_count == 1)
            emit_byte(out, esc);
        else if (d->pending_count == 2 && !d->overflowed)
            emit_escape_pair(d->pending[1], out);
        // A longer incomplete sequence is dropped.
    }
    // An incomplete UTF-8 character is dropped.
    clear_pending(d);
}

}  // namespace

void key_decoder_reset(KeyDecoder* d)
{
    std::memset(d->pending, 0, sizeof d->pending);
    d->pending_count = 0;
    d->pending_since_ms = 0;
    d->last_byte_ms = 0;
    d->overflowed = false;
    d->keyboard_flags_reported = false;
    d->device_attributes_reported = false;
}

int key_decoder_deadline(const KeyDecoder* d, int64_t now_ms)
{
    if (d->pending_count == 0)
        return -1;
    int64_t limit;
    if (d->pending_count == 1 && d->pending[0] == esc)
        limit = d->pending_since_ms + key_sequence_timeout_ms;
    else
        limit = d->last_byte_ms + key_sequence_rest_timeout_ms;
    int64_t left = limit - now_ms;
    if (left < 0)
        return 0;
    if (left > key_sequence_rest_timeout_ms)
        return key_sequence_rest_timeout_ms;
    return int(left);
}

void key_decoder_tick(KeyDecoder* d, int64_t now_ms, std::vector<uint8_t>* out)
{
    if (d->pending_count > 0 && key_decoder_deadline(d, now_ms) == 0)
        flush_pending(d, out);
}

void key_decoder_feed(KeyDecoder* d, uint8_t byte, int64_t now_ms, std::vector<uint8_t>* out)
{
    if (d->pending_count == 0)
        start_byte(d, byte, now_ms, out);
    else if (d->pending[0] == esc)
        continue_escape(d, byte, now_ms, out);
    else
        continue_utf8(d, byte, now_ms, out);
}

void key_decoder_add_sequence(const char* sequence, uint8_t dos0, uint8_t dos1)
{
    if (!sequence)
        return;
    std::string bytes(sequence);
    if (bytes.size() < 2 || bytes.size() > sizeof(KeyDecoder{}.pending) || uint8_t(bytes[0]) != esc || dos0 >= 0x80)
        return;
    for (RegisteredSequence& s : registered) {
        if (s.bytes == bytes) {
            s.dos0 = dos0;
            s.dos1 = dos1;
            return;
        }
    }
    registered.push_back({bytes, dos0, dos1});
}

void key_decoder_clear_sequences()
{
    registered.clear();
}

void key_decoder_set_utf8(bool utf8)
{
    utf8_input = utf8;
}

namespace {

// One row per key that has a modified form the console does not send.
struct ConsoleModifiedKey {
    uint8_t modifier;  // console_ctrl_held or console_shift_held
    uint8_t plain;     // the scan code of the key as sent
    uint8_t modified;  // the scan code of its modified form
};

constexpr ConsoleModifiedKey console_modified_keys[] = {
    {console_ctrl_held, 0x48, 0x8D},   // Up
    {console_ctrl_held, 0x50, 0x91},   // Down
    {console_ctrl_held, 0x4D, 0x74},   // Right
    {console_ctrl_held, 0x4B, 0x73},   // Left
    {console_ctrl_held, 0x47, 0x77},   // Home
    {console_ctrl_held, 0x4F, 0x75},   // End
    {console_ctrl_held, 0x49, 0x84},   // PgUp
    {console_ctrl_held, 0x51, 0x76},   // PgDn
    {console_shift_held, 0x3B, 0x54},  // F1 ... F10
    {console_shift_held, 0x3C, 0x55}, {console_shift_held, 0x3D, 0x56}, {console_shift_held, 0x3E, 0x57},
    {console_shift_held, 0x3F, 0x58}, {console_shift_held, 0x40, 0x59}, {console_shift_held, 0x41, 0x5A},
    {console_shift_held, 0x42, 0x5B}, {console_shift_held, 0x43, 0x5C}, {console_shift_held, 0x44, 0x5D},
};

}  // namespace

void key_decoder_apply_console_modifiers(uint8_t shift_state, std::vector<uint8_t>* keys, size_t from)
{
    if ((shift_state & (console_ctrl_held | console_shift_held)) == 0)
        return;
    for (size_t i = from; i < keys->size(); i++) {
        if ((*keys)[i] != 0x00 || i + 1 >= keys->size())
            continue;
        uint8_t& scan = (*keys)[++i];  // the pair's second byte
        for (const ConsoleModifiedKey& row : console_modified_keys) {
            if (row.plain == scan && (shift_state & row.modifier) != 0) {
                scan = row.modified;
                break;
            }
        }
    }
}

void reset_key_decoder_setup()
{
    decoder_setup = DecoderSetup{};
}
