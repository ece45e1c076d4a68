// Writes the phone and connection state as the radio would.
#pragma once

#include <gtest/gtest.h>

#include "core/files/RegUtils.h"
#include "core/settings/SettingsTestUtil.h"
#include "support/TestDevice.h"

// A value to leave missing.
constexpr DWORD kMissing = 0xDEADBEEF;

inline void SetOrDelete(HKEY root, LPCWSTR key, LPCWSTR name, DWORD value)
{
    if (value == kMissing)
        ASSERT_TRUE(Reg_DeleteValue(key, name, FALSE, root));
    else
        ASSERT_TRUE(Reg_WriteDword(key, name, value, FALSE, root));
}
