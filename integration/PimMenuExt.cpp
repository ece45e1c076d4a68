/*
 * Carries the COM identity, lifetime and menu helpers that the PIM menu extensions inherit.
 * InsertItem hands out command ids while a menu is built, and CommandOfVerb later maps a verb back
 * to one of them. Each object counts towards the module from construction to destruction.
 */
#include "integration/PimMenuExt.h"

#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "integration/ModuleCount.h"
#include "integration/PimHandOff.h"
#include "platform/wstring.h"

CPimMenuExt::CPimMenuExt()
{
    Halvex_AddObject();
}

CPimMenuExt::~CPimMenuExt()
{
    Halvex_ReleaseObject();
}

HRESULT CPimMenuExt::QueryInterface(REFIID iid, void **out)
{
    if (!out)
        return E_POINTER;
    *out = nullptr;
    // IContextMenu and IObjectWithSite each bring an IUnknown; IUnknown is answered through the
    // first base so that its pointer stays the same, as COM requires.
    if (iid == IID_IUnknown || iid == IID_IContextMenu)
        *out = static_cast<IContextMenu *>(this);
    else if (iid == IID_IObjectWithSite)
        *out = static_cast<IObjectWithSite *>(this);
    else
        return E_NOINTERFACE;
    AddRef();
    return S_OK;
}

ULONG CPimMenuExt::AddRef()
{
    return ++m_refs;
}

ULONG CPimMenuExt::Release()
{
    // Copied first, because m_refs is gone once the object has deleted itself.
    ULONG left = --m_refs;
    if (left == 0)
        delete this;
    return left;
}

HRESULT CPimMenuExt::SetSite(IUnknown *site)
{
    return m_site.Set(site);
}

HRESULT CPimMenuExt::GetSite(REFIID iid, void **out)
{
    return m_site.Get(iid, out);
}

HRESULT CPimMenuExt::ReadSelection(ULONG **oids, int *count)
{
    return Menu_GetSelectedOids(QVR_Global::GetItemEntryCF(), static_cast<IObjectWithSite *>(this), oids, count);
}

bool CPimMenuExt::GreyingOn()
{
    return Config_GetDword(SETTING_DWORD_PUSH_POLICY) == 0;
}

bool CPimMenuExt::InsertItem(HMENU menu, UINT index, UINT lastId, UINT *nextId, UINT *id, const CString &text)
{
    if (*nextId > lastId)
        return false;
    // *nextId moves on only after a successful insert, so a failed one uses up no id and leaves
    // *id alone.
    if (!InsertMenuW(menu, index, MF_BYPOSITION | MF_STRING, *nextId, text))
        return false;
    *id = (*nextId)++;
    return true;
}

UINT CPimMenuExt::CommandOfVerb(LPCWSTR verb, const UINT *ids, const CString *const *texts, int count)
{
    if (IS_INTRESOURCE_VERB(verb))
        return static_cast<UINT>(reinterpret_cast<uintptr_t>(verb) & 0xFFFF);
    for (int i = 0; i < count; ++i) {
        if (lstrcmpW(verb, *texts[i]) == 0)
            return ids[i];
    }
    return 0;
}

HRESULT CPimMenuExt::CopyCommandText(const CString &text, LPWSTR buffer, UINT chars)
{
    if (!buffer || chars == 0)
        return E_INVALIDARG;
    UINT length = static_cast<UINT>(text.GetLength());
    // chars is at least 1 here, so chars - 1 cannot wrap; with chars 4 and ten characters of text,
    // 3 are copied and then the terminator.
    UINT copied = length < chars - 1 ? length : chars - 1;
    for (UINT i = 0; i < copied; ++i)
        buffer[i] = static_cast<LPCWSTR>(text)[i];
    buffer[copied] = 0;
    return S_OK;
}
