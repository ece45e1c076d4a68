// The properties dialogs of one file: a sound's (CFilePropsDlg), any other
// object's (CObjectPropsDlg), a video's or drawing's (CMediaPropsDlg) and a
// picture's (CImagePropsDlg, ImagePropsDlg.h). They are one family, built on
// CPropsDlg: the name, size and date fields, a header on a band of the button
// face, the bold field font, the platform's rights view of a protected file
// and the close request that closes that view first. A PROPS_FAMILY record
// says what each member keeps where; the rest is each member's own.
#pragma once

#include <memory>

#include "core/media/MediaTypes.h"
#include "core/text/CString.h"
#include "forms/toolkit/FrameworkExt.h"

class CMenuBar;

struct PROPS_FAMILY {
    // The shell's dialog set-up flags.
    DWORD initFlags;
    UINT headerId;
    UINT bandId;
    // The controls that get the bold field font.
    const int *fontIds;
    int fontCount;
    UINT nameId;
    UINT sizeId;
    UINT dateId;
    // The close request closes the rights view and lets go of the brush, the
    // bar and the font before the window goes.
    BOOL closesRightsView;
};

class CPropsDlg : public CWhiteDialog {
public:
    explicit CPropsDlg(const PROPS_FAMILY &family);
    // Detaches from the form; the brush, the bar and the font go.
    ~CPropsDlg() override;

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnCloseRequest(WPARAM wParam, LPARAM lParam) override;

    // The header and the band on the button face; 0, the default colours,
    // for the other controls.
    LRESULT OnCtlColorStatic(WPARAM wParam, LPARAM lParam);
    // The platform's rights view of the file, owned by the dialog; 1.
    LRESULT OnShowRights(WPARAM wParam, LPARAM lParam);
    // Ends the dialog with the close command, which the caller may read.
    LRESULT OnCloseCommand(WPARAM wParam, LPARAM lParam);

    const PROPS_FAMILY &m_family;
    CString m_strPath;
    HBRUSH m_hBackBrush = nullptr;
    // The empty or details bar; a protected file's rights bar is the shell's.
    std::unique_ptr<CMenuBar> m_pMenuBar;
    HFONT m_hFieldFont = nullptr;
    // Where the header goes in each layout, in client coordinates.
    POINT m_ptHeader{};

protected:
    // Attaches to the form and makes the dialog full-screen with the
    // family's flags.
    void BeginInit();
    // A protected file gets the shell's bar of drmMenu, any other one a bar
    // of plainMenu (0: an empty bar). FALSE when the protected file's bar
    // could not be made.
    BOOL CreateSoftKeys(UINT drmMenu, UINT plainMenu);
    void SetFieldFont();
    // The text after the path's last backslash; empty when it has none.
    void ShowName();
    // FALSE when the file is not there.
    BOOL FindFile(WIN32_FIND_DATAW *found) const;
    void ShowSize(DWORD bytes);
    // The last write time, in local time, as a short date.
    void ShowDate(const FILETIME &written);
    // The button-face brush, and the header's place for the layouts: its
    // screen position less the navigation bar above the dialog.
    void PrepareHeader();
    // The dialog between the navigation bar and the soft-key bar.
    void PlaceBetweenBars();
    // The header at its place and the band at the top-left corner, both
    // across the dialog's width.
    void StretchHeader();
    // Closes the platform's rights view this dialog owns, when it is open.
    void CloseRightsView();
    void ReleaseResources();

    static const MSGMAP s_messageMap;
};

// A sound's properties, with its play length.
class CFilePropsDlg : public CPropsDlg {
public:
    CFilePropsDlg();

    // The dialog of template 213 of module, owned by owner; -1 for a null or
    // empty path or no memory, else the dialog's result.
    static int Show(LPCWSTR path, HMODULE module, HWND owner);

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // Between the bars, the header stretched.
    void Layout();
    // The length the audio engine measures, the DRM request kept as it was.
    void ShowLength();

protected:
    static const MSGMAP s_messageMap;
};

// The name, size and date of any other object.
class CObjectPropsDlg : public CPropsDlg {
public:
    CObjectPropsDlg();

    // The dialog of template 338 of module; size is the size shown, 0 for
    // the file's own. 2 for a null or empty path or no memory, else the
    // dialog's result.
    static int Show(LPCWSTR path, HMODULE module, HWND owner, DWORD size);

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // Between the bars, the header stretched, an empty bar made again.
    void Layout();

    DWORD m_dwSize = 0;

protected:
    static const MSGMAP s_messageMap;
};

// The number of controls of the media dialog's body.
#define MEDIA_PROPS_BODY_COUNT 12

// A video's or drawing's properties: its body scrolls when the input panel
// leaves it too little room, and follows the turns of the screen at the
// next activation.
class CMediaPropsDlg : public CPropsDlg {
public:
    explicit CMediaPropsDlg(MEDIA_TYPE type);

    // The dialog of template 333 for a drawing, else 220, of the string
    // module; 0 for a null or empty path, no owner or no memory, else the
    // dialog's result.
    static int Show(LPCWSTR path, HWND owner, MEDIA_TYPE type);

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);

    // Shortens the dialog above the input panel or gives it back its
    // height; TRUE when it moved.
    BOOL FitAboveSip();
    // A scroll bar over the body when the size field no longer fits.
    void UpdateScrollBar();
    // The body back where the template put it.
    void RestoreControls();

    MEDIA_TYPE m_dwType;
    RECT m_rcBody[MEDIA_PROPS_BODY_COUNT]{};
    BOOL m_bShrunk = FALSE;
    // Set by a turn; each later activation lays the body out again.
    BOOL m_bRelayoutPending = FALSE;

protected:
    static const MSGMAP s_messageMap;

private:
    BOOL IsDrawing() const { return m_dwType == MEDIA_TYPE_SVG; }
    // The size, dimensions and length the drawing player or the video
    // engine reads.
    void ShowMediaInfo();
    void FollowInputPanel();
};

// Seconds shown for a play length in ms above 0: at least 1, else the
// nearest whole second, a half counting up.
int Props_LengthSeconds(int ms);
// "<seconds> <unit>" for a length above 0; the text of string `none`
// otherwise.
CString Props_LengthText(int ms, UINT none);
