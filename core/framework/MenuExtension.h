// The COM side of a menu extension the Inbox creates for its selection:
// IObjectWithSite, the object's identity, and IContextMenu on one object
// with an interlocked reference count that starts at 1, the site the host
// sets, and the host's selection read through that site. GetCommandString
// hands out the text of the item an id names; what the items are is the
// extension's own.
#pragma once

#include <vector>

#include "core/text/CString.h"
#include "platform/mapi.h"
#include "platform/shell.h"

// The site an IObjectWithSite was given: one reference, held until another
// site or the holder's end.
class CSiteHolder {
public:
    CSiteHolder() = default;
    ~CSiteHolder();
    CSiteHolder(const CSiteHolder &) = delete;
    CSiteHolder &operator=(const CSiteHolder &) = delete;

    // IObjectWithSite::SetSite; the same site given again stays held.
    HRESULT Set(IUnknown *site);
    // IObjectWithSite::GetSite: E_FAIL with *out null while there is none.
    HRESULT Get(REFIID iid, void **out) const;

private:
    IUnknown *m_site = nullptr;
};

class CMenuExtension : public IObjectWithSite, public IContextMenu {
public:
    CMenuExtension(const CMenuExtension &) = delete;
    CMenuExtension &operator=(const CMenuExtension &) = delete;

    HRESULT QueryInterface(REFIID iid, void **out) override;
    ULONG AddRef() override;
    ULONG Release() override;

    HRESULT SetSite(IUnknown *site) override;
    HRESULT GetSite(REFIID iid, void **out) override;

    // The item's text with the platform's bounded copy (a buffer of no
    // room is left alone); E_INVALIDARG for an id that names no item. The
    // type is not looked at.
    HRESULT GetCommandString(UINT_PTR id, UINT type, UINT *reserved, LPWSTR text, UINT chars) final;

protected:
    // One reference of the host's selection, copied out of the host's
    // block: a store item (folder or message) keeps its entry id, any
    // other item its ref as the host gave it.
    struct SelectedItem {
        GUID type;
        const void *ref;
        std::vector<BYTE> id;
    };

    CMenuExtension() = default;
    virtual ~CMenuExtension();

    // The text of the item with the id, null for none. GetCommandString
    // asks once per call, so a choice the id carries is taken here.
    virtual const CString *CommandText(UINT_PTR id) = 0;

    // The site's selection in the "ItemRefArray" format; the block goes
    // back to the host before this returns. A block whose count does not
    // fit its size gives E_FAIL.
    HRESULT ReadSelection(std::vector<SelectedItem> *items);

    // The e-mail address of every recipient row of the message, each
    // followed by ';', added to *list.
    static HRESULT ReadRecipients(IMessage *message, CString *list);

private:
    LONG m_refs = 1;
    CSiteHolder m_site;
};
