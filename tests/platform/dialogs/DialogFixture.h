// Shared pieces of the dialog tests: templates and resource images built
// byte by byte, a dialog procedure each test scripts, and pixel helpers.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "../user/WmFixture.h"
#include "platform/automation.h"
#include "support/ScreenPixels.h"

namespace dlgtest {

using ::CountOnScreen;

// A template field: none (0), an ordinal (0xFFFF and a WORD) or a text.
struct Field {
    enum Kind { None, Ordinal, Text } kind = None;
    WORD ordinal = 0;
    std::u16string text;

    static Field Ord(WORD n) { return Field{Ordinal, n, {}}; }
    static Field Str(std::u16string s) { return Field{Text, 0, std::move(s)}; }
};

constexpr WORD kButton = 0x0080;
constexpr WORD kEdit = 0x0081;
constexpr WORD kStatic = 0x0082;
constexpr WORD kListBox = 0x0083;
constexpr WORD kComboBox = 0x0085;

struct ItemDesc {
    DWORD style = WS_VISIBLE;
    short x = 0, y = 0, cx = 40, cy = 14;
    WORD id = 0;
    Field cls;
    Field title;
    std::vector<BYTE> data;  // the creation data after its size word
};

inline ItemDesc Button(WORD id, std::u16string text, short x, short y, DWORD style = BS_PUSHBUTTON | WS_TABSTOP)
{
    return ItemDesc{DWORD(WS_VISIBLE | style), x, y, 40, 14, id, Field::Ord(kButton), Field::Str(std::move(text)), {}};
}

inline ItemDesc Static(WORD id, std::u16string text, short x, short y, short cx, short cy, DWORD style = SS_LEFT)
{
    return ItemDesc{DWORD(WS_VISIBLE | style), x, y, cx, cy, id, Field::Ord(kStatic), Field::Str(std::move(text)), {}};
}

struct DialogDesc {
    DWORD style = WS_POPUP | WS_CAPTION | DS_SETFONT;
    DWORD exStyle = 0;
    short x = 10, y = 10, cx = 120, cy = 80;
    Field menu;
    Field cls;
    std::u16string title = u"Test dialog";
    WORD pointSize = 9;
    std::u16string face = u"Tahoma";
    std::vector<ItemDesc> items;
};

class Bytes {
public:
    void Word(WORD v)
    {
        m_bytes.push_back(BYTE(v));
        m_bytes.push_back(BYTE(v >> 8));
    }
    void Dword(DWORD v)
    {
        Word(WORD(v));
        Word(WORD(v >> 16));
    }
    void Text(const std::u16string &s, bool terminate = true)
    {
        for (char16_t c : s)
            Word(WORD(c));
        if (terminate)
            Word(0);
    }
    void Put(const Field &f)
    {
        if (f.kind == Field::None) {
            Word(0);
        } else if (f.kind == Field::Ordinal) {
            Word(0xFFFF);
            Word(f.ordinal);
        } else {
            Text(f.text);
        }
    }
    void Align(size_t unit)
    {
        while (m_bytes.size() % unit)
            m_bytes.push_back(0);
    }
    void Raw(const std::vector<BYTE> &raw) { m_bytes.insert(m_bytes.end(), raw.begin(), raw.end()); }
    std::vector<BYTE> &Get() { return m_bytes; }

private:
    std::vector<BYTE> m_bytes;
};

// A classic template; count overrides the item count written.
inline std::vector<BYTE> BuildTemplate(const DialogDesc &desc, std::optional<WORD> count = std::nullopt)
{
    Bytes b;
    b.Dword(desc.style);
    b.Dword(desc.exStyle);
    b.Word(count.value_or(WORD(desc.items.size())));
    for (short v : {desc.x, desc.y, desc.cx, desc.cy})
        b.Word(WORD(v));
    b.Put(desc.menu);
    b.Put(desc.cls);
    b.Text(desc.title);
    if (desc.style & DS_SETFONT) {
        b.Word(desc.pointSize);
        b.Text(desc.face);
    }
    for (const ItemDesc &item : desc.items) {
        b.Align(4);
        b.Dword(item.style);
        b.Dword(0);
        for (short v : {item.x, item.y, item.cx, item.cy})
            b.Word(WORD(v));
        b.Word(item.id);
        b.Put(item.cls);
        b.Put(item.title);
        b.Word(item.data.empty() ? 0 : WORD(item.data.size() + 2));
        b.Raw(item.data);
    }
    return b.Get();
}

inline LPCDLGTEMPLATEW AsTemplate(const std::vector<BYTE> &bytes)
{
    return reinterpret_cast<LPCDLGTEMPLATEW>(bytes.data());
}

// A resource image: the format mark, then each entry's header and data.
struct ResEntry {
    Field type;
    Field name;
    std::vector<BYTE> data;
};

inline std::string BuildImage(const std::vector<ResEntry> &entries)
{
    Bytes image;
    std::vector<ResEntry> all{{Field::Ord(0), Field::Ord(0), {}}};
    all.insert(all.end(), entries.begin(), entries.end());
    for (const ResEntry &e : all) {
        Bytes names;
        names.Put(e.type);
        names.Put(e.name);
        names.Align(4);
        image.Dword(DWORD(e.data.size()));
        image.Dword(DWORD(8 + names.Get().size() + 16));
        image.Raw(names.Get());
        image.Dword(0);   // data version
        image.Word(0);    // memory flags
        image.Word(0);    // language
        image.Dword(0);   // version
        image.Dword(0);   // characteristics
        image.Raw(e.data);
        image.Align(4);
    }
    return std::string(image.Get().begin(), image.Get().end());
}

// Dialog resources in an image a device file holds.
class DeviceImage {
public:
    DeviceImage(const TestDevice &device, const std::string &bytes)
    {
        device.WriteFile("Dialogs.res", bytes);
        m_module = LoadLibraryExW(u"\\Dialogs.res", nullptr, LOAD_LIBRARY_AS_DATAFILE);
    }
    ~DeviceImage()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    DeviceImage(const DeviceImage &) = delete;
    DeviceImage &operator=(const DeviceImage &) = delete;

