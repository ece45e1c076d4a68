// Reading the SIM's and the SMS library's state from the registry. Values
// may have been written by any process, so every read checks type and size.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "platform/comms.h"

namespace plat::comms {

// A registry key opened for reading, closed when it leaves scope. A key that
// cannot be opened reads as holding no values.
class StateKey {
public:
    explicit StateKey(LPCWSTR path);
    ~StateKey();
    StateKey(const StateKey &) = delete;
    StateKey &operator=(const StateKey &) = delete;

    // The value when it is a 4-byte REG_DWORD, else fallback.
    DWORD Dword(LPCWSTR name, DWORD fallback) const;
    // The value's type and bytes, or false when it is missing or over the
    // size bound.
    bool Value(LPCWSTR name, DWORD *type, std::vector<BYTE> *data) const;
    // The text of a REG_SZ or REG_EXPAND_SZ value up to its first NUL, or
    // nothing when it is missing, of another type or over the size bound.
    std::optional<std::u16string> Text(LPCWSTR name) const;

private:
    HKEY m_key = nullptr;
};

// One slot of the fixed-dialling phonebook.
struct PhonebookSlot {
    std::u16string number;
    std::u16string text;
};

// Whether a SIM is inserted.
bool SimPresent();
// Slots of the fixed-dialling phonebook, bounded by SIM_MAX_PHONEBOOK_ENTRIES.
DWORD FdnTotal();
// Slot index of the fixed-dialling key fdn when it holds a number.
std::optional<PhonebookSlot> FdnSlot(const StateKey &fdn, DWORD index);
// Copies at most SIM_TEXT_CHARS - 1 characters and terminates.
void CopyBounded(const std::u16string &text, WCHAR (&out)[SIM_TEXT_CHARS]);

}  // namespace plat::comms
