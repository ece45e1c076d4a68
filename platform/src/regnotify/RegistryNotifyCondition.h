// The condition a registry watch puts on the new value, copied when the
// watch is made so that the caller's record and string may go away.
#pragma once

#include <string>

#include "platform/regnotify.h"
#include "regnotify/RegistryNotifyState.h"

namespace plat::regnotify {

class NotifyCondition {
public:
    // A null record means any change. E_INVALIDARG for an unknown comparison,
    // a string comparison with a DWORD target (non-zero mask), or a missing
    // target string.
    static HRESULT FromRecord(const NOTIFICATIONCONDITION *record, NotifyCondition *out);

    bool HoldsFor(const ValueState &value) const;

private:
    bool HoldsForDword(DWORD value) const;
    bool HoldsForText(std::u16string_view folded) const;

    REG_COMPARISONTYPE m_type = REG_CT_ANYCHANGE;
    DWORD m_mask = 0;
    DWORD m_targetDword = 0;
    bool m_textTarget = false;
    std::u16string m_foldedTarget;
};

}  // namespace plat::regnotify
