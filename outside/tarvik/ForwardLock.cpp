/*
 * Decides from two registry values whether forward-lock messages are unwrapped here, and takes the
 * content type and data out of such a message.
 */
#include "ForwardLock.h"

#include <string_view>

#include "Mm1Settings.h"
#include "RegistryKey.h"
#include "shell/DrmMessage.h"

namespace mm1 {

namespace {

constexpr WCHAR kUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";

DWORD Setting(LPCWSTR key, LPCWSTR name, DWORD fallback)
{
    RegistryKey open = RegistryKey::Open(HKEY_LOCAL_MACHINE, key);
    if (!open)
        return fallback;
    return open.ReadDword(name).value_or(fallback);
}

}  // namespace

bool UnwrapForwardLockWithoutAgent()
{
    // The fallbacks are 0 and 1, so with either value missing the answer is no and the message is
    // left wrapped.
    return Setting(kMm1Key, u"Enabledrmfl", 0) != 0 && Setting(kUiKey, u"IsSupportDrm", 1) == 0;
}

std::optional<ForwardLockedContent> UnwrapForwardLock(std::span<const uint8_t> message)
{
    plat::DrmMessage parsed;
    std::string_view bytes(reinterpret_cast<const char *>(message.data()), message.size());
    // A message that parses but carries rights or names no content type is refused too.
    if (!plat::ParseDrmMessage(bytes, &parsed) || parsed.hasRights || parsed.contentType.empty())
        return std::nullopt;
    return ForwardLockedContent{std::move(parsed.contentType), std::move(parsed.data)};
}

}  // namespace mm1