    HMODULE Module() const { return m_module; }
    const BYTE *Template(WORD id) const
    {
        HRSRC resource = FindResourceW(m_module, MAKEINTRESOURCEW(id), RT_DIALOG);
        return resource ? static_cast<const BYTE *>(LockResource(LoadResource(m_module, resource))) : nullptr;
    }
    DWORD Size(WORD id) const
    {
        return SizeofResource(m_module, FindResourceW(m_module, MAKEINTRESOURCEW(id), RT_DIALOG));
    }

private:
    HMODULE m_module = nullptr;
};

// The dialog procedure of every test: each message is recorded, then the
// test's handler decides; without one it is a plain dialog procedure that
// ends the dialog with any command's id.
inline wmtest::Recorder g_seen;
inline std::function<INT_PTR(HWND, UINT, WPARAM, LPARAM)> g_handler;

inline INT_PTR TestDialogProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    g_seen.Add(wmtest::Event{hwnd, msg, wParam, lParam});
    if (g_handler)
        return g_handler(hwnd, msg, wParam, lParam);
    if (msg == WM_INITDIALOG)
        return TRUE;
    if (msg == WM_COMMAND) {
        EndDialog(hwnd, LOWORD(wParam));
        return TRUE;
    }
    return FALSE;
}

// Where a window lies in its parent's client area (the screen for a
// top-level window).
inline RECT PlaceInParent(HWND hwnd)
{
    RECT r{};
    GetWindowRect(hwnd, &r);
    HWND parent = (GetWindowLongW(hwnd, GWL_STYLE) & WS_CHILD) ? GetParent(hwnd) : nullptr;
    if (parent)
        MapWindowPoints(nullptr, parent, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

inline RECT ClientOnScreen(HWND hwnd)
{
    RECT r{};
    GetClientRect(hwnd, &r);
    MapWindowPoints(hwnd, nullptr, reinterpret_cast<POINT *>(&r), 2);
    return r;
}

// What ImageMagick's identify says of a host picture file ("... PNG 240x320 ...").
inline std::string Identify(const std::string &hostPath)
{
    return HostOutput("/usr/bin/identify '" + hostPath + "' 2>&1");
}

// Runs the thread's messages the way an owner of a modeless dialog does.
inline void PumpDialog(HWND dlg)
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        if (!IsDialogMessageW(dlg, &msg)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
    }
}

class DialogTest : public wmtest::WmTest {
protected:
    void SetUp() override
    {
        WmTest::SetUp();
        Auto_ClearResponders();
        Auto_ClearAnswerQueue();
        Auto_ClearModalJournal();
        g_seen.Clear();
        g_handler = nullptr;
    }
    void TearDown() override
    {
        Auto_ClearResponders();
        Auto_ClearAnswerQueue();
        g_handler = nullptr;
        for (HWND hwnd : m_dialogs)
            DestroyWindow(hwnd);
        WmTest::TearDown();
    }

    INT_PTR Run(const std::vector<BYTE> &bytes, HWND owner = nullptr, LPARAM param = 0)
    {
        return DialogBoxIndirectParamW(wmtest::kInstance, AsTemplate(bytes), owner, TestDialogProc, param);
    }

    HWND Modeless(const std::vector<BYTE> &bytes, HWND owner = nullptr, LPARAM param = 0)
    {
        HWND hwnd = CreateDialogIndirectParamW(wmtest::kInstance, AsTemplate(bytes), owner, TestDialogProc, param);
        EXPECT_NE(hwnd, nullptr);
        m_dialogs.push_back(hwnd);
        Pump();
        return hwnd;
    }

    // A visible modeless dialog of the items in the middle of the screen,
    // whose procedure keeps every message and ends nothing unless the test
    // set a handler of its own.
    HWND ShowItems(std::vector<ItemDesc> items, short cx, short cy)
    {
        DialogDesc desc;
        desc.style |= WS_VISIBLE | DS_CENTER;
        desc.cx = cx;
        desc.cy = cy;
        desc.items = std::move(items);
        m_shownBytes.push_back(BuildTemplate(desc));
        if (!g_handler)
            g_handler = [](HWND, UINT msg, WPARAM, LPARAM) -> INT_PTR {
                return msg == WM_INITDIALOG || msg == WM_COMMAND;
            };
        return Modeless(m_shownBytes.back());
    }

    // Runs `act` at the modal loop's first idle, then waits for the dialog to
    // end by itself.
    static void AtFirstIdle(std::function<void(const AUTO_MODAL &)> act)
    {
        Auto_AddResponder([act, done = false](const AUTO_MODAL &modal) mutable {
            if (!done) {
                done = true;
                act(modal);
            }
            return AUTO_ANSWER{AUTO_REPLY::Wait, 0};
        });
    }

    static int WindowsOfThisThread()
    {
        int count = 0;
        EnumWindows(
            [](HWND hwnd, LPARAM lParam) {
                if (GetWindowThreadProcessId(hwnd, nullptr) == GetCurrentThreadId())
                    ++*reinterpret_cast<int *>(lParam);
                return TRUE;
            },
            LPARAM(&count));
        return count;
    }

    std::vector<HWND> m_dialogs;
    std::vector<std::vector<BYTE>> m_shownBytes;
};

}  // namespace dlgtest
