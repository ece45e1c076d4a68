// The configuration manager: applies provisioning documents through the
// configuration service providers registered for their characteristics.
//
// A document is
//   <wap-provisioningdoc [version=]>
//     <characteristic type=T> ... </characteristic>   (T names the provider)
//     <characteristic-query type=T/>
//   </wap-provisioningdoc>
// and a characteristic holds <parm name= value= datatype=>, <parm-query
// name=>, <characteristic type=>, <characteristic-query type=> and
// <nocharacteristic type=>, nothing else.
//
// The provider of type T is the class whose braced class id is the default
// value of HKLM "\Platform\Provisioning\T", created in process.
#pragma once

#include "platform/com.h"
#include "platform/xmldom.h"

// DMProcessConfigXML flags: only processing is served.
#define CFGFLAG_PROCESS 0x0001u
#define CFGFLAG_METADATA 0x0002u

// The manager's limits on a document.
constexpr DWORD CFGMGR_MAX_DOCUMENT_CHARS = 65536;
constexpr DWORD CFGMGR_MAX_DEPTH = 8;

// Refusals of the manager itself; a provider's own failure is returned as it
// gave it, and a provider's positive status as CFGMGR_E_PROVIDER_STATUS.
#define CFGMGR_E_DOCUMENT ((HRESULT)0x86000001)         // size, XML, depth, DOCTYPE or grammar
#define CFGMGR_E_NO_PROVIDER ((HRESULT)0x86000002)      // a top-level type without a provider
#define CFGMGR_E_PROVIDER_STATUS ((HRESULT)0x86000003)  // a provider answered other than S_OK

constexpr IID IID_IConfigServiceProvider = {0xD83013B4, 0x9EC6, 0x464F, {0xA1, 0x88, 0x18, 0x54, 0xCD, 0x5B, 0x4E, 0x99}};
constexpr IID IID_IConfigManagerCallback = {0x5D4A9B31, 0x7C2E, 0x4E0A, {0x9F, 0x61, 0x2B, 0x84, 0xC0, 0x13, 0x6E, 0x57}};

// The manager's side of a walk, handed to the provider when the walk starts.
// It offers nothing beyond its identity; a provider keeps it for the walk.
class IConfigManagerCallback : public IUnknown {};

// A configuration service provider. The slot order is the published one;
// reserved arguments are passed as 0 and null. Results other than S_OK,
// positive statuses included, stop the walk.
class IConfigServiceProvider : public IUnknown {
public:
    // 3: the provider's capabilities (0 when it has none to tell).
    virtual HRESULT GetCapabilities(DWORD *capabilities) = 0;
    // 4: before anything else of a session.
    virtual HRESULT Prepare() = 0;
    // 5: a walk starts; the provider may keep the callback.
    virtual HRESULT BeginSession(IConfigManagerCallback *callback) = 0;
    // 6: the walk is over, whatever its outcome; the callback goes.
    virtual HRESULT EndSession() = 0;
    // 7: an undo of what the session did.
    virtual HRESULT Rollback() = 0;
    // 8: a parm of the open characteristic (flags CFGFLAG_PROCESS).
    virtual HRESULT SetParm(LPCWSTR name, LPCWSTR value, IXMLDOMElement *element, void *reserved1,
                            void *reserved2, DWORD flags) = 0;
    // 9: a noparm (never sent by this manager).
    virtual HRESULT NoParm(LPCWSTR name, IXMLDOMElement *element, void *reserved1, void *reserved2,
                           DWORD flags) = 0;
    // 10: a parm-query; *value receives VT_I4 or VT_BSTR, which the manager
    // writes into the element's "value" attribute (flags 0).
    virtual HRESULT QueryParm(LPCWSTR name, VARIANT *value, IXMLDOMElement *element, void *reserved1,
                              void *reserved2, DWORD flags) = 0;
    // 11, 12: around every characteristic, the top one included.
    virtual HRESULT BeginCharacteristic(LPCWSTR type) = 0;
    virtual HRESULT EndCharacteristic() = 0;
    // 13: a nocharacteristic.
    virtual HRESULT DeleteCharacteristic(LPCWSTR type) = 0;
    // 14: a characteristic-query; the provider adds its answer under node
    // (flags 0).
    virtual HRESULT QueryCharacteristic(LPCWSTR type, IXMLDOMNode *node, void *reserved1, void *reserved2,
                                        DWORD flags) = 0;
    // 15: a copy of the provider's result text, null when it has none.
    virtual HRESULT GetResultText(BSTR *text) = 0;
    // 16: destroys the provider.
    virtual HRESULT Destroy(DWORD flags) = 0;
};

extern "C" {
// Applies a provisioning document in the calling process. flags must be
// CFGFLAG_PROCESS. A document is refused before any provider hears of it when
// it is over CFGMGR_MAX_DOCUMENT_CHARS characters, not well-formed, nested
// deeper than CFGMGR_MAX_DEPTH elements, carries a DOCTYPE with an internal
// subset, strays outside the grammar (or has a parm without name or
// datatype), or names a top-level type without a provider. An accepted
// document is applied in one registry batch: a provider's answer other than
// S_OK stops the walk and rolls it back, so a refused document writes
// nothing.
//
// On success *answer is the document again, its queries answered; on a
// refusal it is a one-line reason naming the element's path and the status
// as 0x%08X. Either is LocalAlloc'd text the caller frees with LocalFree.
PLATFORM_API HRESULT DMProcessConfigXML(LPCWSTR document, DWORD flags, LPWSTR *answer);
}
