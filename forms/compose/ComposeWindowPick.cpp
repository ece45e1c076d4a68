// How files, texts and PIM items reach the compose window: the insert
// commands and their pickers, camera captures, and the action a compose
// request asked to start with.
#include <algorithm>
#include <new>

#include "core/files/FileSpace.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/MediaFilters.h"
#include "core/pim/Poom.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/AudioItem.h"
#include "forms/compose/CallLogDlg.h"
#include "forms/compose/ComposeForm.h"
#include "forms/compose/ComposeHeader.h"
#include "forms/compose/ComposeWindow.h"
#include "forms/compose/ContactChooser.h"
#include "forms/compose/CreationMode.h"
#include "forms/compose/PimItemPicker.h"
#include "forms/compose/TextItem.h"
#include "forms/compose/TextSlideDlg.h"
#include "forms/compose/VisualItem.h"
#include "forms/picker/MediaPicker.h"
#include "forms/toolkit/EmoticonDlg.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/MediaHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/ImageDispatch.h"
#include "platform/user.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/OperatorProfile.h"
#include "store/SlideModel.h"
#include "store/SmilWriter.h"

namespace compose_pick {

constexpr UINT kInsertFileMessage = WM_USER + 904;
constexpr UINT kStartupPimMessage = WM_USER + 947;
constexpr MEDIA_TYPE kHandedText = 0x3FFFF;
constexpr MEDIA_TYPE kOtherAttachment = 0x7FFFF;
constexpr DWORD kPathChars = MAX_PATH;
// A recording's headroom inside the sound budget.
constexpr int64_t kSoundHeadroom = 1024;
constexpr int kShrinkQuality = 90;
// The current-folder table's entries.
constexpr int kContactKind = 2;
constexpr int kAppointmentKind = 0;
constexpr int kTaskKind = 1;
constexpr UINT kSettingChangeCode = 224;
constexpr int kCloseCommand = 1143;

HWND PanelWindow(const CBaseWnd *panel)
{
    return panel && panel->IsWindow() ? panel->GetHwnd() : nullptr;
}

// The folder part of a path, with its backslash; empty without one.
CString FolderOf(LPCWSTR path)
{
    const CString full(path ? path : u"");
    const int slash = full.ReverseFind(u'\\');
    return slash >= 0 ? full.Left(slash + 1) : CString();
}

void RememberFolder(int index, LPCWSTR path)
{
    const CString folder = FolderOf(path);
    if (!folder.IsEmpty())
        Config_SetCurrentFolder(index, folder, FALSE);
}

// A text handed over from a chooser loses every blank.
CString WithoutBlanks(const CString &text)
{
    CString out;
    for (int i = 0; i < text.GetLength(); ++i)
        if (text[i] != u' ')
            out += text[i];
    return out;
}

CMediaPickerDlg *PickerOf(CBaseWnd *picker)
{
    return dynamic_cast<CMediaPickerDlg *>(picker);
}

// A copy that could not be made says why, as adding a medium does; any
// other failure is silent.
void TellCopyFailed(HWND owner, DWORD error)
{
    if (error == ERROR_FILENAME_EXCED_RANGE)
        Ui_MessageBoxId(owner, IDS_COMPOSE_FILE_NAME_TOO_LONG, 0);
    else if (error == ERROR_DISK_FULL)
        Ui_MessageBoxId(owner, IDS_COMPOSE_DISK_FULL, 0);
}

// A request over the window that takes the chosen path in buffer, which
// holds kPathChars characters.
MEDIA_PICK_REQUEST PickRequest(HWND owner, LPCWSTR title, LPCWSTR folder, WCHAR *buffer, BOOL modal)
{
    MEDIA_PICK_REQUEST request{};
    request.hwndOwner = owner;
    request.pszTitle = title;
    request.pszFolder = folder;
    request.pszPathBuf = buffer;
    request.cchPathBuf = kPathChars;
    request.bModal = modal;
    return request;
}

// A pick over the window: modal in edit mode, giving the chosen path in
// *path; else modeless, the picker kept in *keep until it reports. 1 when a
// modeless pick goes on or a modal one gave a path.
BOOL RunPick(BOOL (*call)(MEDIA_PICK_REQUEST *, CMediaPickerDlg **), MEDIA_PICK_REQUEST *request,
             const WCHAR *buffer, CString *path, CBaseWnd **keep)
{
    CMediaPickerDlg *picker = nullptr;
    const BOOL picked = call(request, request->bModal ? nullptr : &picker);
    if (!request->bModal) {
        if (picked && picker)
            *keep = picker;
        return picked;
    }
    if (!picked || !buffer[0]) {
        path->Empty();
        return FALSE;
    }
    *path = buffer;
    return TRUE;
}

}  // namespace compose_pick

