// Cracking links through the URL functions that the process singleton binds.
#include <string>

#include "core/framework/Global.h"
#include "core/text/Links.h"
#include "platform/testing.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace {

// One component the cracker pointed into the link.
std::string Part(LPCWSTR text, DWORD length)
{
    return text ? Narrow({text, length}) : "<none>";
}

// Builds a request for pointers instead of copies. In WinINet a null pointer with a non-zero
// length asks for the address of the component inside the URL, and the 1 is then replaced by the
// real length.
URL_COMPONENTSW PointerRequest()
{
    URL_COMPONENTSW parts{};
    // WinINet rejects the structure unless its size is filled in.
    parts.dwStructSize = sizeof(parts);
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUserNameLength = 1;
    parts.dwPasswordLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
    return parts;
}

}  // namespace

// Each test starts without the singleton, so nothing is bound until it asks.
class UrlCrackTest : public DeviceTest {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    // Runs before and after each test, so neither functions bound by one test nor a module it has
    // hidden can affect the next.
    static void Reset()
    {
        QVR_Global::DestroyGlobal();
        Test_HideModule(nullptr);
    }
};

TEST_F(UrlCrackTest, CracksTheCanonicalUrl)
{
    ASSERT_TRUE(QVR_Global::LoadWinINet());
    URL_COMPONENTSW parts = PointerRequest();
    DWORD scheme = 0;
    WORD port = 0;
    // The parts come from the canonical form and not from the text passed in: the scheme becomes
    // lower case, "/a/../b c" becomes "/b%20c", and the host keeps its capitals. The pointers are
    // read after the call, so that canonical text has to outlive it.
    ASSERT_TRUE(Url_Crack(u"HTTP://user:pw@Example.com:8080/a/../b c?x=1#f", &parts, &scheme, &port, 0));
    EXPECT_EQ(scheme, DWORD(INTERNET_SCHEME_HTTP));
    EXPECT_EQ(port, 8080);
    EXPECT_EQ(Part(parts.lpszScheme, parts.dwSchemeLength), "http");
    EXPECT_EQ(Part(parts.lpszUserName, parts.dwUserNameLength), "user");
    EXPECT_EQ(Part(parts.lpszPassword, parts.dwPasswordLength), "pw");
    EXPECT_EQ(Part(parts.lpszHostName, parts.dwHostNameLength), "Example.com");
    EXPECT_EQ(Part(parts.lpszUrlPath, parts.dwUrlPathLength), "/b%20c");
    // The query and the fragment come back together, as one piece with its leading "?".
    EXPECT_EQ(Part(parts.lpszExtraInfo, parts.dwExtraInfoLength), "?x=1#f");
}

TEST_F(UrlCrackTest, EachFunctionGetsItsOwnFlags)
{
    ASSERT_TRUE(QVR_Global::LoadWinINet());
    // With a buffer of its own the caller gets a terminated copy of the path, which is why it can
    // be compared below without a length.
    WCHAR path[64];
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 64;
    DWORD scheme = 0;
    WORD port = 0;
    // ICU_NO_META belongs to canonicalising and keeps the "/../" that the test above saw removed.
    // ICU_ESCAPE belongs to cracking and lets the blank come out as a blank instead of "%20".
    ASSERT_TRUE(Url_Crack(u"http://h/a/../b c", &parts, &scheme, &port, ICU_NO_META | ICU_ESCAPE));
    EXPECT_EQ(std::u16string(path), u"/a/../b c");
    // The link names no port, so the default for http is filled in.
    EXPECT_EQ(port, 80);
}

