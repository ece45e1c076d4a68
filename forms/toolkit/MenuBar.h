// The soft-key bar of a form's window or dialog: made by the shell from a
// menu resource, with an optional strip of button images, and the few
// toolbar messages its owner sends it. Every call but Create is harmless on
// a bar that was never made or is already gone.
#pragma once

#include "platform/windows.h"

class CMenuBar {
public:
    CMenuBar() = default;
    // Destroys the bar.
    virtual ~CMenuBar();
    CMenuBar(const CMenuBar &) = delete;
    CMenuBar &operator=(const CMenuBar &) = delete;

    // The bar of menu menuId of menuModule on owner, or an empty bar for id 0;
    // with bitmapId, the strip of bitmapCount 16 x 16 images from
    // bitmapModule, else from the resource module's resolution library.
    // FALSE when the bar could not be made, and when only its strip failed
    // (the bar then stays).
    BOOL Create(HINSTANCE menuModule, HWND owner, UINT menuId, HINSTANCE bitmapModule, BOOL hideInputPanelButton,
                UINT bitmapId, int bitmapCount);
    LRESULT EnableButton(UINT command, BOOL enable);
    BOOL IsButtonEnabled(UINT command);
    // Nothing is sent for a null text.
    LRESULT SetButtonText(UINT command, LPCWSTR text);
    BOOL Show(int showCommand);
    // TRUE for a made bar that is not as wide as the screen: a turn of the
    // screen leaves the bar at its old width until it is made again.
    BOOL MissesScreenWidth() const;

    HWND m_hMenuBar = nullptr;
    HWND m_hParent = nullptr;

private:
    BOOL IsBar() const;
    BOOL AddBitmap(HINSTANCE bitmapModule, UINT bitmapId, int bitmapCount);
};
