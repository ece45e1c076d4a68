// Registered push clients, recorded in the device's registry so every
// process of the device sees them.

#include <optional>
#include <string>

#include "internal/Utf.h"
#include "platform/push.h"
#include "platform/registry.h"
#include "push/PushNames.h"

namespace plat::push {
namespace {

// The key of a client: the content type, then a space and the application id
// when it has one (neither may hold a space).
std::optional<std::u16string> ClientKey(LPCWSTR contentType, LPCWSTR applicationId)
{
    std::optional<std::string> type = PushName(contentType);
    std::optional<std::string> application = PushName(applicationId);
    if (!type || (applicationId && !application))
        return std::nullopt;
    // Appended piece by piece: gcc 12 at -O3 takes a literal put before a
    // temporary string for an overflowing copy.
    std::u16string key = PUSH_CLIENTS_KEY;
    key += u'\\';
    key += plat::FromUtf8(*type);
    if (application) {
        key += u' ';
        key += plat::FromUtf8(*application);
    }
    return key;
}

bool ValidPath(LPCWSTR path)
{
    if (!path || !*path)
        return false;
    size_t length = 0;
    for (const WCHAR *p = path; *p; ++p, ++length)
        if (*p < u' ' || length == MAX_PATH - 1)
            return false;
    return true;
}

LONG SetText(HKEY key, LPCWSTR name, LPCWSTR text)
{
    std::u16string value(text ? text : u"");
    return RegSetValueExW(key, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                          DWORD((value.size() + 1) * sizeof(WCHAR)));
}

}  // namespace
}  // namespace plat::push

using namespace plat::push;

extern "C" PLATFORM_API HRESULT PushRouter_RegisterClient(LPCWSTR contentType, LPCWSTR applicationId, LPCWSTR path)
{
    std::optional<std::u16string> keyPath = ClientKey(contentType, applicationId);
    if (!keyPath || !ValidPath(path))
        return E_INVALIDARG;
    HKEY key = nullptr;
    DWORD disposition = 0;
    LONG err = RegCreateKeyExW(HKEY_LOCAL_MACHINE, keyPath->c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                               &disposition);
    if (err != ERROR_SUCCESS)
        return HRESULT_FROM_WIN32(err);
    if (disposition == REG_OPENED_EXISTING_KEY)
        err = ERROR_ALREADY_EXISTS;
    if (err == ERROR_SUCCESS)
        err = SetText(key, u"ContentType", contentType);
    if (err == ERROR_SUCCESS)
        err = SetText(key, u"ApplicationId", applicationId);
    if (err == ERROR_SUCCESS)
        err = SetText(key, u"Path", path);
    RegCloseKey(key);
    return HRESULT_FROM_WIN32(err);
}

extern "C" PLATFORM_API HRESULT PushRouter_UnRegisterClient(LPCWSTR contentType, LPCWSTR applicationId)
{
    std::optional<std::u16string> keyPath = ClientKey(contentType, applicationId);
    if (!keyPath)
        return E_INVALIDARG;
    LONG err = RegDeleteKeyW(HKEY_LOCAL_MACHINE, keyPath->c_str());
    return HRESULT_FROM_WIN32(err);
}
