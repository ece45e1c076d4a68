// What a key costs in a multi-line EDIT that already holds N characters:
// typed at the end, as the slide text editor takes a typed text, and in the
// middle of the text; each round types a word and takes it back with
// Backspace. Painting is measured apart: the message loop paints once its
// queue is empty, not after each key.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/testing.h"
#include "platform/windows.h"

namespace {

const HINSTANCE kInstance = HINSTANCE(uintptr_t(0x400000));
constexpr std::u16string_view kWord = u"word ";

// The windows live on a device of their own, removed at the end.
class ScratchDevice {
public:
    ScratchDevice()
    {
        char folder[] = "/tmp/tessaly-bench-XXXXXX";
        if (!mkdtemp(folder))
            std::abort();
        m_root = folder;
        Test_SetDevice(m_root.c_str());
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.hInstance = kInstance;
        wc.lpszClassName = u"BenchParent";
        RegisterClassW(&wc);
    }
    ~ScratchDevice()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_root, ignored);
    }

private:
    std::string m_root;
};

// Words of a few lengths in no order, as prose wraps: a text that repeats
// one line's worth would make every line below a change wrap anew.
std::u16string Prose(size_t length)
{
    static const char16_t *const words[] = {u"a",     u"slide", u"of",    u"text",     u"written",
                                            u"on",    u"the",   u"phone", u"together", u"with",
                                            u"its",   u"picture", u"and", u"sound",    u"I"};
    std::u16string text;
    for (uint32_t seed = 1; text.size() < length;) {
        seed = seed * 1664525u + 1013904223u;
        text += words[(seed >> 16) % std::size(words)];
        text += u' ';
    }
    text.resize(length);
    return text;
}

// A full-screen parent and the slide text editor's kind of EDIT in it.
struct Editor {
    HWND parent;
    HWND edit;

    explicit Editor(const std::u16string &text)
    {
        parent = CreateWindowExW(0, u"BenchParent", u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                 kInstance, nullptr);
        edit = CreateWindowExW(0, u"Edit", u"",
                               WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL |
                                   ES_WANTRETURN,
                               0, 0, 240, 200, parent, HMENU(intptr_t(1)), kInstance, nullptr);
        SendMessageW(edit, EM_LIMITTEXT, WPARAM(-1), 0);
        SetWindowTextW(edit, text.c_str());
        SetFocus(edit);
    }
    ~Editor() { DestroyWindow(parent); }

    void Key(char16_t c) const { SendMessageW(edit, WM_CHAR, WPARAM(c), 0); }
};

void TypeAt(benchmark::State &state, bool middle)
{
    const size_t length = size_t(state.range(0));
    Editor editor(Prose(length));
    const size_t at = middle ? length / 2 : length;
    SendMessageW(editor.edit, EM_SETSEL, WPARAM(at), LPARAM(at));
    for (auto _ : state) {
        for (char16_t c : kWord)
            editor.Key(c);
        for (size_t i = 0; i < kWord.size(); ++i)
            editor.Key(u'\b');
    }
    if (GetWindowTextLengthW(editor.edit) != int(length))
        state.SkipWithError("the text did not come back to its length");
    state.SetItemsProcessed(int64_t(state.iterations() * 2 * kWord.size()));
}

void TypeAtTheEnd(benchmark::State &state)
{
    TypeAt(state, false);
}

void TypeInTheMiddle(benchmark::State &state)
{
    TypeAt(state, true);
}

// The whole client area drawn again with the caret at the end.
void Paint(benchmark::State &state)
{
    const size_t length = size_t(state.range(0));
    Editor editor(Prose(length));
    SendMessageW(editor.edit, EM_SETSEL, WPARAM(length), LPARAM(length));
    SendMessageW(editor.edit, EM_SCROLLCARET, 0, 0);
    for (auto _ : state) {
        InvalidateRect(editor.edit, nullptr, TRUE);
        UpdateWindow(editor.edit);
    }
}

BENCHMARK(TypeAtTheEnd)->Arg(1000)->Arg(4000)->Arg(8000)->Arg(12000)->Arg(16000);
BENCHMARK(TypeInTheMiddle)->Arg(1000)->Arg(4000)->Arg(8000)->Arg(12000)->Arg(16000);
BENCHMARK(Paint)->Arg(1000)->Arg(16000);

}  // namespace

int main(int argc, char **argv)
{
    ScratchDevice device;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
