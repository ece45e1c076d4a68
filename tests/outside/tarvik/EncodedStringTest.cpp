/*
 * Exercises the library's string object, which carries bytes, a count and a character set number.
 * The fixture looks up the calls by ordinal, and the tests create a string, change it through
 * insert and read it back. After each successful change the bytes must still be followed by two
 * zeros.
 */
#include <cstring>
#include <string>

#include "TarvikTestUtil.h"

namespace {

class EncodedStringTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        newString = tarvik.Ordinal<PFN_TARVIK_STRING_NEW>(TARVIK_STRING_NEW);
        freeString = tarvik.Ordinal<PFN_TARVIK_STRING_FREE>(TARVIK_STRING_FREE);
        charset = tarvik.Ordinal<PFN_TARVIK_STRING_CHARSET>(TARVIK_STRING_CHARSET);
        bytes = tarvik.Ordinal<PFN_TARVIK_STRING_BYTES>(TARVIK_STRING_BYTES);
        length = tarvik.Ordinal<PFN_TARVIK_STRING_LENGTH>(TARVIK_STRING_LENGTH);
        insert = tarvik.Ordinal<PFN_TARVIK_STRING_INSERT>(TARVIK_STRING_INSERT);
        ASSERT_TRUE(newString && freeString && charset && bytes && length && insert);
    }

    // The counted bytes and the two that must follow them.
    std::string Content(void *s) const { return std::string(reinterpret_cast<const char *>(bytes(s)), length(s)); }
    // Two zeros are checked because text in 16-bit units needs a terminator of that width.
    void ExpectTerminated(void *s) const
    {
        EXPECT_EQ(bytes(s)[length(s)], 0);
        EXPECT_EQ(bytes(s)[length(s) + 1], 0);
    }
    void *Make(const std::string &text, int mibenum) const
    {
        // The size is passed explicitly, so zero bytes inside the text survive.
        return newString(reinterpret_cast<const uint8_t *>(text.data()), int(text.size()), mibenum);
    }

    TarvikModule tarvik;
    PFN_TARVIK_STRING_NEW newString = nullptr;
    PFN_TARVIK_STRING_FREE freeString = nullptr;
    PFN_TARVIK_STRING_CHARSET charset = nullptr;
    PFN_TARVIK_STRING_BYTES bytes = nullptr;
    PFN_TARVIK_STRING_LENGTH length = nullptr;
    PFN_TARVIK_STRING_INSERT insert = nullptr;
};

TEST_F(EncodedStringTest, HoldsACopyFollowedByTwoZeroBytes)
{
    // The count of 3 is needed, as the literal alone would stop at its inner zero.
    std::string source("A\0B", 3);
    void *s = Make(source, MM1_MIB_UCS2);
    ASSERT_NE(s, nullptr);
    // Changing the source afterwards proves that the string does not share its memory.
    source[0] = 'Z';
    EXPECT_EQ(charset(s), MM1_MIB_UCS2);
    EXPECT_EQ(Content(s), std::string("A\0B", 3));
    ExpectTerminated(s);
    freeString(s);

    // A null pointer is allowed with a count of 0, but the next test shows it refused with a count
    // of 2.
    void *empty = newString(nullptr, 0, MM1_MIB_UTF8);
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(length(empty), 0);
    ExpectTerminated(empty);
    freeString(empty);
}

TEST_F(EncodedStringTest, RefusesNegativeCountsAndAnswersNullHandles)
{
    const uint8_t data[] = {1, 2};
    EXPECT_EQ(newString(data, -1, MM1_MIB_UTF8), nullptr);
    EXPECT_EQ(newString(nullptr, 2, MM1_MIB_UTF8), nullptr);
    EXPECT_EQ(charset(nullptr), 0);
    EXPECT_EQ(bytes(nullptr), nullptr);
    EXPECT_EQ(length(nullptr), 0);
    EXPECT_EQ(insert(nullptr, data, 2, 1), 0);
    // Nothing to compare: the call just has to return.
    freeString(nullptr);
}

TEST_F(EncodedStringTest, InsertsInFrontOrAppendsAndStaysTerminated)
{
    // The literal is split before "e" because a hex escape would otherwise take that letter as
    // another digit. The text is 7 bytes long.
    void *subject = Make("Gr\xC3\xBC\xC3\x9F" "e", MM1_MIB_UTF8);
    ASSERT_NE(subject, nullptr);
    const uint8_t marker = 127;
    // A last argument of 1 inserts in front, and 0 appends.
    ASSERT_EQ(insert(subject, &marker, 1, 1), 1);
    EXPECT_EQ(Content(subject), "\x7F" "Gr\xC3\xBC\xC3\x9F" "e");
    ExpectTerminated(subject);

    const uint8_t tail[] = {'!', '?'};
    ASSERT_EQ(insert(subject, tail, 2, 0), 1);
    EXPECT_EQ(Content(subject), "\x7F" "Gr\xC3\xBC\xC3\x9F" "e!?");
    ExpectTerminated(subject);
    EXPECT_EQ(charset(subject), MM1_MIB_UTF8);

    EXPECT_EQ(insert(subject, tail, -1, 1), 0);
    // 7 bytes, the marker and the two of the tail: the refused insert changed nothing.
    EXPECT_EQ(length(subject), 10);
    freeString(subject);
}

TEST_F(EncodedStringTest, InsertsItsOwnBytes)
{
    void *s = Make("ab", MM1_MIB_ASCII);
    ASSERT_NE(s, nullptr);
    // The source lies inside the buffer being changed, so an insert that moved or freed that
    // buffer before copying would read the wrong bytes.
    ASSERT_EQ(insert(s, bytes(s), length(s), 1), 1);
    EXPECT_EQ(Content(s), "abab");
    ExpectTerminated(s);
    freeString(s);
}

}  // namespace
