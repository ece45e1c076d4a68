/*
 * Stands between the messaging host and a form made by the forms library. A create loads the
 * library, finds its entry point, calls it and keeps the form that comes back; SetMessage,
 * CloseForm and DoAction then go to that form, or do nothing when there is none. CloseForm notes
 * the shut-down, so that the destructor's unload request leaves the library loaded.
 */
#include "transport/service/FormProxy.h"

#include "core/framework/Global.h"
#include "pravel/PravelExports.h"
#include "transport/service/FormsLibrary.h"
#include "transport/service/HostWindowSubclass.h"

namespace {

// What a form's SetMessage answers for a null message.
constexpr HRESULT kNoMessage = 87;
constexpr DWORD kMenuCapabilities = 2;

}  // namespace

CFormProxy::~CFormProxy()
{
    // The form's code lives in the library, so the form has to be released before the unload
    // thread can start.
    if (m_pForm) {
        m_pForm->Release();
        m_pForm = nullptr;
    }
    FormsLib_StartUnload();
}

HRESULT CFormProxy::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IMessageFormEx)) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IMessageFormEx *>(this);
    return S_OK;
}

ULONG CFormProxy::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_cRef));
}

ULONG CFormProxy::Release()
{
    const LONG left = InterlockedDecrement(&m_cRef);
    if (left == 0)
        delete this;
    return static_cast<ULONG>(left);
}

// The 87 for a null message is a positive HRESULT, so a SUCCEEDED test takes it for success; a
// caller has to compare the value.
HRESULT CFormProxy::SetMessage(FORMTYPE type, LPMESSAGE message)
{
    if (!message)
        return kNoMessage;
    return m_pForm ? m_pForm->SetMessage(type, message) : S_OK;
}

HRESULT CFormProxy::CloseForm(BOOL save)
{
    FormsLib_WaitForUnload();
    if (!m_pForm)
        return S_OK;
    // Noted before the form runs its shut-down, so that a proxy going away meanwhile cannot start
    // the unload thread under running library code.
    FormsLib_NoteShutDown();
    // The form may tell the host it is done, and the host may release us.
    AddRef();
    m_pForm->CloseForm(save);
    Release();
    return S_OK;
}

HRESULT CFormProxy::PreTranslateMsg(MSG *, BOOL *)
{
    return S_OK;
}

HRESULT CFormProxy::OnMessageModified()
{
    return S_OK;
}

HRESULT CFormProxy::DoAction(DWORD action, LPARAM value, BOOL *processed)
{
    if (!m_pForm || !processed)
        return S_OK;
    return m_pForm->DoAction(action, value, processed);
}

HRESULT CFormProxy::GetMenuCapabilities(DWORD, DWORD *capabilities)
{
    if (capabilities)
        *capabilities = kMenuCapabilities;
    return S_OK;
}

FARPROC CFormProxy::PrepareCreate(LPCWSTR entryName)
{
    if (FAILED(FormsLib_Load()))
        return nullptr;
    // The new form registers its window once it exists.
    QVR_Global *global = QVR_Global::GetGlobal();
    // A load that succeeded proves that the global object exists, because the library handle is
    // kept in it.
    global->m_hFormWnd = nullptr;
    return GetProcAddressW(global->m_hFormsLib, entryName);
}

// Takes over the reference in *form without an AddRef; the destructor gives it back. The host
// window is subclassed even when the create failed.
HRESULT CFormProxy::TakeForm(HRESULT created, IMessageFormEx **form, HWND hostWindow)
{
    m_pForm = *form;
    FormsLib_SubclassHostWindow(hostWindow);
    return created;
}

HRESULT CFormProxy::CreateComposeForm(IMessageFormHostEx *host, LPMESSAGE message, FORMTYPE type,
                                      LPMESSAGE baseMessage, MESSAGEFIELDS *fields, HWND hostWindow, HWND *body,
                                      IMessageFormEx **form, LPCWSTR msgClass)
{
    auto create = ProcAs<PFN_PRAVEL_CREATE_COMPOSE_FORM>(PrepareCreate(PRAVEL_CREATE_COMPOSE_FORM_NAME));
    if (!create)
        return E_FAIL;
    *form = nullptr;
    // *form is null by now, so a create that writes nothing leaves the proxy without a form
    // instead of with the caller's stale pointer.
    const HRESULT created = create(host, message, type, baseMessage, fields, hostWindow, body, form, msgClass);
    return TakeForm(created, form, hostWindow);
}

HRESULT CFormProxy::CreateReadForm(IMessageFormHostEx *host, LPMESSAGE message, HWND hostWindow, HWND *body,
                                   IMessageFormEx **form, LPCWSTR msgClass)
{
    auto create = ProcAs<PFN_PRAVEL_CREATE_READ_FORM>(PrepareCreate(PRAVEL_CREATE_READ_FORM_NAME));
    if (!create)
        return E_FAIL;
    *form = nullptr;
    const HRESULT created = create(host, message, hostWindow, body, form, msgClass);
    return TakeForm(created, form, hostWindow);
}
