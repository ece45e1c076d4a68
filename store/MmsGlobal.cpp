#include "store/MmsGlobal.h"

#include <new>

#include "core/address/ContactFinder.h"
#include "core/files/PathUtils.h"
#include "core/framework/BaseWnd.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/media/MediaFilters.h"
#include "core/net/EventHub.h"
#include "core/settings/Settings.h"
#include "media/DrmImage.h"
#include "media/SvgView.h"
#include "platform/comref.h"
#include "resources/tessaly_res.h"
#include "store/StoreSession.h"

namespace {

constexpr WCHAR kAmrEncoder[] = u"amr.enc";
constexpr WCHAR kDefaultHelpTopic[] = u"file:Tessaly.htm#Main_Contents";
constexpr WCHAR kDefaultCannedTextName[] = u"CannedText_0409.bin";

// Setting CreateMessageFolder, read by bits.
constexpr DWORD kCreateNewBox = 0x1;
constexpr DWORD kCreateReportBox = 0x2;
// The system's folders are of folder type 0; a folder of that name already
// there is opened instead.
constexpr ULONG kFolderType = 0;
constexpr ULONG kCreateFolderFlags = MAPI_UNICODE | OPEN_IF_EXISTS;
// The flags a recorded folder is deleted with: its subfolders go with it
// (DEL_FOLDERS is among them), but a folder that still holds messages stays.
constexpr ULONG kDeleteFolderFlags = 5;

template <typename T>
void DeleteAndClear(T **field)
{
    delete *field;
    *field = nullptr;
}

void FreeAndClear(HMODULE *module)
{
    if (*module)
        FreeLibrary(*module);
    *module = nullptr;
}

// The strings of the process's resource module; null without one.
HMODULE StringModule(QVR_Global *global)
{
    return global->m_pResModule ? global->m_pResModule->GetStringModule() : nullptr;
}

// A name formatted from two strings of the string module; empty when the
// module has no format string.
CString FormatFromStrings(HMODULE strings, UINT formatId)
{
    CString text;
    if (strings)
        Res_FormatFromStrings(strings, formatId, IDS_LANGUAGE_CODE, &text);
    return text;
}

BOOL BindResources(QVR_Global *global, HINSTANCE module)
{
    delete global->m_pResModule;
    global->m_pResModule = new (std::nothrow) CResModule;
    if (!global->m_pResModule)
        return FALSE;
    return Res_BindModuleStrings(global->m_pResModule, module);
}

BOOL StartTransport(QVR_Global *global, HINSTANCE module)
{
    global->m_hInstance = module;
    if (!BindResources(global, module))
        return FALSE;
    Config_BuildObjectPickerFilter(&global->m_strPickerFilter);
    delete global->m_pEventHub;
    global->m_pEventHub = new (std::nothrow) CEventHub;
    if (!global->m_pEventHub)
        return FALSE;
    global->m_pResModule->LoadString(&global->m_strSuffix[0], IDS_NAME_SUFFIX_PHONE);
    global->m_pResModule->LoadString(&global->m_strSuffix[1], IDS_NAME_SUFFIX_EMAIL);
    return TRUE;
}

BOOL MakeFolder(int id)
{
    CString folder;
    Config_GetFolder(id, &folder);
    return Path_CreateDirectoryTree(Path_WithBackslash(folder));
}

// The help file of the display language when "\Windows\" holds it.
void SetHelpTopic(HMODULE strings)
{
    CString topic = FormatFromStrings(strings, IDS_HELP_TOPIC_FORMAT);
    Ui_SetHelpTopic(Help_FileExists(topic) ? static_cast<LPCWSTR>(topic) : kDefaultHelpTopic);
}

// The quick-text file of the display language, in the folder of the
// configured one.
void SetCannedTextFile(HMODULE strings)
{
    CString configured, folder;
    Config_GetFolder(SETTING_FOLDER_CANNED_TEXT, &configured);
    Path_Split(configured, &folder, nullptr, nullptr);
    CString name = FormatFromStrings(strings, IDS_CANNED_TEXT_FORMAT);
    if (name.IsEmpty())
        name = kDefaultCannedTextName;
    Config_SetString(SETTING_STRING_CANNED_TEXT_FILE, folder + name, TRUE);
}

BOOL StartContactFinder(QVR_Global *global)
{
    if (global->m_pContactHelper)
        return TRUE;
    global->m_pContactHelper = new (std::nothrow) CContactFinder;
    return global->m_pContactHelper && global->m_pContactHelper->Init();
}

// Makes (or reopens) the folder and records it under tag when wanted, else
// deletes the folder recorded there.
void KeepOwnFolder(IMAPIFolder *subtree, DWORD wanted, UINT nameId, ULONG tag)
{
    if (!wanted) {
        Store_DeleteFolderByProp(subtree, tag, kDeleteFolderFlags);
        return;
    }
    ComRef<IMAPIFolder> folder;
    HRESULT hr =
        subtree->CreateFolder(kFolderType, Res_LoadUiString(nameId), nullptr, nullptr, kCreateFolderFlags, folder.Out());
    if (SUCCEEDED(hr) && folder)
        Store_SaveFolderEntryId(folder.Get(), tag);
}

// The address of a function, as QVR_Global keeps the picture loaders.
template <typename Fn>
FARPROC AsProc(Fn *function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void *>(function));
}

}  // namespace

