// Splitting a document into its text and the bytes from the end mark on,
// and recognising the settings record of a spelling hand-off.

#include "spell/document_parts.h"
#include "spell_test_support.h"

#include <gtest/gtest.h>

namespace {

// The end mark followed by rest.
std::string end_mark_and(const std::string& rest)
{
    std::string tail(1, '\x1A');
    tail += rest;
    return tail;
}

TEST(DocumentParts, TextEndsAtTheFirstEndMark)
{
    std::string record = settings_record(0x11);
    std::string bytes = "one\r\ntwo\r\n" + end_mark_and(record);
    DocumentParts parts = split_document(bytes);
    EXPECT_EQ(parts.text, "one\r\ntwo\r\n");
    EXPECT_EQ(parts.tail, end_mark_and(record));

    DocumentParts no_mark = split_document("abc");
    EXPECT_EQ(no_mark.text, "abc");
    EXPECT_TRUE(no_mark.tail.empty());

    DocumentParts two_marks = split_document("a\x1A"
                                             "b\x1A");
    EXPECT_EQ(two_marks.text, "a");
    EXPECT_EQ(two_marks.tail, "\x1A"
                              "b\x1A");
}

TEST(DocumentParts, HandOffTrailerNeedsSignatureAndSpellingState)
{
    EXPECT_TRUE(has_hand_off_trailer(end_mark_and(settings_record(0x11))));
    EXPECT_TRUE(has_hand_off_trailer(end_mark_and(settings_record(0x01))));
    EXPECT_TRUE(has_hand_off_trailer(end_mark_and(std::string("junk") + settings_record(0x01))));
    EXPECT_FALSE(has_hand_off_trailer(end_mark_and(settings_record(0))));  // an ordinary trailer
    EXPECT_FALSE(has_hand_off_trailer("\x1A"));
    EXPECT_FALSE(has_hand_off_trailer(""));

    std::string bad_signature = end_mark_and(settings_record(0x11));
    bad_signature[6] = '5';
    EXPECT_FALSE(has_hand_off_trailer(bad_signature));

    std::string unterminated = end_mark_and(settings_record(0x11));
    unterminated[7] = 'x';  // "QL1.04" must be followed by its NUL
    EXPECT_FALSE(has_hand_off_trailer(unterminated));
}

TEST(DocumentParts, RecordMustLieBehindTheEndMark)
{
    // Without an end mark in front, the record's own 0x1A bytes end the
    // text inside it: marks added to the text would move the record.
    std::string record = settings_record(0x11);
    std::string bytes = "abc" + record;
    DocumentParts parts = split_document(bytes);
    EXPECT_GT(parts.text.size(), 3u);
    EXPECT_FALSE(has_hand_off_trailer(parts.tail));
    EXPECT_FALSE(has_hand_off_trailer(record));
}

}  // namespace
