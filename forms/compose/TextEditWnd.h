// CTextEditWnd: a small full-screen window holding one multi-line edit, in
// which the quick-text list creates and changes its texts. The owner creates
// it over itself, hands it a text and a cookie, and on WM_MMS_TEXT_EDIT_DONE
// takes the text back and deletes the window.
#pragma once

#include <memory>

#include "forms/toolkit/FrameworkExt.h"
#include "platform/windows.h"

class CMenuBar;

// The text edit window to its owner, sent, once the user confirmed.
#define WM_MMS_TEXT_EDIT_DONE 1934

class CTextEditWnd : public CRotatableWnd {
public:
    CTextEditWnd();
    ~CTextEditWnd() override;

    const MSGMAP *GetMessageMap() const override;
    // The title bar's OK, the window's place below the title and the strip,
    // and an empty soft-key bar.
    BOOL OnCreate() override;
    // The input panel moved: the edit is fitted above it.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    // Makes the edit on first use and puts text (null for none) into it with
    // the caret at its end; keeps the cookie. The input panel request's
    // result.
    BOOL Edit(LPCWSTR text, DWORD cookie);
    // The edit's text, at most the character limit, in a buffer the window
    // keeps until the next call; null when the edit is empty or missing. The
    // cookie is handed back once either way.
    LPCWSTR TakeText(DWORD *cookie);

    LRESULT OnDone(WPARAM wParam, LPARAM lParam);
    LRESULT OnOrientation(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);

    // The window told when the user confirmed.
    HWND m_hOwner = nullptr;
    std::unique_ptr<CMenuBar> m_pMenuBar;
    std::unique_ptr<WCHAR[]> m_textBuffer;
    DWORD m_cookie = 0;
    HWND m_hEdit = nullptr;
    HWND m_hSipPref = nullptr;
    DWORD m_charLimit;

protected:
    static const MSGMAP s_messageMap;

private:
    void PlaceWindow();
    BOOL CreateMenuBar();
};
