/*
 * Adds message-composing commands to a contact's context menu and carries out the one the user
 * picks. QueryContextMenu reads the selected oids, inserts the items that suit those contacts and
 * keeps each item's id in a member array. GetCommandString and InvokeCommand later match against
 * the same arrays, so they depend on the last QueryContextMenu call, and an id of 0 means the item
 * is not in the menu. The Send methods read the selection again, check or export what they find
 * and pass it to Pim_ComposeMms. The edition, fixed in the constructor, decides which of the two
 * sets of ids and texts is in use.
 */
#include "integration/ContactMenuExt.h"

#include <new>
#include <vector>

#include "core/address/Address.h"
#include "core/address/AddressCheck.h"
#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/StringHelpers.h"
#include "integration/PimHandOff.h"
#include "platform/comref.h"
#include "platform/files.h"
#include "platform/pim.h"

namespace {

// Indexed by StandardItem, so the order must stay mobile, e-mail, vCard; the two voice-mail items
// take their text from the formats below instead.
constexpr UINT kStandardStrings[] = {40456, 40457, 40458};
constexpr UINT kVoiceMobileFormat = 40459;
constexpr UINT kVoiceEmailFormat = 40460;
// Indexed by CarrierItem: mobile, e-mail and vCard of the first service, then the same three of
// the second.
constexpr UINT kCarrierStrings[] = {40670, 40671, 40672, 40674, 40675, 40676};
constexpr UINT IDS_INVALID_EMAIL = 40940;
constexpr UINT IDS_INVALID_PHONE = 40941;
// One fixed path, so each export uses the same file name as the one before.
constexpr WCHAR kVCardPath[] = u"\\Temp\\vCard.vcf";
constexpr int kMaxText = 260;

// The voice-mail item's text: its format with the voice-mail name.
CString VoiceMailText(UINT formatId)
{
    CString name;
    Config_GetString(SETTING_STRING_VOICEMAIL_NAME, &name, kMaxText);
    CString text;
    text.Format(Halvex_UiString(formatId), static_cast<LPCWSTR>(name));
    if (text.GetLength() > kMaxText)
        text = text.Left(kMaxText);
    return text;
}

// Works without the global object too, passing a null resource module then. The foreground window
// owns the box, as the callers have no window to give.
void ShowBox(UINT textId)
{
    QVR_Global *global = QVR_Global::PeekGlobal();
    Res_MessageBox(global ? global->m_pResModule : nullptr, GetForegroundWindow(), textId, IDS_HALVEX_CAPTION, 0);
}

// A null BSTR counts as an empty string, so it becomes an empty CString here.
CString BstrText(BSTR text)
{
    return text ? CString(text) : CString();
}

// The contact's mobile number or e-mail address, empty when it has none.
CString ContactField(IDispatch *item, bool email)
{
    ComRef<IContact> contact;
    if (!item || FAILED(item->QueryInterface(IID_IContact, contact.OutVoid())))
        return {};
    BSTR text = nullptr;
    HRESULT hr = email ? contact->get_Email1Address(&text) : contact->get_MobileTelephoneNumber(&text);
    CString value = SUCCEEDED(hr) ? BstrText(text) : CString();
    // Must come after value is built, which reads text. SysFreeString accepts null, so a failed
    // getter needs no branch of its own.
    SysFreeString(text);
    return value;
}

// Puts the separator between entries only: "a" and "b" give "a;b". The test is on the list so far
// and not on the index, so empty leading parts add no separator.
CString Joined(const std::vector<CString> &parts)
{
    CString list;
    for (const CString &part : parts) {
        if (!list.IsEmpty())
            list += u";";
        list += part;
    }
    return list;
}

}  // namespace

// Loads only the texts of the edition in use. The standard loop stops at kVoiceMobile, which is 3,
// because the two voice-mail texts contain a configurable name and are built when the menu is.
CContactMenuExt::CContactMenuExt() : m_carrier(Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA) != 0)
{
    if (m_carrier) {
        for (int i = 0; i < kCarrierCount; ++i)
            m_carrierTexts[i] = Halvex_UiString(kCarrierStrings[i]);
    } else {
        for (int i = 0; i < kVoiceMobile; ++i)
            m_standardTexts[i] = Halvex_UiString(kStandardStrings[i]);
    }
}

