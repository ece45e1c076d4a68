// Placeholder until the soft-key bar lands.
#include "platform/shell.h"
#include "shell/ShellUi.h"

namespace plat::shellui {
void DescribeBarKeys(HWND, std::vector<plat::wm::ModalButton> *) {}
bool PressBarKey(HWND, int) { return false; }
}  // namespace plat::shellui

extern "C" PLATFORM_API BOOL SHCreateMenuBar(SHMENUBARINFO *) { return FALSE; }
