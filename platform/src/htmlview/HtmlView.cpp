// The HTML view: DISPLAYCLASS and its page window. DTM_NAVIGATE reads a
// device file and shows it before it returns; the view fetches nothing else.
#include <optional>
#include <string>
#include <vector>

#include "automation/PrivateMessages.h"
#include "controls/Controls.h"
#include "files/WholeFile.h"
#include "htmlview/HtmlPage.h"
#include "platform/htmlview.h"
#include "platform/wstring.h"
#include "user/WindowManager.h"

namespace plat::htmlview {

namespace {

// A larger document shows an empty page.
constexpr DWORD kMaxDocumentBytes = 4u * 1024u * 1024u;
constexpr std::u16string_view kFileScheme = u"file://";

// The device path a URL names: a "file://" URL's or a device path itself
// (either slash). None for any other scheme.
std::optional<std::u16string> DevicePathOf(std::u16string_view url)
{
    if (url.size() >= kFileScheme.size() &&
        _wcsnicmp(url.data(), kFileScheme.data(), kFileScheme.size()) == 0)
        return std::u16string(url.substr(kFileScheme.size()));
    if (!url.empty() && (url.front() == u'\\' || url.front() == u'/'))
        return std::u16string(url);
    return std::nullopt;
}

Page LoadPage(std::u16string_view url)
{
    std::optional<std::u16string> path = DevicePathOf(url);
    std::string bytes;
    if (!path || path->empty() || !files::ReadWholeFile(path->c_str(), kMaxDocumentBytes, &bytes))
        return Page{};
    return ParsePage(bytes);
}

class HtmlView {
public:
    // The page child comes with the view, over the whole of it.
    HtmlView(HWND hwnd, const CREATESTRUCTW &cs)
        : m_hwnd(hwnd), m_page(CreateWindowExW(0, HTMLVIEW_PAGECLASS, nullptr, WS_CHILD | WS_VISIBLE, 0, 0, cs.cx,
                                               cs.cy, hwnd, nullptr, cs.hInstance, nullptr))
    {
    }

    LRESULT Handle(UINT msg, WPARAM wParam, LPARAM lParam)
    {
        switch (msg) {
        case WM_CREATE:
            return m_page ? 0 : -1;
        case DTM_NAVIGATE:
            Navigate(reinterpret_cast<LPCWSTR>(lParam));
            return 0;
        case WM_SIZE:
            MoveWindow(m_page, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_SETFOCUS:
            SetFocus(m_page);
            return 0;
        case WM_ERASEBKGND:
            return 1;
        case automation::WM_AUTO_HTMLLINKS:
            return DescribeLinks(m_page, reinterpret_cast<std::vector<AUTO_HTML_LINK> *>(lParam));
        case automation::WM_AUTO_HTMLTEXT:
            return ShownText(m_page, reinterpret_cast<std::u16string *>(lParam));
        case automation::WM_AUTO_HTMLNAVIGATIONS:
            *reinterpret_cast<std::vector<std::u16string> *>(lParam) = m_navigations;
            return TRUE;
        default:
            // The view's other messages change nothing.
            if (msg >= WM_USER)
                return 0;
            return DefWindowProcW(m_hwnd, msg, wParam, lParam);
        }
    }

private:
    // The URL becomes the view's text whether or not it could be shown.
    void Navigate(LPCWSTR url)
    {
        std::u16string asked = url ? url : u"";
        m_navigations.push_back(asked);
        DefWindowProcW(m_hwnd, WM_SETTEXT, 0, LPARAM(asked.c_str()));
        ShowPage(m_page, LoadPage(asked));
    }

    HWND m_hwnd;
    HWND m_page;
    std::vector<std::u16string> m_navigations;
};

WNDCLASSW ViewClass()
{
    return controls::ObjectWindowClass<HtmlView>(DISPLAYCLASS);
}

}  // namespace

}  // namespace plat::htmlview

extern "C" PLATFORM_API BOOL InitHTMLControl(HINSTANCE)
{
    bool registered = plat::wm::RegisterSystemClass(plat::htmlview::PageClass()) &&
                      plat::wm::RegisterSystemClass(plat::htmlview::ViewClass());
    return registered ? TRUE : FALSE;
}
