/*
 * Reads registry values under HKEY_LOCAL_MACHINE and turns missing or malformed ones into a
 * fallback or an empty result, so callers need no separate error path. StateKey holds the open
 * key, and the SIM helpers sit on top of it. SimPresent and FdnTotal open the SIM key afresh on
 * every call, so a change shows at the next question.
 */
#include "comms/CommsState.h"

#include <string>
#include <vector>

#include "platform/registry.h"

namespace plat::comms {

StateKey::StateKey(LPCWSTR path)
{
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, path, 0, KEY_QUERY_VALUE, &m_key) != ERROR_SUCCESS)
        m_key = nullptr;
}

StateKey::~StateKey()
{
    if (m_key)
        RegCloseKey(m_key);
}

DWORD StateKey::Dword(LPCWSTR name, DWORD fallback) const
{
    if (!m_key)
        return fallback;
    DWORD value = 0;
    DWORD type = 0;
    DWORD size = sizeof(value);
    // A value longer than four bytes fails here for lack of room; a shorter one succeeds, which is
    // why the size is checked as well.
    if (RegQueryValueExW(m_key, name, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size) != ERROR_SUCCESS)
        return fallback;
    if (type != REG_DWORD || size != sizeof(value))
        return fallback;
    return value;
}

bool StateKey::Value(LPCWSTR name, DWORD *type, std::vector<BYTE> *data) const
{
    if (!m_key)
        return false;
    DWORD size = 0;
    // The size is bounded before anything is allocated for it.
    if (RegQueryValueExW(m_key, name, nullptr, type, nullptr, &size) != ERROR_SUCCESS || size > COMMS_MAX_VALUE_BYTES)
        return false;
    data->assign(size, 0);
    DWORD got = size;
    if (RegQueryValueExW(m_key, name, nullptr, type, data->data(), &got) != ERROR_SUCCESS)
        return false;  // rewritten meanwhile, larger: read as missing
    data->resize(got);
    return true;
}

std::optional<std::u16string> StateKey::Text(LPCWSTR name) const
{
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!Value(name, &type, &data) || (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    std::u16string text;
    // Joins byte pairs, low byte first, and drops an odd last byte: 41 00 42 gives "A".
    for (size_t i = 0; i + 1 < data.size(); i += 2) {
        char16_t c = char16_t(data[i] | data[i + 1] << 8);
        if (c == u'\0')
            break;
        text += c;
    }
    return text;
}

bool SimPresent()
{
    return StateKey(SIM_STATE_KEY).Dword(u"Present", 0) != 0;
}

DWORD FdnTotal()
{
    DWORD total = StateKey(SIM_STATE_KEY).Dword(u"FdnTotal", 0);
    return total > SIM_MAX_PHONEBOOK_ENTRIES ? SIM_MAX_PHONEBOOK_ENTRIES : total;
}

std::optional<PhonebookSlot> FdnSlot(const StateKey &fdn, DWORD index)
{
    std::u16string name;
    for (char c : std::to_string(index))
        name.push_back(char16_t(c));
    std::optional<std::u16string> value = fdn.Text(name.c_str());
    if (!value)
        return std::nullopt;
    PhonebookSlot slot;
    // Splits at the first bar only: "555|Ann|x" gives number "555" and text "Ann|x". Without a bar
    // the whole value is the number.
    size_t bar = value->find(u'|');
    slot.number = value->substr(0, bar);
    if (bar != std::u16string::npos)
        slot.text = value->substr(bar + 1);
    if (slot.number.empty())
        return std::nullopt;
    return slot;
}

void CopyBounded(const std::u16string &text, WCHAR (&out)[SIM_TEXT_CHARS])
{
    size_t count = text.size() < SIM_TEXT_CHARS - 1 ? text.size() : SIM_TEXT_CHARS - 1;
    text.copy(out, count);
    out[count] = u'\0';
}

}  // namespace plat::comms
