// Reading HTML views as a person sees them; the view answers for itself.
#include "automation/PrivateMessages.h"
#include "platform/automation.h"

using namespace plat::automation;

PLATFORM_API std::vector<AUTO_HTML_LINK> Auto_HtmlGetLinks(HWND view)
{
    std::vector<AUTO_HTML_LINK> links;
    // The reply arrives through a pointer to a local, which works because SendMessageW returns
    // only after the window has answered. A zero reply drops whatever was filled in.
    if (!IsWindow(view) || !SendMessageW(view, WM_AUTO_HTMLLINKS, 0, LPARAM(&links)))
        links.clear();
    return links;
}

PLATFORM_API std::u16string Auto_HtmlGetText(HWND view)
{
    std::u16string text;
    // An empty string therefore means either no answering view or a view showing no text; callers
    // can't tell which.
    if (!IsWindow(view) || !SendMessageW(view, WM_AUTO_HTMLTEXT, 0, LPARAM(&text)))
        text.clear();
    return text;
}

PLATFORM_API std::vector<std::u16string> Auto_HtmlGetNavigations(HWND view)
{
    std::vector<std::u16string> urls;
    if (!IsWindow(view) || !SendMessageW(view, WM_AUTO_HTMLNAVIGATIONS, 0, LPARAM(&urls)))
        urls.clear();
    return urls;
}
