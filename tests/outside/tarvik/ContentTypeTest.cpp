/*
 * Runs a table of Content-Type headers through one library call that extracts either the bare type
 * or a named parameter. Each row gives the buffer capacity, the expected return value and the
 * expected text. A second test covers null and zero-sized arguments.
 */
#include <cstring>
#include <string>

#include "TarvikTestUtil.h"

namespace {

struct ContentTypeCase {
    const char *header;
    const char *parameter;  // null: the bare type
    // Includes the terminating zero: "utf-8" fits in 6 bytes but not in 5.
    int capacity;
    int result;
    // Empty on failure, as a value that does not fit is dropped and not cut short.
    const char *out;
};

const ContentTypeCase kCases[] = {
    {"text/plain; Charset=\"utf-8\"", nullptr, 30, 1, "text/plain"},
    {"text/plain; Charset=\"utf-8\"", "charset", 30, 1, "utf-8"},
    {"text/plain; Charset=\"utf-8\"", "CHARSET", 6, 1, "utf-8"},
    {"text/plain; Charset=\"utf-8\"", "charset", 5, 0, ""},
    {"text/plain; Charset=\"utf-8\"", "name", 30, 0, ""},
    {"text/plain; Charset=\"utf-8\"", nullptr, 11, 1, "text/plain"},
    {"text/plain; Charset=\"utf-8\"", nullptr, 10, 0, ""},
    {"  image/jpeg  ", nullptr, 30, 1, "image/jpeg"},
    {"image/jpeg", "charset", 30, 0, ""},
    {" ; charset=utf-8", nullptr, 30, 0, ""},
    // A quoted value may hold the separator.
    {"multipart/related; start=\"<a;b>\"; type=application/smil", "type", 30, 1, "application/smil"},
    {"multipart/related; start=\"<a;b>\"; type=application/smil", "start", 30, 1, "<a;b>"},
    {"text/plain;name = \" a b.txt \" ;charset=us-ascii", "name", 30, 1, "a b.txt"},
    // A name is matched whole, not as the end of a longer one.
    {"text/plain; xcharset=big5; charset=gbk", "charset", 30, 1, "gbk"},
    {"text/plain; charset", "charset", 30, 0, ""},
};

TEST(TarvikContentType, ReadsTheTypeOrOneParameterWithinTheBuffer)
{
    TarvikModule tarvik;
    auto part = tarvik.Ordinal<PFN_TARVIK_CONTENT_TYPE_PART>(TARVIK_CONTENT_TYPE_PART);
    ASSERT_NE(part, nullptr);
    for (const ContentTypeCase &c : kCases) {
        // A std::string cannot be built from a null pointer, so the bare-type rows get a label.
        SCOPED_TRACE(std::string(c.header) + " / " + (c.parameter ? c.parameter : "(type)"));
        char buffer[64];
        // The filler shows where the call stopped writing; every capacity in the table is below
        // 64.
        std::memset(buffer, 'X', sizeof(buffer));
        EXPECT_EQ(part(c.header, buffer, c.capacity, c.parameter), c.result);
        EXPECT_STREQ(buffer, c.out);
        // Nothing is written past the caller's capacity.
        for (size_t i = size_t(c.capacity); i < sizeof(buffer); ++i)
            ASSERT_EQ(buffer[i], 'X') << "byte " << i;
    }
}

TEST(TarvikContentType, MissingInputGivesZero)
{
    TarvikModule tarvik;
    auto part = tarvik.Ordinal<PFN_TARVIK_CONTENT_TYPE_PART>(TARVIK_CONTENT_TYPE_PART);
    ASSERT_NE(part, nullptr);
    // Starts non-empty, so the empty string below must come from the call.
    char buffer[8] = "junk";
    EXPECT_EQ(part(nullptr, buffer, sizeof(buffer), nullptr), 0);
    EXPECT_STREQ(buffer, "");
    EXPECT_EQ(part("text/plain", nullptr, 30, nullptr), 0);
    // The first call left a zero here. A fresh mark shows that a capacity of 0 means not even a
    // terminator is written.
    buffer[0] = 'Q';
    EXPECT_EQ(part("text/plain", buffer, 0, nullptr), 0);
    EXPECT_EQ(buffer[0], 'Q');
}

}  // namespace
