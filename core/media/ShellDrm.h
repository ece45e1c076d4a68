// The shell's file-DRM calls, bound by ordinal on first use. The shell module
// stays loaded for the life of the process; a call it lacks stays null.
#pragma once

#include "platform/windows.h"

class ShellDrm {
public:
    static const ShellDrm &Get();

    PFN_FileDrmIsDRM isDrm = nullptr;
    PFN_FileDrmCreateFile createFile = nullptr;
    PFN_FileDrmCreateForwardableContent createForwardable = nullptr;
    PFN_FileDrmHandleError handleError = nullptr;
    PFN_FileDrmVerifyRights verifyRights = nullptr;
    PFN_FileDrmCommitRights commitRights = nullptr;
    PFN_FileDrmStoreContent storeContent = nullptr;
    PFN_FileDrmShowLicenseInfo showLicenseInfo = nullptr;

private:
    ShellDrm();
};
