// CFormProvider: what Corvane's FormFactoryEx hands the messaging host for a
// message class. It answers the status icons of the class's messages and
// makes its compose and read forms, each a CFormProxy over the forms
// library. Every provider is a user of the process's core objects; the last
// one to go tears them down.
#pragma once

#include "core/text/CString.h"
#include "platform/mapi.h"

class CFormProvider final : public IFormProviderEx {
public:
    CFormProvider() = default;
    CFormProvider(const CFormProvider &) = delete;
    CFormProvider &operator=(const CFormProvider &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    // The last release waits for an unload of the forms library under way,
    // then takes the provider's user of the core objects back.
    ULONG Release() override;
    // S_OK; the index is left alone for a null out pointer and where no row
    // of the table applies.
    HRESULT GetMsgStatusIconIndex(LPMAPIFOLDER folder, LPENTRYID entryID, ULONG cbEntryID, ULONG msgFlags,
                                  ULONG msgStatus, LPCWSTR msgClass, ULONG attachmentCount,
                                  ULONG *iconIndex) override;
    // E_FAIL while a form is in use. Otherwise the proxy goes to the out
    // pointer, also when the forms library failed to make the form, and the
    // library's result is returned.
    HRESULT CreateComposeForm(IMessageFormHostEx *host, LPMESSAGE message, FORMTYPE type, LPMESSAGE baseMessage,
                              MESSAGEFIELDS *fields, HWND hostWindow, HWND *body, IMessageFormEx **form) override;
    HRESULT CreateReadForm(IMessageFormHostEx *host, LPMESSAGE message, HWND hostWindow, HWND *body,
                           IMessageFormEx **form) override;

    // The class handed to the forms library with every form. E_INVALIDARG
    // for null.
    HRESULT SetMessageClass(LPCWSTR msgClass);

private:
    ~CFormProvider() = default;

    template <typename Create>
    HRESULT CreateForm(IMessageFormEx **form, Create create);

    LONG m_cRef = 1;
    CString m_strClass;
};

extern "C" {
// The provider of the class in *provider: starts the process's core objects
// for the forms and makes sure the transport runs. E_INVALIDARG for a null
// argument, E_FAIL when the core cannot start, E_OUTOFMEMORY.
CORE_EXPORT HRESULT FormFactoryEx(LPCWSTR msgClass, IFormProviderEx **provider);
}
