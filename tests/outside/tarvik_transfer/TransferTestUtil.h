// Profiles, registry settings and environment for the transfer tests.
#pragma once

#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "platform/registry.h"
#include "tarvik/Tarvik.h"

// The timeout setting, HTTPDefaultTimeout, is read from this key.
constexpr WCHAR kMm1Key[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1";
constexpr WCHAR kUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
constexpr WCHAR kWspHeaderKey[] = u"\\SoftWare\\Velmora\\Tessaly\\Config\\mm1\\WspHeader";
constexpr WCHAR kWspHeader2Key[] = u"\\SoftWare\\Velmora\\Tessaly\\Config\\mm1\\WspHeader2";

// A WAP 2.0 profile: the centre's address, and a gateway (empty: direct).
inline MM1_CONFIG Profile(const std::string &mmscUri, const std::string &gateway = "", DWORD port = 0)
{
    // All fields start at zero and each copy stops one byte short of its field, so an overlong
    // address is cut but still ends in a zero.
    MM1_CONFIG profile{};
    std::strncpy(profile.mmscUri, mmscUri.c_str(), sizeof(profile.mmscUri) - 1);
    std::strncpy(profile.gateway, gateway.c_str(), sizeof(profile.gateway) - 1);
    profile.port = port;
    profile.portOrTimeout = 443;
    profile.wap2 = 1;
    profile.reserved1076 = 1000;
    profile.changeable = 1;
    profile.network = MM1_NETWORK_GSM;
    return profile;
}

// The key is created if it is not there yet. A failed ASSERT leaves only this helper: the calling
// test is marked as failed but runs on.
inline void SetDword(const WCHAR *keyPath, const WCHAR *name, DWORD value)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    EXPECT_EQ(RegSetValueExW(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof(value)),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

inline void SetText(const WCHAR *keyPath, const std::u16string &name, const std::u16string &text)
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              ERROR_SUCCESS);
    // The size is in bytes and counts the closing zero: the eight digits of "15550001" give (8 +
    // 1) * 2 = 18.
    EXPECT_EQ(RegSetValueExW(key, name.c_str(), 0, REG_SZ, reinterpret_cast<const BYTE *>(text.c_str()),
                             DWORD((text.size() + 1) * sizeof(WCHAR))),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Sets an environment variable for the scope, restoring what was there.
class ScopedEnv {
public:
    // Only the pointer to the name is kept, so the name must outlive the object, as a literal
    // does. The old value is copied, because setenv may invalidate what getenv returned.
    ScopedEnv(const char *name, const std::string &value) : m_name(name)
    {
        if (const char *old = std::getenv(name))
            m_old = old;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        // An empty m_old means that the variable did not exist, so it is removed again; one that
        // was set to an empty text gets that text back.
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }
    ScopedEnv(const ScopedEnv &) = delete;
    ScopedEnv &operator=(const ScopedEnv &) = delete;

private:
    const char *m_name;
    std::optional<std::string> m_old;
};
