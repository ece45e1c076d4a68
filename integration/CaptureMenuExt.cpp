#include "integration/CaptureMenuExt.h"

#include <iterator>
#include <vector>

#include "core/framework/Global.h"
#include "core/net/ComposerLaunch.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/UiHelpers.h"
#include "integration/ModuleCount.h"
#include "integration/PimHandOff.h"
#include "integration/PimMenuExt.h"
#include "platform/comref.h"
#include "platform/kernel.h"
#include "platform/mapi.h"
#include "platform/wstring.h"

namespace {

enum CaptureItem {
    ITEM_PICTURE,
    ITEM_SOUND,
    ITEM_CONTACT,
    ITEM_APPOINTMENT,
    ITEM_FILE,
    ITEM_CARRIER_PICTURE,
    ITEM_CARRIER_VIDEO,
};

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

bool IsItemType(const GUID *type, const GUID &expected)
{
    return type && *type == expected;
}

// The e-mail address of every recipient row, each followed by ';'.
HRESULT ReadRecipients(IMessage *message, CString *to)
{
    ComRef<IMAPITable> table;
    HRESULT hr = message->GetRecipientTable(0, table.Out());
    if (FAILED(hr))
        return hr;
    if (!table)
        return E_FAIL;
    for (;;) {
        LPSRowSet rows = nullptr;
        hr = table->QueryRows(1, 0, &rows);
        if (FAILED(hr))
            return hr;
        if (!rows || rows->cRows == 0) {
            FreeProws(rows);
            return S_OK;
        }
        const SRow &row = rows->aRow[0];
        for (ULONG i = 0; i < row.cValues; ++i) {
            if (row.lpProps[i].ulPropTag == PR_EMAIL_ADDRESS && row.lpProps[i].Value.lpszW) {
                *to += row.lpProps[i].Value.lpszW;
                *to += u";";
                break;
            }
        }
        FreeProws(rows);
    }
}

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
    if (m_site)
        m_site->Release();
    Halvex_ReleaseObject();
}

HRESULT CCaptureMenuExt::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    if (iid == IID_IUnknown || iid == IID_IObjectWithSite)
        *out = Identity();
    else if (iid == IID_IContextMenu)
        *out = static_cast<IContextMenu *>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CCaptureMenuExt::AddRef()
{
    return ULONG(InterlockedIncrement(&m_refs));
}

