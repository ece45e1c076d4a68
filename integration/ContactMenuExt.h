// CContactMenuExt: the Contacts application's item menu, which starts an
// MMS to the selected contacts' mobile numbers or e-mail addresses, or with
// one contact as a vCard, and in the carrier's edition the same for its
// video- and picture-message services.
#pragma once

#include <vector>

#include "core/pim/Poom.h"
#include "integration/PimMenuExt.h"

class CContactMenuExt final : public CPimMenuExt {
public:
    CContactMenuExt();
    ~CContactMenuExt() override;

    HRESULT QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags) override;
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO *info) override;
    HRESULT GetCommandString(UINT_PTR id, UINT type, UINT *reserved, LPWSTR text, UINT chars) override;

    // A contact by oid, from the shared application object.
    HRESULT GetItem(IDispatch **item, long oid);

private:
    enum StandardItem { kMobile, kEmail, kVCard, kVoiceMobile, kVoiceEmail, kStandardCount };
    enum CarrierItem { kMobile1, kEmail1, kVCard1, kMobile2, kEmail2, kVCard2, kCarrierCount };

    bool Carrier() const { return m_carrier; }
    // Mobile numbers (or e-mail addresses) of the selected contacts that
    // have one.
    bool SelectionAddresses(bool email, bool fold, std::vector<CString> *addresses);
    void SendToMobile(int kind, bool fold);
    void SendToEmail(int kind);
    void SendVCard(int kind);

    bool m_carrier;
    UINT m_standardIds[kStandardCount] = {};
    CString m_standardTexts[kStandardCount];
    UINT m_carrierIds[kCarrierCount] = {};
    CString m_carrierTexts[kCarrierCount];
    QVR_Poom *m_poom = nullptr;
};
