/*
 * Turns a submenu of the host's menu into a list of compose commands and, when one is chosen,
 * starts the composer with the selected message's subject and recipients. One item number ties
 * together the command table, texts, ids and assigned flags, while the edition decides which items
 * appear and in what order. QueryContextMenu hands out the ids that CommandText looks up;
 * InvokeCommand goes by the entry's text instead. ReadMessage does the MAPI work and closes its
 * session before the composer starts.
 */
#include "integration/CaptureMenuExt.h"

#include <iterator>
#include <utility>
#include <vector>

#include "core/net/ComposerLaunch.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/UiHelpers.h"
#include "integration/ModuleCount.h"
#include "integration/PimHandOff.h"
#include "platform/comref.h"
#include "platform/mapi.h"
#include "platform/wstring.h"

namespace {

// The values index kCommands as well as the member arrays, so a new item needs its table row at
// the same position.
enum CaptureItem {
    ITEM_PICTURE,
    ITEM_SOUND,
    ITEM_CONTACT,
    ITEM_APPOINTMENT,
    ITEM_FILE,
    ITEM_CARRIER_PICTURE,
    ITEM_CARRIER_VIDEO,
};

// The label's string id and the code handed to the composer. Three items share /PV; of these the
// carrier's video differs by its message class.
struct CaptureCommand {
    UINT textId;
    LPCWSTR code;
};

// In the items' field order.
constexpr CaptureCommand kCommands[CCaptureMenuExt::kItems] = {
    {41136, u"/PV"}, {40255, u"/AU"}, {40340, u"/VC"}, {40341, u"/VR"},
    {41137, u"/AT"}, {41162, u"/PV"}, {41161, u"/PV"},
};

// Each edition's items in menu order; its first item marks a submenu
// already rebuilt.
constexpr CaptureItem kStandardMenu[] = {ITEM_PICTURE, ITEM_SOUND, ITEM_CONTACT, ITEM_APPOINTMENT, ITEM_FILE};
constexpr CaptureItem kCarrierMenu[] = {ITEM_CARRIER_VIDEO, ITEM_CARRIER_PICTURE, ITEM_SOUND,
                                        ITEM_CONTACT,       ITEM_APPOINTMENT,     ITEM_FILE};

constexpr int kClassChars = 260;
constexpr WCHAR kCaptureAccount[] = u"SMS";
constexpr WCHAR kCaptureBody[] = u"/C-C";

struct CaptureEdition {
    const CaptureItem *items;
    int count;
};

CaptureEdition EditionOf(bool carrier)
{
    if (carrier)
        return {kCarrierMenu, int(std::size(kCarrierMenu))};
    return {kStandardMenu, int(std::size(kStandardMenu))};
}

// A property that cannot be read comes back from GetProps with an error tag in place of
// PR_SUBJECT, hence the tag test; the subject is then empty. The limit is read as signed: a stored
// 0xFFFFFFFF becomes -1 and leaves the subject uncut, while 0 empties it.
CString ReadSubject(IMessage *message)
{
    CString subject;
    SizedSPropTagArray<1> tags{1, {PR_SUBJECT}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    if (SUCCEEDED(message->GetProps(tags.get(), 0, &count, &values)) && values && count == 1 &&
        values[0].ulPropTag == PR_SUBJECT && values[0].Value.lpszW)
        subject = values[0].Value.lpszW;
    MAPIFreeBuffer(values);
    const int limit = int(Config_GetDword(SETTING_DWORD_MAX_SUBJECT));
    if (limit >= 0 && subject.GetLength() > limit)
        subject = subject.Left(limit);
    return subject;
}

}  // namespace

CCaptureMenuExt::CCaptureMenuExt() : m_carrier(Config_GetDword(SETTING_DWORD_IS_SUPPORT_CDMA) != 0)
{
    for (int i = 0; i < kItems; ++i)
        m_texts[i] = Halvex_UiString(kCommands[i].textId);
    Halvex_AddObject();
}

CCaptureMenuExt::~CCaptureMenuExt()
{
    Halvex_ReleaseObject();
}

HRESULT CCaptureMenuExt::QueryContextMenu(HMENU menu, UINT, UINT firstId, UINT lastId, UINT)
{
    // Push policy 0 greys the entries but does not keep them out of the menu.
    const UINT state = Config_GetDword(SETTING_DWORD_PUSH_POLICY) == 0 ? MF_GRAYED : MF_ENABLED;
    if (Config_GetDword(SETTING_DWORD_SMS_INBOX_THREADING_DISABLED) != 0)
        return 0;
    // For the carrier's six items and firstId 100, lastId must be at least 105. Testing the order
    // first keeps the unsigned difference from wrapping.
    const CaptureEdition edition = EditionOf(m_carrier);
    // Every item needs an id of the host's range.
    if (lastId < firstId || lastId - firstId < UINT(edition.count - 1))
        return E_INVALIDARG;
    for (bool &assigned : m_assigned)
        assigned = false;
    // Ids follow menu order, not item order: from 100, the carrier's video gets 100 and its
    // picture 101.
    for (int i = 0; i < edition.count; ++i) {
        m_ids[edition.items[i]] = firstId + UINT(i);
        m_assigned[edition.items[i]] = true;
    }

    const UINT position = Config_GetDword(SETTING_DWORD_INSERT_MENUITEM_INDEX);
    const CString &marker = m_texts[edition.items[0]];
    HMENU submenu = GetSubMenu(menu, int(position));
    if (!submenu)
        return E_FAIL;
    // A submenu rebuilt before holds five or six items: it is recognised
    // here, or the one before it would be rebuilt as well.
    CString first;
    const bool rebuilt = Ui_GetMenuItemText(submenu, 0, &first, MF_BYPOSITION) && lstrcmpW(first, marker) == 0;
    // Three items mark the submenu still to be rebuilt. If the one at the configured position has
    // another count and was not rebuilt before, its left neighbour is taken; at position 0 there
    // is none.
    if (!rebuilt && Ui_GetMenuItemCount(submenu) != 3) {
        submenu = position > 0 ? GetSubMenu(menu, int(position - 1)) : nullptr;
        if (!submenu)
            return E_FAIL;
    }

    // The submenu may have changed to the neighbour, so its first text is read again.
    first.Empty();
    if (!Ui_GetMenuItemText(submenu, 0, &first, MF_BYPOSITION))
        return 0;
    if (lstrcmpW(first, marker) != 0) {
        const int had = Ui_GetMenuItemCount(submenu);
        // Deleting position 0 each time works because the remaining items move up.
        for (int i = 0; i < had; ++i)
            DeleteMenu(submenu, 0, MF_BYPOSITION);
        for (int i = 0; i < edition.count; ++i) {
            const CaptureItem item = edition.items[i];
            if (!AppendMenuW(submenu, MF_STRING, m_ids[item], m_texts[item]))
                return E_FAIL;
        }
    }
    // Runs for a kept submenu too, so a changed policy shows without a rebuild.
    for (int i = 0; i < edition.count; ++i)
        EnableMenuItem(submenu, m_ids[edition.items[i]], MF_BYCOMMAND | state);
    return HRESULT(edition.count);
}

// Takes the full menu id, not an offset from firstId. The result points into this object and must
// not outlive it; null means the id was not assigned.
const CString *CCaptureMenuExt::CommandText(UINT_PTR id)
{
    const CaptureEdition edition = EditionOf(m_carrier);
    for (int i = 0; i < edition.count; ++i) {
        const CaptureItem item = edition.items[i];
        if (m_assigned[item] && m_ids[item] == id)
            return &m_texts[item];
    }
    return nullptr;
}

HRESULT CCaptureMenuExt::InvokeCommand(CMINVOKECOMMANDINFO *info)
{
    if (!info)
        return E_POINTER;
    if (info->cbSize != sizeof(CMINVOKECOMMANDINFO))
        return E_INVALIDARG;
    if (!info->lpVerb)
        return S_OK;
    // The hosts pass the text GetCommandString gave; an offset names nothing.
    if (IS_INTRESOURCE_VERB(info->lpVerb))
        return E_INVALIDARG;
    int chosen = -1;
    for (int i = 0; i < kItems && chosen < 0; ++i) {
        // A text that failed to load is empty and must not match an empty verb.
        if (!m_texts[i].IsEmpty() && wcscmp(info->lpVerb, m_texts[i]) == 0)
            chosen = i;
    }
    if (chosen < 0)
        return E_INVALIDARG;

    CString messageClass;
    Config_GetString(chosen == ITEM_CARRIER_VIDEO ? SETTING_STRING_VIDRA_CLASS_NAME : SETTING_STRING_MMS_CLASS_NAME,
                     &messageClass, kClassChars);
    CString to;
    CString subject;
    IConversationObject *host = nullptr;
    HRESULT hr = ReadMessage(&to, &subject, &host);
    if (FAILED(hr))
        return hr;
    host->Notify(0);
    // The last argument, named bcc in LaunchComposer, carries the chosen command's code, such as
    // /AU for the sound item.
    LaunchComposer(to, subject, kCaptureAccount, messageClass, kCaptureBody, kCommands[chosen].code);
    return hr;
}

HRESULT CCaptureMenuExt::ReadMessage(CString *to, CString *subject, IConversationObject **host)
{
    // The message's id and the host's object are copied out, so the block
    // goes back before anything is composed.
    std::vector<SelectedItem> items;
    HRESULT hr = ReadSelection(&items);
    if (FAILED(hr))
        return hr;
    // The message must come first and its conversation second; further entries are ignored.
    if (items.size() < 2 || !IsEqualGUID(items[0].type, ITEMREF_TYPE_MESSAGE) ||
        !IsEqualGUID(items[1].type, ITEMREF_TYPE_CONVERSATION) || !items[1].ref || items[0].id.empty())
        return E_FAIL;
    std::vector<BYTE> id = std::move(items[0].id);
    auto *conversation = static_cast<IConversationObject *>(const_cast<void *>(items[1].ref));

    LPMAPISESSION session = nullptr;
    hr = MAPILogonEx(0, nullptr, nullptr, 0, &session);
    if (FAILED(hr))
        return hr;
    ComRef<IUnknown> opened;
    ULONG type = 0;
    hr = session->OpenEntry(ULONG(id.size()), reinterpret_cast<LPENTRYID>(id.data()), nullptr, 0, &type,
                            opened.Out());
    // An entry id can open something other than a message, which must be refused before the cast
    // below. The error is kept in hr so that the session is still closed.
    if (SUCCEEDED(hr) && (type != MAPI_MESSAGE || !opened))
        hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        auto *message = static_cast<IMessage *>(opened.Get());
        *subject = ReadSubject(message);
        hr = ReadRecipients(message, to);
    }
    // The message is let go before the session it was opened from.
    opened.Reset();
    session->Logoff(0, 0, 0);
    session->Release();
    // On failure the host pointer stays untouched, though the subject may already be filled in. On
    // success it is handed over without an added reference, so the caller has none to release.
    if (FAILED(hr))
        return hr;
    *host = conversation;
    return S_OK;
}

int CCaptureMenuExt::LaunchComposer(const CString &to, const CString &subject, const CString &account,
                                    const CString &messageClass, const CString &body, const CString &bcc)
{
    return Msg_LaunchComposer(to, subject, account, messageClass, body, bcc);
}
