// Pravel's entry points. The forms live on Corvane's process objects, which
// Corvane exports; what the platform sees of this library is the export list
// forms/toolkit/pravel.exports. Everything here runs on the messaging host's
// UI thread.
#include <new>

#include "core/files/FileSpace.h"
#include "core/framework/Global.h"
#include "core/framework/ModuleEntry.h"
#include "core/framework/ResModule.h"
#include "core/framework/TransportMessages.h"
#include "core/framework/UiUtils.h"
#include "core/media/MediaTypes.h"
#include "core/net/TransportStart.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/CString.h"
#include "forms/compose/ComposeDecisions.h"
#include "forms/compose/ComposeForm.h"
#include "forms/compose/ComposeRequest.h"
#include "forms/read/ReadForm.h"
#include "forms/toolkit/FormsModule.h"
#include "forms/toolkit/StoreHelpers.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/CodecBinding.h"
#include "media/DrmImage.h"
#include "media/SvgView.h"
#include "pravel/PravelExports.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"

// Corvane's export: the process's core object, null before Corvane made
// one. The library links Corvane.
extern "C" CMMSGlobal *GetMMSGlobal();

namespace {

HINSTANCE g_hInstance;
// The picture loaders Corvane's object had before this library put its own
// in: this library's code goes when the library is freed, so they go back
// first.
FARPROC g_pfnCorvaneLoadDib;
FARPROC g_pfnCorvaneGetImageInfo;
bool g_bLoadersReplaced;

constexpr int kStateForwardStub = 6;
constexpr LPCWSTR kImportFolder = u"\\temp\\";

// The address of a function, as QVR_Global keeps the picture loaders.
template <typename Fn>
FARPROC AsProc(Fn *function)
{
    return reinterpret_cast<FARPROC>(reinterpret_cast<void *>(function));
}

void LoadSuffixes(BOOL onlyWhenEmpty)
{
    QVR_Global *global = QVR_Global::GetGlobal();
    if (!global)
        return;
    const UINT ids[2] = {IDS_NAME_SUFFIX_PHONE, IDS_NAME_SUFFIX_EMAIL};
    for (int i = 0; i < 2; ++i) {
        if (!onlyWhenEmpty || global->m_strSuffix[i].IsEmpty())
            global->m_strSuffix[i] = Res_LoadUiString(ids[i]);
    }
}

void PostFormOpened()
{
    if (HWND transport = Wnd_FindMainFrame())
        PostMessageW(transport, WM_MMS_FORM_OPENED, 0, 0);
}

// The host's stored message bound to a message object of its own; null when
// it cannot be made or bound.
CMMSMessage *BindMessage(IMessage *stored, LPCWSTR folder, int mode)
{
    auto *message = new (std::nothrow) CMMSMessage;
    if (message && !message->OpenFromMapi(stored, folder, mode)) {
        delete message;
        return nullptr;
    }
    return message;
}

int StateOf(CMMSMessage *message)
{
    CMsgProps *props = message->GetProps();
    return props ? props->GetState() : 1;
}

// The host's record as the call's own copy: texts on the heap, the flags as
// they are.
void CopyFields(const MESSAGEFIELDS *hostFields, COMPOSE_FIELDS *local)
{
    *local = COMPOSE_FIELDS{};
    if (!hostFields)
        return;
    const COMPOSE_FIELDS given{const_cast<LPWSTR>(hostFields->pszTo),      const_cast<LPWSTR>(hostFields->pszCc),
                               const_cast<LPWSTR>(hostFields->pszBcc),     const_cast<LPWSTR>(hostFields->pszSubject),
                               const_cast<LPWSTR>(hostFields->pszBody),    hostFields->dwFlags};
    Compose_CopyHostFields(&local->to, &local->cc, &local->bcc, &local->subject, &local->body, &given);
    local->flags = hostFields->dwFlags;
}

}  // namespace

