// CMmsProvisioner: the configuration service provider of the characteristic
// "VelmoraMMS", which writes, queries and deletes the MM1 settings and
// server profiles below HKLM "\SOFTWARE\Velmora\Tessaly\Config\mm1".
//
// The configuration manager authorises a document; the provider only keeps
// the names it is given from choosing registry paths other than one level
// of profile group and one level of profile below that key.
#pragma once

#include <atomic>

#include "core/text/CString.h"
#include "platform/cfgmgr.h"

// Statuses the configuration manager reads; they are successes by value.
constexpr HRESULT PROV_S_NOT_HANDLED = 0x42006;    // unknown datatype, key, value or characteristic
constexpr HRESULT PROV_S_NOT_SUPPORTED = 0x42003;  // metadata asked of a write or query
constexpr HRESULT PROV_E_DELETE_LEVEL = (HRESULT)0x86000011;

class CMmsProvisioner final : public IConfigServiceProvider {
public:
    CMmsProvisioner();
    ~CMmsProvisioner();
    CMmsProvisioner(const CMmsProvisioner &) = delete;
    CMmsProvisioner &operator=(const CMmsProvisioner &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT GetCapabilities(DWORD *capabilities) override;
    HRESULT Prepare() override;
    HRESULT BeginSession(IConfigManagerCallback *callback) override;
    HRESULT EndSession() override;
    HRESULT Rollback() override;
    HRESULT SetParm(LPCWSTR name, LPCWSTR value, IXMLDOMElement *element, void *, void *, DWORD flags) override;
    HRESULT NoParm(LPCWSTR name, IXMLDOMElement *element, void *, void *, DWORD flags) override;
    HRESULT QueryParm(LPCWSTR name, VARIANT *value, IXMLDOMElement *element, void *, void *, DWORD flags) override;
    HRESULT BeginCharacteristic(LPCWSTR type) override;
    HRESULT EndCharacteristic() override;
    HRESULT DeleteCharacteristic(LPCWSTR type) override;
    HRESULT QueryCharacteristic(LPCWSTR type, IXMLDOMNode *node, void *, void *, DWORD flags) override;
    HRESULT GetResultText(BSTR *text) override;
    HRESULT Destroy(DWORD flags) override;

private:
    static constexpr int kLevels = 3;

    HRESULT WriteParm(LPCWSTR name, LPCWSTR value, LPCWSTR datatype);
    void SetPendingDefault();

    IConfigManagerCallback *m_callback = nullptr;
    std::atomic<LONG> m_refs{0};
    int m_level = 0;
    // Whether "VelmoraMMS" itself is open; it is level 0, so the level
    // alone cannot tell.
    bool m_topOpen = false;
    CString m_lastQueried;
    CString m_pendingDefault;
    CString m_keyPath[kLevels];
};
