#include "forms/compose/ComposeWindow.h"

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"

namespace {

const MSGMAP_ENTRY kComposeWindowEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CComposeWindow::OnCloseRequest>(WM_MMS_CLOSE),
    MsgMap_End(),
};

}  // namespace

const MSGMAP CComposeWindow::s_messageMap = {&CComposerFrame::s_messageMap, kComposeWindowEntries};

const MSGMAP *CComposeWindow::GetMessageMap() const
{
    return &s_messageMap;
}

CComposeWindow::CComposeWindow(CComposeForm *form, LPCWSTR initialText) : CComposerFrame(form, initialText) {}

CComposeWindow::~CComposeWindow()
{
    CString temp;
    if (Path_GetContentTempFolder(&temp))
        File_DeleteTree(temp);
    if (m_nFocusTimer) {
        KillTimer(m_nFocusTimer);
        m_nFocusTimer = 0;
    }
    m_nPickFlag = 0;
}

LRESULT CComposeWindow::OnCloseRequest(WPARAM, LPARAM)
{
    if (m_hHostWnd) {
        SetWindowTextW(m_hHostWnd, m_strHostTitle);
        if (::IsWindow(m_hHostWnd))
            PostMessageW(m_hHostWnd, WM_CLOSE, 0, 0);
        m_hHostWnd = nullptr;
    }
    if (!IsWindow())
        return 0;
    if (m_nFocusTimer) {
        KillTimer(m_nFocusTimer);
        m_nFocusTimer = 0;
    }
    const HWND hwnd = m_hWnd;
    m_hWnd = nullptr;
    DestroyWindow(hwnd);
    return 0;
}
