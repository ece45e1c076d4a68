// The clipboard: text shared by the programs of the device, bounded reads,
// the code page 1252 conversions, and who may hold it open.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <thread>

#include "platform/automation.h"
#include "platform/crossproc/HelperProcess.h"
#include "platform/heap.h"
#include "platform/kernel.h"
#include "platform/user.h"
#include "support/TestDevice.h"

namespace {

// Copies exactly size bytes into a fixed block, whose handle is also its address. Nothing is
// appended, so the block ends in a terminator only if the caller counted one. Once
// SetClipboardData accepts the block it belongs to the clipboard; until then the caller must free
// it.
HLOCAL Block(const void *bytes, size_t size)
{
    HLOCAL block = LocalAlloc(0, size);
    std::memcpy(block, bytes, size);
    return block;
}

// Read as a pasting program does: up to the terminator, which a block the
// clipboard hands out must have (ASan sees a read past its end).
std::u16string Unicode(HANDLE block)
{
    return block ? std::u16string(static_cast<const char16_t *>(block)) : u"(none)";
}

// The 8-bit counterpart of Unicode(). A missing block reads as "(none)", so it cannot be confused
// with empty text.
std::string Ansi(HANDLE block)
{
    return block ? std::string(static_cast<const char *>(block)) : "(none)";
}

class ClipboardTest : public DeviceTest {
protected:
    // Several tests end with the clipboard open, and an open one would keep others out. When it is
    // already closed the call fails, and the result is ignored.
    void TearDown() override { CloseClipboard(); }