CMMSGlobal::CMMSGlobal() : m_hAmrEncoder(nullptr) {}

CMMSGlobal::~CMMSGlobal()
{
    UnInitGlobal();
}

BOOL CMMSGlobal::InitTransportGlobal(HINSTANCE module)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    if (global && StartTransport(global, module))
        return TRUE;
    UnInitGlobal();
    return FALSE;
}

BOOL CMMSGlobal::InitFormGlobal()
{
    if (StartForms())
        return TRUE;
    UnInitGlobal();
    return FALSE;
}

BOOL CMMSGlobal::StartForms()
{
    Ui_InitScreenDpi();
    // The forms scroll without gestures where the platform has none.
    QVR_Global::LoadGestureInterface();
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!global || !MakeFolder(SETTING_FOLDER_UA_CONTENTS) || !MakeFolder(SETTING_FOLDER_SOUND))
        return FALSE;
    HMODULE strings = StringModule(global);
    SetHelpTopic(strings);
    SetCannedTextFile(strings);
    global->m_pfnLoadDib = AsProc(&Drm_LoadDibHandle);
    global->m_pfnGetImageInfo = AsProc(&Drm_GetImageInfo);
    Config_GetAllMediaFilters(&m_strMediaFilters);
    return StartContactFinder(global);
}

BOOL CMMSGlobal::InitMsgFolder()
{
    const DWORD newBox = Config_TestSettingBits(SETTING_BITS_CREATE_MESSAGE_FOLDER, kCreateNewBox);
    const DWORD reportBox = Config_TestSettingBits(SETTING_BITS_CREATE_MESSAGE_FOLDER, kCreateReportBox);
    QVR_Global *global = QVR_Global::GetGlobal();
    if ((!newBox && !reportBox) || !global)
        return TRUE;
    CStoreHelper store(global->m_pMsgStore);
    IMAPIFolder *opened = nullptr;
    if (!store.OpenFolderByStoreProp(&opened, PR_IPM_SUBTREE_ENTRYID))
        return TRUE;
    ComRef<IMAPIFolder> subtree(opened);
    KeepOwnFolder(subtree.Get(), newBox, IDS_NEW_BOX_NAME, PR_MMS_NEWBOX_ENTRYID);
    KeepOwnFolder(subtree.Get(), reportBox, IDS_REPORT_BOX_NAME, PR_MMS_REPORTBOX_ENTRYID);
    return TRUE;
}

void CMMSGlobal::UnInitGlobal()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    // The frame's destructor still loads strings and leaves the event hub.
    if (global)
        DeleteAndClear(&global->m_pMainFrame);
    m_pContactPoom.reset();
    m_pAppointmentPoom.reset();
    m_pTaskPoom.reset();
    if (global) {
        DeleteAndClear(&global->m_pResModule);
        DeleteAndClear(&global->m_pContactHelper);
        DeleteAndClear(&global->m_pEventHub);
    }
    FreeAndClear(&m_hAmrEncoder);
    QVR_Global::UninitAudioInstance();
    QVR_Global::UninitAudioNotifyInstance();
    QVR_Global::UninitVideoInstance();
    CSvgView::ReleaseInstance();
    QVR_Global::UnloadEngineModule();
    QVR_Global::UnLoadGestureInterface();
    if (global)
        global->m_pMsgStore = nullptr;
    QVR_Global::DestroyGlobal();
}

QVR_Poom *CMMSGlobal::GetPoom(std::unique_ptr<QVR_Poom> *field, poom_type type)
{
    if (*field)
        return field->get();
    std::unique_ptr<QVR_Poom> poom(new (std::nothrow) QVR_Poom(type));
    if (!poom || !poom->Initialize())
        return nullptr;
    *field = std::move(poom);
    return field->get();
}

QVR_Poom *CMMSGlobal::GetContactPoom()
{
    return GetPoom(&m_pContactPoom, POOM_CONTACTS);
}

QVR_Poom *CMMSGlobal::GetAppointmentPoom()
{
    return GetPoom(&m_pAppointmentPoom, POOM_APPOINTMENTS);
}

QVR_Poom *CMMSGlobal::GetTaskPoom()
{
    return GetPoom(&m_pTaskPoom, POOM_TASKS);
}

HINSTANCE CMMSGlobal::GetAmrEncodeDll()
{
    if (!m_hAmrEncoder)
        m_hAmrEncoder = LoadLibraryW(kAmrEncoder);
    return m_hAmrEncoder;
}

int CMMSGlobal::MessageBoxW(HWND owner, UINT textId, UINT flags)
{
    return MessageBoxW(owner, Res_LoadUiString(textId), flags);
}

int CMMSGlobal::MessageBoxW(HWND owner, LPCWSTR text, UINT flags)
{
    CString caption = Res_LoadUiString(IDS_APP_NAME) + u" ";
    return ::MessageBoxW(owner, text, caption, flags);
}