using namespace compose_pick;

// ---- Rooms -------------------------------------------------------------------------------

BOOL CComposeWindow::GetPhotoRoom(DWORD *room)
{
    if (room)
        *room = 0;
    return m_pSlideModel && room ? SlideModel_GetPhotoRoom(m_pSlideModel, room) : FALSE;
}

BOOL CComposeWindow::GetVideoRoom(DWORD *room)
{
    if (room)
        *room = 0;
    return m_pSlideModel && room ? SlideModel_GetVideoRoom(m_pSlideModel, room) : FALSE;
}

// ---- Pickers -----------------------------------------------------------------------------

BOOL CComposeWindow::PickPictureOrVideo(CString *path, int *flag)
{
    if (!path || !CanAct())
        return FALSE;
    QVR_Global *global = QVR_Global::GetGlobal();
    const CString title = Res_LoadUiString(IDS_COMPOSE_PICK_VISUAL_TITLE);
    CString folder;
    Config_GetCurrentFolder(SETTING_CURRENT_FOLDER_VISUAL, &folder);
    DWORD room = 0;
    GetPhotoRoom(&room);
    WCHAR buffer[kPathChars] = {};
    MEDIA_PICK_REQUEST request = PickRequest(m_hWnd, title, folder, buffer, m_bEditMode == TRUE);
    request.dwSwitches = DWORD(LOWORD(global->m_bAllowPicture)) | DWORD(LOWORD(global->m_bAllowVideo)) << 16;
    request.dwSizeBudget = room;
    const BOOL picked = RunPick(MediaPicker_PickImageOrVideo, &request, buffer, path, &m_pPicker);
    if (!picked || !request.bModal)
        return picked;
    RememberFolder(SETTING_CURRENT_FOLDER_VISUAL, buffer);
    if (flag)
        *flag = int(request.dwSwitches);
    return TRUE;
}

BOOL CComposeWindow::PickSound(CString *path)
{
    if (!path || !CanAct(FALSE, TRUE))
        return FALSE;
    int64_t budget = int64_t(Config_GetMaxSendSize()) - m_pSlideModel->GetMessageSize() - kSoundHeadroom;
    // The sound the pick will replace gives its bytes back.
    if (const MMS_SLIDE *slide = m_pSlideModel->GetCurrentSlide()) {
        const MMS_SLIDE_MEDIA *sound = slide->media[SLIDE_SLOT_AUDIO];
        if (sound && sound->part) {
            CString folder;
            m_pSlideModel->GetPartFolder(folder);
            const DWORD size = File_GetSize(folder + sound->part->fileName);
            budget += Smil_MediaLineLength(sound, SMIL_LINE_AUDIO);
            if (size != INVALID_FILE_SIZE)
                budget += size;
        }
    }
    // A message already at its limit leaves no room rather than a wrapped
    // huge one.
    const DWORD room = DWORD(std::max<int64_t>(budget, 0));
    const CString title = Res_LoadUiString(IDS_COMPOSE_PICK_SOUND_TITLE);
    Config_GetCurrentFolder(SETTING_CURRENT_FOLDER_SOUND, &m_strSoundFolder);
    WCHAR buffer[kPathChars] = {};
    MEDIA_PICK_REQUEST request = PickRequest(m_hWnd, title, nullptr, buffer, m_bEditMode == TRUE);
    request.dwSwitches = room;
    request.dwSizeBudget = room;
    const BOOL picked = RunPick(MediaPicker_PickSound, &request, buffer, path, &m_pPicker);
    if (!picked || !request.bModal)
        return picked;
    // A recording lies in the sound folder, not where the picker browsed.
    if (request.dwSwitches == 1)
        Config_SetCurrentFolder(SETTING_CURRENT_FOLDER_SOUND, m_strSoundFolder, FALSE);
    else
        RememberFolder(SETTING_CURRENT_FOLDER_SOUND, buffer);
    return TRUE;
}

