// A property page as sheets keep it: the caller's record copied, and what
// the sheet makes of it, the tab's title and the page's window.
#pragma once

#include <memory>
#include <string>

#include "platform/commctrl.h"

// Its callback hears PSPCB_RELEASE when it goes.
struct _PSP {
    explicit _PSP(const PROPSHEETPAGEW &page) : record(page) {}
    ~_PSP();
    _PSP(const _PSP &) = delete;
    _PSP &operator=(const _PSP &) = delete;

    PROPSHEETPAGEW record;
};

namespace plat::controls {

using PageRef = std::unique_ptr<_PSP>;

// A copy of the record; null (ERROR_INVALID_PARAMETER) for a wrong size.
PageRef CopyPage(const PROPSHEETPAGEW *page);

// PSP_USETITLE's text or string, else the template's caption.
std::u16string PageTitle(const _PSP &page);

// The page's window, hidden, as a child dialog of the sheet: the page's
// callback asked with PSPCB_CREATE first, then its template made with
// WS_CHILD and without caption and border, WM_INITDIALOG carrying the
// record. Null when the callback refused or the template could not be made.
HWND MakePageWindow(_PSP &page, HWND sheet);

}  // namespace plat::controls
