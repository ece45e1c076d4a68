// Provisioning documents through the configuration manager, with Halvex's
// provider loaded through COM from the scratch device's seeded registry.
// The change hook watches every committed write: one outside the MM1
// settings, more than two keys below them, or any at all from a refused
// document is a fault.
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/cfgmgr.h"
#include "platform/comref.h"
#include "platform/windows.h"

namespace {

constexpr CLSID kProvisionerClass = {0x713EB0FC, 0x30CF, 0x46B5, {0x90, 0x8A, 0x2C, 0x4A, 0x26, 0x57, 0x28, 0x2C}};
constexpr char16_t kAllowed[] = u"software\\velmora\\tessaly\\config\\mm1";

std::vector<std::u16string> g_writes;

void RecordWrite(HKEY root, LPCWSTR keyPath, LPCWSTR, void *)
{
    std::u16string path = keyPath ? keyPath : u"";
    if (root != HKEY_LOCAL_MACHINE)
        path = u"<another root>\\" + path;
    g_writes.push_back(path);
}

bool Allowed(const std::u16string &path)
{
    std::u16string folded = path;
    for (char16_t &c : folded) {
        if (c >= u'A' && c <= u'Z')
            c = char16_t(c - u'A' + u'a');
    }
    const std::u16string prefix = kAllowed;
    if (folded.compare(0, prefix.size(), prefix) != 0)
        return false;
    if (folded.size() == prefix.size())
        return true;
    if (folded[prefix.size()] != u'\\')
        return false;
    size_t levels = 0;
    for (size_t i = prefix.size(); i < folded.size(); ++i)
        levels += folded[i] == u'\\';
    return levels <= 2;
}

// Halvex stays loaded for the whole run, so its loading writes nothing
// while the hook watches.
void Prepare()
{
    static bool ready = false;
    if (ready)
        return;
    ready = true;
    CoInitializeEx(nullptr, COINIT_MULTITHREADED);
    static IConfigServiceProvider *kept = nullptr;
    if (FAILED(CoCreateInstance(kProvisionerClass, nullptr, CLSCTX_INPROC_SERVER, IID_IConfigServiceProvider,
                                reinterpret_cast<void **>(&kept))))
        std::abort();
    Reg_SetChangeHook(RecordWrite, nullptr);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Prepare();
    std::u16string text;
    if (size > 0) {
        int n = MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char *>(data), int(size), nullptr, 0);
        text.resize(size_t(n > 0 ? n : 0));
        if (n > 0)
            MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char *>(data), int(size), text.data(), n);
    }
    // The document ends at its first NUL, as a caller's text does.
    text = std::u16string(text.c_str());
    g_writes.clear();
    LPWSTR answer = nullptr;
    HRESULT hr = DMProcessConfigXML(text.c_str(), CFGFLAG_PROCESS, &answer);
    LocalFree(answer);
    if (FAILED(hr) && !g_writes.empty())
        std::abort();
    for (const std::u16string &path : g_writes) {
        if (!Allowed(path))
            std::abort();
    }
    return 0;
}
