// FindMatchingContact: the first contact, in oid order, whose telephone,
// e-mail or file-as field matches a text, read from the database at the
// time of the call.
#include <map>
#include <string>

#include "internal/Utf.h"
#include "pim/Application.h"

namespace plat::pim {

namespace {

constexpr CEPROPID kPhoneFields[] = {
    PIMPROP_MOBILE_TEL,  PIMPROP_BUSINESS_TEL,  PIMPROP_HOME_TEL,      PIMPROP_CAR_TEL,
    PIMPROP_PAGER,       PIMPROP_BUSINESS2_TEL, PIMPROP_HOME2_TEL,     PIMPROP_COMPANY_TEL,
    PIMPROP_RADIO_TEL,   PIMPROP_ASSISTANT_TEL, PIMPROP_BUSINESS_FAX,  PIMPROP_HOME_FAX,
};
constexpr CEPROPID kEmailFields[] = {PIMPROP_EMAIL1, PIMPROP_EMAIL2, PIMPROP_EMAIL3};

// Below this many digits a number must be equal; from it on, a number also
// matches the end of a longer one (the national form of an international one).
constexpr size_t kSuffixDigits = 7;

std::u16string DigitsOf(std::u16string_view text)
{
    std::u16string digits;
    for (char16_t c : text) {
        if (c >= u'0' && c <= u'9')
            digits += c;
    }
    return digits;
}

bool PhoneDigitsMatch(const std::u16string &a, const std::u16string &b)
{
    if (a.empty() || b.empty())
        return false;
    if (a == b)
        return true;
    const std::u16string &shorter = a.size() < b.size() ? a : b;
    const std::u16string &longer = a.size() < b.size() ? b : a;
    return shorter.size() >= kSuffixDigits && longer.ends_with(shorter);
}

// What one lookup looks for, prepared once for all contacts.
class Matcher {
public:
    Matcher(std::u16string_view text, DWORD flags)
        : m_flags(flags), m_digits(DigitsOf(text)), m_folded(FoldCase(text))
    {
    }

    // The id of the first field of the contact that matches, or 0.
    CEPROPID Match(const std::map<CEPROPID, std::u16string> &fields) const
    {
        if (m_flags & PIM_MATCH_PHONE) {
            for (CEPROPID id : kPhoneFields) {
                if (auto it = fields.find(id); it != fields.end() && PhoneDigitsMatch(m_digits, DigitsOf(it->second)))
                    return id;
            }
        }
        if (m_flags & PIM_MATCH_EMAIL) {
            for (CEPROPID id : kEmailFields) {
                if (EqualFolded(fields, id))
                    return id;
            }
        }
        if ((m_flags & PIM_MATCH_FILEAS) && EqualFolded(fields, PIMPROP_FILEAS))
            return PIMPROP_FILEAS;
        return 0;
    }

private:
    bool EqualFolded(const std::map<CEPROPID, std::u16string> &fields, CEPROPID id) const
    {
        auto it = fields.find(id);
        return it != fields.end() && !m_folded.empty() && FoldCase(it->second) == m_folded;
    }

    DWORD m_flags;
    std::u16string m_digits;
    std::u16string m_folded;
};

}  // namespace

}  // namespace plat::pim

extern "C" HRESULT FindMatchingContact(IPOutlookApp2 *app, LPCWSTR text, DWORD flags, IItem **item,
                                       CEPROPID *matched)
{
    using namespace plat::pim;
    if (!item)
        return E_POINTER;
    *item = nullptr;
    if (matched)
        *matched = 0;
    auto *application = dynamic_cast<Application *>(app);
    if (!application || !text)
        return E_INVALIDARG;
    std::shared_ptr<Store> store;
    HRESULT hr = application->CurrentStore(&store);
    if (FAILED(hr))
        return hr;
    Matcher matcher(text, flags);
    LONG found = 0;
    CEPROPID field = 0;
    hr = store->VisitContacts([&](LONG oid, const std::map<CEPROPID, std::u16string> &fields) {
        field = matcher.Match(fields);
        if (field)
            found = oid;
        return field != 0;
    });
    if (FAILED(hr))
        return hr;
    if (!found)
        return E_FAIL;
    hr = application->OpenItem(found, IID_IItem, reinterpret_cast<void **>(item));
    if (SUCCEEDED(hr) && matched)
        *matched = field;
    return hr;
}
