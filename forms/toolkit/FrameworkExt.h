// What the forms add to the window framework: dialogs with a template per
// orientation, white dialogs, windows and scrolled dialogs that lay
// themselves out again when the screen turns, the relayout of a live dialog
// from a template, and the screen's layout class and rotation.
#pragma once

#include "core/framework/BaseDialog.h"
#include "platform/windows.h"

// A modal dialog with a portrait and a landscape template: it opens with the
// one of the screen's orientation and, when the screen turns while it runs,
// re-places its controls from the other and fills the new screen. A template
// id of 0 is none; without both it never lays out again.
class CTwoTemplateDialog : public CBaseDialog {
public:
    int DoModal(HINSTANCE module, UINT portraitTemplate, UINT landscapeTemplate, HWND parent);
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    HINSTANCE m_hModule = nullptr;
    UINT m_nPortraitTemplate = 0;
    UINT m_nLandscapeTemplate = 0;
};

// A dialog whose buttons are painted on white.
class CWhiteDialog : public CBaseDialog {
public:
    // Makes the white brush when the dialog has none yet (a property page
    // runs without DoModal or Create making it).
    HBRUSH OnCtlColorBtn(HDC dc, HWND button) override;
};

// A window that lays itself out again when the screen turns.
class CRotatableWnd : public CBaseWnd {
public:
    CRotatableWnd();

    const MSGMAP *GetMessageMap() const override;

    // WM_SETTINGCHANGE: Relayout when the orientation really changed (the
    // orientation rule on m_bPortrait); 0.
    virtual LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam);
    // Places the children for the orientation in m_bPortrait; the base has
    // none to place.
    virtual LRESULT Relayout();

    // Whether the screen was portrait when last laid out.
    BOOL m_bPortrait;

protected:
    static const MSGMAP s_messageMap;
};

// A modeless child dialog taller than its place on the screen, scrolled
// vertically. The derived class places it and says how much of it shows.
class CScrollDialog : public CBaseDialog {
public:
    CScrollDialog(UINT portraitTemplate, UINT landscapeTemplate);

    const MSGMAP *GetMessageMap() const override;
    // When the screen turns: back to the top, the controls from the template
    // of the new orientation, placed again, the scroll range reset to that
    // template's content.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    // WM_INITDIALOG: keeps the full content's client rectangle, then places
    // the dialog; 0. An override calls this first, then ResetScrollRange.
    virtual LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // WM_VSCROLL: lines of 10 scaled, pages of the client height, the thumb's
    // final position; the thumb's tracking moves nothing. 0.
    virtual LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    // Moves the dialog to its place on the screen.
    virtual void PlaceWindow() = 0;
    // The height that shows, in pixels.
    virtual int GetPageHeight() = 0;

    // As CBaseDialog::Create, keeping the module for later relayouts. The
    // caller names the template of the current orientation.
    BOOL Create(HINSTANCE module, HWND parent, UINT templateId);

    UINT m_nPortraitTemplate;
    UINT m_nLandscapeTemplate;
    // The client rectangle as made from the template: the whole content.
    RECT m_rcContent{};
    HINSTANCE m_hModule = nullptr;

protected:
    // The vertical range 0 to the content's bottom, a page of GetPageHeight.
    void ResetScrollRange();

    static const MSGMAP s_messageMap;
};

// Re-places every control of a live dialog from another classic template of
// module, in dialog units of the dialog, and refreshes what a move does not
// keep: image statics' images, string titles, list and combo selections.
// An image static the template gives no size (a resource script's ICON
// statement) keeps the size of its image. The dialog takes the template's
// styles; its own place is the caller's.
// templateSize, when given, receives the template's own size in pixels of
// the dialog, once its header was read.
// 0 when the template is missing, runs past its resource (nothing from the
// cut on is moved), or has two or more controls with id 0xFFFF (which
// GetDlgItem cannot tell apart; they are still moved); else 1.
BOOL Ui_RelayoutDialogFromTemplate(HINSTANCE module, HWND dialog, UINT templateId, SIZE *templateSize = nullptr);
// SHInitDialog with {mask, dialog, flags}; the shell's result.
BOOL Ui_ShInitDialog(HWND dialog, DWORD mask, DWORD flags);

// The class of the screen's size, from its short side s and long side l:
// 0 for s = 240 and any screen not named below, 1 for 480 x 640, 2 for a
// square other than 320 x 320, 3 for 320 x 320, 4 for 176 x 220, 5 for
// 480 x 800.
int Ui_GetScreenLayoutClass();
// The display's rotation in quarter turns: 0, 1, 2 or 3 for 0, 90, 180 or
// 270 degrees; 0 when it cannot be read.
int Ui_GetDisplayRotation();
