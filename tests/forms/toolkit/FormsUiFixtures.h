// What the tests of the theme, the UI helpers and the link menu share: the
// process's resource module over the real string module and resolution
// library, the screen's DPI as the forms read it, icon images written at run
// time, and windows that note the messages they get.
#pragma once

#include <algorithm>
#include <vector>

#include "ToolkitFixtures.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"

namespace forms_ui_fixtures {

// A resource file with one icon group (groupId) of one square 32-bit entry
// (entry id 1) of a single opaque colour, 0xRRGGBB.
inline std::string SolidIconImage(WORD groupId, int size, uint32_t rgb)
{
    using toolkit_fixtures::PutLittleEndian;
    std::string entry;
    PutLittleEndian(entry, 40, 4);
    PutLittleEndian(entry, uint32_t(size), 4);
    PutLittleEndian(entry, uint32_t(2 * size), 4);
    PutLittleEndian(entry, 1, 2);
    PutLittleEndian(entry, 32, 2);
    entry += std::string(24, '\0');
    for (int i = 0; i < size * size; ++i)
        PutLittleEndian(entry, 0xFF000000u | rgb, 4);
    entry += std::string(size_t((size + 31) / 32 * 4 * size), '\0');  // AND mask: all opaque
    std::string group;
    PutLittleEndian(group, 0, 2);
    PutLittleEndian(group, 1, 2);
    PutLittleEndian(group, 1, 2);
    group += char(size);
    group += char(size);
    group += std::string(2, '\0');
    PutLittleEndian(group, 1, 2);
    PutLittleEndian(group, 32, 2);
    PutLittleEndian(group, uint32_t(entry.size()), 4);
    PutLittleEndian(group, 1, 2);
    std::string image;
    toolkit_fixtures::PutResource(image, 0, 0, "");
    toolkit_fixtures::PutResource(image, 3, 1, entry);
    toolkit_fixtures::PutResource(image, 14, groupId, group);
    return image;
}

// A hidden window that keeps every message it gets from the list given.
class NotingWindow {
public:
    struct Noted {
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    };

    explicit NotingWindow(std::vector<UINT> watched) : m_watched(std::move(watched))
    {
        WNDCLASSW wc{};
        wc.lpfnWndProc = Proc;
        wc.lpszClassName = u"FormsUiNotingWindow";
        RegisterClassW(&wc);
        m_hwnd = CreateWindowExW(0, wc.lpszClassName, u"", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                 nullptr);
        SetWindowLongPtrW(m_hwnd, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    }
    ~NotingWindow() { DestroyWindow(m_hwnd); }
    NotingWindow(const NotingWindow &) = delete;
    NotingWindow &operator=(const NotingWindow &) = delete;

    HWND Get() const { return m_hwnd; }
    // Delivers what was posted to this thread first.
    const std::vector<Noted> &Messages()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        return m_noted;
    }

private:
    static LRESULT Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        auto *self = reinterpret_cast<NotingWindow *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && std::find(self->m_watched.begin(), self->m_watched.end(), message) != self->m_watched.end())
            self->m_noted.push_back({message, wParam, lParam});
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    std::vector<UINT> m_watched;
    std::vector<Noted> m_noted;
    HWND m_hwnd = nullptr;
};

}  // namespace forms_ui_fixtures

// A device whose process resource module is the one the forms run with
// ("Corvane.dll.0409.mui" strings, "Holmet.dll" pictures), at a screen of
// the test's choosing with the DPI the forms read.
class FormsResourcesTest : public ToolkitTest {
protected:
    void SetUp() override
    {
        ToolkitTest::SetUp();
        UseScreen(240, 320, 96);
        m_resources.SetFiles(u"Corvane.dll.0409.mui", u"Holmet.dll");
        QVR_Global::GetGlobal()->m_pResModule = &m_resources;
    }
    void TearDown() override
    {
        QVR_Global::GetGlobal()->m_pResModule = nullptr;
        m_resources.Unload();
        Auto_ClearResponders();
        g_nDpiX = g_nDpiY = 0;
        ToolkitTest::TearDown();
    }

    // A new screen; the resolution library is chosen again on next use.
    void UseScreen(int width, int height, int dpi)
    {
        Auto_SetScreen(width, height, dpi);
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
        if (m_resources.resourceModule)
            FreeLibrary(m_resources.resourceModule);
        m_resources.resourceModule = nullptr;
    }

    CResModule m_resources;
};