TEST_F(UrlCrackTest, LongCanonicalUrlTakesTheRetry)
{
    ASSERT_TRUE(QVR_Global::LoadWinINet());
    // The first link has 9 + 3000 characters from the start. The second has 1010 as given and 3010
    // once each of its 1000 blanks takes three characters, so the length of the input alone can't
    // decide how much room is needed.
    struct Case {
        std::u16string url;
        std::u16string path;
    } cases[] = {
        {u"http://h/" + std::u16string(3000, u'a'), u"/" + std::u16string(3000, u'a')},
        // Short enough as given, too long once its blanks are encoded.
        {u"http://h/" + std::u16string(1000, u' ') + u"x", u"/" + [] {
             std::u16string encoded;
             for (int i = 0; i < 1000; ++i)
                 encoded += u"%20";
             return encoded;
         }() + u"x"},
    };
    for (const Case &c : cases) {
        URL_COMPONENTSW parts = PointerRequest();
        DWORD scheme = 0;
        WORD port = 0;
        ASSERT_TRUE(Url_Crack(c.url.c_str(), &parts, &scheme, &port, 0)) << c.url.size();
        EXPECT_EQ(scheme, DWORD(INTERNET_SCHEME_HTTP));
        // The string below is built from this pointer, so a null must end the test first.
        ASSERT_NE(parts.lpszUrlPath, nullptr);
        EXPECT_EQ(std::u16string(parts.lpszUrlPath, parts.dwUrlPathLength), c.path);
    }
}

TEST_F(UrlCrackTest, MailtoCracks)
{
    ASSERT_TRUE(QVR_Global::LoadWinINet());
    URL_COMPONENTSW parts = PointerRequest();
    DWORD scheme = 0;
    // Starts at 1 so that the 0 expected below proves that the call wrote it: a mailto link has no
    // port.
    WORD port = 1;
    ASSERT_TRUE(Url_Crack(u"mailto:someone@example.com", &parts, &scheme, &port, 0));
    EXPECT_EQ(scheme, DWORD(INTERNET_SCHEME_MAILTO));
    EXPECT_EQ(port, 0);
    // The whole address is the path, and the host stays empty although it was asked for.
    EXPECT_EQ(Part(parts.lpszUrlPath, parts.dwUrlPathLength), "someone@example.com");
    EXPECT_EQ(parts.dwHostNameLength, 0u);
}

TEST_F(UrlCrackTest, FailuresGiveZero)
{
    ASSERT_TRUE(QVR_Global::LoadWinINet());
    // The scheme starts at 77, which shows whether a failing call touched it. Port 70000 doesn't
    // fit into 16 bits, so the second link gets through canonicalising and fails only when it is
    // cracked.
    struct Case {
        const char16_t *url;
        DWORD scheme;  // as left by the call
    } cases[] = {
        // Canonicalising fails: the scheme is not touched.
        {u"www.example.com", 77},
        // Cracking fails: the scheme says so.
        {u"http://h:70000/", DWORD(-1)},
    };
    for (const Case &c : cases) {
        URL_COMPONENTSW parts = PointerRequest();
        DWORD scheme = 77;
        WORD port = 0;
        EXPECT_FALSE(Url_Crack(c.url, &parts, &scheme, &port, 0));
        EXPECT_EQ(scheme, c.scheme);
    }
    URL_COMPONENTSW parts = PointerRequest();
    DWORD scheme = 0;
    WORD port = 0;
    // The structure and both output pointers are required, just like the link: a null in any one
    // of the four makes the call fail.
    EXPECT_FALSE(Url_Crack(nullptr, &parts, &scheme, &port, 0));
    EXPECT_FALSE(Url_Crack(u"http://h/", nullptr, &scheme, &port, 0));
    EXPECT_FALSE(Url_Crack(u"http://h/", &parts, nullptr, &port, 0));
    EXPECT_FALSE(Url_Crack(u"http://h/", &parts, &scheme, nullptr, 0));
}

TEST_F(UrlCrackTest, NothingWithoutTheUrlModule)
{
    URL_COMPONENTSW parts = PointerRequest();
    DWORD scheme = 0;
    WORD port = 0;
    // Not bound yet.
    EXPECT_FALSE(Url_Crack(u"http://h/", &parts, &scheme, &port, 0));

    // Hiding the module makes the load itself fail, a different case from the call above, where no
    // load had been tried.
    Test_HideModule(u"Wininet.Dll");
    EXPECT_FALSE(QVR_Global::LoadWinINet());
    EXPECT_FALSE(Url_Crack(u"http://h/", &parts, &scheme, &port, 0));
    // The request still has its null pointer, so the failing calls left no component behind.
    EXPECT_EQ(parts.lpszHostName, nullptr);
}
