/*
 * Tests that a forward-lock DRM message inside a package is either unwrapped to its inner content
 * or written as it came, depending on two registry values. Each test sets the values it needs and
 * then calls ReadMessages, which builds one package of four messages, checks that the reader
 * reports it as forward-locked and returns the extracted parts. Where a DRM message must stay
 * untouched, the expected bytes come from the same DrmMessage call that built the input.
 */
#include <string>

#include "PackageTestUtil.h"
#include "platform/registry.h"

namespace {

const std::string kLockedJpeg = std::string("\xFF\xD8\xFF\xE0", 4) + std::string(64, '\x11') + "\xFF\xD9";

// A forward-lock DRM message: one content part between boundary lines,
// after a rights part for combined delivery.
std::string DrmMessage(const std::string &type, const std::string &encoding, const std::string &body,
                       bool withRights = false)
{
    std::string message = "--b0undary\r\n";
    if (withRights)
        message += "Content-Type: application/vnd.oma.drm.rights+xml\r\n\r\n<o-ex:rights/>\r\n--b0undary\r\n";
    message += "Content-Type: " + type + "\r\n";
    // An empty encoding leaves the header out altogether, as the combined-delivery message does.
    if (!encoding.empty())
        message += "Content-Transfer-Encoding: " + encoding + "\r\n";
    return message + "\r\n" + body + "\r\n--b0undary--\r\n";
}

void SetDword(LPCWSTR key, LPCWSTR name, DWORD value)
{
    HKEY handle = nullptr;
    DWORD disposition = 0;
    // A failed ASSERT leaves only this function, so the calling test would go on without the
    // value.
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &handle, &disposition),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(handle, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value)),
              ERROR_SUCCESS);
    RegCloseKey(handle);
}

const WCHAR kForwardLockMm1Key[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1";
const WCHAR kUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";

class PackageForwardLockTest : public PackageTest {
protected:
    // A package of a forward-lock a.dm holding a JPEG, a base64 one holding
    // a text, and a combined-delivery message.
    std::vector<ReadPart> ReadMessages()
    {
        // The base64 text has a line break inside: SGVq gives "Hej" and IGTDpQ== gives a space,
        // "d" and the octets C3 A5. Literals such as "\x8E" "a.dm" are split because the hex
        // escape would otherwise take the "a" as a further digit.
        std::vector<WireEntry> entries = {
            {"\xC8", Z("\x8E" "a.dm"), DrmMessage("image/jpeg", "binary", kLockedJpeg)},
            {"\xC8", Z("\x8E" "t.dm"), DrmMessage("text/plain; charset=utf-8", "base64", "SGVq\r\nIGTDpQ==")},
            {"\xC8", Z("\x8E" "r.dm"), DrmMessage("image/jpeg", "", kLockedJpeg, true)},
            {"\xC8", Z("\x8E" "bad.dm"), "not a message"},
        };
        device.WriteFile("in.dat", WirePackage(kMixedType, entries));
        void *reader = calls.openReader(u"\\in.dat");
        EXPECT_NE(reader, nullptr);
        EXPECT_EQ(calls.isForwardLocked(reader), 1);
        calls.free(reader);
        return ReadAll(u"\\in.dat", "out");
    }
};

TEST_F(PackageForwardLockTest, WithoutAnAgentTheContentIsTakenOut)
{
    // Unwrapping needs both values: Enabledrmfl at 1 and IsSupportDrm present as 0. A missing
    // IsSupportDrm does not count as 0, as the row {1, -1} of the other test shows.
    SetDword(kForwardLockMm1Key, u"Enabledrmfl", 1);
    SetDword(kUiKey, u"IsSupportDrm", 0);
    std::vector<ReadPart> parts = ReadMessages();
    ASSERT_EQ(parts.size(), 4u);
    EXPECT_EQ(parts[0].fileName, u"a.dm");
    EXPECT_EQ(parts[0].contentType, "image/jpeg");
    EXPECT_EQ(parts[0].bytes, kLockedJpeg);
    EXPECT_EQ(parts[1].contentType, "text/plain;charset=utf_8");
    EXPECT_EQ(parts[1].bytes, "Hej d\xC3\xA5");
    // The flag stays 1 after unwrapping, although contentType now names the inner content, so the
    // lock cannot be told from the type alone.
    for (size_t i : {0, 1})
        EXPECT_EQ(parts[i].forwardLock, 1) << i;
    // Combined delivery carries rights, and a part that does not parse is
    // no forward-lock message: both are written as they came.
    for (size_t i : {2, 3}) {
        EXPECT_EQ(parts[i].contentType, "application/vnd.oma.drm.message") << i;
        EXPECT_EQ(parts[i].forwardLock, 1) << i;
    }
    EXPECT_EQ(parts[2].bytes, DrmMessage("image/jpeg", "", kLockedJpeg, true));
    EXPECT_EQ(parts[3].bytes, "not a message");
}

TEST_F(PackageForwardLockTest, OtherwiseEveryPartIsWrittenAsItCame)
{
    // The order of the rows matters. Nothing deletes a value, so a row with -1 must come before
    // any row that sets that value: {1, -1} runs without IsSupportDrm only because the row before
    // it left it missing.
    struct Case {
        int enable;  // -1: value missing
        int supportDrm;
    } cases[] = {{-1, -1}, {1, -1}, {0, 0}, {1, 1}};  // values stay set for the next case
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.enable << " " << c.supportDrm);
        if (c.enable >= 0)
            SetDword(kForwardLockMm1Key, u"Enabledrmfl", DWORD(c.enable));
        if (c.supportDrm >= 0)
            SetDword(kUiKey, u"IsSupportDrm", DWORD(c.supportDrm));
        std::vector<ReadPart> parts = ReadMessages();
        ASSERT_EQ(parts.size(), 4u);
        EXPECT_EQ(parts[0].contentType, "application/vnd.oma.drm.message");
        EXPECT_EQ(parts[0].bytes, DrmMessage("image/jpeg", "binary", kLockedJpeg));
        EXPECT_EQ(parts[0].forwardLock, 1);
    }
}

}  // namespace