ULONG CCaptureMenuExt::Release()
{
    const LONG left = InterlockedDecrement(&m_refs);
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT CCaptureMenuExt::SetSite(IUnknown *site)
{
    if (m_site)
        m_site->Release();
    m_site = site;
    if (m_site)
        m_site->AddRef();
    return S_OK;
}

HRESULT CCaptureMenuExt::GetSite(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    if (!m_site) {
        *out = nullptr;
        return E_FAIL;
    }
    return m_site->QueryInterface(iid, out);
}

HRESULT CCaptureMenuExt::QueryContextMenu(HMENU menu, UINT, UINT firstId, UINT lastId, UINT)
{
    const UINT state = Config_GetDword(SETTING_DWORD_PUSH_POLICY) == 0 ? MF_GRAYED : MF_ENABLED;
    if (Config_GetDword(SETTING_DWORD_SMS_INBOX_THREADING_DISABLED) != 0)
        return 0;
    const CaptureEdition edition = EditionOf(m_carrier);
    // Every item needs an id of the host's range.
    if (lastId < firstId || lastId - firstId < UINT(edition.count - 1))
        return E_INVALIDARG;
    for (bool &assigned : m_assigned)
        assigned = false;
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
    if (!rebuilt && Ui_GetMenuItemCount(submenu) != 3) {
        submenu = position > 0 ? GetSubMenu(menu, int(position - 1)) : nullptr;
        if (!submenu)
            return E_FAIL;
    }

    first.Empty();
    if (!Ui_GetMenuItemText(submenu, 0, &first, MF_BYPOSITION))
        return 0;
    if (lstrcmpW(first, marker) != 0) {
        const int had = Ui_GetMenuItemCount(submenu);
        for (int i = 0; i < had; ++i)
            DeleteMenu(submenu, 0, MF_BYPOSITION);
        for (int i = 0; i < edition.count; ++i) {
            const CaptureItem item = edition.items[i];
            if (!AppendMenuW(submenu, MF_STRING, m_ids[item], m_texts[item]))
                return E_FAIL;
        }
    }
    for (int i = 0; i < edition.count; ++i)
        EnableMenuItem(submenu, m_ids[edition.items[i]], MF_BYCOMMAND | state);
    return HRESULT(edition.count);
}

HRESULT CCaptureMenuExt::GetCommandString(UINT_PTR id, UINT, UINT *, LPWSTR text, UINT chars)
{
    const CaptureEdition edition = EditionOf(m_carrier);
    for (int i = 0; i < edition.count; ++i) {
        const CaptureItem item = edition.items[i];
        if (m_assigned[item] && m_ids[item] == id)
            return CPimMenuExt::CopyCommandText(m_texts[item], text, chars);
    }
    return E_INVALIDARG;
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
    HRESULT hr = ReadSelection(&to, &subject, &host);
    if (FAILED(hr))
        return hr;
    host->Notify(0);
    LaunchComposer(to, subject, kCaptureAccount, messageClass, kCaptureBody, kCommands[chosen].code);
    return hr;
}

HRESULT CCaptureMenuExt::ReadSelection(CString *to, CString *subject, IConversationObject **host)
{
    ComRef<IDataObject> data;
    if (!m_site || FAILED(m_site->QueryInterface(IID_IDataObject, data.OutVoid())) || !data)
        return E_FAIL;
    FORMATETC format{CLIPFORMAT(QVR_Global::GetItemEntryCF()), nullptr, DVASPECT_CONTENT, -1, TYMED_HGLOBAL};
    STGMEDIUM medium{};
    HRESULT hr = data->GetData(&format, &medium);
    if (FAILED(hr))
        return hr;
    if (medium.tymed != TYMED_HGLOBAL || !medium.hGlobal) {
        ReleaseStgMedium(&medium);
        return E_FAIL;
    }
    // The message's id and the host's object are copied out, so the block
    // goes back before anything is composed.
    const size_t size = GlobalSize(medium.hGlobal);
    const auto *items = static_cast<const ITEMREFARRAY *>(GlobalLock(medium.hGlobal));
    SBinary messageId{};
    IConversationObject *conversation = nullptr;
    hr = E_FAIL;
    if (items && size >= ITEMREFARRAY_HEADER && items->count >= 2 &&
        items->count <= (size - ITEMREFARRAY_HEADER) / sizeof(ITEMREF) &&
        IsItemType(items->refs[0].type, ITEMREF_TYPE_MESSAGE) && IsItemType(items->refs[1].type, ITEMREF_TYPE_CONVERSATION) &&
        items->refs[0].ref && items->refs[1].ref) {
        messageId = *static_cast<const SBinary *>(items->refs[0].ref);
        conversation = static_cast<IConversationObject *>(const_cast<void *>(items->refs[1].ref));
        hr = S_OK;
    }
    std::vector<BYTE> id;
    if (SUCCEEDED(hr) && messageId.cb != 0 && messageId.lpb)
        id.assign(messageId.lpb, messageId.lpb + messageId.cb);
    GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    if (FAILED(hr) || id.empty())
        return E_FAIL;

    LPMAPISESSION session = nullptr;
    hr = MAPILogonEx(0, nullptr, nullptr, 0, &session);
    if (FAILED(hr))
        return hr;
    ComRef<IUnknown> opened;
    ULONG type = 0;
    hr = session->OpenEntry(ULONG(id.size()), reinterpret_cast<LPENTRYID>(id.data()), nullptr, 0, &type,
                            opened.Out());
    if (SUCCEEDED(hr) && (type != MAPI_MESSAGE || !opened))
        hr = E_FAIL;
    if (SUCCEEDED(hr)) {
        auto *message = static_cast<IMessage *>(opened.Get());
        *subject = ReadSubject(message);
        hr = ReadRecipients(message, to);
    }
    opened.Reset();
    session->Logoff(0, 0, 0);
    session->Release();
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