// m_poom is created by SendVCard and kept only when it initialized, so a non-null pointer here
// needs UnInitialize before it is deleted.
CContactMenuExt::~CContactMenuExt()
{
    if (m_poom) {
        m_poom->UnInitialize();
        delete m_poom;
    }
}

// Clears the result before anything can fail. Success may still come with a null item, which is
// why the callers test both.
HRESULT CContactMenuExt::GetItem(IDispatch **item, long oid)
{
    if (!item)
        return E_INVALIDARG;
    *item = nullptr;
    IPOutlookApp2 *app = QVR_Poom::GetOutlookApp();
    return app ? app->GetItemFromOid(oid, item) : E_FAIL;
}

HRESULT CContactMenuExt::QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT)
{
    bool greying = GreyingOn();
    if (lastId < firstId)
        return E_INVALIDARG;
    // Cleared before the selection is read, so that a failed read leaves no id of an earlier menu
    // that could still match a command.
    for (UINT &id : m_standardIds)
        id = 0;
    for (UINT &id : m_carrierIds)
        id = 0;
    ULONG *oids = nullptr;
    int count = 0;
    if (FAILED(ReadSelection(&oids, &count)))
        return 0;
    UINT next = firstId;
    int inserted = 0;
    // Every insertion shares next and the counter; only those InsertItem reports as done are
    // counted for the return value.
    auto insert = [&](UINT *id, const CString &text) {
        if (InsertItem(menu, index, lastId, &next, id, text))
            ++inserted;
    };
    // A vCard is offered for a single contact only, and only if that contact can really be
    // fetched.
    if (count == 1 && QVR_Poom::GetOutlookApp()) {
        ComRef<IDispatch> item;
        if (SUCCEEDED(GetItem(item.Out(), static_cast<long>(oids[0]))) && item) {
            if (Carrier()) {
                insert(&m_carrierIds[kVCard1], m_carrierTexts[kVCard1]);
                insert(&m_carrierIds[kVCard2], m_carrierTexts[kVCard2]);
            } else {
                insert(&m_standardIds[kVCard], m_standardTexts[kVCard]);
            }
        }
    }
    // One contact with the field is enough to offer the item. With three contacts of which only
    // the second has a mobile number, the mobile item appears and SelectionAddresses later skips
    // the other two.
    bool hasMobile = false;
    bool hasEmail = false;
    for (int i = 0; i < count; ++i) {
        ComRef<IDispatch> item;
        if (FAILED(GetItem(item.Out(), static_cast<long>(oids[i]))) || !item)
            continue;
        hasMobile = hasMobile || !ContactField(item.Get(), false).IsEmpty();
        hasEmail = hasEmail || !ContactField(item.Get(), true).IsEmpty();
    }
    bool voiceMail = Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED) != 0;
    if (hasMobile) {
        if (Carrier()) {
            insert(&m_carrierIds[kMobile1], m_carrierTexts[kMobile1]);
            insert(&m_carrierIds[kMobile2], m_carrierTexts[kMobile2]);
        } else {
            insert(&m_standardIds[kMobile], m_standardTexts[kMobile]);
            if (voiceMail) {
                // Rebuilt for each menu, so a changed voice-mail name shows the next time. The
                // text is stored because GetCommandString and InvokeCommand compare against it.
                m_standardTexts[kVoiceMobile] = VoiceMailText(kVoiceMobileFormat);
                insert(&m_standardIds[kVoiceMobile], m_standardTexts[kVoiceMobile]);
            }
        }
    }
    if (hasEmail) {
        if (Carrier()) {
            insert(&m_carrierIds[kEmail1], m_carrierTexts[kEmail1]);
            insert(&m_carrierIds[kEmail2], m_carrierTexts[kEmail2]);
        } else {
            insert(&m_standardIds[kEmail], m_standardTexts[kEmail]);
            if (voiceMail) {
                m_standardTexts[kVoiceEmail] = VoiceMailText(kVoiceEmailFormat);
                insert(&m_standardIds[kVoiceEmail], m_standardTexts[kVoiceEmail]);
            }
        }
    }
    // Runs after all insertions, since it greys by command id. Ids still 0 belong to items that
    // were not inserted and are passed over.
    if (greying) {
        const UINT *ids = Carrier() ? m_carrierIds : m_standardIds;
        int idCount = Carrier() ? int(kCarrierCount) : int(kStandardCount);
        for (int i = 0; i < idCount; ++i) {
            if (ids[i])
                EnableMenuItem(menu, ids[i], MF_BYCOMMAND | MF_GRAYED);
        }
    }
    // The oid array is ours to free once ReadSelection has succeeded, and it is read up to the
    // loop above.
    LocalFree(oids);
    // Success carries the number of items inserted, so three items return 3 and not S_OK.
    return static_cast<HRESULT>(inserted);
}

