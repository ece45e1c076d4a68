// The add-to-favourites dialog: saves a link of a received message as an
// Internet favourite of the browser. The person edits its name and address,
// picks a folder of the favourites folder and adds it; the dialog writes the
// shortcut file through a store of its own. A name that cannot name a file
// or a save that fails is told, and the dialog stays with what was typed.
#pragma once

#include <memory>

#include "core/framework/BaseDialog.h"
#include "core/text/CString.h"
#include "platform/windows.h"

class CFavorites;
class CMenuBar;

// Runs the dialog over parent for the address. TRUE when a favourite was
// written; FALSE for a null parent, an empty address, one longer than the
// browser keeps (said over parent), a store that cannot be read, or when
// nothing was added.
BOOL AddFavoriteDlg_Show(HWND parent, LPCWSTR url);

class CAddFavoriteDlg : public CBaseDialog {
public:
    CAddFavoriteDlg();
    ~CAddFavoriteDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // The title bar's OK adds, as the add button does.
    LRESULT OnOK(WPARAM wParam, LPARAM lParam) override;
    HBRUSH OnCtlColorBtn(HDC dc, HWND button) override;
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;
    BOOL OnDraw(HDC dc, PAINTSTRUCT *ps) override;

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // Checks the name, asks before replacing a favourite of that name and
    // writes the file; the dialog ends with 1 only when it was written.
    LRESULT OnAdd(WPARAM wParam, LPARAM lParam);
    LRESULT OnCancelButton(WPARAM wParam, LPARAM lParam);
    // Lines of 10 scaled pixels, pages of the client height, the thumb's
    // position; the controls and the title band move with it.
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivate(WPARAM wParam, LPARAM lParam);

    static constexpr int kPlaceCount = 8;

    CString m_strUrl;
    std::unique_ptr<CFavorites> m_pStore;
    HBRUSH m_hButtonBrush = nullptr;
    HFONT m_hButtonFont = nullptr;
    // The controls' places in the client area as laid out, in the order
    // add, cancel, name, address, their three labels and the folder list.
    RECT m_places[kPlaceCount]{};
    // The title band above the first label, and the band as recorded.
    RECT m_rcHeader{};
    RECT m_rcSavedHeader{};
    BOOL m_bRelayoutPending = FALSE;
    std::unique_ptr<CMenuBar> m_pMenuBar;
    BOOL m_bSipShrunk = FALSE;
    int m_nFullHeight = 0;

protected:
    static const MSGMAP s_messageMap;

private:
    void CreateMenuBar();
    // Across the screen's width: the labels, edits and list at the left
    // margin, the buttons centred in two.
    void LayoutForWidth();
    void RecordPlaces();
    void RestorePlaces();
    // Shows or hides the vertical scroll bar as the content fits the window;
    // on a relayout only the range is set again.
    void SetUpScrolling(BOOL relayout);
    BOOL FitAboveInputPanel();
    // The focus back on the name, while the dialog and its form are there.
    void FocusName();
    bool StillOpen() const;
    // Tells why a favourite could not be written.
    void ShowSaveFailure(DWORD error);
};
