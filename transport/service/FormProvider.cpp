/*
 * Turns a message's flags into a status icon index and makes the messaging host's compose and read
 * forms. FormFactoryEx starts the core objects for the forms and hands out a provider with one
 * reference; the final Release unloads the forms library and then gives the core objects back, in
 * that order. Both creates run through one template, which brackets the call into the forms
 * library and puts the proxy into the caller's out pointer. The icon comes from an ordered run of
 * tests in which the first match decides.
 */
#include "transport/service/FormProvider.h"

#include <new>
#include <type_traits>

#include "core/framework/UiUtils.h"
#include "core/net/TransportStart.h"
#include "core/settings/Settings.h"
#include "transport/service/FormProxy.h"
#include "transport/service/FormsLibrary.h"
#include "transport/service/TransportStartup.h"

// A signature that drifts from the PFN_FormFactoryEx pointer type stops the build here instead of
// failing in a caller that goes through that pointer.
static_assert(std::is_same_v<decltype(&FormFactoryEx), PFN_FormFactoryEx>);

namespace {

constexpr int kNoIndex = -1;

// The message flags' own bits, and the system's state bits of the high word.
constexpr ULONG kFlagRead = 0x1;
constexpr ULONG kFlagPartial = 0x1000;
constexpr ULONG kFlagNetwork2 = 0x2000;
constexpr ULONG kFlagNetwork3 = 0x4000;
constexpr ULONG kStateMultiNetwork = 0x100;
constexpr ULONG kStateNetwork2 = 0x2000;
constexpr ULONG kStateNetwork3 = 0x4000;

struct STATE_ICON {
    ULONG state;
    int index;
};

// The states that give one icon, in the order they are looked at.
constexpr STATE_ICON kSingleStates[] = {{0x2, 3}, {0x4, 2}, {0x8, 6}, {0x10, 5}, {0x800, 4}};
constexpr STATE_ICON kLateStates[] = {{0x80, 17}, {0x8000, 18}};

// The third network is tested before the second, so a state with both bits takes the third icon.
// For flags 0x40200000 the state is 0x4020, and ByNetwork(state, 25, 27, 15) gives 25.
int ByNetwork(ULONG state, int third, int second, int other)
{
    if (state & kStateNetwork3)
        return third;
    if (state & kStateNetwork2)
        return second;
    return other;
}

int MultiNetworkIndex(ULONG flags)
{
    switch (Config_GetDword(SETTING_DWORD_MULTI_NETWORK_FLAG)) {
    case 0:
        return 4;
    case 1:
        // These tests read the low word of the flags, not the state: with setting value 1, flag
        // 0x4000 gives 30, flag 0x2000 gives 29, and neither gives no index.
        if (flags & kFlagNetwork3)
            return 30;
        return (flags & kFlagNetwork2) ? 29 : kNoIndex;
    default:
        return kNoIndex;
    }
}

int FirstOf(const auto &table, ULONG state)
{
    for (const STATE_ICON &row : table) {
        if (state & row.state)
            return row.index;
    }
    return kNoIndex;
}

// The icon of a message with these flags (the system's state bits in the
// high word); the first row that matches gives it.
int StatusIconIndex(ULONG flags)
{
    const ULONG state = flags >> 16;
    const bool read = flags & kFlagRead;
    if (state & kStateMultiNetwork)
        return MultiNetworkIndex(flags);
    if (state & 0x200)
        return read ? 12 : 11;
    if (state & 0x400)
        return read ? 14 : 13;
    if (const int index = FirstOf(kSingleStates, state); index != kNoIndex)
        return index;
    if (state & 0x20)
        return ByNetwork(state, 25, 27, 15);
    if (state & 0x40)
        return ByNetwork(state, 26, 28, 16);
    // Looked at after 0x20 and 0x40, so the order matters when bits meet: state 0xA0 has 0x80 and
    // 0x20 and gives icon 15, not 17.
    if (const int index = FirstOf(kLateStates, state); index != kNoIndex)
        return index;
    const bool partial = flags & kFlagPartial;
    if (read && partial)
        return ByNetwork(state, 22, 24, 20);
    if (read)
        return ByNetwork(state, 8, 10, 1);
    if (partial)
        return ByNetwork(state, 21, 23, 19);
    return ByNetwork(state, 7, 9, 0);
}

}  // namespace

