// Loader tests run on a fresh device with no module path, no hidden names and
// an empty journal of the test library's DllMain calls.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/testing.h"
#include "platform/windows.h"
#include "support/TestDevice.h"

class LoaderTest : public DeviceTest {
protected:
    void SetUp() override { Reset(); }
    void TearDown() override { Reset(); }

    static void Reset()
    {
        unsetenv("TESSALY_MODULE_PATH");
        unsetenv("LOADERTEST_JOURNAL");
        unsetenv("LOADERTEST_REFUSE");
        Test_HideModule(nullptr);
    }

    // What the test library's DllMain saw: "A<identity>" per attach, "D<identity>" per detach.
    static std::string Journal()
    {
        const char *journal = std::getenv("LOADERTEST_JOURNAL");
        return journal ? journal : "";
    }

    static void UseModulePath(const std::string &folders) { setenv("TESSALY_MODULE_PATH", folders.c_str(), 1); }

    // A fresh host folder inside the device root (outside its file system).
    std::string Folder(const std::string &name) const
    {
        std::string folder = device.Root() + "/" + name;
        std::filesystem::create_directories(folder);
        return folder;
    }

    static void WriteHostFile(const std::string &path, const std::string &bytes)
    {
        std::ofstream(path, std::ios::binary) << bytes;
    }

    // The smallest resource image that tells files apart: the empty entry
    // that marks the format and one RT_RCDATA entry holding tag.
    static std::string ResImage(const std::string &tag)
    {
        auto dword = [](uint32_t v) { return std::string{char(v), char(v >> 8), char(v >> 16), char(v >> 24)}; };
        std::string mark = dword(0) + dword(32) + dword(0xFFFF) + dword(0xFFFF) + std::string(16, '\0');
        std::string data = tag;
        data.resize((data.size() + 3) & ~size_t(3), '\0');
        return mark + dword(uint32_t(tag.size())) + dword(32) + dword(0x000AFFFF) + dword(0x0001FFFF) +
               std::string(16, '\0') + data;
    }

    static std::string LibFolder() { return TESSALY_LIB_DIR; }
    static std::string SubstituteLibrary() { return LibFolder() + "/loader_subst/libloadertest.so"; }
};

template <typename Fn>
Fn Proc(HMODULE module, const char *name)
{
    return ProcAs<Fn>(GetProcAddressA(module, name));
}

inline std::u16string ModuleFileName(HMODULE module)
{
    WCHAR buffer[MAX_PATH];
    DWORD n = GetModuleFileNameW(module, buffer, MAX_PATH);
    return std::u16string(buffer, n);
}