BOOL CComposeWindow::PickFile(CString *path)
{
    if (!path || !CanAct())
        return FALSE;
    QVR_Global *global = QVR_Global::GetGlobal();
    const CString filter = global->m_strPickerFilter;
    const CString title = Res_LoadUiString(IDS_ATTACH_TITLE);
    CString folder;
    Config_GetCurrentFolder(SETTING_CURRENT_FOLDER_GENERIC, &folder);
    WCHAR buffer[kPathChars] = {};
    MEDIA_PICK_REQUEST request = PickRequest(m_hWnd, title, folder, buffer, m_bEditMode == TRUE);
    request.pszFilter = filter;
    const BOOL picked = RunPick(MediaPicker_PickFile, &request, buffer, path, &m_pPicker);
    if (!picked || !request.bModal)
        return picked;
    RememberFolder(SETTING_CURRENT_FOLDER_GENERIC, buffer);
    return TRUE;
}

// ---- Putting a chosen file in ------------------------------------------------------------

BOOL CComposeWindow::MakePictureCopy(LPCWSTR path, CString *copy, HWND owner)
{
    CString folder;
    m_pMessage->GetPartFolder(&folder);
    if (!Part_MakeUniqueName(path, folder, *copy)) {
        TellCopyFailed(owner, ERROR_FILENAME_EXCED_RANGE);
        return FALSE;
    }
    const CWaitCursor waitCursor;
    int box[2] = {};
    Config_GetCaptureSize(box);
    SIZE size{};
    BOOL made = FALSE;
    SetLastError(0);
    const MEDIA_TYPE type = Media_TypeFromExtension(path, TRUE);
    if ((box[0] || box[1]) && Image_GetFileInfo(path, &size, nullptr, type) && size.cx > 0 && size.cy > 0 &&
        Image_ExceedsSize(size.cx, size.cy, box[0], box[1]))
        made = Image_ShrinkPictureFile(path, *copy, box[0], box[1], kShrinkQuality);
    if (!made) {
        SetLastError(0);
        made = File_Copy(path, *copy, FALSE);
    }
    if (made)
        return TRUE;
    const DWORD error = GetLastError();
    File_Delete(*copy);
    copy->Empty();
    TellCopyFailed(owner, error);
    return FALSE;
}

BOOL CComposeWindow::InsertPickedFile(CString *path, MEDIA_TYPE *type)
{
    if (!path || !type || !CanAct(TRUE, TRUE))
        return FALSE;
    if (*type == MEDIA_TYPE(MEDIA_TYPE_UNKNOWN))
        *type = Media_TypeFromExtension(*path, TRUE);
    const HWND owner = PanelWindow(m_pPicker) ? PanelWindow(m_pPicker) : m_hWnd;
    m_bInserting = FALSE;
    Media_ReclassifyAudioOnlyVideo(type, *path, owner);
    if (!CanAct(TRUE, TRUE))
        return FALSE;

    if (*type == kHandedText)
        return BOOL(SendMessage(kInsertFileMessage, *type, reinterpret_cast<LPARAM>(LPCWSTR(*path))));

    if (Media_Kind(*type) == MEDIA_KIND_PICTURE && *type != MEDIA_TYPE_SVG) {
        const int found = Msg_FindPartByName(*path, m_pSlideModel);
        if (found == 2)
            return TRUE;
        if (found == 1)
            return BOOL(SendMessage(kInsertFileMessage, *type, reinterpret_cast<LPARAM>(LPCWSTR(*path))));
        CString copy;
        if (!MakePictureCopy(*path, &copy, owner))
            return FALSE;
        if (!OfferPictureResize(*path, copy, owner) || !CanAct(TRUE, TRUE))
            return FALSE;
        if (!CreationMode_CheckInsert(copy, *type, m_pSlideModel, owner, FALSE)) {
            File_Delete(copy);
            return FALSE;
        }
        if (!CanAct(TRUE, TRUE)) {
            File_Delete(copy);
            return FALSE;
        }
        const BOOL put = BOOL(SendMessage(kInsertFileMessage, *type, reinterpret_cast<LPARAM>(LPCWSTR(copy))));
        if (!CanAct(TRUE, TRUE))
            return put;
        m_pSlideModel->RenameSource(*type, copy, *path);
        *path = copy;
        return put;
    }

    if (!CreationMode_CheckInsert(*path, *type, m_pSlideModel, owner, FALSE) || !CanAct(TRUE, TRUE))
        return FALSE;
    return BOOL(SendMessage(kInsertFileMessage, *type, reinterpret_cast<LPARAM>(LPCWSTR(*path))));
}

