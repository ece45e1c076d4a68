/*
 * Looks up eight shell entry points once and keeps them as plain function pointers in one shared
 * constant object; a pointer must be tested for null before a call goes through it.
 */
#include "core/media/ShellDrm.h"

#include "platform/loader.h"

namespace {

// The ordinal travels in the name argument itself: GetProcAddressW takes a value whose high word
// is zero as a number, not as the address of a string.
template <typename Fn>
Fn Bind(HMODULE module, UINT_PTR ordinal)
{
    return ProcAs<Fn>(GetProcAddressW(module, reinterpret_cast<LPCWSTR>(ordinal)));
}

}  // namespace

const ShellDrm &ShellDrm::Get()
{
    static const ShellDrm shell;
    return shell;
}

ShellDrm::ShellDrm()
{
    HMODULE module = LoadLibraryW(u"aygshell.dll");
    if (!module)
        return;
    isDrm = Bind<PFN_FileDrmIsDRM>(module, FILEDRM_ORDINAL_ISDRM);
    createFile = Bind<PFN_FileDrmCreateFile>(module, FILEDRM_ORDINAL_CREATEFILE);
    createForwardable = Bind<PFN_FileDrmCreateForwardableContent>(module, FILEDRM_ORDINAL_CREATEFORWARDABLE);
    handleError = Bind<PFN_FileDrmHandleError>(module, FILEDRM_ORDINAL_HANDLEERROR);
    verifyRights = Bind<PFN_FileDrmVerifyRights>(module, FILEDRM_ORDINAL_VERIFYRIGHTS);
    commitRights = Bind<PFN_FileDrmCommitRights>(module, FILEDRM_ORDINAL_COMMITRIGHTS);
    storeContent = Bind<PFN_FileDrmStoreContent>(module, FILEDRM_ORDINAL_STORECONTENT);
    showLicenseInfo = Bind<PFN_FileDrmShowLicenseInfo>(module, FILEDRM_ORDINAL_SHOWLICENSEINFO);
}
