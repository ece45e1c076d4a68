// The fake writes the core's strings of Corvane's global object, so its
// strings share Corvane's empty block: an empty string of either library is
// then the same to both.
#include "core/text/CString.h"

WCHAR *CString_EmptyChars()
{
    return *GetAddress1();
}
