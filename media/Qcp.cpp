#include "media/Qcp.h"

#include <string>

#include "platform/crt.h"
#include "platform/windows.h"

namespace {

// The reader library, loaded for one question and freed afterwards.
class HadrelModule {
public:
    HadrelModule() : m_module(LoadLibraryW(u"Hadrel.dll")) {}
    ~HadrelModule()
    {
        if (m_module)
            FreeLibrary(m_module);
    }
    HadrelModule(const HadrelModule &) = delete;
    HadrelModule &operator=(const HadrelModule &) = delete;

    template <typename Fn>
    Fn Get(const char *name) const
    {
        return m_module ? ProcAs<Fn>(GetProcAddressA(m_module, name)) : nullptr;
    }

private:
    HMODULE m_module;
};

// The path in the ANSI code page; false when a character has no byte there,
// since the stand-in character would name another file.
bool ToAnsi(LPCWSTR path, std::string *out)
{
    int size = WideCharToMultiByte(CP_ACP, 0, path, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 1)
        return false;
    out->assign(static_cast<size_t>(size), '\0');
    BOOL usedDefault = FALSE;
    if (WideCharToMultiByte(CP_ACP, 0, path, -1, out->data(), size, nullptr, &usedDefault) != size || usedDefault)
        return false;
    out->resize(static_cast<size_t>(size - 1));
    return true;
}

// The C runtime's stream calls the reader reads through, in its order.
const HADREL_FILE_OPS kCrtStreamOps = {Crt_fopen, Crt_fseek, Crt_fread, Crt_fclose, Crt_ftell};

int AskReader(const HadrelModule &module, const std::string &ansiPath)
{
    auto open = module.Get<HADREL_OPEN_FILE_PROC>("EmQcpOpenFile");
    auto details = module.Get<HADREL_GET_MEDIA_DETAILS_PROC>("EmQcpGetMediaDetails");
    auto close = module.Get<HADREL_CLOSE_FILE_PROC>("EmQcpCloseFile");
    if (!open || !details || !close)
        return HADREL_CODEC_QCELP;
    HADREL_HANDLE handle = nullptr;
    int result = open(&handle, ansiPath.c_str(), &kCrtStreamOps);
    HADREL_MEDIA_DETAILS media{};
    if (result == 0)
        result = details(handle, &media);
    if (handle)
        close(handle);
    return result == 0 ? static_cast<int>(media.codec) : HADREL_CODEC_QCELP;
}

}  // namespace

int Qcp_GetCodec(LPCWSTR path)
{
    std::string ansiPath;
    if (!path || !ToAnsi(path, &ansiPath))
        return HADREL_CODEC_QCELP;
    HadrelModule module;
    return AskReader(module, ansiPath);
}