// Looks the id up among the items of the current edition. The test against 0 keeps an id of 0 from
// matching items absent from the menu.
HRESULT CContactMenuExt::GetCommandString(UINT_PTR id, UINT, UINT *, LPWSTR text, UINT chars)
{
    const UINT *ids = Carrier() ? m_carrierIds : m_standardIds;
    const CString *texts = Carrier() ? m_carrierTexts : m_standardTexts;
    int count = Carrier() ? int(kCarrierCount) : int(kStandardCount);
    for (int i = 0; i < count; ++i) {
        if (ids[i] != 0 && ids[i] == id)
            return CopyCommandText(texts[i], text, chars);
    }
    return E_FAIL;
}

// Resolves the verb to a command id through CommandOfVerb, then maps that id back to an action. A
// verb that matches nothing does nothing and still returns S_OK.
HRESULT CContactMenuExt::InvokeCommand(CMINVOKECOMMANDINFO *info)
{
    if (!info)
        return E_POINTER;
    if (info->cbSize != sizeof(CMINVOKECOMMANDINFO))
        return E_INVALIDARG;
    if (Carrier()) {
        // Compared in the order vCard, mobile, e-mail of each service.
        const int order[] = {kVCard1, kMobile1, kEmail1, kVCard2, kMobile2, kEmail2};
        UINT ids[kCarrierCount];
        const CString *texts[kCarrierCount];
        for (int i = 0; i < kCarrierCount; ++i) {
            ids[i] = m_carrierIds[order[i]];
            texts[i] = &m_carrierTexts[order[i]];
        }
        UINT command = CommandOfVerb(info->lpVerb, ids, texts, kCarrierCount);
        for (int i = 0; command != 0 && i < kCarrierCount; ++i) {
            if (m_carrierIds[i] != command)
                continue;
            // Relies on CarrierItem listing the same three targets for each service. For kEmail2,
            // index 4, 4 is not below kMobile2 (3), so the kind is picture, and 4 % 3 is 1, which
            // is kEmail1. A new target must go into both halves, and the divisor must change with
            // it.
            int kind = i < kMobile2 ? PIM_MMS_VIDEO_SERVICE : PIM_MMS_PICTURE_SERVICE;
            int target = i % 3;
            if (target == kMobile1)
                SendToMobile(kind, true);
            else if (target == kEmail1)
                SendToEmail(kind);
            else
                SendVCard(kind);
            break;
        }
        return S_OK;
    }
    const int order[] = {kVCard, kMobile, kEmail, kVoiceMobile, kVoiceEmail};
    UINT ids[kStandardCount];
    const CString *texts[kStandardCount];
    for (int i = 0; i < kStandardCount; ++i) {
        ids[i] = m_standardIds[order[i]];
        texts[i] = &m_standardTexts[order[i]];
    }
    UINT command = CommandOfVerb(info->lpVerb, ids, texts, kStandardCount);
    // Needed before the comparisons below: items absent from the menu have id 0, so a command of 0
    // would match the first absent one.
    if (command == 0)
        return S_OK;
    if (command == m_standardIds[kMobile])
        SendToMobile(PIM_MMS_STANDARD, true);
    else if (command == m_standardIds[kEmail])
        SendToEmail(PIM_MMS_STANDARD);
    else if (command == m_standardIds[kVCard])
        SendVCard(PIM_MMS_STANDARD);
    else if (command == m_standardIds[kVoiceMobile])
        SendToMobile(PIM_MMS_VOICE_MAIL, false);
    else if (command == m_standardIds[kVoiceEmail])
        SendToEmail(PIM_MMS_VOICE_MAIL);
    return S_OK;
}

