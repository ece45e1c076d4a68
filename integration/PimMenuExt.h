// The COM side every item-menu extension of the PIM applications shares:
// IContextMenu and IObjectWithSite on one object with a plain reference
// count that starts at 0, the site, and the module count held for the
// object's life.
#pragma once

#include "core/framework/MenuExtension.h"
#include "core/text/CString.h"
#include "platform/shell.h"

class CPimMenuExt : public IContextMenu, public IObjectWithSite {
public:
    CPimMenuExt();
    virtual ~CPimMenuExt();
    CPimMenuExt(const CPimMenuExt &) = delete;
    CPimMenuExt &operator=(const CPimMenuExt &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetSite(IUnknown *site) override;
    HRESULT GetSite(REFIID iid, void **out) override;

    // A command string as every Halvex menu copies it: at most chars - 1
    // characters of text, always terminated; E_INVALIDARG for no room.
    static HRESULT CopyCommandText(const CString &text, LPWSTR buffer, UINT chars);

protected:
    // The oids of the host's selection; the caller frees them with LocalFree.
    HRESULT ReadSelection(ULONG **oids, int *count);
    // Greying is on while the policy setting is 0.
    static bool GreyingOn();
    // Inserts text at the host's index with *nextId, which it stores in *id
    // and counts up; false once the host's range is used up.
    static bool InsertItem(HMENU menu, UINT index, UINT lastId, UINT *nextId, UINT *id, const CString &text);
    // The command a verb names: its id when its high word is 0, else the
    // id of the first text equal to it (0 for none).
    static UINT CommandOfVerb(LPCWSTR verb, const UINT *ids, const CString *const *texts, int count);

private:
    ULONG m_refs = 0;
    CSiteHolder m_site;
};
