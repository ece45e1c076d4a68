// The process's soft-key bars as the key road sees them: which window each
// serves, how many keys it has and the keys it overrides. Safe to call with
// the window manager's lock held: nothing here calls a window function.
#pragma once

#include <vector>

#include "platform/shell.h"

namespace plat::softkeys {

void RecordBar(HWND bar, HWND parent, size_t keys);
void ForgetBar(HWND bar);
// The bars made for the window, oldest first, live or not.
std::vector<HWND> BarsServing(HWND parent);
// Every bar made in this process, live or not.
std::vector<HWND> AllBars();
// Whether the bar was made for some window (a bar serving a property page
// is not its owner's).
bool IsRecordedBar(HWND bar);

// SHCMBM_OVERRIDEKEY's SHMBOF_ bits: the mask's bits take the values'.
void SetOverride(HWND bar, UINT vk, DWORD mask, DWORD values);
DWORD OverrideOf(HWND bar, UINT vk);

// Whether the bar takes this stroke of the key before the focus: an
// overridden key, and the soft key of a key it has.
bool TakesKey(HWND bar, UINT vk, bool down);
// The key VK_TSOFT1 (the left) or VK_TSOFT2 (the right) taps among `keys`,
// -1 for none.
int SoftKeyIndex(UINT vk, size_t keys);

}  // namespace plat::softkeys
