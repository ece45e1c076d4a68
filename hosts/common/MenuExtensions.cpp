/*
 * Loads the extension classes registered under a machine key, gives each a site carrying the
 * host's selection, and lets them fill a popup. Extend numbers the extensions by their place in
 * the key and gives each its own block of command ids; Owns and Invoke turn a chosen command back
 * into that place, so all three depend on the order of m_extensions. A separate helper writes a
 * menu out as text.
 */
#include "common/MenuExtensions.h"

#include <new>

#include "platform/mapi.h"
#include "platform/registry.h"
#include "platform/resource.h"

// The selection's server: the site every extension of one menu gets. It
// answers IObjectWithSite and IDataObject, and its data is the selection
// as "ItemRefArray".
class MenuSite final : public IObjectWithSite, public IDataObject {
public:
    explicit MenuSite(std::vector<MENU_SELECTION_ITEM> selection) : m_selection(std::move(selection))
    {
        // One SBinary per item, even for an item with a ref, so that m_ids[i] matches
        // m_selection[i]. Each points into the item's own id bytes, so neither vector may change
        // afterwards.
        for (MENU_SELECTION_ITEM &item : m_selection)
            m_ids.push_back(SBinary{ULONG(item.id.size()), item.id.data()});
    }

    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Both bases carry an IUnknown; answering with the IObjectWithSite one each time gives the
        // site the single identity COM asks for.
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IObjectWithSite))
            *out = static_cast<IObjectWithSite *>(this);
        else if (IsEqualIID(iid, IID_IDataObject))
            *out = static_cast<IDataObject *>(this);
        else
            return E_NOINTERFACE;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    ULONG Release() override
    {
        if (--m_refs != 0)
            return m_refs;
        delete this;
        return 0;
    }

    // The host is the top of the chain: it has no site of its own.
    HRESULT SetSite(IUnknown *) override { return S_OK; }
    HRESULT GetSite(REFIID iid, void **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IDataObject))
            return E_NOINTERFACE;
        return QueryInterface(iid, out);
    }

    // A fresh block for each caller, who frees it with the medium; its
    // references point into this site.
    HRESULT GetData(FORMATETC *format, STGMEDIUM *medium) override
    {
        if (!format || !medium)
            return E_INVALIDARG;
        if (format->cfFormat != CLIPFORMAT(RegisterClipboardFormatW(CFSTR_ITEMREFARRAY)))
            return DV_E_FORMATETC;
        if (!(format->tymed & TYMED_HGLOBAL))
            return DV_E_TYMED;
        const size_t bytes = ITEMREFARRAY_HEADER + m_selection.size() * sizeof(ITEMREF);
        HGLOBAL block = GlobalAlloc(GMEM_FIXED | GMEM_ZEROINIT, bytes);
        if (!block)
            return E_OUTOFMEMORY;
        auto *items = static_cast<ITEMREFARRAY *>(GlobalLock(block));
        items->count = DWORD(m_selection.size());
        for (size_t i = 0; i < m_selection.size(); ++i)
            items->refs[i] = ITEMREF{&m_selection[i].type, m_selection[i].ref ? m_selection[i].ref : &m_ids[i]};
        GlobalUnlock(block);
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // With no release object named, ReleaseStgMedium frees the block itself.
        medium->pUnkForRelease = nullptr;
        return S_OK;
    }

private:
    ~MenuSite() = default;

    ULONG m_refs = 1;
    std::vector<MENU_SELECTION_ITEM> m_selection;
    std::vector<SBinary> m_ids;
};

MenuExtensions::MenuExtensions(HWND owner, std::u16string host, std::u16string menu,
                               std::vector<MENU_SELECTION_ITEM> selection)
    : m_owner(owner),
      m_key(std::u16string(SHELL_CONTEXTMENUS_KEY) + u"\\" + host + u"\\" + menu),
      m_site(new MenuSite(std::move(selection)))
{
}

MenuExtensions::~MenuExtensions()
{
    // The extensions go first, as they may still use the site while they are released. Only once
    // their objects are gone can COM find their libraries idle and unload them.
    m_extensions.clear();
    m_site->Release();
    CoFreeUnusedLibraries();
}

