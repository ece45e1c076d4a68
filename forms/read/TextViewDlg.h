// CTextViewDlg: one piece of text full screen: a string, a UTF-16 text file
// (a text part of a message), a list of phone numbers, or an HTML or XML
// file in the HTML view. Links of plain text and of a page lead to the same
// commands as the message text dialog's.
#pragma once

#include <memory>

#include "core/text/CString.h"
#include "forms/read/LinkTextDlg.h"

class CTextXMLViewWnd;

// Shows textOrPath modally over parent: with html the path of an HTML or XML
// file; else with readFile the path of a UTF-16 file; else the text itself,
// with numberList a ';'-list of phone numbers shown one per line. viewOption
// 1 shows no emoticons. 0 for a null or empty text, without a form window,
// without memory, or when the file cannot be read (the person is told);
// else the dialog's result.
int TextViewDlg_Show(HWND parent, LPCWSTR textOrPath, int readFile, int numberList, int viewOption, int html);

class CTextViewDlg : public CLinkTextDlg {
public:
    CTextViewDlg();
    ~CTextViewDlg() override;

    const MSGMAP *GetMessageMap() const override;
    // A turn of the screen moves the area and the views over the new client
    // area.
    LRESULT OnSettingChange(WPARAM wParam, LPARAM lParam) override;

    // The text of a UTF-16 file after its first two bytes (the byte-order
    // mark), up to its end or an earlier zero character; a trailing odd byte
    // is no character. FALSE, the text left as it was, when the file cannot
    // be opened or read.
    BOOL ReadUnicodeFile(LPCWSTR path);

    LRESULT OnInitDialog(WPARAM wParam, LPARAM lParam);
    // The HTML view's link notices: a tap opens the link as received
    // content, a held pen shows the link's menu.
    LRESULT OnHtmlNotify(WPARAM wParam, LPARAM lParam);
    // The page's folder, for the links that name its files.
    LRESULT OnHtmlFolder(WPARAM wParam, LPARAM lParam);

    // The text shown, or the HTML file's path.
    CString m_strText;
    int m_nViewOption = 0;
    BOOL m_bNumberList = FALSE;
    BOOL m_bHtml = FALSE;
    std::unique_ptr<CTextXMLViewWnd> m_pHtmlView;
    CString m_strBaseFolder;

protected:
    LPCWSTR GetLinkFolder() const override { return m_strBaseFolder; }
    // The viewer acts on a link once: the next command needs a link again.
    void OnLinkUsed() override { m_strLink.Empty(); }
    void DeleteViews() override;
    HWND GetKeyView() const override;

    static const MSGMAP s_messageMap;

private:
    void ShowHtml();
    // The text view with the text or the list's numbers; FALSE when there
    // is no memory for it.
    BOOL ShowPlainText();
    // A tapped link of the page.
    void OnHotspot(const char *target);
    // The menu of a link of the page held at the point; FALSE when the pen
    // was on no link.
    BOOL ShowPageLinkMenu(LPCWSTR href, POINT point);
};