LRESULT CComposeWindow::OnInsertCommand(WPARAM wParam, LPARAM)
{
    if (!CanAct(TRUE, TRUE))
        return 0;
    const int command = LOWORD(wParam);
    // Close and send wait while this runs: every way out lets them go again.
    struct InsertingFlag {
        BOOL &flag;
        explicit InsertingFlag(BOOL &f) : flag(f) { flag = TRUE; }
        ~InsertingFlag() { flag = FALSE; }
    } inserting(m_bInserting);
    CString chosen;
    MEDIA_TYPE type = MEDIA_TYPE(MEDIA_TYPE_UNKNOWN);
    BOOL have = FALSE;

    switch (command) {
    case IDM_COMPOSE_EDIT_TEXT: {
        m_hFocusWnd = PanelWindow(m_pTextItem);
        MEDIA_TYPE textType = MEDIA_TYPE(0);
        WCHAR *current = ReadCurrentSlideText(&textType);
        const CString text(current ? current : u"");
        delete[] current;
        // An HTML text is shown, never rewritten as plain text.
        if (!text.IsEmpty() && textType == MEDIA_TYPE_HTML) {
            Ui_MessageBoxId(m_hWnd, IDS_COMPOSE_HTML_TEXT, MB_ICONEXCLAMATION);
            break;
        }
        chosen = text;
        have = TextSlideDlg_Edit(m_hWnd, &chosen, m_pSlideModel);
        type = kHandedText;
        break;
    }
    case IDM_COMPOSE_INSERT_EMOTICON:
        m_hFocusWnd = PanelWindow(m_pTextItem);
        have = EmoticonDlg_Choose(m_hWnd, &chosen);
        type = kHandedText;
        break;
    case IDM_COMPOSE_INSERT_FAVOURITE:
        m_hFocusWnd = PanelWindow(m_pTextItem);
        have = FavoritesDlg_Choose(m_hWnd, &chosen);
        type = kHandedText;
        break;
    case IDM_COMPOSE_INSERT_SOUND:
        m_hFocusWnd = PanelWindow(m_pAudioItem);
        have = PickSound(&chosen);
        break;
    case IDM_COMPOSE_INSERT_VISUAL:
        m_hFocusWnd = PanelWindow(m_pVisualItem);
        have = PickPictureOrVideo(&chosen, &m_nPickFlag);
        break;
    case IDM_COMPOSE_INSERT_CALL_LOG:
    case IDM_COMPOSE_INSERT_CONTACT: {
        m_bInserting = FALSE;
        // A recipient field in focus takes the number as a recipient.
        const int field = m_pHeader ? m_pHeader->GetFocusedFieldCommand() : 0;
        if (field) {
            ::PostMessageW(m_pHeader->GetHwnd(), WM_COMMAND, WPARAM(field), LPARAM(command));
            return 0;
        }
        const HWND textPanel = PanelWindow(m_pTextItem);
        const HWND focus = GetFocus();
        if (!textPanel || !focus || (focus != textPanel && !IsChild(textPanel, focus)))
            return 0;
        m_hFocusWnd = textPanel;
        CString name;
        if (command == IDM_COMPOSE_INSERT_CALL_LOG) {
            CString number;
            have = CallLogDlg_Choose(m_hWnd, &number, &name) && !number.IsEmpty();
            chosen = number;
        } else {
            BOOL multiple = FALSE, phoneKind = FALSE;
            have = Contact_ChooseRecipient(m_hWnd, &chosen, &name, &multiple, &phoneKind, TRUE);
        }
        chosen = WithoutBlanks(chosen);
        have = have && !chosen.IsEmpty();
        type = kHandedText;
        break;
    }
    default:
        return 0;
    }
    if (!CanAct(TRUE, TRUE))
        return 0;

    if (have && !chosen.IsEmpty()) {
        InsertPickedFile(&chosen, &type);
        if (!CanAct(TRUE, TRUE))
            return 0;
    }
    RefreshVisualPanel();
    SendMessage(WM_MMS_SLIDEITEM_KEY, 0, reinterpret_cast<LPARAM>(m_hFocusWnd));
    if (!CanAct())
        return 0;
    SendMessage(WM_MMS_SELECTION_CHANGED, WPARAM(GetNavigationState()), 0);
    if (!CanAct())
        return 0;
    SendMessage(WM_SETTINGCHANGE, kSettingChangeCode, 0);
    return 0;
}