// Call it once per object: a second call would append to m_extensions while its command ids
// started again from the first block. A missing key means nothing is registered and counts as
// success.
HRESULT MenuExtensions::Extend(HMENU popup, UINT index)
{
    HKEY key = nullptr;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, m_key.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
        return S_OK;
    std::vector<std::u16string> classes;
    WCHAR name[256];
    for (DWORD i = 0;; ++i) {
        // The call overwrites chars with the length of the name, so the buffer size is set anew
        // each round.
        DWORD chars = DWORD(std::size(name));
        if (RegEnumKeyExW(key, i, name, &chars, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        classes.emplace_back(name, chars);
    }
    RegCloseKey(key);

    HRESULT first = S_OK;
    for (size_t k = 0; k < classes.size(); ++k) {
        ComRef<IContextMenu> extension;
        CLSID clsid{};
        if (SUCCEEDED(CLSIDFromString(classes[k].c_str(), &clsid)))
            CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, IID_IContextMenu, extension.OutVoid());
        if (extension) {
            // The site is set before QueryContextMenu, so that an extension can look at the
            // selection while it decides what to add.
            if (ComRef<IObjectWithSite> withSite = extension.As<IObjectWithSite>(IID_IObjectWithSite))
                withSite->SetSite(static_cast<IObjectWithSite *>(m_site));
            // Extension 2 gets the ids 0x8200 to 0x82FF.
            const UINT firstId = MENUEXT_FIRST_ID + MENUEXT_IDS_EACH * UINT(k);
            HRESULT hr = extension->QueryContextMenu(popup, index, firstId, firstId + MENUEXT_IDS_EACH - 1, CMF_NORMAL);
            // The low word of a success code is taken as the number of items added: at index 3, a
            // code of 2 puts the next extension at 5. A failure leaves the index alone.
            if (SUCCEEDED(hr))
                index += UINT(hr) & 0xFFFF;
            else if (first == S_OK)
                first = hr;
        }
        // Pushed even when empty, or later extensions would fall out of step with their id blocks.
        m_extensions.push_back(std::move(extension));
    }
    return first;
}

bool MenuExtensions::Owns(UINT command) const
{
    if (command < MENUEXT_FIRST_ID)
        return false;
    // Command 0x8203 gives 0x203 / 0x100 = 2. The check above keeps the unsigned subtraction from
    // wrapping on smaller ids.
    const size_t k = (command - MENUEXT_FIRST_ID) / MENUEXT_IDS_EACH;
    return k < m_extensions.size() && m_extensions[k];
}

HRESULT MenuExtensions::Invoke(UINT command)
{
    if (!Owns(command))
        return E_INVALIDARG;
    IContextMenu *extension = m_extensions[(command - MENUEXT_FIRST_ID) / MENUEXT_IDS_EACH].Get();
    WCHAR verb[260] = {};
    HRESULT hr = extension->GetCommandString(command, GCS_VERBW, nullptr, verb, UINT(std::size(verb)));
    if (FAILED(hr))
        return hr;
    CMINVOKECOMMANDINFO info{};
    info.cbSize = sizeof info;
    info.hwnd = m_owner;
    info.lpVerb = verb;
    info.nShow = SW_SHOW;
    return extension->InvokeCommand(&info);
}

namespace {

void ListLevel(HMENU menu, int level, std::u16string *out)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        // Cleared for each item, so that one without a string lists an empty label and not the one
        // before it.
        WCHAR text[256] = {};
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_SUBMENU | MIIM_TYPE;
        info.dwTypeData = text;
        info.cch = UINT(std::size(text));
        if (!GetMenuItemInfoW(menu, UINT(i), TRUE, &info) || (info.fType & MFT_SEPARATOR))
            continue;
        out->append(size_t(2 * level), u' ');
        *out += text;
        *out += (info.fState & MFS_GRAYED) ? u"\tgrey" : u"\tenabled";
        if (info.hSubMenu)
            *out += u"\tcascade";
        *out += u'\n';
        if (info.hSubMenu)
            ListLevel(info.hSubMenu, level + 1, out);
    }
}

}  // namespace

std::u16string Menu_Listing(HMENU menu)
{
    // A null menu has a count of -1, so the loop never runs and the listing is empty.
    std::u16string lines;
    ListLevel(menu, 0, &lines);
    return lines;
}
