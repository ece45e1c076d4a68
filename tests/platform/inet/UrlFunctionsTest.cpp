// The URL functions: canonical forms under each flag, cracking into pointers
// or copies, default ports, and the failures callers rely on.
#include <gtest/gtest.h>

#include <string>

#include "platform/inet.h"
#include "platform/windows.h"
#include "tools/common/Utf8.h"

namespace {

// Runs InternetCanonicalizeUrlW and InternetCrackUrlW over tables of URLs and compares the text,
// lengths, ports and error codes they give back. PointerRequest prepares the struct for a crack
// that answers with pointers into the caller's URL, and Part turns such a pointer and its length
// into a string to compare. The copying form of the crack call fills its own struct, with buffers
// and their capacities. Lengths go in as capacities or requests and come back as results, so a
// struct or length that is used again has to be set again first. The last test reaches the same
// two functions through the module loader.
URL_COMPONENTSW PointerRequest()
{
    // Value initialisation leaves every text pointer null, which together with a nonzero length
    // asks for a pointer instead of a copy.
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    // The 1 only has to be nonzero; the call replaces it with the real length of the component.
    parts.dwSchemeLength = parts.dwHostNameLength = parts.dwUserNameLength = 1;
    parts.dwPasswordLength = parts.dwUrlPathLength = parts.dwExtraInfoLength = 1;
    return parts;
}

std::u16string Part(LPCWSTR text, DWORD length)
{
    return text ? std::u16string(text, length) : std::u16string(u"<none>");
}

}  // namespace

// In "/a/../../b/.." the first ".." removes "a", the second finds nothing left above the root, and
// the last removes "b", so only "/" remains. Characters outside ASCII are escaped as their UTF-8
// bytes: U+00E9 becomes %C3%A9. ICU_DECODE alone still escapes again afterwards, so "b%20c" comes
// out unchanged, while ICU_NO_ENCODE beside it leaves the real space. Sequences that are not two
// hex digits, such as "%zz" and "%4", pass through as they are.
TEST(CanonicalizeUrl, FlagsShapeTheCanonicalForm)
{
    struct Case {
        const char16_t *url;
        DWORD flags;
        const char16_t *canonical;
    } cases[] = {
        {u"HTTP://Example.com/a/./b/../c", 0, u"http://Example.com/a/c"},
        {u"http://host/a/../../b/..", 0, u"http://host/"},
        {u"http://host", 0, u"http://host/"},
        {u"https://host?q", 0, u"https://host/?q"},
        {u"ftp://host", 0, u"ftp://host"},
        {u"  http://host/x \t", 0, u"http://host/x"},
        {u"MailTo:a.b@c.com", 0, u"mailto:a.b@c.com"},
        {u"http://h/a b\"<>\x01z", 0, u"http://h/a%20b%22%3C%3E%01z"},
        {u"http://h/\u00e9\U0001F600", 0, u"http://h/%C3%A9%F0%9F%98%80"},
        {u"http://h/a/../b c", ICU_NO_META, u"http://h/a/../b%20c"},
        {u"http://h/a b<c", ICU_NO_ENCODE, u"http://h/a b<c"},
        {u"http://h/a b<c", ICU_ENCODE_SPACES_ONLY, u"http://h/a%20b<c"},
        {u"http://h/a b?c d#e f", 0, u"http://h/a%20b?c%20d#e%20f"},
        {u"http://h/a b?c d#e f", ICU_BROWSER_MODE, u"http://h/a%20b?c d#e f"},
        {u"http://h/a b#e f", ICU_BROWSER_MODE, u"http://h/a%20b#e f"},
        // Decoding comes before the URL is read, so encoded dots are segments.
        {u"http://h/a/%2E%2E/b%20c", ICU_DECODE, u"http://h/b%20c"},
        {u"http://h/a%20b%C3%A9", ICU_DECODE | ICU_NO_ENCODE, u"http://h/a b\u00e9"},
        {u"http://h/%zz%4", ICU_DECODE, u"http://h/%zz%4"},
    };
    for (const Case &c : cases) {
        WCHAR buffer[256];
        // Set anew for each case, since the call overwrites the capacity with the length of the
        // result.
        DWORD length = 256;
        ASSERT_TRUE(InternetCanonicalizeUrlW(c.url, buffer, &length, c.flags)) << Narrow(c.url);
        // Scanning for the terminator shows both that the result is terminated and that the
        // returned length leaves the terminator out.
        EXPECT_EQ(length, std::char_traits<char16_t>::length(buffer));
        EXPECT_EQ(Narrow(std::u16string_view(buffer, length)), Narrow(c.canonical))
            << Narrow(c.url) << " flags " << std::hex << c.flags;
    }
}

