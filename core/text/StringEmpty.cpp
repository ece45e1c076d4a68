#include "core/text/CString.h"

namespace {

// The shared empty block: built at compile time so that strings can be made
// by static tables while a library is still loading.
struct EmptyBlock {
    CSTRING_DATA header;
    WCHAR chars[2];
};
constinit EmptyBlock g_emptyBlock = {{-1, 0, 0}, {0, 0}};
static_assert(offsetof(EmptyBlock, chars) == sizeof(CSTRING_DATA));

constinit CSTRING_DATA *g_pEmptyData = &g_emptyBlock.header;
constinit WCHAR *g_pEmptyChars = g_emptyBlock.chars;

}  // namespace

WCHAR *CString_EmptyChars()
{
    return g_pEmptyChars;
}

extern "C" CSTRING_DATA **GetAddress()
{
    return &g_pEmptyData;
}

extern "C" WCHAR **GetAddress1()
{
    return &g_pEmptyChars;
}
