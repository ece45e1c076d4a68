// Property pages: the records CreatePropertySheetPageW copies, and the child
// dialogs a sheet makes of them.
#include "controls/PropertyPage.h"

#include <optional>
#include <vector>

#include "platform/kernel.h"
#include "platform/resource.h"
#include "user/DialogTemplate.h"

namespace plat::controls {

namespace {

constexpr int kTitleLength = 256;
// A page lies inside its sheet: it has none of a top-level window's frame.
constexpr DWORD kDroppedStyles = WS_POPUP | WS_CAPTION | WS_THICKFRAME | WS_SYSMENU | WS_VISIBLE;

// The page's dialog resource, copied and read through, so a malformed one
// in a device file is refused before anything trusts it.
struct PageTemplate {
    std::vector<BYTE> bytes;
    std::u16string title;
};

std::optional<PageTemplate> LoadTemplate(const PROPSHEETPAGEW &page)
{
    auto module = HMODULE(page.hInstance);
    HRSRC found = page.pszTemplate ? FindResourceW(module, page.pszTemplate, RT_DIALOG) : nullptr;
    const auto *data = found ? static_cast<const BYTE *>(LockResource(LoadResource(module, found))) : nullptr;
    if (!data)
        return std::nullopt;
    PageTemplate t{std::vector<BYTE>(data, data + SizeofResource(module, found)), {}};
    plat::dlg::DialogTemplate parsed;
    if (!plat::dlg::ParseDialogTemplate(t.bytes, &parsed))
        return std::nullopt;
    t.title = parsed.title;
    return t;
}

// The template's style is its first DWORD, little-endian.
void MakeChild(std::vector<BYTE> &bytes)
{
    DWORD style = DWORD(bytes[0]) | DWORD(bytes[1]) << 8 | DWORD(bytes[2]) << 16 | DWORD(bytes[3]) << 24;
    style = (style & ~kDroppedStyles) | WS_CHILD;
    for (int i = 0; i < 4; ++i)
        bytes[size_t(i)] = BYTE(style >> (8 * i));
}

}  // namespace

PageRef CopyPage(const PROPSHEETPAGEW *page)
{
    if (!page || page->dwSize != sizeof(PROPSHEETPAGEW)) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return nullptr;
    }
    return std::make_unique<_PSP>(*page);
}

std::u16string PageTitle(const _PSP &page)
{
    const PROPSHEETPAGEW &r = page.record;
    if (!(r.dwFlags & PSP_USETITLE)) {
        std::optional<PageTemplate> t = LoadTemplate(r);
        return t ? t->title : std::u16string();
    }
    if (!r.pszTitle)
        return {};
    if (!IS_INTRESOURCE(r.pszTitle))
        return r.pszTitle;
    WCHAR text[kTitleLength] = {};
    LoadStringW(r.hInstance, UINT(UINT_PTR(r.pszTitle)), text, kTitleLength);
    return text;
}

HWND MakePageWindow(_PSP &page, HWND sheet)
{
    PROPSHEETPAGEW &r = page.record;
    if ((r.dwFlags & PSP_USECALLBACK) && r.pfnCallback && !r.pfnCallback(nullptr, PSPCB_CREATE, &r))
        return nullptr;
    std::optional<PageTemplate> t = LoadTemplate(r);
    if (!t)
        return nullptr;
    MakeChild(t->bytes);
    HWND hwnd = CreateDialogIndirectParamW(r.hInstance, reinterpret_cast<LPCDLGTEMPLATEW>(t->bytes.data()), sheet,
                                           r.pfnDlgProc, LPARAM(&r));
    // The sheet's keys reach the page's controls: Tab walks into the shown
    // page as into the sheet's own controls, whatever its template says.
    if (hwnd)
        SetWindowLongW(hwnd, GWL_EXSTYLE, GetWindowLongW(hwnd, GWL_EXSTYLE) | WS_EX_CONTROLPARENT);
    return hwnd;
}

}  // namespace plat::controls

_PSP::~_PSP()
{
    if ((record.dwFlags & PSP_USECALLBACK) && record.pfnCallback)
        record.pfnCallback(nullptr, PSPCB_RELEASE, &record);
}

using namespace plat::controls;

extern "C" PLATFORM_API HPROPSHEETPAGE CreatePropertySheetPageW(LPCPROPSHEETPAGEW page)
{
    return CopyPage(page).release();
}

extern "C" PLATFORM_API BOOL DestroyPropertySheetPage(HPROPSHEETPAGE page)
{
    if (!page)
        return FALSE;
    delete page;
    return TRUE;
}
