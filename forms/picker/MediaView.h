// One interface over the two ways the media picker shows a folder, the
// report list and the thumbnail grid, so that the picker creates, fills,
// moves, shows and asks either the same way. Each adapter owns its window.
#pragma once

#include "core/framework/BaseWnd.h"
#include "core/media/MediaTypes.h"
#include "platform/windows.h"

class CFileItem;
class CFileList;

// A size budget that sets no limit: the sound and file picks give it.
constexpr DWORD MEDIA_VIEW_NO_BUDGET = 0xFFFFFFFFu;

class CMediaView {
public:
    CMediaView() = default;
    CMediaView(const CMediaView &) = delete;
    CMediaView &operator=(const CMediaView &) = delete;
    // Deletes the window object, which destroys the window.
    virtual ~CMediaView() = default;

    // Makes the view window in the rectangle of parent; a window made
    // before goes first.
    virtual BOOL Create(HINSTANCE module, HWND parent, const RECT &rect) = 0;
    // Shows the file list (not owned) with the row at selection chosen;
    // type is the pick's media type word, whose kind chooses texts and
    // menus, and sizeBudget the bytes left in the message.
    virtual BOOL Fill(CFileList *files, int selection, MEDIA_TYPE type, DWORD sizeBudget) = 0;
    // The chosen item, or null.
    virtual CFileItem *GetCurrentItem() = 0;
    virtual void Move(const RECT &rect) = 0;
    // Null without a window.
    virtual HWND GetWindow() const = 0;
    virtual void Show(int command) = 0;
};

// What both adapters do alike: their window's handle and showing it.
class CMediaViewAdapter : public CMediaView {
public:
    HWND GetWindow() const override
    {
        const CBaseWnd *window = Window();
        return window ? window->GetHwnd() : nullptr;
    }
    void Show(int command) override
    {
        if (HWND window = GetWindow())
            ShowWindow(window, command);
    }

protected:
    // The adapter's window object, null before Create.
    virtual const CBaseWnd *Window() const = 0;
};
