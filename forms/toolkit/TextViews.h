// The slide player's text hosts: small child windows that own the real view
// of a slide's text and speak for it to the player. CTextHyperViewWnd holds
// a hypertext control for plain text with links and emoticons;
// CTextXMLViewWnd holds the platform's HTML view for an HTML or XML part
// shown from its file. Both forward keys, taps and notifications to their
// parent and move their view with themselves.
#pragma once

#include <memory>

#include "core/framework/BaseWnd.h"
#include "forms/toolkit/HyperTextCtrl.h"

#define TEXTHYPERVIEW_CLASS u"CTextHyperViewWnd"
#define TEXTXMLVIEW_CLASS u"CTextXMLViewWnd"

// What the player asks of either host. Where one host has nothing to do the
// base answers for it.
class CTextHostWnd : public CBaseWnd {
public:
    // reserved is ignored; bkColor is the hypertext view's background.
    virtual BOOL Create(HWND parent, const RECT *rect, int reserved, COLORREF bkColor) = 0;
    // The text (or the HTML host's file path) and how it is drawn.
    virtual BOOL SetContent(LPCWSTR text, COLORREF textColor, COLORREF bkColor, int pointSize) = 0;
    // Shows what SetContent gave.
    virtual BOOL Start() = 0;
    // Shown again when the slide comes back; only the HTML host acts on it.
    virtual BOOL StartAgain() { return FALSE; }
    virtual BOOL Clear() = 0;
    // fixedLayout non-zero: the text is not measured for the automatic
    // scroll (the player gave the text its room itself).
    virtual BOOL Move(const RECT *rect, int fixedLayout) = 0;
    virtual BOOL Measure(const CString &, int, int, int, HT_MEASURE *, HT_MEASURE *) { return TRUE; }
    virtual BOOL IsFinished() { return TRUE; }
    virtual BOOL HasFocusedLink() { return FALSE; }
    // Key release.
    virtual LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam) = 0;

    BOOL OnCreate() override { return TRUE; }
    BOOL OnDraw(HDC, PAINTSTRUCT *) override { return TRUE; }
    // Activation is the player's: the hosts take no part in it.
    LRESULT OnActivate(WPARAM, LPARAM) { return 0; }

protected:
    LRESULT SendToParent(UINT msg, WPARAM wParam, LPARAM lParam);
};

class CTextHyperViewWnd : public CTextHostWnd {
public:
    CTextHyperViewWnd() = default;
    ~CTextHyperViewWnd() override;

    // The host at (-1, -1), 1 x 1, and its hypertext control in the
    // rectangle with links, emoticons, managed bars and keys to the host.
    BOOL Create(HWND parent, const RECT *rect, int reserved, COLORREF bkColor) override;
    // Kept only with a control and a non-empty text.
    BOOL SetContent(LPCWSTR text, COLORREF textColor, COLORREF bkColor, int pointSize) override;
    // The font and colours, then the text goes to the control.
    BOOL Apply();
    BOOL Start() override { return Apply(); }
    BOOL ClearText();
    BOOL Clear() override { return ClearText(); }
    BOOL Move(const RECT *rect, int fixedLayout) override;
    // MeasureText at the point size in the content's colours; 0 without a
    // control.
    BOOL Measure(const CString &text, int pointSize, int width, int width2, HT_MEASURE *out,
                 HT_MEASURE *out2) override;
    BOOL IsAutoScrollDone();
    BOOL IsFinished() override { return IsAutoScrollDone(); }
    BOOL HasFocusedLink() override;
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam) override;

    CHyperTextCtrl *GetControl() const { return m_pControl.get(); }
    const CString &GetText() const { return m_strText; }

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnLink(WPARAM wParam, LPARAM lParam);
    LRESULT OnLinkFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnActivateLink(WPARAM wParam, LPARAM lParam);
    LRESULT OnClick(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);

protected:
    static const MSGMAP s_messageMap;

private:
    std::unique_ptr<CHyperTextCtrl> m_pControl;
    CString m_strText;
    COLORREF m_textColor = 0;
    COLORREF m_bkColor = 0xFFFFFF;
    int m_pointSize = 12;
};

class CTextXMLViewWnd : public CTextHostWnd {
public:
    CTextXMLViewWnd() = default;
    ~CTextXMLViewWnd() override;

    // The host and the HTML view in the rectangle, the view's page window
    // subclassed so that its arrow keys and taps reach the host first. The
    // last two arguments are ignored.
    BOOL Create(HWND parent, const RECT *rect, int reserved, COLORREF bkColor) override;
    BOOL Create(HWND parent, const RECT *rect) { return Create(parent, rect, 0, 0); }
    // The page's folder and its "file://" URL; nothing for an empty path.
    // The other arguments are ignored.
    BOOL SetContent(LPCWSTR path, COLORREF textColor, COLORREF bkColor, int pointSize) override;
    BOOL SetContent(LPCWSTR path) { return SetContent(path, 0, 0, 0); }
    // Navigates to the URL unless it is empty or already shown, then tells
    // the parent the page's folder (WM_MMS_HTMLVIEW_NAVIGATED).
    BOOL Navigate();
    BOOL Start() override { return Navigate(); }
    BOOL StartAgain() override { return Navigate(); }
    BOOL Clear() override;
    // 0 when a coordinate is negative; the case argument is ignored.
    BOOL Move(const RECT *rect, int layoutCase) override;
    BOOL Move(const RECT *rect) { return Move(rect, 0); }
    LRESULT OnKeyUp(WPARAM wParam, LPARAM lParam) override;
    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override;

    // The page window's procedure: arrow keys and taps go to the host first,
    // the view's link notifications stop here.
    static LRESULT HtmlChildProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam);

    HWND GetHtmlWindow() const { return m_hHtml; }
    const CString &GetFolder() const { return m_strFolder; }
    const CString &GetUrl() const { return m_strUrl; }

    const MSGMAP *GetMessageMap() const override;
    LRESULT OnNotify(WPARAM wParam, LPARAM lParam);
    LRESULT OnSetFocus(WPARAM wParam, LPARAM lParam);
    LRESULT OnKeyDown(WPARAM wParam, LPARAM lParam);
    LRESULT OnVScroll(WPARAM wParam, LPARAM lParam);
    LRESULT OnLButtonDown(WPARAM wParam, LPARAM lParam);

protected:
    static const MSGMAP s_messageMap;

private:
    LRESULT ForwardKey(UINT msg, WPARAM wParam, LPARAM lParam);

    HWND m_hHtml = nullptr;
    HMODULE m_hHtmlLib = nullptr;
    CString m_strFolder;
    CString m_strUrl;
    CString m_strShownUrl;
};
