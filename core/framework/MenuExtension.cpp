/*
 * Implements the COM plumbing of a menu extension: identity, reference count, the site, and text
 * lookup by item id. The host hands over a site through SetSite; CSiteHolder keeps one reference
 * to it, and ReadSelection later asks that site for a data object and copies the selection out of
 * it. Derived classes supply the texts through CommandText and can turn a selected message into an
 * address list with ReadRecipients. A selection can be read only while a site is set.
 */
#include "core/framework/MenuExtension.h"

#include "platform/comref.h"
#include "platform/kernel.h"
#include "platform/wstring.h"

CSiteHolder::~CSiteHolder()
{
    if (m_site)
        m_site->Release();
}

HRESULT CSiteHolder::Set(IUnknown *site)
{
    // The new site is referenced before the old one is released: if both are the same object,
    // releasing first could destroy it while it is still being stored.
    if (site)
        site->AddRef();
    if (m_site)
        m_site->Release();
    m_site = site;
    return S_OK;
}

HRESULT CSiteHolder::Get(REFIID iid, void **out) const
{
    if (!out)
        return E_POINTER;
    if (!m_site) {
        *out = nullptr;
        return E_FAIL;
    }
    return m_site->QueryInterface(iid, out);
}

CMenuExtension::~CMenuExtension() = default;

HRESULT CMenuExtension::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // Both bases derive from IUnknown, so a plain cast would be ambiguous. IUnknown is answered
    // through the IObjectWithSite base each time, because COM compares objects by that pointer.
    if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IObjectWithSite))
        *out = static_cast<IObjectWithSite *>(this);
    else if (IsEqualIID(iid, IID_IContextMenu))
        *out = static_cast<IContextMenu *>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CMenuExtension::AddRef()
{
    return ULONG(InterlockedIncrement(&m_refs));
}

ULONG CMenuExtension::Release()
{
    // The count goes into a local because m_refs no longer exists once the object has deleted
    // itself.
    const LONG left = InterlockedDecrement(&m_refs);
    if (left == 0)
        delete this;
    return ULONG(left);
}

HRESULT CMenuExtension::SetSite(IUnknown *site)
{
    return m_site.Set(site);
}

HRESULT CMenuExtension::GetSite(REFIID iid, void **out)
{
    return m_site.Get(iid, out);
}

HRESULT CMenuExtension::GetCommandString(UINT_PTR id, UINT, UINT *, LPWSTR text, UINT chars)
{
    const CString *command = CommandText(id);
    if (!command)
        return E_INVALIDARG;
    if (text && chars)
        lstrcpynW(text, *command, int(chars));
    return S_OK;
}

HRESULT CMenuExtension::ReadSelection(std::vector<SelectedItem> *items)
{
    items->clear();
    ComRef<IDataObject> data;
    if (FAILED(m_site.Get(IID_IDataObject, data.OutVoid())) || !data)
        return E_FAIL;
    FORMATETC format{CLIPFORMAT(RegisterClipboardFormatW(CFSTR_ITEMREFARRAY)), nullptr, DVASPECT_CONTENT, -1,
                     TYMED_HGLOBAL};
    STGMEDIUM medium{};
    HRESULT hr = data->GetData(&format, &medium);
    if (FAILED(hr))
        return hr;
    // After a successful GetData the medium belongs to this method, so each path from here on must
    // release it.
    if (medium.tymed != TYMED_HGLOBAL || !medium.hGlobal) {
        ReleaseStgMedium(&medium);
        return E_FAIL;
    }
    const size_t size = GlobalSize(medium.hGlobal);
    const auto *block = static_cast<const ITEMREFARRAY *>(GlobalLock(medium.hGlobal));
    hr = E_FAIL;
    // The header size is checked first so that the subtraction cannot wrap, and the division
    // avoids the overflow that count * sizeof(ITEMREF) could produce with a huge count.
    if (block && size >= ITEMREFARRAY_HEADER && block->count <= (size - ITEMREFARRAY_HEADER) / sizeof(ITEMREF)) {
        hr = S_OK;
        for (DWORD i = 0; i < block->count; ++i) {
            const ITEMREF &ref = block->refs[i];
            SelectedItem item{ref.type ? *ref.type : GUID_NULL, ref.ref, {}};
            // A store item's ref is its entry id, which lives in the
            // host's memory only while the host answers.
            const bool storeItem =
                IsEqualGUID(item.type, ITEMREF_TYPE_FOLDER) || IsEqualGUID(item.type, ITEMREF_TYPE_MESSAGE);
            // The pointer is read as an SBinary only when the type says store item; for other
            // types it stays opaque.
            const auto *id = static_cast<const SBinary *>(ref.ref);
            if (storeItem && id && id->lpb && id->cb)
                item.id.assign(id->lpb, id->lpb + id->cb);
            items->push_back(std::move(item));
        }
    }
    if (block)
        GlobalUnlock(medium.hGlobal);
    ReleaseStgMedium(&medium);
    return hr;
}

HRESULT CMenuExtension::ReadRecipients(IMessage *message, CString *list)
{
    if (!message)
        return E_FAIL;
    ComRef<IMAPITable> table;
    HRESULT hr = message->GetRecipientTable(0, table.Out());
    if (FAILED(hr))
        return hr;
    if (!table)
        return E_FAIL;
    // Rows are fetched one at a time, and an empty set marks the end. If a later fetch fails, the
    // addresses already appended stay in *list.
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
            // The comparison covers the whole tag, property type included, so a column returned as
            // an error value does not match.
            if (row.lpProps[i].ulPropTag == PR_EMAIL_ADDRESS && row.lpProps[i].Value.lpszW) {
                *list += row.lpProps[i].Value.lpszW;
                *list += u';';
                break;
            }
        }
        FreeProws(rows);
    }
}
