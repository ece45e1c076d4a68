// IRecipients and IRecipient: views of an appointment's attendees. A
// recipient object stays bound to its entry, also when others are removed
// before it; a removed recipient no longer belongs to the item.
#include "pim/ComObject.h"
#include "pim/ItemParts.h"

namespace plat::pim {

namespace {

// Copies by length, so a null character inside the text survives. The caller frees the BSTR.
HRESULT CopyText(const std::u16string &text, BSTR *out)
{
    if (!out)
        return E_POINTER;
    *out = SysAllocStringLen(text.data(), UINT(text.size()));
    return *out ? S_OK : E_OUTOFMEMORY;
}

// A null BSTR means an empty string: SysStringLen gives 0 for it, and the literal keeps a null
// pointer from the constructor.
std::u16string TextOf(BSTR value)
{
    return std::u16string(value ? value : u"", SysStringLen(value));
}

// Shares ownership of its entry, so the entry stays alive for this object even after the item has
// dropped it.
class RecipientObject : public ComObject<IRecipient> {
public:
    RecipientObject(const ItemRef &item, std::shared_ptr<SharedRecipient> entry)
        : ComObject(IID_IRecipient), m_item(item), m_entry(std::move(entry))
    {
    }

    HRESULT get_Name(BSTR *out) override { return CopyText(m_item.Core().ReadRecipient(*m_entry).name, out); }
    HRESULT put_Name(BSTR value) override { return Change(value, &Recipient::name); }
    HRESULT get_Address(BSTR *out) override { return CopyText(m_item.Core().ReadRecipient(*m_entry).address, out); }
    HRESULT put_Address(BSTR value) override { return Change(value, &Recipient::address); }

private:
    HRESULT Change(BSTR value, std::u16string Recipient::*field)
    {
        std::u16string text = TextOf(value);
        // The text is moved out inside the callback, so it serves a single run.
        m_item.Core().ChangeRecipient(m_entry.get(), [&](Recipient *r) { r->*field = std::move(text); });
        return S_OK;
    }

    ItemRef m_item;
    std::shared_ptr<SharedRecipient> m_entry;
};

class RecipientsObject : public ComObject<IRecipients> {
public:
    explicit RecipientsObject(const ItemRef &item) : ComObject(IID_IRecipients), m_item(item) {}

    HRESULT get_Count(int *count) override
    {
        if (!count)
            return E_POINTER;
        *count = int(m_item.Core().Recipients().size());
        return S_OK;
    }

    // Indexes start at 1: with two recipients, 1 gives all[0], 2 gives all[1], and 0 or 3 is
    // E_INVALIDARG.
    HRESULT Item(int index, IRecipient **out) override
    {
        if (!out)
            return E_POINTER;
        *out = nullptr;
        // Fetched once, so the range check and the access use the same list.
        auto all = m_item.Core().Recipients();
        if (index < 1 || size_t(index) > all.size())
            return E_INVALIDARG;
        *out = new RecipientObject(m_item, all[size_t(index) - 1]);
        return S_OK;
    }

    // A null out is allowed: the recipient is added all the same, only no object is made for it.
    HRESULT Add(BSTR name, IRecipient **out) override
    {
        if (out)
            *out = nullptr;
        auto added = m_item.Core().AddRecipient(TextOf(name));
        if (out)
            *out = new RecipientObject(m_item, std::move(added));
        return S_OK;
    }

    HRESULT Remove(int index) override
    {
        // Has to precede the subtraction below, where size_t(0) - 1 would wrap round to the
        // largest size_t.
        if (index < 1)
            return E_INVALIDARG;
        return m_item.Core().RemoveRecipient(size_t(index) - 1) ? S_OK : E_INVALIDARG;
    }

private:
    ItemRef m_item;
};

}  // namespace

HRESULT NewRecipients(const ItemRef &item, IRecipients **out)
{
    if (!out)
        return E_POINTER;
    *out = new RecipientsObject(item);
    return S_OK;
}

}  // namespace plat::pim
