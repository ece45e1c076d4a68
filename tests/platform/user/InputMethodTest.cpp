// The input method as the automation feeds it, and the input context a
// window records.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/automation.h"
#include "platform/loader.h"
#include "platform/shell.h"
#include "WmFixture.h"

namespace {

using wmtest::g_recorder;

// What a window reads from the input method inside WM_IME_COMPOSITION.
struct CompositionRead {
    LPARAM flags = 0;
    // Lengths from ImmGetCompositionStringW are in bytes, not characters.
    LONG resultBytes = 0;
    std::u16string result;
    std::u16string reading;
    LONG composing = 0;
    // What the call returns when the buffer is too small for the whole result.
    LONG shortCopy = 0;
    LONG unknownIndex = 0;
};

// One entry for each WM_IME_COMPOSITION that ImeRecordingProc handles. It is global because a
// window procedure has no access to the fixture.
std::vector<CompositionRead> g_reads;

// Asks twice: a call without a buffer returns the size in bytes, which is halved to size the
// string, and the second call fills it.
std::u16string ReadString(HIMC context, DWORD index)
{
    LONG bytes = ImmGetCompositionStringW(context, index, nullptr, 0);
    std::u16string text(size_t(bytes > 0 ? bytes : 0) / sizeof(char16_t), u'\0');
    ImmGetCompositionStringW(context, index, text.data(), DWORD(bytes));
    return text;
}

// Reads everything while the message is being handled, because the strings answer only then; a
// test looking afterwards would find them empty. The message then goes on to the common recorder,
// so its order among the others can be checked too.
LRESULT ImeRecordingProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == WM_IME_COMPOSITION) {
        HIMC context = ImmGetContext(hwnd);
        CompositionRead read;
        read.flags = lParam;
        read.resultBytes = ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0);
        read.result = ReadString(context, GCS_RESULTSTR);
        read.reading = ReadString(context, GCS_RESULTREADSTR);
        read.composing = ImmGetCompositionStringW(context, GCS_COMPSTR, nullptr, 0);
        // Three bytes are offered, one and a half UTF-16 units. Only the first unit may be copied,
        // so the expected return is 2.
        char16_t small[2] = {};
        read.shortCopy = ImmGetCompositionStringW(context, GCS_RESULTSTR, small, 3);
        read.unknownIndex = ImmGetCompositionStringW(context, 0x4, small, sizeof small);
        ImmReleaseContext(hwnd, context);
        g_reads.push_back(read);
    }
    return wmtest::RecordingProc(hwnd, msg, wParam, lParam);
}

class InputMethodTest : public wmtest::WmTest {
protected:
    // g_reads outlives each test, so entries of an earlier one are cleared before new windows can
    // add to it.
    void SetUp() override
    {
        WmTest::SetUp();
        g_reads.clear();
        WNDCLASSW wc{};
        wc.lpfnWndProc = ImeRecordingProc;
        wc.hInstance = wmtest::kInstance;
        wc.lpszClassName = kImeClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
    }
    // A class cannot be unregistered while one of its windows exists, so the base class tears down
    // first.
    void TearDown() override
    {
        WmTest::TearDown();
        UnregisterClassW(kImeClass, wmtest::kInstance);
    }

    static constexpr LPCWSTR kImeClass = u"ImeRecorder";
};

