/*
 * Offers send-as-MMS entries for a single selected item and, once one is chosen, exports that item
 * to a vCalendar file and hands the file to the composer. The constructor settles the edition and
 * loads its texts; QueryContextMenu records an id for each entry it inserts, and the other two
 * entry points match against those ids, so they depend on an earlier query. The selection is not
 * kept between calls: the query and Send each read it afresh and free the block.
 */
#include "integration/CalendarMenuExt.h"

#include <new>

#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "integration/PimHandOff.h"
#include "platform/comref.h"
#include "platform/files.h"
#include "platform/pim.h"

namespace {

constexpr UINT IDS_SEND_AS_MMS = 40461;
constexpr UINT kCarrierItemStrings[] = {40673, 40677};
constexpr WCHAR kVCalendarPath[] = u"\\Temp\\vCalendar.vcs";

}  // namespace

CPimItemMenuExt::CPimItemMenuExt(poom_type type)
    : m_type(type), m_carrier(Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA) != 0)
{
    if (m_carrier) {
        m_carrierTexts[0] = Halvex_UiString(kCarrierItemStrings[0]);
        m_carrierTexts[1] = Halvex_UiString(kCarrierItemStrings[1]);
    } else {
        m_standardText = Halvex_UiString(IDS_SEND_AS_MMS);
    }
}

CPimItemMenuExt::~CPimItemMenuExt()
{
    if (m_poom) {
        m_poom->UnInitialize();
        delete m_poom;
    }
}

HRESULT CPimItemMenuExt::QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT)
{
    bool greying = GreyingOn();
    if (lastId < firstId)
        return E_INVALIDARG;
    ULONG *oids = nullptr;
    int count = 0;
    if (FAILED(ReadSelection(&oids, &count)))
        return 0;
    int inserted = 0;
    // With no item or several selected, app stays null and the menu is left as it was.
    IPOutlookApp2 *app = count == 1 ? QVR_Poom::GetOutlookApp() : nullptr;
    ComRef<IDispatch> item;
    // The oid must still resolve to an item before anything is offered for it.
    if (app && SUCCEEDED(app->GetItemFromOid(static_cast<LONG>(oids[0]), item.Out())) && item) {
        UINT next = firstId;
        if (m_carrier) {
            for (int i = 0; i < 2; ++i) {
                if (InsertItem(menu, index, lastId, &next, &m_carrierIds[i], m_carrierTexts[i])) {
                    ++inserted;
                    if (greying)
                        EnableMenuItem(menu, m_carrierIds[i], MF_BYCOMMAND | MF_GRAYED);
                }
            }
        } else if (InsertItem(menu, index, lastId, &next, &m_standardId, m_standardText)) {
            ++inserted;
            if (greying)
                EnableMenuItem(menu, m_standardId, MF_BYCOMMAND | MF_GRAYED);
        }
    }
    LocalFree(oids);
    // The count travels as a success code: 1 in the standard edition, 2 in the carrier's when both
    // entries went in, 0 when none did.
    return static_cast<HRESULT>(inserted);
}

HRESULT CPimItemMenuExt::GetCommandString(UINT_PTR id, UINT, UINT *, LPWSTR text, UINT chars)
{
    if (m_carrier) {
        for (int i = 0; i < 2; ++i) {
            // Zero means the entry was never inserted, so an id of 0 must not match it.
            if (m_carrierIds[i] != 0 && m_carrierIds[i] == id)
                return CopyCommandText(m_carrierTexts[i], text, chars);
        }
        return E_FAIL;
    }
    if (m_standardId != 0 && m_standardId == id)
        return CopyCommandText(m_standardText, text, chars);
    return E_FAIL;
}

HRESULT CPimItemMenuExt::InvokeCommand(CMINVOKECOMMANDINFO *info)
{
    if (!info)
        return E_POINTER;
    if (info->cbSize != sizeof(CMINVOKECOMMANDINFO))
        return E_INVALIDARG;
    if (m_carrier) {
        const CString *texts[] = {&m_carrierTexts[0], &m_carrierTexts[1]};
        UINT command = CommandOfVerb(info->lpVerb, m_carrierIds, texts, 2);
        if (command != 0 && command == m_carrierIds[0])
            Send(PIM_MMS_VIDEO_SERVICE);
        else if (command != 0 && command == m_carrierIds[1])
            Send(PIM_MMS_PICTURE_SERVICE);
        return S_OK;
    }
    const CString *texts[] = {&m_standardText};
    UINT command = CommandOfVerb(info->lpVerb, &m_standardId, texts, 1);
    if (command != 0 && command == m_standardId)
        Send(PIM_MMS_STANDARD);
    return S_OK;
}

// The exporter is created on first use and kept for later sends until the destructor. If it cannot
// initialize it is deleted and the pointer cleared, so the next send tries again.
void CPimItemMenuExt::Send(int kind)
{
    ULONG *oids = nullptr;
    int count = 0;
    if (FAILED(ReadSelection(&oids, &count)))
        return;
    if (!m_poom) {
        m_poom = new (std::nothrow) QVR_Poom(m_type);
        if (m_poom && !m_poom->Initialize()) {
            m_poom->UnInitialize();
            delete m_poom;
            m_poom = nullptr;
        }
    }
    if (m_poom && count == 1) {
        // A fresh device has no temporary folder until it is asked for.
        WCHAR temp[MAX_PATH];
        // The call is made for its effect on the folder; the path it returns is not read.
        GetTempPathW(MAX_PATH, temp);
        if (m_poom->Export(static_cast<long>(oids[0]), kVCalendarPath) &&
            !Pim_ComposeMms(QVR_Global::GetItemEntryCF(), kind, kVCalendarPath, nullptr))
            Pim_ShowComposeFailed();
    }
    LocalFree(oids);
}