// ---- Captures ----------------------------------------------------------------------------

BOOL CComposeWindow::Capture(int kind)
{
    if (!CanAct(TRUE, TRUE))
        return FALSE;
    const BOOL photo = kind == 1;
    const CString title = Res_LoadUiString(photo ? IDS_COMPOSE_CAPTURE_PHOTO_TITLE : IDS_COMPOSE_CAPTURE_VIDEO_TITLE);
    CString folder;
    Config_GetFolder(photo ? SETTING_FOLDER_PICTURE : SETTING_FOLDER_VIDEO, &folder);
    DWORD room = 0;
    if (photo)
        GetPhotoRoom(&room);
    else
        GetVideoRoom(&room);
    WCHAR buffer[kPathChars] = {};
    MEDIA_PICK_REQUEST request = PickRequest(m_hWnd, title, folder, buffer, TRUE);
    request.dwSizeBudget = room;
    const BOOL captured = photo ? Camera_CapturePhoto(&request) : Camera_CaptureVideo(&request);
    if (!captured || !buffer[0] || !CanAct(TRUE, TRUE))
        return captured;

    const CString path(buffer);
    const MEDIA_TYPE type = Media_TypeFromExtension(path, TRUE);
    const uint32_t mediaKind = Media_Kind(type);
    if (mediaKind == MEDIA_KIND_VIDEO && photo)
        m_nPickFlag = 1;
    else if (mediaKind == MEDIA_KIND_PICTURE && !photo)
        m_nPickFlag = 2;

    if (mediaKind == MEDIA_KIND_VIDEO) {
        // The creation mode judges a capture as it judges a picked file.
        if (!CreationMode_CheckInsert(path, type, m_pSlideModel, m_hWnd, FALSE)) {
            m_nPickFlag = 0;
            if (CanAct())
                RememberFolder(SETTING_CURRENT_FOLDER_VISUAL, path);
            return TRUE;
        }
        if (!CanAct(TRUE, TRUE))
            return TRUE;
        SendMessage(kInsertFileMessage, type, reinterpret_cast<LPARAM>(LPCWSTR(path)));
    } else if (mediaKind == MEDIA_KIND_PICTURE) {
        CString copy;
        if (!MakePictureCopy(path, &copy, m_hWnd)) {
            m_nPickFlag = 0;
            return FALSE;
        }
        if (!OfferPictureResize(path, copy, m_hWnd) || !CanAct(TRUE, TRUE)) {
            m_nPickFlag = 0;
            return FALSE;
        }
        if (!CreationMode_CheckInsert(copy, type, m_pSlideModel, m_hWnd, FALSE) || !CanAct(TRUE, TRUE)) {
            File_Delete(copy);
            m_nPickFlag = 0;
            return FALSE;
        }
        SendMessage(kInsertFileMessage, type, reinterpret_cast<LPARAM>(LPCWSTR(copy)));
        if (!CanAct(TRUE, TRUE))
            return TRUE;
        m_pSlideModel->RenameSource(type, copy, path);
    }
    RememberFolder(SETTING_CURRENT_FOLDER_VISUAL, path);
    return TRUE;
}

LRESULT CComposeWindow::OnCapture(WPARAM wParam, LPARAM)
{
    if (!CanAct(TRUE, TRUE))
        return 0;
    Capture(LOWORD(wParam) == IDM_COMPOSE_CAPTURE_PHOTO ? 1 : 2);
    if (!CanAct())
        return 0;
    m_hFocusWnd = nullptr;
    if (const HWND visual = PanelWindow(m_pVisualItem))
        PostMessage(WM_MMS_SLIDEITEM_KEY, 0, reinterpret_cast<LPARAM>(visual));
    SendMessage(WM_MMS_SELECTION_CHANGED, WPARAM(GetNavigationState()), 0);
    return 0;
}

// ---- Attaching ---------------------------------------------------------------------------

BOOL CComposeWindow::MakePimFileName(CString *path, BOOL contact)
{
    if (!path || !m_pSlideModel)
        return FALSE;
    CString folder;
    m_pSlideModel->GetPartFolder(folder);
    return Part_MakeUniqueName(contact ? u"vCard.vcf" : u"vCalendar.vcs", folder, *path);
}

