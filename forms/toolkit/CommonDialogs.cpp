/*
 * Runs two modal questions and turns the way each was closed into a plain number. The entry
 * functions create the dialog object, run it with DoModal and read the result before deleting it.
 * In the file-exists dialog, opening attaches it to the form, fills in the file name and centres
 * it; a button then ends it with its own control id, which the entry function maps to 1, 2 or 0.
 * The destructor undoes the attachment and frees the brush made at opening.
 */
#include "forms/toolkit/CommonDialogs.h"

#include <new>

#include "core/framework/ResModule.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"

namespace {

constexpr UINT kRotation = 0x3002;
// A name longer than this shows its head and its tail around "...".
constexpr int kLongestShownName = 25;
constexpr int kShownHead = 12;
constexpr int kShownTail = 13;
constexpr int kTextLength = 260;

// A name of 40 characters becomes its first 12, the three dots and its last 13, 28 in all; the
// tail keeps a usual extension readable.
CString ShortenedName(const CString &name)
{
    if (name.GetLength() <= kLongestShownName)
        return name;
    return name.Left(kShownHead) + u"..." + name.Right(kShownTail);
}

// The parent's client area on the screen; the whole screen for a dialog
// without a parent.
RECT ParentArea(HWND parent)
{
    RECT area{};
    if (parent && GetClientRect(parent, &area) && Ui_ClientToScreenRect(parent, &area))
        return area;
    // Also reached when the parent's area could not be read or converted to screen coordinates.
    return RECT{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
}

const MSGMAP_ENTRY kFileExistsEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CFileExistsDialog::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CFileExistsDialog::OnCtlColorFace>(WM_CTLCOLORBTN),
    MsgMap_Command<&CFileExistsDialog::OnButton>(IDC_FILE_EXISTS_KEEP),
    MsgMap_Command<&CFileExistsDialog::OnButton>(IDC_FILE_EXISTS_REPLACE),
    MsgMap_Command<&CFileExistsDialog::OnButton>(IDC_FILE_EXISTS_CANCEL),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CFileExistsDialog::s_messageMap = {&CBaseDialog::s_messageMap, kFileExistsEntries};

CFileExistsDialog::~CFileExistsDialog()
{
    DetachFromForm();
    if (m_hBtnFaceBrush)
        DeleteObject(m_hBtnFaceBrush);
}

const MSGMAP *CFileExistsDialog::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CFileExistsDialog::OnInitDialog(WPARAM, LPARAM)
{
    AttachToForm();
    // Kept in a member because OnCtlColorFace hands the same brush out for each button colour
    // request.
    m_hBtnFaceBrush = CreateSolidBrush(GetSysColor(COLOR_BTNFACE));
    ShowFileName();
    CenterOnParent();
    SetWindowTextW(m_hWnd, u"");
    SetWindowTextW(m_hWnd, Res_LoadUiString(IDS_APP_NAME));
    return 0;
}

// The template's text is the format, the name its one argument.
void CFileExistsDialog::ShowFileName()
{
    HWND text = ::GetDlgItem(m_hWnd, IDC_FILE_EXISTS_TEXT);
    if (!text)
        return;
    // Works once per window: the finished text overwrites the format in the control, so a second
    // call would take the file name as part of a format.
    WCHAR format[kTextLength] = {};
    GetWindowTextW(text, format, kTextLength);
    CString shown;
    shown.Format(format, static_cast<LPCWSTR>(ShortenedName(m_strFileName)));
    SetWindowTextW(text, shown);
}

void CFileExistsDialog::CenterOnParent()
{
    RECT area = ParentArea(GetParent());
    RECT rect{};
    ::GetWindowRect(m_hWnd, &rect);
    int width = rect.right - rect.left;
    int height = rect.bottom - rect.top;
    // Both rectangles are in screen coordinates. A dialog 400 wide over an area from 0 to 480
    // starts at 40.
    SetWindowPos(m_hWnd, nullptr, area.left + (area.right - area.left - width) / 2,
                 area.top + (area.bottom - area.top - height) / 2, width, height,
                 SWP_NOZORDER | SWP_NOACTIVATE | SWP_NOREDRAW);
}

LRESULT CFileExistsDialog::OnCtlColorFace(WPARAM, LPARAM)
{
    return LRESULT(m_hBtnFaceBrush);
}

LRESULT CFileExistsDialog::OnButton(WPARAM wParam, LPARAM)
{
    // The low word of a command's wParam is the control id; the high word is a notification code
    // and must not reach the result.
    EndDialog(LOWORD(wParam));
    return 0;
}

// Its parent moves with the screen and the input panel, whatever the
// orientation was.
LRESULT CFileExistsDialog::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (wParam == kRotation || wParam == SPI_SETSIPINFO)
        CenterOnParent();
    return 0;
}

int Ui_ShowSimpleDialog(HWND parent, UINT templateId, int defaultResult)
{
    if (templateId == 0)
        return defaultResult;
    auto *dialog = new (std::nothrow) CSimpleDialog;
    if (!dialog)
        return defaultResult;
    // Set before DoModal, which returns only after the dialog has closed.
    dialog->m_nDefaultResult = defaultResult;
    int result = dialog->DoModal(Res_GetStringModule(), templateId, parent);
    delete dialog;
    return result;
}

int Ui_ShowFileExistsDialog(LPCWSTR fileName, HWND parent)
{
    auto *dialog = new (std::nothrow) CFileExistsDialog(fileName);
    if (!dialog)
        return 0;
    int result = dialog->DoModal(Res_GetStringModule(), IDD_FILE_EXISTS, parent);
    delete dialog;
    switch (result) {
    case IDC_FILE_EXISTS_KEEP:
        return 1;
    case IDC_FILE_EXISTS_REPLACE:
        return 2;
    // Takes the Cancel button and any other result, such as -1 for a dialog that was not created.
    default:
        return 0;
    }
}