TEST_F(InputMethodTest, ComposingSendsTheMessagesToTheFocusWhileTheStringsAnswer)
{
    HWND frame = Create(WS_VISIBLE);
    HWND field = CreateWindowExW(0, kImeClass, u"", WS_CHILD | WS_VISIBLE, 0, 0, 50, 20, frame, nullptr,
                                 wmtest::kInstance, nullptr);
    ASSERT_NE(field, nullptr);
    // The composition goes to whichever window has the focus, so the recording child must have it
    // rather than its frame.
    SetFocus(field);
    g_recorder.Clear();

    // The messages are checked without pumping in between: they have been handled by the time the
    // call returns.
    ASSERT_TRUE(Auto_ImeCompose(u"\u65E5\u672C", u"nihon"));

    EXPECT_EQ(g_recorder.Messages(field),
              (std::vector<UINT>{WM_IME_STARTCOMPOSITION, WM_IME_COMPOSITION, WM_IME_ENDCOMPOSITION}));
    ASSERT_EQ(g_reads.size(), 1u);
    const CompositionRead &read = g_reads[0];
    EXPECT_TRUE(read.flags & GCS_RESULTSTR);
    // Two characters of two bytes each.
    EXPECT_EQ(read.resultBytes, 4);
    EXPECT_EQ(read.result, u"\u65E5\u672C");
    EXPECT_EQ(read.reading, u"nihon");
    // The text arrives as a finished result, so nothing is still being composed.
    EXPECT_EQ(read.composing, 0);
    EXPECT_EQ(read.shortCopy, 2) << "only whole characters that fit";
    EXPECT_EQ(read.unknownIndex, IMM_ERROR_GENERAL);

    // Once the feed is over there is no composition.
    HIMC context = ImmGetContext(field);
    // An ended composition is not an error: a valid context gives length 0, while a null context
    // gives IMM_ERROR_GENERAL.
    EXPECT_EQ(ImmGetCompositionStringW(context, GCS_RESULTSTR, nullptr, 0), 0);
    EXPECT_EQ(ImmGetCompositionStringW(nullptr, GCS_RESULTSTR, nullptr, 0), IMM_ERROR_GENERAL);
    EXPECT_TRUE(ImmReleaseContext(field, context));
}

TEST_F(InputMethodTest, InputClassIsRecordedPerWindowAndReadBack)
{
    HWND to = Create(WS_VISIBLE);
    HWND subject = Create(WS_VISIBLE);

    HMODULE shell = LoadLibraryW(u"aygshell.dll");
    ASSERT_NE(shell, nullptr);
    // Fetches the function by ordinal, as a program that loads the library at run time does, and
    // checks that it is the very function linked here.
    auto setContext =
        ProcAs<PFN_SHSetInputContext>(GetProcAddressW(shell, MAKEINTRESOURCEW(SHELL_ORDINAL_SETINPUTCONTEXT)));
    ASSERT_EQ(setContext, &SHSetInputContext);
    EXPECT_EQ(setContext(to, SHIC_FEATURE_CLASS, u"phone"), S_OK);

    // One string exactly at the limit and one a single unit over it, so an error of one in the
    // length check shows.
    const std::u16string longest(SHIC_MAX_CLASS, u'x');
    const std::u16string tooLong(SHIC_MAX_CLASS + 1, u'x');
    // This feature takes a pointer to a DWORD where the class takes a string, which is why the
    // table's value is an untyped pointer.
    const DWORD on = TRUE;
    struct Case {
        const char *what;
        HWND hwnd;
        DWORD feature;
        const void *value;
        HRESULT hr;
    };
    const Case cases[] = {
        {"another feature, by value", to, SHIC_FEATURE_AUTOSUGGEST, &on, S_OK},
        {"a class too long", to, SHIC_FEATURE_CLASS, tooLong.c_str(), E_INVALIDARG},
        {"no value", to, SHIC_FEATURE_CLASS, nullptr, E_INVALIDARG},
        {"no window", HWND(uintptr_t(0x1234)), SHIC_FEATURE_CLASS, u"phone", E_INVALIDARG},
        {"the longest class", subject, SHIC_FEATURE_CLASS, longest.c_str(), S_OK},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SHSetInputContext(c.hwnd, c.feature, c.value), c.hr) << c.what;

    // Still the class set before the table ran: neither the other feature nor the refused values
    // replaced it, and subject's class did not leak over.
    EXPECT_EQ(Auto_GetInputClass(to), u"phone");
    EXPECT_EQ(Auto_GetInputClass(subject), longest);
    DestroyWindow(to);
    // The record goes with the window, so the old handle reads as having no class.
    EXPECT_EQ(Auto_GetInputClass(to), u"");
}

}  // namespace