extern "C" CORE_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    return Module_OnEntry(&g_hInstance, module, reason);
}

// Strings pass between the forms and Corvane both ways, so an empty string of
// either must hold the same block: the forms take Corvane's.
WCHAR *CString_EmptyChars()
{
    return *GetAddress1();
}

BOOL Pravel_Init()
{
    Ui_InitScreenDpi();
    LoadSuffixes(FALSE);
    CMMSGlobal *mmsGlobal = GetMMSGlobal();
    Forms_SetMMSGlobal(mmsGlobal);
    if (!mmsGlobal)
        return FALSE;
    mmsGlobal->InitFormGlobal();
    // Corvane frees the library at once when this start fails, without
    // Pravel_Uninit: its loaders go in only once the start stands.
    if (QVR_Global *global = QVR_Global::PeekGlobal()) {
        g_pfnCorvaneLoadDib = global->m_pfnLoadDib;
        g_pfnCorvaneGetImageInfo = global->m_pfnGetImageInfo;
        g_bLoadersReplaced = true;
        global->m_pfnLoadDib = AsProc(&Drm_LoadDibHandle);
        global->m_pfnGetImageInfo = AsProc(&Drm_GetImageInfo);
    }
    return TRUE;
}

void Pravel_Uninit()
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    if (global && g_bLoadersReplaced) {
        global->m_pfnLoadDib = g_pfnCorvaneLoadDib;
        global->m_pfnGetImageInfo = g_pfnCorvaneGetImageInfo;
    }
    g_bLoadersReplaced = false;
    Forms_SetMMSGlobal(nullptr);
    Codec_UnloadLibrary();
    QVR_Global::UninitAudioInstance();
    QVR_Global::UninitAudioNotifyInstance();
    QVR_Global::UninitVideoInstance();
    CSvgView::ReleaseInstance();
    QVR_Global::UnloadEngineModule();
}

HRESULT Pravel_CreateReadForm(IMessageFormHostEx *host, LPMESSAGE message, HWND hostWindow, HWND *body,
                              IMessageFormEx **form, LPCWSTR)
{
    // Nulled first, so that no caller keeps a stale form after a refusal.
    if (form)
        *form = nullptr;
    Transport_EnsureRunning(nullptr);
    LoadSuffixes(TRUE);
    if (!message || !form)
        return E_INVALIDARG;
    Media_InitSupportedTypes();

    CString folder;
    Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &folder);
    CMMSMessage *opened = BindMessage(message, folder, MMSMSG_OPEN_ATTACH);
    if (!opened)
        return E_FAIL;
    const int state = StateOf(opened);
    delete opened;
    if (state == kStateForwardStub) {
        if (CMMSGlobal *global = Forms_GetMMSGlobal())
            global->MessageBoxW(Inbox_FindMessageList(), IDS_READ_FORWARD_STUB, 0);
        else
            Ui_MessageBoxId(Inbox_FindMessageList(), IDS_READ_FORWARD_STUB, 0);
        PostFormOpened();
        return E_FAIL;
    }

    auto *readForm = new (std::nothrow) CReadForm(host, message, hostWindow);
    if (!readForm)
        return E_OUTOFMEMORY;
    HRESULT result = readForm->Show(body);
    if (SUCCEEDED(result))
        result = readForm->SetMessage(FORMTYPE_LOAD, message);
    if (FAILED(result)) {
        readForm->Release();
        return result;
    }
    *form = readForm;
    if (body)
        *body = nullptr;
    return S_OK;
}

