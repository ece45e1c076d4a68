/*
 * Reads signed numbers from the registry; the constructor does not report a failed open, so
 * ReadInt tests the handle first, and a stored 0xFFFFFFFF comes back as -1.
 */
#include "StateKey.h"

#include "ferrow/Ferrow.h"

StateKey::StateKey()
{
    RegOpenKeyExW(HKEY_LOCAL_MACHINE, FERROW_STATE_KEY, 0, KEY_READ, m_key.Out());
}

std::optional<int> StateKey::ReadInt(LPCWSTR name) const
{
    if (!m_key)
        return std::nullopt;
    DWORD type = 0;
    DWORD value = 0;
    DWORD size = sizeof(value);
    if (RegQueryValueExW(m_key.Get(), name, nullptr, &type, reinterpret_cast<BYTE *>(&value), &size) != ERROR_SUCCESS ||
        type != REG_DWORD || size != sizeof(value))
        return std::nullopt;
    return static_cast<int>(value);
}
