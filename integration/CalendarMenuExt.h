// CCalendarMenuExt and CTaskMenuExt: the Calendar and Tasks applications'
// item menus, which send the one selected appointment or task as a
// vCalendar attachment of a new MMS (in the carrier's edition, of a video-
// or picture-service message). They differ only in the item type exported.
#pragma once

#include "core/pim/Poom.h"
#include "integration/PimMenuExt.h"

class CPimItemMenuExt : public CPimMenuExt {
public:
    explicit CPimItemMenuExt(poom_type type);
    ~CPimItemMenuExt() override;

    HRESULT QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags) override;
    HRESULT InvokeCommand(CMINVOKECOMMANDINFO *info) override;
    HRESULT GetCommandString(UINT_PTR id, UINT type, UINT *reserved, LPWSTR text, UINT chars) override;

protected:
    void Send(int kind);

private:
    poom_type m_type;
    bool m_carrier;
    UINT m_standardId = 0;
    CString m_standardText;
    UINT m_carrierIds[2] = {};
    CString m_carrierTexts[2];
    QVR_Poom *m_poom = nullptr;
};

class CCalendarMenuExt final : public CPimItemMenuExt {
public:
    CCalendarMenuExt() : CPimItemMenuExt(POOM_APPOINTMENTS) {}
};

class CTaskMenuExt final : public CPimItemMenuExt {
public:
    CTaskMenuExt() : CPimItemMenuExt(POOM_TASKS) {}
};
