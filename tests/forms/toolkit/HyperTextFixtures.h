// A parent window for hypertext controls that records what the control
// tells it, and a fixed DejaVu font the layout numbers come from.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "ToolkitFixtures.h"
#include "forms/toolkit/HyperTextCtrl.h"
#include "platform/testing.h"
#include "support/CStringText.h"

namespace hypertext_fixtures {

// One message from the control, with the link record copied while it was
// valid.
struct ParentEvent {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::u16string linkText;
    int linkType;
};

struct ParentLog {
    std::vector<ParentEvent> events;
    // Runs inside the parent's handler of WM_HYPERTEXT_LINK.
    std::function<void()> onLink;
    LRESULT keyResult = 0;

    std::vector<ParentEvent> Of(UINT msg) const
    {
        std::vector<ParentEvent> found;
        for (const ParentEvent &e : events)
            if (e.msg == msg)
                found.push_back(e);
        return found;
    }
};

inline ParentLog &Log()
{
    static ParentLog log;
    return log;
}

inline LRESULT ParentProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    switch (msg) {
    case WM_HYPERTEXT_LINK:
    case WM_HYPERTEXT_FOCUS: {
        auto *link = reinterpret_cast<const CHyperLink *>(wParam);
        Log().events.push_back(ParentEvent{msg, wParam, lParam, link ? S(link->text) : u"", link ? link->type : -1});
        if (msg == WM_HYPERTEXT_LINK && Log().onLink)
            Log().onLink();
        return 0;
    }
    case WM_HYPERTEXT_CLICK:
    case WM_HYPERTEXT_ACTIVATE:
        Log().events.push_back(ParentEvent{msg, wParam, lParam, u"", -1});
        return 0;
    case WM_KEYUP:
        Log().events.push_back(ParentEvent{msg, wParam, lParam, u"", -1});
        return Log().keyResult;
    default:
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    }
}

// A control whose memory DC is never made.
class NoMemoryDcCtrl : public CHyperTextCtrl {
protected:
    HDC MakeMemoryDc(HDC) override { return nullptr; }
};

}  // namespace hypertext_fixtures

// The extent of a text in a font, as the control measures it.
inline SIZE ExtentIn(HFONT font, const char16_t *text)
{
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(dc, font);
    SIZE size{};
    GetTextExtentPoint32W(dc, text, int(std::char_traits<char16_t>::length(text)), &size);
    SelectObject(dc, old);
    DeleteDC(dc);
    return size;
}

class HyperTextTest : public ToolkitTest {
protected:
    static constexpr WCHAR kParentClass[] = u"HyperTextTestParent";

    void SetUp() override
    {
        ToolkitTest::SetUp();
        Test_DriveClock(SYSTEMTIME{2026, 1, 4, 1, 12, 0, 0, 0});
        hypertext_fixtures::Log() = hypertext_fixtures::ParentLog{};
        WNDCLASSW wc{};
        wc.lpfnWndProc = hypertext_fixtures::ParentProc;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
        wc.lpszClassName = kParentClass;
        RegisterClassW(&wc);
        parent = CreateWindowExW(0, kParentClass, u"", WS_POPUP | WS_VISIBLE, 0, 0, 240, 320, nullptr, nullptr,
                                 wc.hInstance, nullptr);
        // The screen is read by pixels: the navigation bar an earlier test's
        // shell call brought up must not cover the controls.
        SHFullScreen(parent, SHFS_HIDETASKBAR);
        LOGFONTW lf{};
        lf.lfHeight = 16;
        lf.lfWeight = FW_NORMAL;
        lstrcpynW(lf.lfFaceName, u"DejaVu Sans", 32);
        font = CreateFontIndirectW(&lf);
    }

    void TearDown() override
    {
        ctrl.reset();
        DestroyWindow(parent);
        DeleteObject(font);
        Test_UseHostClock();
        ToolkitTest::TearDown();
    }

    // A control at the rectangle with the fixed font and the text.
    CHyperTextCtrl &Make(RECT rect, DWORD style, DWORD flags, const std::u16string &text,
                         std::unique_ptr<CHyperTextCtrl> made = nullptr)
    {
        ctrl = made ? std::move(made) : std::make_unique<CHyperTextCtrl>();
        created = ctrl->Create(parent, &rect, WS_CHILD | WS_VISIBLE | style, flags);
        ::SendMessageW(ctrl->m_hWnd, WM_SETFONT, reinterpret_cast<WPARAM>(font), 0);
        SetText(text);
        return *ctrl;
    }

    void SetText(const std::u16string &text)
    {
        ::SendMessageW(ctrl->m_hWnd, WM_SETTEXT, 0, reinterpret_cast<LPARAM>(text.c_str()));
        Auto_RunUntilIdle();
    }

    // Characters of the text that fit the width in the fixed font.
    int Fit(const std::u16string &text, int width) const
    {
        HDC dc = CreateCompatibleDC(nullptr);
        HGDIOBJ old = SelectObject(dc, font);
        int fit = 0;
        SIZE size{};
        GetTextExtentExPointW(dc, text.c_str(), int(text.size()), width, &fit, nullptr, &size);
        SelectObject(dc, old);
        DeleteDC(dc);
        return fit;
    }

    int LineHeight() const { return ExtentIn(font, u"a").cy; }

    // The screen point at the centre of the first run of the link whose text
    // is given.
    POINT LinkPoint(const std::u16string &linkText) const
    {
        for (const auto &row : ctrl->GetRuns())
            for (const HT_RUN &run : row)
                if (run.segment.link && S(run.segment.link->text) == linkText) {
                    POINT p{(run.rect.left + run.rect.right) / 2, (run.rect.top + run.rect.bottom) / 2};
                    ClientToScreen(ctrl->m_hWnd, &p);
                    return p;
                }
        ADD_FAILURE() << "no run of the link";
        return POINT{};
    }

    static const std::vector<hypertext_fixtures::ParentEvent> &Events() { return hypertext_fixtures::Log().events; }

    HWND parent = nullptr;
    HFONT font = nullptr;
    BOOL created = FALSE;
    std::unique_ptr<CHyperTextCtrl> ctrl;
};
