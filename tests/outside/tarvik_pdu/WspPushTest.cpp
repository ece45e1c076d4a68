// The WSP Push PDU around pushed MMS PDUs: both forms, the application id
// by code or by text, other headers stepped over, and bad pushes.
#include <gtest/gtest.h>

#include "WspPush.h"

namespace {

wsp::Bytes B(const std::string &bytes)
{
    return wsp::Bytes(bytes.begin(), bytes.end());
}

const std::string kBody("\x8C\x86\x8D\x93\x95\x81", 6);

TEST(WspPush, BothFormsReadBack)
{
    for (bool connectionless : {true, false}) {
        wsp::PushPdu push;
        if (connectionless)
            push.tid = 0x42;
        push.type = connectionless ? wsp::kPduPush : wsp::kPduConfirmedPush;
        push.contentType.media = "application/vnd.wap.mms-message";
        push.applicationCode = wsp::kApplicationMmsUa;
        push.body = {reinterpret_cast<const uint8_t *>(kBody.data()), kBody.size()};
        const wsp::Bytes bytes = wsp::EncodePush(push);
        const wsp::Bytes expected = connectionless ? B(std::string("\x42\x06\x03\xBE\xAF\x84", 6) + kBody)
                                                   : B(std::string("\x07\x03\xBE\xAF\x84", 5) + kBody);
        EXPECT_EQ(bytes, expected);

        wsp::PushPdu read;
        wsp::DecodeError error;
        ASSERT_TRUE(wsp::DecodePush(bytes, read, error)) << error.reason;
        EXPECT_EQ(read.tid, push.tid);
        EXPECT_EQ(read.type, push.type);
        EXPECT_EQ(read.contentType.media, "application/vnd.wap.mms-message");
        EXPECT_EQ(wsp::ApplicationIdText(read), "x-wap-application:mms.ua");
        EXPECT_EQ(read.bodyOffset, connectionless ? 6u : 5u);
        EXPECT_EQ(std::string(read.body.begin(), read.body.end()), kBody);
    }
}

TEST(WspPush, TextIdsAndOtherHeaders)
{
    // Content type as text, an unknown well-known header, an application
    // header, a shift to another code page whose 0x2F is not the id, then
    // the id as text on a named header.
    const std::string headers = std::string("application/vnd.wap.mms-message\x00", 32) +
                                std::string("\xA9\x83", 2) + std::string("X-Other\x00value\x00", 14) +
                                std::string("\x7F\x02\xAF\x81\x01", 5) +
                                std::string("X-Wap-Application-Id\x00x-wap-application:mms.ua\x00", 46);
    const wsp::Bytes bytes = B(std::string("\x01\x06", 2) + char(headers.size()) + headers + kBody);
    wsp::PushPdu push;
    wsp::DecodeError error;
    ASSERT_TRUE(wsp::DecodePush(bytes, push, error)) << error.reason;
    EXPECT_FALSE(push.applicationCode);
    EXPECT_EQ(wsp::ApplicationIdText(push), "x-wap-application:mms.ua");
    EXPECT_EQ(push.body.size(), kBody.size());
}

TEST(WspPush, ConnectionOrientedWhenTheConnectionlessReadingFails)
{
    // 06 06: either TID 6 of a push with six header octets, or a
    // connection-oriented push whose headers are six octets long.
    const std::string headers("\xBE\xAF\x01\x04\xA9\x83", 6);
    const wsp::Bytes bytes = B(std::string("\x06\x06", 2) + headers + kBody);
    wsp::PushPdu push;
    wsp::DecodeError error;
    ASSERT_TRUE(wsp::DecodePush(bytes, push, error)) << error.reason;
    EXPECT_FALSE(push.tid);
    EXPECT_EQ(push.bodyOffset, 8u);
}

TEST(WspPush, BadPushesSayWhere)
{
    struct Case {
        const char *name;
        std::string bytes;
        size_t offset;
        const char *reason;
    } cases[] = {
        {"not a push", std::string("\x8C\x82", 2), 0, "not a WSP push"},
        {"headers past the end", std::string("\x01\x06\x09\xBE", 4), 2, "headers length runs past the end"},
        {"bad headers length", std::string("\x01\x06\x8F\x8F\x8F\x8F\x8F\x01", 8), 2, "bad headers length"},
        {"bad content type", std::string("\x01\x06\x01\x05", 4), 3, "bad content type"},
        {"bad header", std::string("\x01\x06\x03\xBE\xAF\x1F", 6), 4, "bad push header"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        wsp::PushPdu push;
        wsp::DecodeError error;
        EXPECT_FALSE(wsp::DecodePush(B(c.bytes), push, error));
        EXPECT_EQ(error.offset, c.offset);
        EXPECT_EQ(error.reason, c.reason);
    }
}

}  // namespace
