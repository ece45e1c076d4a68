/*
 * Maps the folded names of system modules to tables of functions built into this library. A lookup
 * by key yields a module row, and that row leads to its export table, which pairs ordinals and
 * names with entry addresses. Some tables are defined here and others come from the inet, xmldom
 * and comms parts. Everything is constant data that lives as long as the library, so callers may
 * keep the pointers they get.
 */
#include "loader/PlatformModules.h"

#include <iterator>

#include "comms/CommsModules.h"
#include "inet/InetModule.h"
#include "platform/commctrl.h"
#include "platform/htmlview.h"
#include "pim/Module.h"
#include "platform/regnotify.h"
#include "platform/shell.h"
#include "xmldom/XmlModule.h"

namespace plat {

namespace {

// Turns a function of whatever signature into the untyped address the export rows hold. Fn is
// deduced from the argument, so one template serves every row; the signature is lost here, and
// whoever calls through the address must cast it back to the right type.
template <typename Fn>
void *Entry(Fn *fn)
{
    return reinterpret_cast<void *>(fn);
}

// Each row gives an ordinal, a name and an entry address. The row with a null name ends the table,
// so new rows go above it. A zero ordinal alone does not mark the end, since kCommCtrlExports has
// named rows with ordinal 0. The file-rights and registry-notification calls sit here beside the
// shell ones because one module, aygshell.dll, serves them all.
const MODULE_ORDINAL_EXPORT kShellOrdinals[] = {
    {FILEDRM_ORDINAL_ISDRM, "FileDrmIsDRM", Entry(&FileDrmIsDRM)},
    {FILEDRM_ORDINAL_CREATEFILE, "FileDrmCreateFile", Entry(&FileDrmCreateFile)},
    {FILEDRM_ORDINAL_CREATEFORWARDABLE, "FileDrmCreateForwardableContent", Entry(&FileDrmCreateForwardableContent)},
    {FILEDRM_ORDINAL_HANDLEERROR, "FileDrmHandleError", Entry(&FileDrmHandleError)},
    {FILEDRM_ORDINAL_VERIFYRIGHTS, "FileDrmVerifyRights", Entry(&FileDrmVerifyRights)},
    {FILEDRM_ORDINAL_COMMITRIGHTS, "FileDrmCommitRights", Entry(&FileDrmCommitRights)},
    {FILEDRM_ORDINAL_STORECONTENT, "FileDrmStoreContent", Entry(&FileDrmStoreContent)},
    {REGNOTIFY_ORDINAL_WINDOW, "RegistryNotifyWindow", Entry(&RegistryNotifyWindow)},
    {REGNOTIFY_ORDINAL_CLOSE, "RegistryCloseNotification", Entry(&RegistryCloseNotification)},
    {SHELL_ORDINAL_RECOGNIZEGESTURE, "SHRecognizeGesture", Entry(&SHRecognizeGesture)},
    {SHELL_ORDINAL_FINDMENUBAR, "SHFindMenuBar", Entry(&SHFindMenuBar)},
    {SHELL_ORDINAL_SETINPUTCONTEXT, "SHSetInputContext", Entry(&SHSetInputContext)},
    {SHELL_ORDINAL_GETUIMETRICS, "SHGetUIMetrics", Entry(&SHGetUIMetrics)},
    {SHELL_ORDINAL_LOADIMAGERESOURCE, "SHLoadImageResource", Entry(&SHLoadImageResource)},
    {SHELL_ORDINAL_CREATEMENUBAR, "SHCreateMenuBar", Entry(&SHCreateMenuBar)},
    {SHELL_ORDINAL_SIPINFO, "SHSipInfo", Entry(&SHSipInfo)},
    {SHELL_ORDINAL_SIPPREFERENCE, "SHSipPreference", Entry(&SHSipPreference)},
    {SHELL_ORDINAL_INITDIALOG, "SHInitDialog", Entry(&SHInitDialog)},
    {SHELL_ORDINAL_FULLSCREEN, "SHFullScreen", Entry(&SHFullScreen)},
    {SHELL_ORDINAL_DONEBUTTON, "SHDoneButton", Entry(&SHDoneButton)},
    {FILEDRM_ORDINAL_SHOWLICENSEINFO, "FileDrmShowLicenseInfo", Entry(&FileDrmShowLicenseInfo)},
    {SHELL_ORDINAL_CAMERACAPTURE, "SHCameraCapture", Entry(&SHCameraCapture)},
    {0, nullptr, nullptr},
};

// Calls of the core module that programs bind by ordinal; by name it serves
// every export of the platform.
const MODULE_ORDINAL_EXPORT kCoreOrdinals[] = {
    {COREDLL_ORDINAL_SHGETSPECIALFOLDERPATH, "SHGetSpecialFolderPathW", Entry(&SHGetSpecialFolderPathW)},
    {0, nullptr, nullptr},
};

// The contacts store's in-process server.
const MODULE_ORDINAL_EXPORT kPimStoreOrdinals[] = {
    {pim::kOrdinalGetClassObject, "DllGetClassObject", Entry(&pim::GetClassObject)},
    {pim::kOrdinalCanUnloadNow, "DllCanUnloadNow", Entry(&pim::CanUnloadNow)},
    {pim::kOrdinalFindMatchingContact, "FindMatchingContact", Entry(&FindMatchingContact)},
    {pim::kOrdinalChooseContact, "ChooseContact", Entry(&ChooseContact)},
    {0, nullptr, nullptr},
};

// The common controls, which programs bind by name, but for
// CommandBar_AddBitmap's ordinal.
const MODULE_ORDINAL_EXPORT kCommCtrlExports[] = {
    {0, "InitCommonControlsEx", Entry(&InitCommonControlsEx)},
    {0, "ImageList_Create", Entry(&ImageList_Create)},
    {0, "ImageList_Destroy", Entry(&ImageList_Destroy)},
    {0, "ImageList_Add", Entry(&ImageList_Add)},
    {0, "ImageList_AddMasked", Entry(&ImageList_AddMasked)},
    {0, "ImageList_ReplaceIcon", Entry(&ImageList_ReplaceIcon)},
    {0, "ImageList_GetImageCount", Entry(&ImageList_GetImageCount)},
    {0, "ImageList_GetIconSize", Entry(&ImageList_GetIconSize)},
    {0, "ImageList_Draw", Entry(&ImageList_Draw)},
    {COMMCTRL_ORDINAL_COMMANDBAR_ADDBITMAP, "CommandBar_AddBitmap", Entry(&CommandBar_AddBitmap)},
    {0, "CreateToolbarEx", Entry(&CreateToolbarEx)},
    {0, "CreateUpDownControl", Entry(&CreateUpDownControl)},
    {0, "PropertySheetW", Entry(&PropertySheetW)},
    {0, "CreatePropertySheetPageW", Entry(&CreatePropertySheetPageW)},
    {0, "DestroyPropertySheetPage", Entry(&DestroyPropertySheetPage)},
    {0, nullptr, nullptr},
};

// The HTML view.
const MODULE_ORDINAL_EXPORT kHtmlViewOrdinals[] = {
    {HTMLVIEW_ORDINAL_INITHTMLCONTROL, "InitHTMLControl", Entry(&InitHTMLControl)},
    {0, nullptr, nullptr},
};

// Names must be written folded and with their extension, because the lookup compares them exactly
// as they stand. Only coredll.dll sets the flag that opens every platform export by name; the
// other modules offer what their tables list.
const PlatformModule kPlatformModules[] = {
    {u"coredll.dll", true, kCoreOrdinals},
    {u"aygshell.dll", false, kShellOrdinals},
    {u"pimstore.dll", false, kPimStoreOrdinals},
    {u"wininet.dll", false, inet::kModuleExports},
    {u"msxml3.dll", false, xmldom::kModuleExports},
    {u"cellcore.dll", false, comms::kCellcoreExports},
    {u"ril.dll", false, comms::kRilExports},
    {u"commctrl.dll", false, kCommCtrlExports},
    {u"htmlview.dll", false, kHtmlViewOrdinals},
    {u"phone.dll", false, comms::kPhoneExports},
};

}  // namespace

// The key must already be folded, as ModuleName::Key returns it: "CoreDll" parses to "coredll.dll"
// and matches, while the raw text would not. Null means the name is not one of the built-in
// modules.
const PlatformModule *FindPlatformModule(std::u16string_view key)
{
    // The loop variable has to be a reference, because its address is returned and the loader's
    // table is keyed by that address. A copy would be gone after the return.
    for (const PlatformModule &module : kPlatformModules) {
        if (key == module.name)
            return &module;
    }
    return nullptr;
}

}  // namespace plat
