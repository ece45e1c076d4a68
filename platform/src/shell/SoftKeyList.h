// A soft-key bar's keys as the toolbar messages address them: command keys
// by command, any key by index with TBIF_BYINDEX (0 is the left key).
#pragma once

#include <vector>

#include "platform/commctrl.h"
#include "shell/SoftKeyBar.h"

namespace plat::softkeys {

class SoftKeyList {
public:
    // One key per top-level item of the menu (none for null): a command
    // item a key of its command, a popup item a key that opens it.
    explicit SoftKeyList(HMENU menu);

    size_t Count() const { return m_keys.size(); }
    const std::vector<SoftKey> &Keys() const { return m_keys; }
    const SoftKey &operator[](size_t index) const { return m_keys[index]; }

    // TB_ENABLEBUTTON and TB_ISBUTTONENABLED.
    bool Enable(int command, bool enable);
    bool IsEnabled(int command) const;
    // TB_SETBUTTONINFOW; false for a wrong record or no such key.
    bool SetInfo(WPARAM id, const TBBUTTONINFOW *info);
    // TB_GETBUTTONINFOW but the width: the key's index, or -1.
    int GetInfo(WPARAM id, TBBUTTONINFOW *info) const;

private:
    int FindCommand(int command) const;
    int Find(WPARAM id, DWORD mask) const;

    std::vector<SoftKey> m_keys;
};

}  // namespace plat::softkeys
