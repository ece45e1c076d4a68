// A file in the device's push spool as a writer leaves it, taken by the
// routers the transport and another push client open: read, parsed,
// matched and handed over (or thrown away), and the MMS body's kind asked
// of the protocol library as the transport asks it.
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "FuzzDevice.h"
#include "core/net/Mm1Library.h"
#include "platform/kernel.h"
#include "platform/push.h"

namespace {

namespace fs = std::filesystem;

struct Router {
    HPUSHROUTER handle = nullptr;
    HANDLE event = nullptr;

    Router(LPCWSTR contentType, LPCWSTR applicationId)
    {
        if (PushRouter_Open(contentType, applicationId, &handle, &event) != S_OK)
            handle = nullptr;
    }
};

std::string SpoolFolder()
{
    return FuzzDevice_Root() + "/push";
}

// Under a hidden name first, then renamed in, as the spool's writers do.
void Submit(const uint8_t *data, size_t size)
{
    static unsigned long long number = 0;
    char name[32];
    std::snprintf(name, sizeof name, "%012llu.push", ++number);
    const std::string hidden = SpoolFolder() + "/.incoming-" + name;
    std::ofstream(hidden, std::ios::binary).write(reinterpret_cast<const char *>(data), std::streamsize(size));
    std::error_code ec;
    fs::rename(hidden, SpoolFolder() + "/" + name, ec);
}

void TakeAll(const Router &router)
{
    if (!router.handle)
        return;
    PUSHMSG message{};
    message.cbSize = sizeof message;
    while (PushRouter_GetMessage(router.handle, &message) == S_OK) {
        Mm1_PushKind(message.pbBody, int(message.cbBody));
        PushRouter_FreeMessage(&message);
    }
}

// What no router took stays in the spool; it goes, so that every input
// meets an empty spool.
void EmptySpool()
{
    std::error_code ec;
    for (const fs::directory_entry &entry : fs::directory_iterator(SpoolFolder(), ec))
        fs::remove(entry.path(), ec);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static const Router mms(PUSH_MMS_CONTENT_TYPE, nullptr);
    static const Router serviceIndication(u"text/vnd.wap.si", u"x-wap-application:wml.ua");
    Submit(data, size);
    TakeAll(mms);
    TakeAll(serviceIndication);
    EmptySpool();
    return 0;
}
