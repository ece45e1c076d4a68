// Where a link that starts at a character ends: prefixes, delimiters, the
// '.' rule and the parenthesis rule.
#include <string>

#include "core/text/Links.h"
#include "support/TestDevice.h"
#include "tools/common/Utf8.h"

namespace {

// The link Text_ScanUrl finds at the start of text, over count characters
// (-1: all of them).
std::u16string ScanLink(const char16_t *text, int count = -1)
{
    int length = lstrlenW(text);
    LPCWSTR end = nullptr;
    Text_ScanUrl(text, count < 0 ? length : count, &end);
    EXPECT_GE(end, text);
    EXPECT_LE(end, text + length);
    return std::u16string(text, size_t(end - text));
}

}  // namespace

TEST(LinkPrefixes, TriedInOrderIgnoringCase)
{
    struct Case {
        BOOL (*test)(LPCWSTR, int, int *);
        const char16_t *text;
        int available;
        BOOL found;
        int prefixLength;
    } cases[] = {
        {Url_HasSchemePrefix, u"HTTP://a", 8, TRUE, 7},
        {Url_HasSchemePrefix, u"HTTPS://a", 9, TRUE, 8},
        {Url_HasSchemePrefix, u"mailto:a", 8, TRUE, 7},
        {Url_HasSchemePrefix, u"Gopher://a", 10, TRUE, 9},
        // A prefix as long as the text available does not count.
        {Url_HasSchemePrefix, u"http://", 7, FALSE, 9},
        {Url_HasSchemePrefix, u"http://a", 7, FALSE, 9},
        {Url_HasSchemePrefix, u"news:a", 6, FALSE, 9},
        {Url_HasHostPrefix, u"WWW.a", 5, TRUE, 4},
        {Url_HasHostPrefix, u"wwww.a", 6, TRUE, 5},
        {Url_HasHostPrefix, u"www.", 4, FALSE, 5},
        {Url_HasHostPrefix, u"ww.a", 4, FALSE, 5},
    };
    for (const Case &c : cases) {
        int prefixLength = -1;
        EXPECT_EQ(c.test(c.text, c.available, &prefixLength), c.found) << Narrow(c.text);
        EXPECT_EQ(prefixLength, c.prefixLength) << Narrow(c.text);
    }
}

TEST(LinkDelimiters, EndLinksButOpeningParenthesisDoesNot)
{
    for (WCHAR ch : std::u16string(u" \t\r\n\x1F;,'\")[]{}<>\x100\x3000"))
        EXPECT_TRUE(Url_IsDelimiter(ch)) << int(ch);
    for (WCHAR ch : std::u16string(u"(a.-_/:@?#=&%~\x7F\xE9\xFF"))
        EXPECT_FALSE(Url_IsDelimiter(ch)) << int(ch);
}

// The e-mail test of the parenthesis rule reads the address limits of the
// settings, so these run on a device.
class ScanUrlTest : public DeviceTest {};

TEST_F(ScanUrlTest, LinkEndsWhereTheRulesSay)
{
    struct Case {
        const char16_t *text;
        int count;
        const char16_t *link;
    } cases[] = {
        {u"", -1, u""},
        {u"http://a.com b", -1, u"http://a.com"},
        {u"HTTP://A.COM", -1, u"HTTP://A.COM"},
        {u"www.a.com. Next", -1, u"www.a.com"},
        {u"www.a.com.", -1, u"www.a.com"},
        {u"www.a.com/x.html?a=1.5&b=_c", -1, u"www.a.com/x.html?a=1.5&b=_c"},
        {u"www.a.com.-x", -1, u"www.a.com"},
        {u"http://a.com;b", -1, u"http://a.com"},
        {u"www.a.com/\x65e5\x672c", -1, u"www.a.com/"},
        {u"mailto:someone@ex.com, and", -1, u"mailto:someone@ex.com"},
        // A second scheme starts a link of its own.
        {u"http://a.comhttp://b.com", -1, u"http://a.com"},
        {u"www.a.com/ftp://b", -1, u"www.a.com/"},
        {u"http://a.com/page", 12, u"http://a.com"},
        // A parenthesised word belongs to the link, an e-mail address does not.
        {u"www.a.com/(info) more", -1, u"www.a.com/(info)"},
        {u"www.a.com/(info)", -1, u"www.a.com/(info)"},
        {u"www.a.com/(info)x.html", -1, u"www.a.com/(info)"},
        {u"www.a.com(bob@example.com) more", -1, u"www.a.com"},
        {u"www.a.com(bob@example.com)", -1, u"www.a.com"},
        // Parentheses that do not close cleanly end the link at the '('.
        {u"www.a.com/(a b) more", -1, u"www.a.com/"},
        {u"www.a.com/(a(b)) more", -1, u"www.a.com/"},
        {u"www.a.com/(abc", -1, u"www.a.com/"},
        {u"www.a.com/(x)yz", 13, u"www.a.com/"},
        // A telephone area code carries the link over the whole number.
        {u"www.a.com/(425)555-0100 call", -1, u"www.a.com/(425)555-0100"},
        {u"www.a.com/(425)-5550100;x", -1, u"www.a.com/(425)-5550100"},
        {u"www.a.com/(425)555(0100", -1, u"www.a.com/(425)555"},
        {u"www.a.com/(425)555-0100", 20, u"www.a.com/(425)555-0"},
        {u"www.a.com/(425)- call", -1, u"www.a.com/"},
        {u"www.a.com/(425) call", -1, u"www.a.com/(425)"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(Narrow(ScanLink(c.text, c.count)), Narrow(c.link)) << Narrow(c.text) << " count " << c.count;
}

TEST(AsciiText, TestsAndStripsItsCharacters)
{
    EXPECT_TRUE(Str_IsAscii(u"plain text ~\x7F"));
    EXPECT_TRUE(Str_IsAscii(u""));
    EXPECT_FALSE(Str_IsAscii(u"caf\xE9"));
    EXPECT_FALSE(Str_IsAscii(u"\x80"));
    EXPECT_FALSE(Str_IsAscii(nullptr));

    struct Case {
        const char16_t *in;
        const char16_t *out;
    } cases[] = {
        {u"\x7F\x7F" u"abc", u"\x7F" u"abc"},
        {u"\x7F", u""},
        {u"a\x7F", u"a\x7F"},
        {u"", u""},
    };
    for (const Case &c : cases) {
        CString text = c.in;
        Str_StripLeadingDel(&text);
        EXPECT_EQ(std::u16string(static_cast<LPCWSTR>(text)), c.out);
    }
}
