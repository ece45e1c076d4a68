// Resource tests run on a fresh device with no module path, so module names
// resolve to the images the build wrote beside libplatform.so.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <span>
#include <string>

#include "platform/windows.h"
#include "resources/tessaly_res.h"
#include "support/TestDevice.h"

class ResourceTest : public DeviceTest {
protected:
    void SetUp() override { unsetenv("TESSALY_MODULE_PATH"); }
    void TearDown() override { unsetenv("TESSALY_MODULE_PATH"); }

    static void UseModulePath(const std::string &folder) { setenv("TESSALY_MODULE_PATH", folder.c_str(), 1); }

    // A fresh host folder inside the device root (outside its file system).
    std::string Folder(const std::string &name) const
    {
        std::string folder = device.Root() + "/" + name;
        std::filesystem::create_directories(folder);
        return folder;
    }
};

// A module loaded as a data file, freed at the end of the scope.
class DataFile {
public:
    explicit DataFile(LPCWSTR name) : m_module(LoadLibraryExW(name, nullptr, LOAD_LIBRARY_AS_DATAFILE)) {}
    ~DataFile()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    DataFile(const DataFile &) = delete;
    DataFile &operator=(const DataFile &) = delete;

    HMODULE Get() const { return m_module; }

private:
    HMODULE m_module;
};

inline std::string ReadHostFile(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

inline std::string LibImage(const std::string &file)
{
    return ReadHostFile(std::string(TESSALY_LIB_DIR) + "/" + file);
}

inline std::string ArtFile(const std::string &file)
{
    return ReadHostFile(std::string(TESSALY_SOURCE_DIR) + "/resources/art/" + file);
}

// A resource's bytes through the public calls; "<missing>" when not found.
inline std::string ResourceData(HMODULE module, LPCWSTR name, LPCWSTR type)
{
    HRSRC resource = FindResourceW(module, name, type);
    if (!resource)
        return "<missing>";
    const char *data = static_cast<const char *>(LockResource(LoadResource(module, resource)));
    return data ? std::string(data, SizeofResource(module, resource)) : "<unloadable>";
}

inline std::u16string LoadText(HMODULE module, UINT id)
{
    WCHAR buffer[512];
    int count = LoadStringW(module, id, buffer, 512);
    return std::u16string(buffer, size_t(count));
}

// Little-endian fields of a byte string, as the images hold them.
inline DWORD FieldAt(const std::string &bytes, size_t offset, size_t size)
{
    DWORD value = 0;
    for (size_t i = 0; i < size; ++i)
        value |= DWORD(BYTE(bytes.at(offset + i))) << (8 * i);
    return value;
}