TEST(CanonicalizeUrl, ShortBufferReportsTheSizeNeeded)
{
    LPCWSTR url = u"HTTP://h/a b";  // "http://h/a%20b": 14 characters
    WCHAR buffer[32];
    // Room for the 14 characters but not for the terminator, the smallest shortage there can be.
    DWORD length = 14;
    SetLastError(0);
    EXPECT_FALSE(InternetCanonicalizeUrlW(url, buffer, &length, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    // On failure the length counts the terminator, 14 + 1 = 15; on success, further down, it is 14
    // without it.
    EXPECT_EQ(length, 15u);

    // Asking with no buffer at all tells the size the same way.
    DWORD query = 0;
    EXPECT_FALSE(InternetCanonicalizeUrlW(url, nullptr, &query, 0));
    EXPECT_EQ(query, 15u);

    // length still holds the 15 just reported, so this shows that a caller can retry with exactly
    // the size it was told.
    EXPECT_TRUE(InternetCanonicalizeUrlW(url, buffer, &length, 0));
    EXPECT_EQ(length, 14u);
    EXPECT_EQ(std::u16string(buffer), u"http://h/a%20b");
}

TEST(CanonicalizeUrl, TextWithoutSchemeOrArgumentsFails)
{
    for (LPCWSTR url : {u"www.example.com", u"", u"/path/file", u"1http://x", u"http//x"}) {
        WCHAR buffer[64];
        DWORD length = 64;
        // Every pass expects the same code, so one left over from the pass before must not be able
        // to satisfy the check.
        SetLastError(0);
        EXPECT_FALSE(InternetCanonicalizeUrlW(url, buffer, &length, 0)) << Narrow(url);
        EXPECT_EQ(GetLastError(), DWORD(ERROR_INTERNET_UNRECOGNIZED_SCHEME)) << Narrow(url);
    }
    WCHAR buffer[8];
    DWORD length = 8;
    EXPECT_FALSE(InternetCanonicalizeUrlW(nullptr, buffer, &length, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
    EXPECT_FALSE(InternetCanonicalizeUrlW(u"http://h/", buffer, nullptr, 0));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

// Cracking only locates the pieces: the host keeps its capital and the path its "%20", unlike in a
// canonical form.
TEST(CrackUrl, PointersLeadIntoTheUrl)
{
    LPCWSTR url = u"http://user:pw@Example.com:8080/b%20c?x=1#f";
    URL_COMPONENTSW parts = PointerRequest();
    ASSERT_TRUE(InternetCrackUrlW(url, 0, 0, &parts));
    EXPECT_EQ(parts.nScheme, INTERNET_SCHEME_HTTP);
    EXPECT_EQ(parts.nPort, 8080);
    EXPECT_EQ(parts.lpszScheme, url);
    EXPECT_EQ(parts.lpszUserName, url + 7);
    EXPECT_EQ(parts.lpszPassword, url + 12);
    EXPECT_EQ(parts.lpszHostName, url + 15);
    EXPECT_EQ(Part(parts.lpszScheme, parts.dwSchemeLength), u"http");
    EXPECT_EQ(Part(parts.lpszUserName, parts.dwUserNameLength), u"user");
    EXPECT_EQ(Part(parts.lpszPassword, parts.dwPasswordLength), u"pw");
    EXPECT_EQ(Part(parts.lpszHostName, parts.dwHostNameLength), u"Example.com");
    EXPECT_EQ(Part(parts.lpszUrlPath, parts.dwUrlPathLength), u"/b%20c");
    // The extra info is one piece that runs from the "?" to the end, fragment included.
    EXPECT_EQ(Part(parts.lpszExtraInfo, parts.dwExtraInfoLength), u"?x=1#f");
}

TEST(CrackUrl, ComponentsTakeTheirShape)
{
    struct Case {
        const char16_t *url;
        INTERNET_SCHEME scheme;
        INTERNET_PORT port;
        const char16_t *host, *user, *password, *path, *extra;
    } cases[] = {
        {u"ftp://h/f", INTERNET_SCHEME_FTP, 21, u"h", u"<none>", u"<none>", u"/f", u"<none>"},
        {u"gopher://h", INTERNET_SCHEME_GOPHER, 70, u"h", u"<none>", u"<none>", u"", u"<none>"},
        {u"HTTP://h", INTERNET_SCHEME_HTTP, 80, u"h", u"<none>", u"<none>", u"", u"<none>"},
        {u"https://h:/p#top", INTERNET_SCHEME_HTTPS, 443, u"h", u"<none>", u"<none>", u"/p", u"#top"},
        {u"https://u@h:8443", INTERNET_SCHEME_HTTPS, 8443, u"h", u"u", u"<none>", u"", u"<none>"},
        {u"file:///windows/a.txt", INTERNET_SCHEME_FILE, 0, u"", u"<none>", u"<none>", u"/windows/a.txt", u"<none>"},
        {u"news:comp.lang", INTERNET_SCHEME_NEWS, 0, u"<none>", u"<none>", u"<none>", u"comp.lang", u"<none>"},
        {u"socks://proxy:1080", INTERNET_SCHEME_SOCKS, 1080, u"proxy", u"<none>", u"<none>", u"", u"<none>"},
        {u"mailto:someone@example.com?subject=hi", INTERNET_SCHEME_MAILTO, 0, u"<none>", u"<none>", u"<none>",
         u"someone@example.com", u"?subject=hi"},
        {u"rtsp://media.example.com:554/clip", INTERNET_SCHEME_UNKNOWN, 554, u"media.example.com", u"<none>",
         u"<none>", u"/clip", u"<none>"},
        {u"wsp://h/x", INTERNET_SCHEME_UNKNOWN, 0, u"h", u"<none>", u"<none>", u"/x", u"<none>"},
        {u"http://a:b:c@[::1]:81/", INTERNET_SCHEME_HTTP, 81, u"[::1]", u"a", u"b:c", u"/", u"<none>"},
        {u"http://:@h/", INTERNET_SCHEME_HTTP, 80, u"h", u"", u"", u"/", u"<none>"},
    };
    for (const Case &c : cases) {
        // The call writes over pointers and lengths alike, so each URL needs a fresh request.
        URL_COMPONENTSW parts = PointerRequest();
        ASSERT_TRUE(InternetCrackUrlW(c.url, 0, 0, &parts)) << Narrow(c.url);
        // Names the URL in any failure below; the assertion above carries its own message.
        SCOPED_TRACE(Narrow(c.url));
        EXPECT_EQ(parts.nScheme, c.scheme);
        EXPECT_EQ(parts.nPort, c.port);
        EXPECT_EQ(Narrow(Part(parts.lpszHostName, parts.dwHostNameLength)), Narrow(c.host));
        EXPECT_EQ(Narrow(Part(parts.lpszUserName, parts.dwUserNameLength)), Narrow(c.user));
        EXPECT_EQ(Narrow(Part(parts.lpszPassword, parts.dwPasswordLength)), Narrow(c.password));
        EXPECT_EQ(Narrow(Part(parts.lpszUrlPath, parts.dwUrlPathLength)), Narrow(c.path));
        EXPECT_EQ(Narrow(Part(parts.lpszExtraInfo, parts.dwExtraInfoLength)), Narrow(c.extra));
    }
}

TEST(CrackUrl, BuffersReceiveCopies)
{
    // extra is too small on purpose: "?q=12" is 5 characters and a terminator.
    WCHAR host[16], path[16], extra[4];
    URL_COMPONENTSW parts{};
    parts.dwStructSize = sizeof(parts);
    parts.lpszHostName = host;
    parts.dwHostNameLength = 16;
    parts.lpszUrlPath = path;
    parts.dwUrlPathLength = 16;
    parts.lpszExtraInfo = extra;
    parts.dwExtraInfoLength = 4;
    LPCWSTR url = u"http://Host/a%20b?q=12";

    // The extra text needs 6 characters with its terminator; the rest is
    // still copied.
    SetLastError(0);
    EXPECT_FALSE(InternetCrackUrlW(url, 0, 0, &parts));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INSUFFICIENT_BUFFER));
    EXPECT_EQ(parts.dwExtraInfoLength, 6u);
    EXPECT_EQ(std::u16string(host), u"Host");
    // A component that fitted reports its length without the terminator, whereas the 6 for the
    // extra text above is a required size that includes it.
    EXPECT_EQ(parts.dwHostNameLength, 4u);
    EXPECT_EQ(std::u16string(path), u"/a%20b");
    EXPECT_EQ(parts.dwUrlPathLength, 6u);
    EXPECT_EQ(parts.nPort, 80);

    // ICU_ESCAPE decodes what it copies; the components not asked for stay
    // untouched. Each length holds what the last call wrote, so it is given
    // again.
    parts.lpszExtraInfo = nullptr;
    // A null pointer with a zero length means the component is not wanted, so its small buffer can
    // no longer make the call fail.
    parts.dwExtraInfoLength = 0;
    // The first call left 4 here, too little for "Host" and its terminator.
    parts.dwHostNameLength = 16;
    parts.dwUrlPathLength = 16;
    ASSERT_TRUE(InternetCrackUrlW(url, 0, ICU_ESCAPE, &parts));
    EXPECT_EQ(std::u16string(path), u"/a b");
    // "%20" shrinks from three characters to one, so the path goes from 6 to 4.
    EXPECT_EQ(parts.dwUrlPathLength, 4u);
    EXPECT_EQ(parts.lpszExtraInfo, nullptr);
    EXPECT_EQ(parts.dwExtraInfoLength, 0u);
    EXPECT_EQ(parts.lpszUserName, nullptr);
}

TEST(CrackUrl, LengthLimitsTheUrl)
{
    URL_COMPONENTSW parts = PointerRequest();
    ASSERT_TRUE(InternetCrackUrlW(u"http://h/abcdef?x", 10, 0, &parts));
    EXPECT_EQ(Part(parts.lpszUrlPath, parts.dwUrlPathLength), u"/a");
    EXPECT_EQ(parts.lpszExtraInfo, nullptr);
}

// 65536 is one more than a 16-bit port can hold, and "8o" ends in a letter.
TEST(CrackUrl, RefusesWhatItCannotCrack)
{
    struct Case {
        const char16_t *url;
        DWORD flags;
        DWORD structSize;
        DWORD error;
    } cases[] = {
        {u"www.example.com", 0, sizeof(URL_COMPONENTSW), ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {u"", 0, sizeof(URL_COMPONENTSW), ERROR_INTERNET_UNRECOGNIZED_SCHEME},
        {u"http://h:65536/", 0, sizeof(URL_COMPONENTSW), ERROR_INTERNET_INVALID_URL},
        {u"http://h:8o/", 0, sizeof(URL_COMPONENTSW), ERROR_INTERNET_INVALID_URL},
        {u"http://h/", 0, sizeof(URL_COMPONENTSW) - 4, ERROR_INVALID_PARAMETER},
        // Decoding needs buffers to decode into.
        {u"http://h/", ICU_ESCAPE, sizeof(URL_COMPONENTSW), ERROR_INVALID_PARAMETER},
    };
    for (const Case &c : cases) {
        URL_COMPONENTSW parts = PointerRequest();
        // Replaces the correct size that PointerRequest filled in, so that a row can present a
        // struct of the wrong size.
        parts.dwStructSize = c.structSize;
        SetLastError(0);
        EXPECT_FALSE(InternetCrackUrlW(c.url, 0, c.flags, &parts)) << Narrow(c.url);
        EXPECT_EQ(GetLastError(), c.error) << Narrow(c.url);
    }
    EXPECT_FALSE(InternetCrackUrlW(u"http://h/", 0, 0, nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_INVALID_PARAMETER));
}

TEST(UrlModule, LoaderServesBothFunctionsByName)
{
    // Two spellings show that the module name is matched without regard to case.
    for (LPCWSTR name : {u"Wininet.Dll", u"WININET.DLL"}) {
        HMODULE module = LoadLibraryW(name);
        ASSERT_NE(module, nullptr) << Narrow(name);
        // The address must be that of the function linked in directly, so both ways of calling
        // reach the same code.
        EXPECT_EQ(ProcAs<void *>(GetProcAddressW(module, u"InternetCrackUrlW")),
                  reinterpret_cast<void *>(&InternetCrackUrlW));
        EXPECT_EQ(ProcAs<void *>(GetProcAddressW(module, u"InternetCanonicalizeUrlW")),
                  reinterpret_cast<void *>(&InternetCanonicalizeUrlW));
        // A name the module does not offer gives null, which callers can test for.
        EXPECT_EQ(GetProcAddressW(module, u"InternetOpenW"), nullptr);
        EXPECT_TRUE(FreeLibrary(module));
    }
}