BOOL CComposeWindow::AttachFile(LPCWSTR path, MEDIA_TYPE *type)
{
    if (!path || !*path || !type || !CanAct(TRUE, TRUE))
        return FALSE;
    const HWND owner = PanelWindow(m_pPicker) ? PanelWindow(m_pPicker) : m_hWnd;
    *type = Media_TypeFromExtension(path, TRUE);
    if (!CreationMode_CheckInsert(path, *type, m_pSlideModel, owner, FALSE) || !CanAct(TRUE, TRUE))
        return FALSE;
    if (Media_Kind(*type) == MEDIA_KIND_PIM) {
        const int subtype = int(*type & 0xFFFF);
        CString copy;
        SetLastError(0);
        if (!MakePimFileName(&copy, subtype == 1) || !File_Copy(path, copy, FALSE)) {
            if (!copy.IsEmpty())
                File_Delete(copy);
            if (CMMSGlobal *global = Forms_GetMMSGlobal())
                global->MessageBoxW(owner, IDS_COMPOSE_DISK_FULL, MB_OK);
            return FALSE;
        }
        m_pSlideModel->AddPimPart(copy, subtype);
    } else {
        m_pSlideModel->AddFile(path, kOtherAttachment);
        *type = kOtherAttachment;
    }
    m_pSlideModel->m_bModified = TRUE;
    Ui_WarnSizeOverLimit(owner, DWORD(m_pSlideModel->GetMessageSize()));
    File_CheckFreeSpace(0);
    return TRUE;
}

BOOL CComposeWindow::AttachPimItem(CString *path, MEDIA_TYPE *type, BOOL contact)
{
    if (!path || !type || !CanAct(TRUE, TRUE))
        return FALSE;
    LONG oid = 0;
    int itemKind = kContactKind;
    CString value, name;
    if (contact) {
        if (!Contact_ChooseItem(m_hWnd, &oid, &value, &name))
            return FALSE;
        if (oid == 0 && value.IsEmpty() && name.IsEmpty())
            return FALSE;
    } else {
        BOOL isTask = FALSE;
        oid = PimItem_Choose(m_hWnd, &isTask);
        if (oid == 0)
            return FALSE;
        itemKind = isTask ? kTaskKind : kAppointmentKind;
    }
    if (!CanAct(TRUE, TRUE) || !MakePimFileName(path, contact))
        return FALSE;

    BOOL exported = FALSE;
    if (CMMSGlobal *global = Forms_GetMMSGlobal()) {
        QVR_Poom *store = itemKind == kContactKind   ? global->GetContactPoom()
                          : itemKind == kTaskKind    ? global->GetTaskPoom()
                                                     : global->GetAppointmentPoom();
        if (store)
            exported = oid ? store->Export(oid, *path) : store->ExportSimpleVcard(name, value, *path);
    }
    *type = Media_TypeFromExtension(*path, TRUE);
    if (!CreationMode_CheckInsert(*path, *type, m_pSlideModel, m_hWnd, FALSE) || !CanAct(TRUE, TRUE)) {
        File_Delete(*path);
        return FALSE;
    }
    if (exported && m_pSlideModel->AddPimPart(*path, contact ? 1 : 2)) {
        m_pSlideModel->m_bModified = TRUE;
        Ui_WarnSizeOverLimit(m_hWnd, DWORD(m_pSlideModel->GetMessageSize()));
        File_CheckFreeSpace(0);
    }
    return TRUE;
}

// ---- Start-up actions --------------------------------------------------------------------

BOOL CComposeWindow::StartStartupAction()
{
    if (m_bEditMode || m_nStartupAction == STARTUP_ACTION_NONE)
        return TRUE;
    switch (m_nStartupAction) {
    case COMPOSE_CAPTURE_PICTURE_OR_VIDEO:
        PickPictureOrVideo(&m_strPickedPath, &m_nPickFlag);
        break;
    case COMPOSE_CAPTURE_SOUND:
        PickSound(&m_strPickedPath);
        break;
    case COMPOSE_CAPTURE_CONTACT:
    case COMPOSE_CAPTURE_APPOINTMENT:
        PostMessage(kStartupPimMessage, WPARAM(m_nStartupAction), 0);
        m_bStartupBusy = TRUE;
        break;
    case COMPOSE_CAPTURE_FILE:
        PickFile(&m_strPickedPath);
        break;
    default:
        break;
    }
    if (const HWND picker = PanelWindow(m_pPicker)) {
        SetForegroundWindow(picker);
        SetActiveWindow(picker);
        ::ShowWindow(picker, SW_SHOW);
        ::UpdateWindow(picker);
    }
    return TRUE;
}

