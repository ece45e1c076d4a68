#include "shell/DrmAccess.h"

#include "platform/shell.h"
#include "shell/DrmFiles.h"

namespace plat {

HRESULT InspectDrmFile(LPCWSTR path, DrmFile *file)
{
    // A container gives its whole length in its first bytes: a file that does
    // not begin one of its own length is plain content, of any size, and is
    // read no further.
    std::string head;
    uint64_t size = 0;
    uint64_t declared = 0;
    HRESULT hr = ReadDrmFileHead(path, kDrmContainerHeadBytes, &head, &size);
    if (FAILED(hr))
        return hr;
    file->isContainer = false;
    if (!DrmContainerSize(head, &declared) || declared != size)
        return S_OK;
    hr = ReadDrmFile(path, &file->bytes);
    if (FAILED(hr))
        return hr;
    file->isContainer = ParseDrmContainer(file->bytes, &file->container);
    return S_OK;
}

bool IsDrmRightCode(DWORD right)
{
    switch (right) {
    case FDRRF_PLAY:
    case FDRRF_DISPLAY:
    case FDRRF_EXECUTE:
    case FDRRF_PRINT:
    case FDRRF_FORWARD:
        return true;
    default:
        return false;
    }
}

DrmUse DrmUseOf(DrmDatabase &db, const std::string &uri, DWORD right, bool consume)
{
    bool known = false;
    if (!db.IsKnown(uri, &known))
        return DrmUse::Failed;
    if (!known)
        return right == FDRRF_FORWARD ? DrmUse::Usable : DrmUse::NoRight;
    int64_t now = DrmNow();
    return consume ? db.Consume(uri, right, now) : db.Check(uri, right, now);
}

HRESULT DrmResultOf(DrmUse use)
{
    switch (use) {
    case DrmUse::Usable:
        return S_OK;
    case DrmUse::NoRight:
        return E_DRM_NO_RIGHTS;
    case DrmUse::UsedUp:
        return E_DRM_RIGHTS_USED_UP;
    case DrmUse::Failed:
        break;
    }
    return E_FAIL;
}

}  // namespace plat
