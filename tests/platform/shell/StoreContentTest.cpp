/*
 * Stores DRM messages through FileDrmStoreContent and checks what comes out: the inner type, the
 * plain content, the rights, the use counts and the content URI. The fixture's Store writes the
 * message to the device as in.dm, turns it into out.bin and hands back the result and the type;
 * the tests then query out.bin by its path. Use counts outlive a rewrite of out.bin, which the
 * reinstall test depends on.
 */
#include <gtest/gtest.h>

#include "DrmFixtures.h"

using namespace drmtest;

namespace {

class StoreContentTest : public DeviceTest {
protected:
    // Stores `input` written to in.dm into out.bin; the inner type comes back in `type`.
    HRESULT Store(const std::string &input, std::u16string *type = nullptr)
    {
        device.WriteFile("in.dm", input);
        // The filler shows whether the call writes the type at all: after a refusal the tests
        // expect an empty string, not "junk".
        WCHAR buffer[FILEDRM_MAX_TYPE] = u"junk";
        HRESULT hr = FileDrmStoreContent(u"\\in.dm", u"\\out.bin", nullptr, buffer);
        if (type)
            *type = buffer;
        return hr;
    }
    bool OutputExists() const { return GetFileAttributesW(u"\\out.bin") != INVALID_FILE_ATTRIBUTES; }
    static HRESULT Verify(LPCWSTR path, DWORD right) { return FileDrmVerifyRights(nullptr, path, right, 1, nullptr); }
};

TEST_F(StoreContentTest, ForwardLockBecomesAContainerOfThePlainContent)
{
    const std::string header = "Content-Type: application/vnd.oma.drm.message\r\n\r\n";
    // The message goes in bare, then behind a content type header closed by an empty line; both
    // must give the same container behaviour.
    for (const std::string &input : {ForwardLock("image/jpeg", kJpeg), header + ForwardLock("image/jpeg", kJpeg)}) {
        std::u16string type;
        ASSERT_EQ(Store(input, &type), S_OK);
        EXPECT_EQ(type, u"image/jpeg");
        BOOL isDrm = FALSE;
        EXPECT_EQ(FileDrmIsDRM(u"\\out.bin", &isDrm), S_OK);
        EXPECT_TRUE(isDrm);
        EXPECT_EQ(ReadContent(u"\\out.bin"), kJpeg);
        EXPECT_EQ(Verify(u"\\out.bin", FDRRF_PLAY), S_OK);
        EXPECT_EQ(Verify(u"\\out.bin", FDRRF_DISPLAY), S_OK);
        // Forward lock lets the content be used on the device but not passed on, and printing is
        // refused as well.
        EXPECT_EQ(Verify(u"\\out.bin", FDRRF_FORWARD), E_DRM_NO_RIGHTS);
        EXPECT_EQ(Verify(u"\\out.bin", FDRRF_PRINT), E_DRM_NO_RIGHTS);
        EXPECT_EQ(Test_GetDrmCount(u"\\out.bin", FDRRF_DISPLAY), -1);
    }
}

TEST_F(StoreContentTest, EncodingsDecodeToTheSameContent)
{
    std::string uri;
    for (const char *name : {"binary", "8bit", "7bit", "", "base64", "BASE64"}) {
        std::string encoding = name;
        bool base64 = encoding == "base64" || encoding == "BASE64";
        // Only the two base64 spellings get an encoded body; the others carry the bytes as they
        // are, so one expected content serves every round.
        std::string input = Message({{"image/jpeg", encoding, base64 ? Base64(kJpeg) : kJpeg}});
        ASSERT_EQ(Store(input), S_OK) << encoding;
        EXPECT_EQ(ReadContent(u"\\out.bin"), kJpeg) << encoding;
    }
}

TEST_F(StoreContentTest, TheSameMessageKeepsItsUriAndCounts)
{
    std::string message = Combined(Rights("<o-dd:display><o-ex:constraint><o-dd:count>2</o-dd:count>"
                                          "</o-ex:constraint></o-dd:display>"),
                                   "image/gif", "GIF89a");
    ASSERT_EQ(Store(message), S_OK);
    std::string uri = Test_GetDrmContentUri(u"\\out.bin");
    EXPECT_EQ(uri, "cid:asset-1@example.com");
    HANDLE file = INVALID_HANDLE_VALUE;
    ASSERT_EQ(FileDrmCreateFile(u"\\out.bin", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr, &file), S_OK);
    // The rights grant two displays, and committing one leaves 2 - 1 = 1. The installs below must
    // not bring that back to 2.
    EXPECT_EQ(FileDrmCommitRights(file, FDRRF_DISPLAY, 1), S_OK);
    CloseHandle(file);
    ASSERT_EQ(Test_GetDrmCount(u"\\out.bin", FDRRF_DISPLAY), 1);

    // Installing again, from the message or from the installed container, resets nothing.
    ASSERT_EQ(Store(message), S_OK);
    EXPECT_EQ(Test_GetDrmCount(u"\\out.bin", FDRRF_DISPLAY), 1);
    // The finished container goes back in as input and must come out byte for byte the same, with
    // its type still reported.
    std::string installed = device.ReadFile("out.bin");
    std::u16string type;
    ASSERT_EQ(Store(installed, &type), S_OK);
    EXPECT_EQ(type, u"image/gif");
    EXPECT_EQ(device.ReadFile("out.bin"), installed);
    EXPECT_EQ(Test_GetDrmCount(u"\\out.bin", FDRRF_DISPLAY), 1);

    // Forward-lock messages are named by their bytes: another one is other content.
    ASSERT_EQ(Store(ForwardLock("image/gif", "GIF89a")), S_OK);
    std::string first = Test_GetDrmContentUri(u"\\out.bin");
    ASSERT_EQ(Store(ForwardLock("image/gif", "GIF87a")), S_OK);
    EXPECT_NE(Test_GetDrmContentUri(u"\\out.bin"), first);
    // Storing the first message again after another has replaced it shows that the URI follows
    // from the bytes and not from the order of installs.
    ASSERT_EQ(Store(ForwardLock("image/gif", "GIF89a")), S_OK);
    EXPECT_EQ(Test_GetDrmContentUri(u"\\out.bin"), first);
}

TEST_F(StoreContentTest, DamagedInputIsRefusedAndWritesNothing)
{
    const std::string good = ForwardLock("image/jpeg", kJpeg);
    const std::string container = Test_BuildDrmContainer("image/jpeg", "cid:x", "", "data");
    // Each input is refused with the same error. "QUJDR", for one, is a full base64 group of four
    // and a fifth character, whose six bits cannot fill a byte. A MIME boundary may have at most
    // 70 characters, so 71 is one too many.
    struct Case {
        const char *what;
        std::string input;
    } cases[] = {
        {"empty", ""},
        {"plain picture", kJpeg},
        {"no closing delimiter", good.substr(0, good.size() - 4)},
        {"cut inside the body", good.substr(0, 60)},
        {"no boundary line", "\r\n\r\nContent-Type: image/jpeg\r\n\r\ndata"},
        {"boundary too long", Message({{"image/jpeg", "", "x"}}, std::string(71, 'b'))},
        {"bad base64", Message({{"image/jpeg", "base64", "AB$D"}})},
        {"dangling base64", Message({{"image/jpeg", "base64", "QUJDR"}})},
        {"unknown encoding", Message({{"image/jpeg", "quoted-printable", "x"}})},
        {"content part without type", Message({{"", "", "x"}})},
        {"rights only", Message({{"application/vnd.oma.drm.rights+xml", "", Rights("<o-dd:play/>")}})},
        {"rights after content", Message({{"image/jpeg", "", "x"}, {"application/vnd.oma.drm.rights+xml", "", Rights("")}})},
        {"three parts", Message({{"application/vnd.oma.drm.rights+xml", "", Rights("")}, {"a/b", "", "1"}, {"a/b", "", "2"}})},
        {"rights not XML", Combined("<o-ex:rights><o-ex:agreement>", "image/jpeg", "x")},
        {"rights of another root", Combined("<licence><agreement/></licence>", "image/jpeg", "x")},
        {"rights without agreement", Combined("<rights/>", "image/jpeg", "x")},
        {"header without its end", "Content-Type: application/vnd.oma.drm.message\r\n" + good},
        {"container with bytes after it", container + "x"},
        {"container cut short", container.substr(0, container.size() - 1)},
        {"container version 2", "\x02" + container.substr(1)},
        {"container length past the end", std::string("\x01\x0A\x05" "image/jpeg" "cid:x" "\x00\x84\x00", 20) + "abc"},
        {"container length over 32 bits", std::string("\x01\x0A\x05" "image/jpeg" "cid:x" "\x00\x90\x80\x80\x80\x00", 23)},
    };
    for (const Case &c : cases) {
        std::u16string type;
        EXPECT_EQ(Store(c.input, &type), E_DRM_DAMAGED_CONTENT) << c.what;
        EXPECT_TRUE(type.empty()) << c.what;
        // The rows share one output path and nothing here deletes it between them, so a file left
        // by one row can make later rows fail as well.
        EXPECT_FALSE(OutputExists()) << c.what;
    }
    EXPECT_TRUE(FAILED(FileDrmStoreContent(u"\\missing.dm", u"\\out.bin", nullptr, nullptr)));
    EXPECT_EQ(FileDrmStoreContent(nullptr, u"\\out.bin", nullptr, nullptr), E_POINTER);
}

TEST_F(StoreContentTest, ThePartsMayUseLineFeedsAndFoldedHeaders)
{
    // After the first line end the lines end in bare line feeds, the type stands on a continuation
    // line, and nothing follows the closing delimiter. The line feed before that delimiter belongs
    // to it, so the content is just "PNG".
    std::string input = "\r\n--b\nContent-Type:\n image/png\ncontent-transfer-encoding: BINARY\n\nPNG\n--b--";
    std::u16string type;
    ASSERT_EQ(Store(input, &type), S_OK);
    EXPECT_EQ(type, u"image/png");
    EXPECT_EQ(ReadContent(u"\\out.bin"), "PNG");
}

TEST_F(StoreContentTest, TheInnerTypeIsBoundedByTheContainer)
{
    // "image/" has 6 characters, and 6 + 249 = 255, the largest number one byte can hold. One more
    // makes 256, and the message is then refused rather than its type cut short.
    std::string longType = "image/" + std::string(249, 'x');
    std::u16string type;
    ASSERT_EQ(Store(ForwardLock(longType, "x"), &type), S_OK);
    EXPECT_EQ(type.size(), 255u);
    EXPECT_EQ(Store(ForwardLock(longType + "y", "x"), &type), E_DRM_DAMAGED_CONTENT);
}

}  // namespace
