// The wallpaper dialog: a picture made the home screen's background. The
// user frames the part the screen will show in the preview (CImageBlendView)
// and sets a transparency from 0 to 100 %; confirming writes a cropped and
// faded copy for each orientation into "\Windows\" under the names the home
// screen reads, and tells every program that the background changed. One
// dialog runs at a time: its edit box's procedure is process-wide.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/media/MediaTypes.h"
#include "core/text/CString.h"

class CImageBlendView;

// The home screen's two sizes: a the current orientation's, b the other's.
void Wallpaper_GetTargets(int screenClass, BOOL portrait, SIZE *a, SIZE *b);
// The preview's and the files' level of a transparency 0..100: 255 shows
// the picture as it is, 0 white.
int Wallpaper_LevelOf(int transparency);
// A transparency as the box's text gives it: 0..100, anything else 100.
int Wallpaper_ParseTransparency(LPCWSTR text);
// Where the up-down's step from position goes: the next multiple of 5 up,
// or five below the next lower multiple of 5 down.
int Wallpaper_SpinTarget(int position, int delta);
// The edit box's Up and Down keys: to the next multiple of 5 either way,
// held to 0..100.
int Wallpaper_StepUp(int value);
int Wallpaper_StepDown(int value);

// The part of a picture scaled to cover a target that one file keeps: whole
// (count 0), or the rows or columns first .. first + count - 1.
struct WALLPAPER_BAND {
    BOOL rows;
    int first;
    int count;
};
// The current orientation's band of a picture of size for target, from the
// preview's visible corner (x for columns, y for rows), held inside it.
WALLPAPER_BAND Wallpaper_BandA(SIZE size, SIZE target, POINT corner);
// The other orientation's band: a band along the same axis starts where
// a's does, carried by the two scale factors; otherwise at 0.
WALLPAPER_BAND Wallpaper_BandB(SIZE size, SIZE target, const WALLPAPER_BAND &a, double factorA, double factorB);

// Runs the dialog modally on template 1447 of the resolution library, then
// deletes it: 1, whatever the dialog did; 0 for a null parent, no memory or
// while another wallpaper dialog runs.
int WallpaperDlg_Show(HWND parent, const CString &path, MEDIA_TYPE type);

class CWallpaperDlg : public CBaseDialog {
public:
    CWallpaperDlg(const CString &path, MEDIA_TYPE type);
    // Detaches from the form; the preview goes.
    ~CWallpaperDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // The transparency box's changes reach the preview's level.
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;
    // The header: its title over a line.
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;
    // Saves; 1 after a save, IDCANCEL after a failed one, which says so.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    // UDN_DELTAPOS of the up-down: it steps in fives.
    LRESULT OnSpinDelta(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);

    // The box's transparency: 0..100, anything else 100.
    int GetTransparency();
    // Writes both files, replacing the old background only once both are
    // written; TRUE on success.
    BOOL SaveWallpaper();

    // The box's procedure while the dialog runs: Up and Down step the
    // transparency.
    static LRESULT EditProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    CString m_strPath;
    MEDIA_TYPE m_dwType;
    std::unique_ptr<CImageBlendView> m_pPreview;
    int m_nLevel = 255;
    HWND m_hSpin = nullptr;
    RECT m_rcHeader{};
    RECT m_rcPreview{};
    // The value the keys step from: the box's.
    int m_nSpinValue = 0;
    SIZE m_szTargetA{};
    SIZE m_szTargetB{};
    // The hint, the box's label, the box and the up-down as laid out at
    // start, in client coordinates.
    RECT m_rcHint{};
    RECT m_rcLabel{};
    RECT m_rcEdit{};
    RECT m_rcSpin{};
    SIZE m_szPicture{};
    BOOL m_bShrunk = FALSE;
    BOOL m_bRelayoutPending = FALSE;
    // The dialog's height in this orientation before the input panel
    // shortened it.
    int m_nFullHeight = 0;

protected:
    static const MSGMAP s_messageMap;

private:
    void Layout();
    // A scroll bar when the hint no longer fits the client area.
    void UpdateScrollRange();
    BOOL CreateTransparencyControl();
    // The preview over the preview area, which shrinks to the picture
    // shown; FALSE when it cannot be made.
    BOOL CreatePreview();
    // The box's label, the box, the hint and the up-down at their places.
    void RestoreControls();
    // The dialog laid out again; it ends when the preview cannot be made.
    void Relayout();
    void StepUp();
    void StepDown();
    void SetSpin(int value);
    HWND Edit();
};