HRESULT Pravel_CreateComposeForm(IMessageFormHostEx *host, LPMESSAGE message, FORMTYPE type, LPMESSAGE baseMessage,
                                 MESSAGEFIELDS *fields, HWND hostWindow, HWND *body, IMessageFormEx **form,
                                 LPCWSTR msgClass)
{
    if (form)
        *form = nullptr;
    COMPOSE_FIELDS local;
    CopyFields(fields, &local);
    COMPOSE_FIELDS *localFields = fields ? &local : nullptr;
    HRESULT result = E_FAIL;

    File_CheckFreeSpace(0);
    CMMSGlobal *mmsGlobal = Forms_GetMMSGlobal();
    if (mmsGlobal) {
        mmsGlobal->m_bRefuseForm = FALSE;
        mmsGlobal->m_pRefusedForm = nullptr;
    }
    const CString messageClass = Compose_CorrectMessageClass(msgClass);
    Ui_BeginWaitCursor();
    Transport_EnsureRunning(nullptr);
    LoadSuffixes(TRUE);
    Ui_EndWaitCursor();

    CMMSMessage *composed = nullptr;
    CMMSMessage *source = nullptr;
    CComposeForm *composeForm = nullptr;
    if (!message || !form) {
        result = E_INVALIDARG;
    } else {
        CString folder;
        Config_GetFolder(SETTING_FOLDER_UA_CONTENTS, &folder);
        Media_InitSupportedTypes();
        Compose_SetAllowedMedia(messageClass);
        QVR_Global *global = QVR_Global::GetGlobal();
        const int import = Compose_ImportHostAttachment(message, hostWindow, kImportFolder, messageClass,
                                                        global ? global->m_bAllowPicture : TRUE,
                                                        global ? global->m_bAllowVideo : TRUE);
        composed = BindMessage(message, folder, int(type & 0xFFFF));
        if (composed && baseMessage)
            source = BindMessage(baseMessage, folder, MMSMSG_OPEN_ATTACH);
        if (composed && (source || !baseMessage)) {
            COMPOSE_DECISION decision;
            Compose_DecideRequest(mmsGlobal, composed, source, int(type), import, localFields, messageClass,
                                  &decision);
            if (decision.refused && mmsGlobal)
                mmsGlobal->m_bRefuseForm = TRUE;
            // Without a record from the host there is nothing to write: a
            // draft opened for editing keeps its own recipients and subject.
            Compose_ApplyCallerFields(composed, localFields);
            Compose_PrepareReplyForward(decision.mode, composed, source, import != COMPOSE_IMPORT_NONE);

            composeForm = new (std::nothrow) CComposeForm(host);
            if (!composeForm) {
                result = E_OUTOFMEMORY;
            } else {
                const BOOL refused = mmsGlobal && mmsGlobal->m_bRefuseForm;
                if (refused)
                    mmsGlobal->m_pRefusedForm = composeForm;
                result = composeForm->CreateWindow(hostWindow, body, localFields, decision.state, decision.editMode,
                                                   decision.startupAction, messageClass, decision.filtered);
                if (SUCCEEDED(result)) {
                    // From here the form owns the message, whatever its load
                    // comes to.
                    CMMSMessage *taken = composed;
                    composed = nullptr;
                    result = composeForm->LoadMessage(decision.mode & 0xFFFF, taken);
                }
                if (SUCCEEDED(result)) {
                    *form = composeForm;
                    if (refused) {
                        mmsGlobal->m_pRefusedForm = composeForm;
                        if (::IsWindow(hostWindow))
                            PostMessageW(hostWindow, WM_COMMAND, IDOK, 0);
                    } else if (mmsGlobal) {
                        mmsGlobal->m_pRefusedForm = nullptr;
                    }
                }
            }
        }
    }

    SetCursor(nullptr);
    if (FAILED(result)) {
        if (composeForm) {
            if (mmsGlobal && mmsGlobal->m_pRefusedForm == composeForm) {
                mmsGlobal->m_bRefuseForm = FALSE;
                mmsGlobal->m_pRefusedForm = nullptr;
            }
            delete composeForm;
        }
        if (form)
            *form = nullptr;
        PostFormOpened();
    }
    delete source;
    delete composed;
    Compose_FreeFieldTexts(&local);
    return result;
}