LRESULT CComposeWindow::OnPickerDone(WPARAM, LPARAM)
{
    if (!CanAct(TRUE, TRUE))
        return 0;
    CMediaPickerDlg *picker = PickerOf(m_pPicker);
    DWORD flag = 0;
    if (picker)
        picker->GetSelectedPath(&m_strPickedPath, &flag);
    m_dwPickedFlag = flag;
    // A picture goes in as a copy: the folder to remember is the user's.
    const CString picked = m_strPickedPath;

    BOOL done = FALSE;
    if (!picked.IsEmpty()) {
        if (m_nStartupAction == COMPOSE_CAPTURE_PICTURE_OR_VIDEO || m_nStartupAction == COMPOSE_CAPTURE_SOUND) {
            if (m_nStartupAction == COMPOSE_CAPTURE_PICTURE_OR_VIDEO)
                m_nPickFlag = int(flag);
            done = InsertPickedFile(&m_strPickedPath, &m_nPickedType);
        } else if (m_nStartupAction == COMPOSE_CAPTURE_FILE) {
            done = AttachFile(m_strPickedPath, &m_nPickedType);
        }
    }
    if (!CanAct(TRUE, TRUE))
        return 0;
    if (!done) {
        m_strPickedPath.Empty();
        m_nPickedType = MEDIA_TYPE(MEDIA_TYPE_UNKNOWN);
        return 0;
    }

    {
        const CWaitCursor waitCursor;
        delete m_pPicker;
        m_pPicker = nullptr;
    }
    switch (m_nStartupAction) {
    case COMPOSE_CAPTURE_PICTURE_OR_VIDEO:
        RememberFolder(SETTING_CURRENT_FOLDER_VISUAL, picked);
        m_nPickFlag = int(flag);
        break;
    case COMPOSE_CAPTURE_SOUND:
        if (flag)
            Config_SetCurrentFolder(SETTING_CURRENT_FOLDER_SOUND, m_strSoundFolder, FALSE);
        else
            RememberFolder(SETTING_CURRENT_FOLDER_SOUND, picked);
        break;
    default:
        RememberFolder(SETTING_CURRENT_FOLDER_GENERIC, picked);
        break;
    }
    ShowPickedItem();
    return 0;
}

LRESULT CComposeWindow::OnPickerCancelled(WPARAM, LPARAM)
{
    if (!CanAct())
        return 0;
    delete m_pPicker;
    m_pPicker = nullptr;
    SendMessage(WM_COMMAND, kCloseCommand, 0);
    return 0;
}

LRESULT CComposeWindow::OnStartupPimAttach(WPARAM wParam, LPARAM)
{
    if (!CanAct(TRUE, TRUE))
        return 0;
    const BOOL contact = wParam == COMPOSE_CAPTURE_CONTACT;
    const HWND host = m_hHostWnd;
    if (contact && host && ::IsWindow(host))
        ::ShowWindow(host, SW_HIDE);
    const BOOL attached = AttachPimItem(&m_strPickedPath, &m_nPickedType, contact);
    // The host is hidden only while the chooser is up, whatever came of it.
    if (contact && host && ::IsWindow(host))
        ::ShowWindow(host, SW_SHOW);
    if (!CanAct(TRUE, TRUE))
        return 0;
    if (!attached) {
        SendMessage(WM_COMMAND, kCloseCommand, 0);
        return 0;
    }
    {
        const CWaitCursor waitCursor;
        m_bStartupBusy = FALSE;
    }
    ShowPickedItem();
    return 0;
}

void CComposeWindow::ShowPickedItem()
{
    // The placeholder shows the item; editing starts with the edit command.
    {
        const CWaitCursor waitCursor;
        LoadSlides(1, IsForwardWithoutDownload(), 0, 0);
    }
    if (CanAct(TRUE, TRUE))
        m_pSlideModel->m_bModified = TRUE;
}
