// Placeholder until the navigation bar and input panel land.
#include "platform/shell.h"
#include "shell/ShellUi.h"

namespace plat::shellui {
void Touch() {}
void ToggleInputPanel() {}
// Appends nothing, so a dialog is described without a title-bar button, which agrees with
// PressTitleButton finding none to press.
void DescribeTitleButton(HWND, std::vector<plat::wm::ModalButton> *) {}
bool PressTitleButton(HWND, int) { return false; }
}  // namespace plat::shellui

// Like the calls below, returns FALSE without reading or writing its arguments, so a structure
// passed in stays as it was.
extern "C" PLATFORM_API BOOL SHInitDialog(SHINITDLGINFO *) { return FALSE; }
extern "C" PLATFORM_API BOOL SHDoneButton(HWND, DWORD) { return FALSE; }
extern "C" PLATFORM_API BOOL SHFullScreen(HWND, DWORD) { return FALSE; }
extern "C" PLATFORM_API BOOL SHSipInfo(UINT, UINT, void *, UINT) { return FALSE; }
extern "C" PLATFORM_API BOOL SHSipPreference(HWND, SIPSTATE) { return FALSE; }
extern "C" PLATFORM_API BOOL SipGetInfo(SIPINFO *) { return FALSE; }
extern "C" PLATFORM_API BOOL SipShowIM(DWORD) { return FALSE; }