    // Opens, empties and sets one block, leaving the clipboard open.
    static void Put(UINT format, HLOCAL block)
    {
        // The clipboard has to be open before it can be emptied, and emptying drops the formats
        // set before, so the new block is the only source. A failed assertion here ends this
        // helper, not the test that called it.
        ASSERT_TRUE(OpenClipboard(nullptr));
        ASSERT_TRUE(EmptyClipboard());
        ASSERT_EQ(SetClipboardData(format, block), block);
    }
};

TEST_F(ClipboardTest, TextFormatsAreMadeFromEachOtherThroughCodePage1252)
{
    struct Case {
        UINT format;
        std::string bytes;  // as set, terminated
        std::u16string unicode;
        std::string ansi;
    };
    const std::u16string wide = u"Gr\u00FC\u00DFe \u20AC";
    // The sizes include the terminator: seven UTF-16 units and a NUL make 16 bytes, six characters
    // and a NUL make 7. The euro sign shows that the conversion is 1252 and not Latin-1, since
    // U+20AC becomes 0x80. One literal is split after \xDF because the e that follows would be
    // read as another hex digit.
    const Case cases[] = {
        {CF_UNICODETEXT, std::string(reinterpret_cast<const char *>(wide.c_str()), (wide.size() + 1) * 2), wide,
         "Gr\xFC\xDF" "e \x80"},
        {CF_TEXT, std::string("caf\xE9 \x80", 7), u"caf\u00E9 \u20AC", "caf\xE9 \x80"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.format);
        Put(c.format, Block(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(Unicode(GetClipboardData(CF_UNICODETEXT)), c.unicode);
        EXPECT_EQ(Ansi(GetClipboardData(CF_TEXT)), c.ansi);
        EXPECT_TRUE(CloseClipboard());
        // Asked after closing: neither the availability check nor the automation's read needs this
        // thread to hold the clipboard open. Both text formats are reported although one was set.
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_TEXT));
        EXPECT_TRUE(IsClipboardFormatAvailable(CF_UNICODETEXT));
        EXPECT_EQ(Auto_GetClipboardText(), c.unicode);
    }
}

TEST_F(ClipboardTest, ReadingIsBoundedByTheBlockAndItsFirstNul)
{
    struct Case {
        const char *what;
        UINT format;
        std::string bytes;
        std::u16string pasted;
    };
    // Lengths are given because the literals contain NULs. Five bytes hold two whole UTF-16 units,
    // so the odd byte is dropped and "ab" remains. With an inner NUL the text stops there, even
    // though the block goes on to c.
    const Case cases[] = {
        {"no terminator", CF_UNICODETEXT, std::string("a\0b\0c\0d\0", 8), u"abcd"},
        {"odd last byte", CF_UNICODETEXT, std::string("a\0b\0c", 5), u"ab"},
        {"inner NUL", CF_UNICODETEXT, std::string("a\0b\0\0\0c\0", 8), u"ab"},
        {"ANSI without terminator", CF_TEXT, "xyz", u"xyz"},
        {"empty", CF_TEXT, "", u""},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Put(c.format, Block(c.bytes.data(), c.bytes.size()));
        EXPECT_EQ(Unicode(GetClipboardData(CF_UNICODETEXT)), c.pasted);
        // Asking twice for a format must not produce a new block each time, or a program still
        // reading the first handle could lose it.
        HANDLE same = GetClipboardData(c.format);
        EXPECT_EQ(GetClipboardData(c.format), same) << "a handle stays valid while the text is unchanged";
        EXPECT_TRUE(CloseClipboard());
    }
}

TEST_F(ClipboardTest, CallsNeedTheClipboardOpenAndOneThreadHoldsIt)
{
    // Four bytes: one UTF-16 unit and its terminator.
    HLOCAL block = Block(u"x", 4);
    struct Call {
        const char *what;
        std::function<bool()> call;
    };
    const Call calls[] = {
        {"empty", [] { return EmptyClipboard() != FALSE; }},
        {"set", [&] { return SetClipboardData(CF_TEXT, block) != nullptr; }},
        {"get", [] { return GetClipboardData(CF_TEXT) != nullptr; }},
        {"close", [] { return CloseClipboard() != FALSE; }},
    };
    for (const Call &c : calls) {
        EXPECT_FALSE(c.call()) << c.what;
        EXPECT_EQ(GetLastError(), DWORD(ERROR_CLIPBOARD_NOT_OPEN)) << c.what;
    }
    LocalFree(block);  // a refused block stays the caller's

    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_TRUE(OpenClipboard(nullptr)) << "the holder may open again";
    // The last error is kept per thread, so it is read on the thread that made the call and
    // carried back with the result.
    auto fromOtherThread = [] {
        BOOL opened = OpenClipboard(nullptr);
        return std::make_pair(opened, opened ? 0 : GetLastError());
    };
    std::pair<BOOL, DWORD> other;
    std::thread([&] { other = fromOtherThread(); }).join();
    EXPECT_EQ(other, std::make_pair(BOOL(FALSE), DWORD(ERROR_ACCESS_DENIED)));
    // The automation's write is subject to the same hold, even when it comes from the thread that
    // has the clipboard open.
    EXPECT_FALSE(Auto_SetClipboardText(u"elsewhere"));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    ASSERT_TRUE(CloseClipboard());
    // This time the open succeeds, so the thread also closes: TearDown runs on another thread and
    // could not release it.
    std::thread([&] {
        other = fromOtherThread();
        CloseClipboard();
    }).join();
    EXPECT_EQ(other.first, TRUE);
}

TEST_F(ClipboardTest, OwnFormatsStayInTheProcessAndLapseWhenAnotherProgramCopies)
{
    UINT format = RegisterClipboardFormatW(u"Tessaly recipients");
    ASSERT_NE(format, 0u);
    HLOCAL block = Block("data", 4);
    Put(format, block);
    // An own format is handed back as the very block that was set, with no conversion and no text
    // made from it.
    EXPECT_EQ(GetClipboardData(format), block);
    EXPECT_TRUE(IsClipboardFormatAvailable(format));
    EXPECT_FALSE(IsClipboardFormatAvailable(CF_TEXT));
    ASSERT_TRUE(CloseClipboard());

    // Text from elsewhere replaces the whole content, so the own format is gone and reading it
    // gives ERROR_NOT_FOUND.
    ASSERT_TRUE(Auto_SetClipboardText(u"copied elsewhere"));
    EXPECT_FALSE(IsClipboardFormatAvailable(format));
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(GetClipboardData(format), nullptr);
    EXPECT_EQ(GetLastError(), DWORD(ERROR_NOT_FOUND));
    EXPECT_EQ(Ansi(GetClipboardData(CF_TEXT)), "copied elsewhere");
}

TEST_F(ClipboardTest, TextCopiedInAnotherProgramOfTheDevicePastesHere)
{
    // The argument is UTF-8, where é is C3 A9. It comes back as one UTF-16 unit and, in code page
    // 1252, as the single byte E9.
    HelperProcess helper(device.Root(), {"tessaly-winhelper", "--copy", "H\xC3\xA9llo from afar", "close"});
    // Waiting for the helper's line makes sure it has copied before this process looks.
    ASSERT_EQ(helper.ReadLine(kStartMs), "1");
    ASSERT_TRUE(OpenClipboard(nullptr));
    EXPECT_EQ(Unicode(GetClipboardData(CF_UNICODETEXT)), u"H\u00E9llo from afar");
    EXPECT_EQ(Ansi(GetClipboardData(CF_TEXT)), "H\xE9llo from afar");
    helper.Kill();
}

TEST_F(ClipboardTest, OpeningWhileAnotherProgramHoldsItFailsUntilThatProgramEnds)
{
    HelperProcess helper(device.Root(), {"tessaly-winhelper", "--copy", "held", "hold"});
    ASSERT_EQ(helper.ReadLine(kStartMs), "1");
    EXPECT_FALSE(OpenClipboard(nullptr));
    EXPECT_EQ(GetLastError(), DWORD(ERROR_ACCESS_DENIED));

    helper.Kill();
    ASSERT_TRUE(OpenClipboard(nullptr)) << "a holder that ended holds nothing";
    // The text outlives the program that copied it; only its hold on the clipboard ends.
    EXPECT_EQ(Unicode(GetClipboardData(CF_UNICODETEXT)), u"held");
}

}  // namespace
