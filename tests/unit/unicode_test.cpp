// UTF-8 decoding, encoding and checking; width, case, letters and the
// stand-ins of characters.
#include "platform/unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/cp437.h"

namespace {

// Checks the UTF-8 functions and the per-character functions against tables of hand-worked cases.
// Each loop names its current case through SCOPED_TRACE, so a failure shows which row broke. One
// table of buffers serves two tests: the whole-buffer check is held against a plain
// character-by-character decode, and the chunked check against the same verdicts at every split.
// The chunked check needs its calls in order: start, any number of chunks, then end. Two further
// tests walk the code points up to max_code_point, for the encode and decode round trip and for
// case folding.
std::vector<uint8_t> bytes_of(const std::string& s)
{
    return std::vector<uint8_t>(s.begin(), s.end());
}

// Decodes a whole buffer the plain way, one character after another: the
// reference for the whole-buffer check.
bool decodes_to_the_end(const std::vector<uint8_t>& b)
{
    // Stays on the start of a character: it moves only by the length of one that decoded as valid.
    // For C3 A9 A9 it goes from 0 to 2, where the lone A9 is refused.
    size_t at = 0;
    while (at < b.size()) {
        Utf8Char c = utf8_decode(b.data() + at, b.size() - at);
        // An incomplete character fails here as well as an invalid one, since no more bytes will
        // follow. That is why "Caf\xC3" counts as bad.
        if (c.status != Utf8Status::valid)
            return false;
        at += size_t(c.length);
    }
    // An empty buffer never enters the loop and so counts as well formed, as the "empty" row of
    // buffer_cases expects.
    return true;
}

// Fixes what a caller may rely on after one decode: the status, how far to move on, and the code
// point when there is one. The rows sit mostly on the edges of the ranges, where a wrong
// comparison would show.
TEST(Utf8, DecodesTheFirstCharacterOfABuffer)
{
    struct Case {
        const char* what;
        std::string bytes;
        Utf8Status status;
        // Its meaning follows the status: the bytes of the character when valid, the bytes to skip
        // when invalid, and the bytes present so far when incomplete, which is 0 for an empty
        // buffer.
        int length;
        // Compared only for valid rows; the 0 in the others is a filler.
        uint32_t code_point;
    };
    using S = Utf8Status;
    // For example, C3 A9 carries the bits 00011 and 101001, which join to E9. NUL is built with a
    // count because a string made from a plain literal ends at the first NUL. Literals such as
    // "\xBF" "A" are in two pieces because a hex escape takes in every hex digit that follows, and
    // A is one.
    const Case cases[] = {
        {"ASCII", "A", S::valid, 1, 0x41},
        {"NUL is a character", std::string(1, '\0'), S::valid, 1, 0},
        {"two bytes", "\xC3\xA9", S::valid, 2, 0xE9},
        {"smallest two-byte", "\xC2\x80", S::valid, 2, 0x80},
        {"three bytes", "\xE4\xB8\xAD", S::valid, 3, 0x4E2D},
        {"smallest three-byte", "\xE0\xA0\x80", S::valid, 3, 0x800},
        {"last before the surrogates", "\xED\x9F\xBF", S::valid, 3, 0xD7FF},
        {"first after the surrogates", "\xEE\x80\x80", S::valid, 3, 0xE000},
        {"FFFF", "\xEF\xBF\xBF", S::valid, 3, 0xFFFF},
        {"four bytes", "\xF0\x9F\x98\x80", S::valid, 4, 0x1F600},
        {"smallest four-byte", "\xF0\x90\x80\x80", S::valid, 4, 0x10000},
        {"largest", "\xF4\x8F\xBF\xBF", S::valid, 4, 0x10FFFF},
        {"only the first character", "\xC3\xA9\xC3\xA9", S::valid, 2, 0xE9},
        // Overlong forms.
        {"overlong NUL", "\xC0\x80", S::invalid, 1, 0},
        {"overlong slash", "\xC1\xAF", S::invalid, 1, 0},
        {"overlong three-byte", "\xE0\x80\xAF", S::invalid, 1, 0},
        {"overlong 7FF", "\xE0\x9F\xBF", S::invalid, 1, 0},
        {"overlong four-byte", "\xF0\x8F\xBF\xBF", S::invalid, 1, 0},
        // Surrogates, encoded singly or as a pair.
        {"surrogate D800", "\xED\xA0\x80", S::invalid, 1, 0},
        {"surrogate DFFF", "\xED\xBF\xBF", S::invalid, 1, 0},
        {"surrogate pair", "\xED\xA0\xBD\xED\xB8\x80", S::invalid, 1, 0},
        // Beyond 10FFFF, and the lead bytes that can only start such values.
        {"110000", "\xF4\x90\x80\x80", S::invalid, 1, 0},
        {"lead F5", "\xF5\x80\x80\x80", S::invalid, 1, 0},
        {"lead F8 (five bytes)", "\xF8\x88\x80\x80\x80", S::invalid, 1, 0},
        {"byte FF", "\xFF", S::invalid, 1, 0},
        // Continuation bytes where a character should start.
        {"stray continuation", "\x80", S::invalid, 1, 0},
        {"stray continuation BF",
         "\xBF"
         "A",
         S::invalid, 1, 0},
        // A sequence broken before its end: the well-formed start is
        // skipped, the byte that broke it is read again.
        {"lead then ASCII",
         "\xC3"
         "A",
         S::invalid, 1, 0},
        {"three-byte broken at the third",
         "\xE4\xB8"
         "A",
         S::invalid, 2, 0},
        {"four-byte broken at the fourth",
         "\xF0\x9F\x98"
         "A",
         S::invalid, 3, 0},
        {"four-byte broken by a new lead", "\xF0\x9F\xC3\xA9", S::invalid, 2, 0},
        // Cut by the end of the buffer: a reader may wait for more.
        {"empty", "", S::incomplete, 0, 0},
        {"lone two-byte lead", "\xC3", S::incomplete, 1, 0},
        {"three-byte cut after two", "\xE4\xB8", S::incomplete, 2, 0},
        {"four-byte cut after one", "\xF0", S::incomplete, 1, 0},
        {"four-byte cut after three", "\xF0\x9F\x98", S::incomplete, 3, 0},
        {"E0 cut after a good second byte", "\xE0\xA0", S::incomplete, 2, 0},
        // A bad second byte is invalid even at the end.
        {"E0 with an overlong second byte at the end", "\xE0\x80", S::invalid, 1, 0},
        {"ED with a surrogate second byte at the end", "\xED\xA0", S::invalid, 1, 0},
        {"F4 too large at the end", "\xF4\x90", S::invalid, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Exactly sized, so that a read past the end shows up under the
        // sanitizers.
        std::vector<uint8_t> b = bytes_of(c.bytes);
        // The data pointer of an empty vector may be null, so the empty row also requires the
        // decoder to look at the size before the bytes.
        Utf8Char got = utf8_decode(b.data(), b.size());
        EXPECT_EQ(got.status, c.status);
        EXPECT_EQ(got.length, c.length);
        if (c.status == Utf8Status::valid) {
            EXPECT_EQ(got.code_point, c.code_point);
        }
    }
}

TEST(Utf8, EncodesScalarValuesAndRefusesOthers)
{
    struct Case {
        uint32_t code_point;
        std::string bytes;  // empty: refused
    };
    // Both sides of each change in length are here, 7F and 80, 7FF and 800, FFFF and 10000, and
    // both sides of the surrogate gap. As a worked row, 20AC splits into the bits 0010, 000010 and
    // 101100, giving E2 82 AC.
    const Case cases[] = {
        {0x00, std::string(1, '\0')},
        {0x41, "A"},
        {0x7F, "\x7F"},
        {0x80, "\xC2\x80"},
        {0xE9, "\xC3\xA9"},
        {0x7FF, "\xDF\xBF"},
        {0x800, "\xE0\xA0\x80"},
        {0x20AC, "\xE2\x82\xAC"},
        {0xD7FF, "\xED\x9F\xBF"},
        {0xE000, "\xEE\x80\x80"},
        {0xFFFF, "\xEF\xBF\xBF"},
        {0x10000, "\xF0\x90\x80\x80"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0x10FFFF, "\xF4\x8F\xBF\xBF"},
        {0xD800, ""},
        {0xDFFF, ""},
        {0x110000, ""},
        {0xFFFFFFFF, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code_point);
        // Filled beforehand so that a byte counted in the returned length but never written shows
        // up as EE in the comparison.
        uint8_t out[utf8_max_length] = {0xEE, 0xEE, 0xEE, 0xEE};
        int n = utf8_encode(c.code_point, out);
        // A refused value must return 0, which makes this range empty and equal to the empty
        // string. NUL must return 1, so the two cannot be confused.
        EXPECT_EQ(std::string(out, out + n), c.bytes);
        // The encoder and is_scalar_value must draw the same line: what one refuses, the other
        // must deny.
        EXPECT_EQ(is_scalar_value(c.code_point), !c.bytes.empty());
        if (n > 0) {
            Utf8Char back = utf8_decode(out, size_t(n));
            EXPECT_EQ(back.status, Utf8Status::valid);
            EXPECT_EQ(back.length, n);
            EXPECT_EQ(back.code_point, c.code_point);
        }
    }
}

TEST(Utf8, EveryScalarValueEncodesAndDecodesBack)
{
    for (uint32_t cp = 0; cp <= max_code_point; ++cp) {
        // Surrogates lie inside the range but have no encoding, so there would be nothing to
        // decode back.
        if (!is_scalar_value(cp))
            continue;
        uint8_t out[utf8_max_length];
        int n = utf8_encode(cp, out);
        Utf8Char back = utf8_decode(out, size_t(n));
        // ASSERT rather than EXPECT: a fault in a whole range would otherwise print a message for
        // every code point in it.
        ASSERT_EQ(back.status, Utf8Status::valid) << cp;
        ASSERT_EQ(back.code_point, cp);
        ASSERT_EQ(back.length, n);
        // Every shorter start of it is incomplete.
        for (int cut = 1; cut < n; ++cut)
            ASSERT_EQ(utf8_decode(out, size_t(cut)).status, Utf8Status::incomplete);
    }
}

// One buffer and its verdict. Here valid means well formed and complete, so a buffer that ends
// inside a character is marked false, though a single decode would call that end incomplete.
struct BufferCase {
    const char* what;
    std::string bytes;
    bool valid;
};

// The second row gives its length, 15, because it holds a NUL: ten letters and space, CR, LF and
// three more bytes. The long runs of ASCII put the interesting byte well away from the start,
// before, between or after plain text, so a check that takes several bytes at once is tried too.
const BufferCase buffer_cases[] = {
    {"empty", "", true},
    {"ASCII with NUL and controls", std::string("Plain text\r\n\0\x1A\x7F", 15), true},
    {"accents, quotes and dashes", "Caf\xC3\xA9 \xE2\x80\x9Cquoted\xE2\x80\x9D \xE2\x80\x94 dash", true},
    {"CJK and emoji", "\xE4\xB8\xAD\xE6\x96\x87 \xF0\x9F\x98\x80", true},
    {"long ASCII then a character", std::string(100, 'a') + "\xC3\xA9", true},
    {"a character then long ASCII", "\xC3\xA9" + std::string(100, 'a'), true},
    {"legacy high-bit byte", "Caf\xE9 au lait", false},
    {"overlong in the middle", std::string(40, 'x') + "\xC0\xAF" + std::string(40, 'x'), false},
    {"surrogate in the middle",
     "ab\xED\xA0\x80"
     "cd",
     false},
    {"above 10FFFF", "ab\xF4\x90\x80\x80", false},
    {"continuation byte mid-buffer", std::string(20, 'x') + "\x80" + std::string(20, 'x'), false},
    {"continuation after a whole character", "\xC3\xA9\xA9", false},
    {"truncated at the end", "Caf\xC3", false},
    {"four-byte truncated at the end", std::string(33, 'x') + "\xF0\x9F\x98", false},
    {"invalid in the last word", std::string(31, 'x') + "\xFF", false},
};

TEST(Utf8, WholeBufferCheck)
{
    for (const BufferCase& c : buffer_cases) {
        SCOPED_TRACE(c.what);
        std::vector<uint8_t> b = bytes_of(c.bytes);
        EXPECT_EQ(utf8_valid(b.data(), b.size()), c.valid);
        // Holds the table itself to the plain decoder. If only the line above fails, the fault is
        // in utf8_valid and not in the expected value.
        EXPECT_EQ(decodes_to_the_end(b), c.valid);
    }
}

TEST(Utf8, ChunkedCheckAgreesWithTheWholeAtEverySplit)
{
    for (const BufferCase& c : buffer_cases) {
        SCOPED_TRACE(c.what);
        // The bound is inclusive, so the first chunk is empty at split 0 and the second is empty
        // at the last split. Empty chunks must change nothing.
        for (size_t split = 0; split <= c.bytes.size(); ++split) {
            SCOPED_TRACE(split);
            // Each half has its own buffer, so the check cannot reach the other half through the
            // pointer. With E4 B8 AD split after one byte, it must remember E4 until B8 AD
            // arrives.
            std::vector<uint8_t> first = bytes_of(c.bytes.substr(0, split));
            std::vector<uint8_t> second = bytes_of(c.bytes.substr(split));
            Utf8Check check;
            utf8_check_start(&check);
            // The results of the chunks are left alone here: a fault found in either one must
            // still be known to utf8_check_end.
            utf8_check_chunk(&check, first.data(), first.size());
            utf8_check_chunk(&check, second.data(), second.size());
            EXPECT_EQ(utf8_check_end(&check), c.valid);
        }
        // One byte at a time: a character carried over two boundaries.
        Utf8Check check;
        utf8_check_start(&check);
        for (char ch : c.bytes) {
            // Plain char may be signed, so E9 can arrive as -23; the cast gives back the byte. It
            // also lives for one pass only, so the check must keep what it needs in its own state.
            uint8_t b = uint8_t(ch);
            utf8_check_chunk(&check, &b, 1);
        }
        EXPECT_EQ(utf8_check_end(&check), c.valid);
    }
}

TEST(Utf8, ChunkedCheckStopsAtTheFirstFault)
{
    const std::vector<uint8_t> bad = bytes_of("ab\xFF");
    const std::vector<uint8_t> good = bytes_of("\xC3\xA9");
    Utf8Check check;
    utf8_check_start(&check);
    EXPECT_TRUE(utf8_check_chunk(&check, good.data(), good.size()));
    EXPECT_FALSE(utf8_check_chunk(&check, bad.data(), bad.size()));
    // The chunk is good by itself, yet the answer stays false: a fault lasts until the next start.
    EXPECT_FALSE(utf8_check_chunk(&check, good.data(), good.size()));
    EXPECT_FALSE(utf8_check_end(&check));
    // A cut character is not yet a fault: only the end decides.
    const std::vector<uint8_t> lead = bytes_of("x\xE4");
    // Starting again on the same object must clear the earlier fault, or the next line would fail.
    utf8_check_start(&check);
    EXPECT_TRUE(utf8_check_chunk(&check, lead.data(), lead.size()));
    EXPECT_FALSE(utf8_check_end(&check));
}

TEST(Unicode, DisplayWidth)
{
    struct Case {
        const char* what;
        uint32_t code_point;
        int width;
    };
    // Marks that join the character before them take 0 columns, but a spacing mark takes 1. Values
    // that are no character at all, such as surrogates and 110000, take 1 as well, so a caller
    // gets a usable width for any input.
    const Case cases[] = {
        {"ASCII letter", 'a', 1},
        {"space", ' ', 1},
        {"e acute", 0xE9, 1},
        {"combining acute", 0x301, 0},
        {"enclosing circle", 0x20DD, 0},
        {"zero width space", 0x200B, 0},
        {"zero width joiner", 0x200D, 0},
        {"byte order mark", 0xFEFF, 0},
        {"Devanagari vowel sign AA, a spacing mark", 0x93E, 1},
        {"CJK", 0x4E2D, 2},
        {"Hiragana", 0x3042, 2},
        {"Hangul syllable", 0xAC00, 2},
        {"ideographic space", 0x3000, 2},
        {"fullwidth A", 0xFF21, 2},
        {"emoji", 0x1F600, 2},
        {"smiling face, text style", 0x263A, 1},
        {"box drawing", 0x2500, 1},
        {"Greek", 0x3C3, 1},
        {"no-break space", 0xA0, 1},
        {"soft hyphen", 0xAD, 1},
        {"private use", 0xE000, 1},
        {"controls take the caller's one column", 0x0C, 1},
        {"DEL", 0x7F, 1},
        {"C1 control", 0x85, 1},
        {"surrogate", 0xD800, 1},
        {"beyond Unicode", 0x110000, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(display_width(c.code_point), c.width);
    }
}

TEST(Unicode, CaseAndSimpleFolding)
{
    struct Case {
        const char* what;
        uint32_t code_point;
        // Not the opposite of upper: digits, CJK and title-case letters are neither.
        bool lower;
        bool upper;
        // Always a single code point. A character whose full folding is several letters, such as
        // sharp s or the fi ligature, therefore keeps itself. The result need not be lower case:
        // AB70 folds to the capital 13A0.
        uint32_t folded;
    };
    const Case cases[] = {
        {"a", 'a', true, false, 'a'},
        {"A", 'A', false, true, 'a'},
        {"digit", '7', false, false, '7'},
        {"E acute", 0xC9, false, true, 0xE9},
        {"e acute", 0xE9, true, false, 0xE9},
        {"capital sigma", 0x3A3, false, true, 0x3C3},
        {"small sigma", 0x3C3, true, false, 0x3C3},
        {"final sigma", 0x3C2, true, false, 0x3C3},
        {"sharp s keeps itself", 0xDF, true, false, 0xDF},
        {"capital sharp s", 0x1E9E, false, true, 0xDF},
        {"dotless i", 0x131, true, false, 0x131},
        {"dotted capital I keeps itself", 0x130, false, true, 0x130},
        {"capital I folds to dotted i", 'I', false, true, 'i'},
        {"Kelvin sign", 0x212A, false, true, 'k'},
        {"long s", 0x17F, true, false, 's'},
        {"Greek capital alpha with psili and prosgegrammeni", 0x1F88, false, false, 0x1F80},
        {"title-case DZ with caron", 0x1C5, false, false, 0x1C6},
        {"Cyrillic capital", 0x416, false, true, 0x436},
        {"Cherokee small folds to its capital", 0xAB70, true, false, 0x13A0},
        {"fi ligature keeps itself", 0xFB01, true, false, 0xFB01},
        {"fullwidth A", 0xFF21, false, true, 0xFF41},
        {"circled capital A", 0x24B6, false, true, 0x24D0},
        {"CJK has no case", 0x4E2D, false, false, 0x4E2D},
        {"surrogate", 0xD800, false, false, 0xD800},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(is_lower(c.code_point), c.lower);
        EXPECT_EQ(is_upper(c.code_point), c.upper);
        EXPECT_EQ(fold_case(c.code_point), c.folded);
    }
}

// Folding twice must equal folding once, or text already folded could stop matching itself. Final
// sigma shows it: 3C2 goes to 3C3, and 3C3 stays. Surrogates are not skipped, since fold_case has
// to take them too.
TEST(Unicode, FoldingIsStable)
{
    for (uint32_t cp = 0; cp <= max_code_point; ++cp) {
        uint32_t f = fold_case(cp);
        ASSERT_EQ(fold_case(f), f) << cp;
    }
}

TEST(Unicode, ALowerCasePatternLetterMatchesEitherCase)
{
    struct Case {
        // The order of the two matters: a small letter in the pattern accepts both cases, while a
        // capital accepts only itself. So 'a' finds 'A', but 'A' does not find 'a'.
        uint32_t pattern;
        uint32_t text;
        bool matches;
    };
    // 3C2 finds 3A3 because both fold to 3C3, but 3A3 as the pattern is a capital and refuses 3C2.
    // Accents still count, so E9 does not find 'e'. Dotless i does not find 'I', which folds to
    // the dotted 'i'.
    const Case cases[] = {
        {'a', 'a', true},      {'a', 'A', true},     {'A', 'a', false},    {'A', 'A', true},     {0xE9, 0xC9, true},
        {0xC9, 0xE9, false},   {0xE9, 'e', false},   {0x3C3, 0x3A3, true}, {0x3C3, 0x3C2, true}, {0x3C2, 0x3A3, true},
        {0x3A3, 0x3C2, false}, {0xDF, 0x1E9E, true}, {0xDF, 's', false},   {0x131, 'I', false},  {'i', 0x130, false},
        {'i', 'I', true},      {0x436, 0x416, true}, {'-', '-', true},     {'-', '_', false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.pattern << " in " << c.text);
        EXPECT_EQ(matches_either_case(c.pattern, c.text), c.matches);
    }
}

TEST(Unicode, LettersAndDigitsOfAnyScript)
{
    struct Case {
        const char* what;
        uint32_t code_point;
        bool word;
    };
    // Combining marks count as part of a word, so 'e' followed by 301 is not cut in two. Of the
    // numbers, decimal digits of other scripts count, but superscripts and Roman numerals do not.
    const Case cases[] = {
        {"Latin", 'q', true},
        {"Latin capital", 'Q', true},
        {"ASCII digit", '5', true},
        {"e acute", 0xE9, true},
        {"Greek", 0x3B1, true},
        {"Cyrillic", 0x416, true},
        {"CJK", 0x4E2D, true},
        {"Hiragana", 0x3042, true},
        {"Arabic", 0x628, true},
        {"Hebrew", 0x5D0, true},
        {"Devanagari", 0x915, true},
        {"Arabic-Indic digit", 0x663, true},
        {"combining acute", 0x301, true},
        {"Devanagari vowel sign", 0x93E, true},
        {"space", ' ', false},
        {"apostrophe", '\'', false},
        {"full stop", '.', false},
        {"no-break space", 0xA0, false},
        {"em dash", 0x2014, false},
        {"curly quote", 0x201C, false},
        {"superscript two", 0xB2, false},
        {"Roman numeral", 0x2160, false},
        {"emoji", 0x1F600, false},
        {"ideographic full stop", 0x3002, false},
        {"control", 0x85, false},
        {"surrogate", 0xD800, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(is_letter_or_digit(c.code_point), c.word);
    }
}

// The closing loop sends each code from 80 to FF through cp437_unicode and back. That can succeed
// only while no two of those codes share a code point, so a doubled entry in the table fails here.
TEST(Unicode, PrinterBytesFromCodePage437)
{
    struct Case {
        uint32_t code_point;
        uint8_t byte;
    };
    // A character without a byte of its own gives '?', and so does a value beyond Unicode; there
    // is no separate error result.
    const Case cases[] = {
        {'A', 'A'},    {'\r', '\r'},  {0x0C, 0x0C},  // ASCII and controls as they are
        {0xE9, 0x82},  {0xA3, 0x9C},  {0x2500, 0xC4}, {0x2592, 0xB1},
        {0xDF, 0xE1},  {0xA0, 0xFF},  {0x263A, '?'},  // a glyph of the control codes is no printable byte
        {0x20AC, '?'}, {0x4E2D, '?'}, {0x1F600, '?'}, {0x110000, '?'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code_point);
        EXPECT_EQ(cp437_printer_byte(c.code_point), c.byte);
    }
    // Every code of the upper half comes back from its glyph.
    for (int code = 0x80; code < 0x100; ++code)
        EXPECT_EQ(cp437_printer_byte(cp437_unicode[code]), code);
}

TEST(Unicode, AsciiStandIns)
{
    struct Case {
        const char* what;
        uint32_t code_point;
        char stand_in;
    };
    const Case cases[] = {
        {"ASCII", 'x', 'x'},
        {"control", 0x0C, 0x0C},
        {"e acute", 0xE9, 'e'},
        {"E acute", 0xC9, 'E'},
        {"A ring", 0xC5, 'A'},
        {"c cedilla", 0xE7, 'c'},
        {"A macron (not in code page 437)", 0x100, 'A'},
        {"Vietnamese A with dot below", 0x1EA0, 'A'},
        {"fullwidth A", 0xFF21, 'A'},
        {"no-break space", 0xA0, ' '},
        {"right single quote", 0x2019, '\''},
        {"left double quote", 0x201C, '"'},
        {"right double quote", 0x201D, '"'},
        {"em dash", 0x2014, '-'},
        {"en dash", 0x2013, '-'},
        {"minus sign", 0x2212, '-'},
        {"box drawing, from code page 437", 0x2500, '-'},
        {"pound sign, from code page 437", 0xA3, 'L'},
        {"Greek sigma, from code page 437", 0x3C3, 's'},
        {"fi ligature is two letters", 0xFB01, '?'},
        {"CJK", 0x4E2D, '?'},
        {"emoji", 0x1F600, '?'},
        {"combining acute", 0x301, '?'},
        {"surrogate", 0xD800, '?'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(ascii_stand_in(c.code_point), c.stand_in);
    }
}

}  // namespace