// Collects one cleaned entry per contact that has the field, in selection order. False means the
// selection could not be read, while true may still come with an empty list; the callers test the
// list, which covers both.
bool CContactMenuExt::SelectionAddresses(bool email, bool fold, std::vector<CString> *addresses)
{
    ULONG *oids = nullptr;
    int count = 0;
    if (FAILED(ReadSelection(&oids, &count)))
        return false;
    for (int i = 0; i < count; ++i) {
        ComRef<IDispatch> item;
        if (FAILED(GetItem(item.Out(), static_cast<long>(oids[i]))) || !item)
            continue;
        CString address = ContactField(item.Get(), email);
        if (address.IsEmpty())
            continue;
        if (fold) {
            LPCWSTR text = address;
            // The conversion works in place, so it gets a writable copy. The added terminator lets
            // the result be read back as a string.
            std::vector<WCHAR> buffer(text, text + address.GetLength());
            buffer.push_back(0);
            Str_FullWidthToAscii(buffer.data(), address.GetLength());
            address = buffer.data();
        }
        // The list form ends each entry with its separator; the entries are
        // joined here.
        Addr_StripDisplayNames(&address);
        // Removes every trailing separator, so "a;;" becomes "a". Left in, Joined would produce
        // empty entries between addresses.
        while (!address.IsEmpty() && static_cast<LPCWSTR>(address)[address.GetLength() - 1] == u';')
            address = address.Left(address.GetLength() - 1);
        if (email) {
            address.TrimLeft();
            address.TrimRight();
        }
        // An entry stripped down to nothing is still added, so it reaches the validity check
        // instead of being dropped silently.
        addresses->push_back(address);
    }
    LocalFree(oids);
    return true;
}

// Each number is checked on its own, so several contacts get one message
// to all of them; one number that is not valid stops it.
void CContactMenuExt::SendToMobile(int kind, bool fold)
{
    std::vector<CString> numbers;
    SelectionAddresses(false, fold, &numbers);
    // Starts false for an empty list, so a selection without any number, or one that cannot be
    // read, ends in the same message box.
    bool valid = !numbers.empty();
    for (const CString &number : numbers)
        valid = valid && Addr_IsValidPhoneNumber(number, TRUE, -1, -1);
    if (!valid) {
        ShowBox(IDS_INVALID_PHONE);
        return;
    }
    if (!Pim_ComposeMms(QVR_Global::GetItemEntryCF(), kind, nullptr, Joined(numbers)))
        Pim_ShowComposeFailed();
}

// The e-mail counterpart of SendToMobile, without folding: all addresses must be valid, or nothing
// is composed and the box is shown.
void CContactMenuExt::SendToEmail(int kind)
{
    std::vector<CString> addresses;
    SelectionAddresses(true, false, &addresses);
    bool valid = !addresses.empty();
    for (const CString &address : addresses)
        valid = valid && Addr_IsValidEmail(address, TRUE, -1, -1);
    if (!valid) {
        ShowBox(IDS_INVALID_EMAIL);
        return;
    }
    if (!Pim_ComposeMms(QVR_Global::GetItemEntryCF(), kind, nullptr, Joined(addresses)))
        Pim_ShowComposeFailed();
}

void CContactMenuExt::SendVCard(int kind)
{
    ULONG *oids = nullptr;
    int count = 0;
    if (FAILED(ReadSelection(&oids, &count)))
        return;
    // Created at the first vCard and reused until the destructor. One that fails to initialize is
    // discarded, so the next command tries again from the start.
    if (!m_poom) {
        m_poom = new (std::nothrow) QVR_Poom(POOM_CONTACTS);
        if (m_poom && !m_poom->Initialize()) {
            m_poom->UnInitialize();
            delete m_poom;
            m_poom = nullptr;
        }
    }
    if (m_poom && count == 1) {
        // A fresh device has no temporary folder until it is asked for.
        WCHAR temp[MAX_PATH];
        GetTempPathW(MAX_PATH, temp);
        // The order matters: the composer is given the path only after the export has written the
        // file.
        if (m_poom->Export(static_cast<long>(oids[0]), kVCardPath) &&
            !Pim_ComposeMms(QVR_Global::GetItemEntryCF(), kind, kVCardPath, nullptr))
            Pim_ShowComposeFailed();
    }
    LocalFree(oids);
}
