// String resources: RT_STRING blocks of 16 strings, block n + 1 holding ids
// 16n to 16n + 15, each string a WORD count and that many UTF-16 units.
#include <algorithm>

#include "internal/ByteReader.h"
#include "platform/kernel.h"
#include "resource/Resources.h"

namespace {

constexpr UINT kStringsPerBlock = 16;
constexpr UINT kLargestId = 0xFFFF;

// The text of string id; false when it is missing, empty or runs past its
// block, with the last error set.
bool FindText(HINSTANCE module, UINT id, plat::ByteReader *text)
{
    std::span<const BYTE> block;
    LPCWSTR blockName = MAKEINTRESOURCEW(id / kStringsPerBlock + 1);
    if (id > kLargestId || !plat::FindResourceBytes(module, RT_STRING, blockName, &block)) {
        // A module that is no module says so; any other miss is a missing string.
        if (id > kLargestId || GetLastError() != ERROR_INVALID_HANDLE)
            SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    plat::ByteReader in(block);
    for (UINT i = 0; i < id % kStringsPerBlock; ++i)
        in.Skip(size_t(in.Word()) * sizeof(WCHAR));
    WORD count = in.Word();
    *text = in.Sub(size_t(count) * sizeof(WCHAR));
    if (!text->Ok() || count == 0) {
        SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
        return false;
    }
    return true;
}

}  // namespace

extern "C" PLATFORM_API int LoadStringW(HINSTANCE module, UINT id, LPWSTR buffer, int size)
{
    if (!buffer || size <= 0) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return 0;
    }
    buffer[0] = 0;
    plat::ByteReader text;
    if (!FindText(module, id, &text))
        return 0;
    size_t count = std::min(text.Remaining() / sizeof(WCHAR), size_t(size) - 1);
    for (size_t i = 0; i < count; ++i)
        buffer[i] = char16_t(text.Word());
    buffer[count] = 0;
    return int(count);
}
