// The picker dialog until the real one comes: a field for a device path, a
// field for the flag word, OK and Cancel, built at run time.
#include <cstring>

#include <new>

#include "core/files/PathUtils.h"
#include "core/framework/DialogTemplate.h"
#include "core/framework/Global.h"
#include "core/framework/UiUtils.h"
#include "forms/picker/MediaPicker.h"
#include "forms/picker/standin/PickerJournal.h"
#include "forms/picker/standin/PickerTemplate.h"
#include "forms/picker/standin/RecordingChild.h"
#include "forms/toolkit/FrameworkExt.h"

namespace {

const MSGMAP_ENTRY kEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CMediaPickerDlg::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CMediaPickerDlg::OnRecordingAdded>(WM_MMS_RECORDING_ADDED),
    MsgMap_Command<&CMediaPickerDlg::OnPathChanged>(PICKER_PATH_EDIT),
    MsgMap_End(),
};

CString TextOf(HWND window)
{
    CString text;
    int length = window ? GetWindowTextLengthW(window) : 0;
    if (length > 0) {
        LPWSTR buffer = text.GetBuffer(length + 1);
        GetWindowTextW(window, buffer, length + 1);
        text.ReleaseBuffer();
    }
    return text;
}

// Decimal, or hexadecimal after "0x"; FALSE for anything else, so that a
// mistyped flag is not taken as 0.
BOOL ParseFlag(const CString &text, DWORD *flag)
{
    LPCWSTR p = text;
    while (*p == ' ')
        ++p;
    if (!*p) {
        *flag = 0;
        return TRUE;
    }
    unsigned base = 10;
    if (p[0] == '0' && (p[1] == 'x' || p[1] == 'X')) {
        base = 16;
        p += 2;
    }
    unsigned long long value = 0;
    int digits = 0;
    for (; *p && *p != ' '; ++p, ++digits) {
        unsigned digit;
        if (*p >= '0' && *p <= '9')
            digit = unsigned(*p - '0');
        else if (base == 16 && *p >= 'a' && *p <= 'f')
            digit = unsigned(*p - 'a' + 10);
        else if (base == 16 && *p >= 'A' && *p <= 'F')
            digit = unsigned(*p - 'A' + 10);
        else
            return FALSE;
        value = value * base + digit;
        if (value > 0xFFFFFFFFull)
            return FALSE;
    }
    while (*p == ' ')
        ++p;
    if (!digits || *p)
        return FALSE;
    *flag = DWORD(value);
    return TRUE;
}

BOOL NamesDeviceFile(const CString &path)
{
    if (path.IsEmpty())
        return FALSE;
    DWORD attributes = GetFileAttributesW(path);
    return attributes != INVALID_FILE_ATTRIBUTES && !(attributes & FILE_ATTRIBUTE_DIRECTORY);
}

}  // namespace

const MSGMAP CMediaPickerDlg::s_messageMap = {&CBaseDialog::s_messageMap, kEntries};

CMediaPickerDlg::CMediaPickerDlg() = default;

CMediaPickerDlg::~CMediaPickerDlg()
{
    DetachFromForm();
    delete m_pRecording;
}

const MSGMAP *CMediaPickerDlg::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CMediaPickerDlg::OnInitDialog(WPARAM, LPARAM)
{
    SetWindowTextW(m_hWnd, m_strTitle);
    SetWindowTextW(GetDlgItem(PICKER_PATH_EDIT), u"");
    SetWindowTextW(GetDlgItem(PICKER_FLAG_EDIT), u"0");
    AttachToForm();
    if (m_bSound) {
        // The input panel would cover the record toolbar: down with it, as
        // the picker puts it down.
        Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, SHIDIF_SIPDOWN);
        // Where the sound list will stand: as high as the record toolbar.
        Ui_InitScreenDpi();
        RECT client{};
        GetClientRect(&client);
        const RECT place{0, client.bottom - Ui_ScaleX(PICKER_RECORDING_UNITS), client.right, client.bottom};
        m_pRecording = new (std::nothrow) CPickerRecordingChild;
        if (m_pRecording && !m_pRecording->Create(m_hWnd, place)) {
            delete m_pRecording;
            m_pRecording = nullptr;
        }
    }
    // The framework's procedure leaves the focus where WM_INITDIALOG puts it.
    ::SetFocus(GetDlgItem(PICKER_PATH_EDIT));
    return FALSE;
}

LRESULT CMediaPickerDlg::OnOK(WPARAM, LPARAM)
{
    if (m_bFinished)
        return 0;
    CString path = TextOf(GetDlgItem(PICKER_PATH_EDIT));
    DWORD flag = 0;
    // A sound's flag word says whether it was recorded here, which a typed
    // path never was.
    if (!NamesDeviceFile(path) ||
        (!m_bSound && !ParseFlag(TextOf(GetDlgItem(PICKER_FLAG_EDIT)), &flag))) {
        // The dialog stays for another try or Cancel.
        ::SetFocus(GetDlgItem(PICKER_PATH_EDIT));
        return 0;
    }
    m_strPath = path;
    m_dwFlag = flag;
    Choose();
    return 0;
}

LRESULT CMediaPickerDlg::OnRecordingAdded(WPARAM, LPARAM)
{
    if (m_bFinished || !m_pRecording)
        return 0;
    m_strPath = m_pRecording->GetRecordingPath();
    m_dwFlag = 1;
    Choose();
    return 0;
}

LRESULT CMediaPickerDlg::OnPathChanged(WPARAM wParam, LPARAM)
{
    if (HIWORD(wParam) != EN_CHANGE || !m_pRecording)
        return 0;
    const CString path = TextOf(GetDlgItem(PICKER_PATH_EDIT));
    m_pRecording->SelectFile(NamesDeviceFile(path) ? LPCWSTR(path) : nullptr);
    return 0;
}

void CMediaPickerDlg::Choose()
{
    if (m_bModeless)
        Finish(WM_MMS_PICKER_DONE);
    else
        EndDialog(IDOK);
}

LRESULT CMediaPickerDlg::OnCancel(WPARAM, LPARAM)
{
    if (m_bFinished)
        return 0;
    if (m_bModeless)
        Finish(WM_MMS_PICKER_CANCELLED);
    else
        EndDialog(IDCANCEL);
    return 0;
}

LRESULT CMediaPickerDlg::OnCloseRequest(WPARAM wParam, LPARAM lParam)
{
    // The owner still has to hear of it to let go of the object.
    if (m_bModeless && !m_bFinished)
        Finish(WM_MMS_PICKER_CANCELLED);
    m_strPath.Empty();
    return CBaseDialog::OnCloseRequest(wParam, lParam);
}

void CMediaPickerDlg::Finish(UINT message)
{
    m_bFinished = TRUE;
    if (m_hWnd && ::IsWindow(m_hWnd))
        ::ShowWindow(m_hWnd, SW_HIDE);
    if (m_hOwner && ::IsWindow(m_hOwner))
        ::PostMessageW(m_hOwner, message, 0, 0);
}

BOOL CMediaPickerDlg::GetSelectedPath(CString *path, DWORD *flag)
{
    if (flag)
        *flag = m_dwFlag;
    if (path)
        *path = m_strPath;
    PickerJournal_AppendCall(PICKER_ENTRY_SELECTED_PATH, m_hOwner, m_strTitle, FALSE, TRUE, m_strPath);
    return TRUE;
}