HRESULT CFormProvider::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IFormProviderEx)) {
        *out = nullptr;
        return E_NOINTERFACE;
    }
    AddRef();
    *out = static_cast<IFormProviderEx *>(this);
    return S_OK;
}

ULONG CFormProvider::AddRef()
{
    return static_cast<ULONG>(InterlockedIncrement(&m_cRef));
}

ULONG CFormProvider::Release()
{
    const LONG left = InterlockedDecrement(&m_cRef);
    if (left != 0)
        return static_cast<ULONG>(left);
    // The members go with the object, so the two calls below must work on process-wide state
    // alone.
    delete this;
    // The unload thread still runs in the forms library and writes into the
    // process's global object, which the last user's teardown frees; a
    // library kept after a form's shut-down goes now, with what it made.
    FormsLib_Unload();
    Transport_FormsUninit();
    return 0;
}

HRESULT CFormProvider::GetMsgStatusIconIndex(LPMAPIFOLDER, LPENTRYID, ULONG, ULONG msgFlags, ULONG, LPCWSTR, ULONG,
                                             ULONG *iconIndex)
{
    if (!iconIndex)
        return S_OK;
    const int index = StatusIconIndex(msgFlags);
    if (index != kNoIndex)
        *iconIndex = static_cast<ULONG>(index);
    return S_OK;
}

template <typename Create>
HRESULT CFormProvider::CreateForm(IMessageFormEx **form, Create create)
{
    if (!form)
        return E_INVALIDARG;
    // Refused before anything is made or written, so *form keeps the caller's value.
    if (FormsLib_InUse())
        return E_FAIL;
    CFormProxy *proxy = new (std::nothrow) CFormProxy;
    if (!proxy)
        return E_FAIL;
    FormsLib_BeginCreate();
    // The create uses the caller's out pointer to receive the real form and keeps that form in the
    // proxy; after it, *form is overwritten with the proxy. Storing the proxy earlier would lose
    // it, since the create clears *form. The caller gets the proxy's first reference.
    const HRESULT result = create(proxy);
    FormsLib_EndCreate();
    *form = proxy;
    return result;
}

HRESULT CFormProvider::CreateComposeForm(IMessageFormHostEx *host, LPMESSAGE message, FORMTYPE type,
                                         LPMESSAGE baseMessage, MESSAGEFIELDS *fields, HWND hostWindow, HWND *body,
                                         IMessageFormEx **form)
{
    return CreateForm(form, [&](CFormProxy *proxy) {
        return proxy->CreateComposeForm(host, message, type, baseMessage, fields, hostWindow, body, form, m_strClass);
    });
}

HRESULT CFormProvider::CreateReadForm(IMessageFormHostEx *host, LPMESSAGE message, HWND hostWindow, HWND *body,
                                      IMessageFormEx **form)
{
    return CreateForm(form, [&](CFormProxy *proxy) {
        return proxy->CreateReadForm(host, message, hostWindow, body, form, m_strClass);
    });
}

HRESULT CFormProvider::SetMessageClass(LPCWSTR msgClass)
{
    if (!msgClass)
        return E_INVALIDARG;
    m_strClass = msgClass;
    return S_OK;
}

extern "C" CORE_EXPORT HRESULT FormFactoryEx(LPCWSTR msgClass, IFormProviderEx **provider)
{
    if (!msgClass || !provider)
        return E_INVALIDARG;
    if (!Transport_FormsInit())
        return E_FAIL;
    CFormProvider *made = new (std::nothrow) CFormProvider;
    *provider = made;
    if (!made) {
        // Gives back the user that Transport_FormsInit counted, as there is no provider whose
        // Release would do it. *provider is already null here.
        Transport_FormsUninit();
        return E_OUTOFMEMORY;
    }
    // The class is not null, so it is taken.
    made->SetMessageClass(msgClass);
    CWaitCursor wait;
    Transport_EnsureRunning(nullptr);
    return S_OK;
}
