// Putting the mark byte in front of each questionable word of a document's
// text, reading the text exactly as the word processor's reader does: CR
// bytes dropped, tabs expanded to the next multiple of 8, the typestyle
// marks "\<" "\>" "\{" "\}" taken out of the text (and left in the file),
// a UTF-8 text's sequences one character each, a legacy text's bytes of
// 0x80 and above styled characters of their low 7 bits (the rule of
// platform/document_text.h decides which the text is), lines of at most 255
// characters, a NUL ending a line's text.
//
// A word is a run of letters of any script, digits and apostrophes among
// those characters (is_spelling_word_code), as the correction mode takes it
// after a mark. The mark byte is below 0x80, so a UTF-8 text stays UTF-8. The mark goes
// immediately before the byte that gives the word's first character, so
// it sits inside a typestyle run that covers the word and carries the
// word's style (the correction mode gives a restored word the mark's style).
#pragma once

#include <functional>
#include <string>
#include <string_view>

// True when the word (UTF-8: letters, digits and apostrophes) is questionable.
using WordCheck = std::function<bool(std::string_view word)>;

struct MarkingResult {
    std::string text;             // the input text with the mark bytes added
    unsigned marked_words = 0;    // questionable words given a mark
    unsigned unmarked_words = 0;  // questionable words left without a mark (see below)
};

// Marks the questionable words of text (the part before the 0x1A end mark).
// Only mark bytes are added; every byte of text stays, in order.
//
// A questionable word is left unmarked when the mark could not be taken out
// again without changing the line the word processor shows: when the line
// with its marks would pass 255 characters, when a tab follows the word on
// its line (a mark moves it and so changes its width), or when the word's
// characters do not all share one typestyle.
//
// A word whose characters are styled by bytes of 0x80 and above, outside a
// typestyle run, gets the mark with bit 7 set, so that the mark is styled
// like the word; the correction mode finds it all the same.
MarkingResult mark_questionable_words(std::string_view text, unsigned char mark, const WordCheck& is_questionable);
