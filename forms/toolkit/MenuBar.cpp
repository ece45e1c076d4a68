/*
 * Wraps the shell's menu bar in an object that owns the window. Create has the shell make the bar,
 * keeps its handle and then loads the button images; later calls become toolbar messages to that
 * handle. The window can vanish before the object does, so those calls test it with IsBar first
 * and return 0 when it is gone.
 */
#include "forms/toolkit/MenuBar.h"

#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "platform/commctrl.h"
#include "platform/shell.h"

namespace {

constexpr int kButtonImageSize = 16;

DWORD BarFlags(UINT menuId, BOOL hideInputPanelButton)
{
    DWORD flags = menuId ? SHCMBF_HMENU : SHCMBF_EMPTYBAR;
    if (hideInputPanelButton)
        flags |= SHCMBF_HIDESIPBUTTON;
    return flags;
}

// The bitmaps of the process's resource module; null when it has none.
HINSTANCE ResolutionLibrary()
{
    CResModule *resources = QVR_Global::GetGlobal()->m_pResModule;
    return resources ? resources->GetResourceLibrary() : nullptr;
}

}  // namespace

CMenuBar::~CMenuBar()
{
    // The bar may already have been destroyed by the time the object goes.
    if (m_hMenuBar && IsWindow(m_hMenuBar))
        DestroyWindow(m_hMenuBar);
    m_hMenuBar = nullptr;
    m_hParent = nullptr;
}

BOOL CMenuBar::Create(HINSTANCE menuModule, HWND owner, UINT menuId, HINSTANCE bitmapModule,
                      BOOL hideInputPanelButton, UINT bitmapId, int bitmapCount)
{
    SHMENUBARINFO info{};
    info.cbSize = sizeof(info);
    info.hwndParent = owner;
    info.dwFlags = BarFlags(menuId, hideInputPanelButton);
    info.nToolBarId = menuId;
    info.hInstRes = menuModule;
    if (!SHCreateMenuBar(&info))
        return FALSE;
    // Both handles are kept before the strip is loaded: AddBitmap works on m_hMenuBar, and after a
    // failed strip the destructor still has a bar to destroy.
    m_hParent = owner;
    m_hMenuBar = info.hwndMB;
    if (!bitmapId)
        return TRUE;
    return AddBitmap(bitmapModule, bitmapId, bitmapCount);
}

BOOL CMenuBar::AddBitmap(HINSTANCE bitmapModule, UINT bitmapId, int bitmapCount)
{
    if (!bitmapModule)
        bitmapModule = ResolutionLibrary();
    if (!bitmapModule)
        return FALSE;
    // The call gives the index of the first new image. 0 is a valid index, so failure is tested as
    // -1.
    return CommandBar_AddBitmap(m_hMenuBar, bitmapModule, int(bitmapId), bitmapCount, kButtonImageSize,
                                kButtonImageSize) != -1;
}

BOOL CMenuBar::MissesScreenWidth() const
{
    if (!m_hMenuBar)
        return FALSE;
    RECT bar{};
    ::GetWindowRect(m_hMenuBar, &bar);
    // A bar still 240 wide on a screen now 320 wide gives TRUE.
    return bar.right - bar.left != GetSystemMetrics(SM_CXSCREEN);
}

BOOL CMenuBar::IsBar() const
{
    return m_hMenuBar && IsWindow(m_hMenuBar);
}

LRESULT CMenuBar::EnableButton(UINT command, BOOL enable)
{
    if (!IsBar())
        return 0;
    // TB_ENABLEBUTTON reads its flag from the low word of lParam.
    return SendMessageW(m_hMenuBar, TB_ENABLEBUTTON, command, MAKELPARAM(LOWORD(enable), 0));
}

BOOL CMenuBar::IsButtonEnabled(UINT command)
{
    if (!IsBar())
        return FALSE;
    return SendMessageW(m_hMenuBar, TB_ISBUTTONENABLED, command, 0) != 0;
}

LRESULT CMenuBar::SetButtonText(UINT command, LPCWSTR text)
{
    if (!text || !IsBar())
        return 0;
    TBBUTTONINFO info{};
    info.cbSize = sizeof(info);
    // With only the text in the mask, the button's other attributes stay as they are. The control
    // reads pszText and does not write to it, which allows the const_cast.
    info.dwMask = TBIF_TEXT;
    info.pszText = const_cast<LPWSTR>(text);
    return SendMessageW(m_hMenuBar, TB_SETBUTTONINFO, command, LPARAM(&info));
}

BOOL CMenuBar::Show(int showCommand)
{
    if (!IsBar())
        return FALSE;
    // ShowWindow tells whether the bar was visible before, so FALSE may also mean a bar that was
    // hidden until now.
    return ::ShowWindow(m_hMenuBar, showCommand);
}
