// The read form the messaging host gets for a stored message. Its hidden
// frame takes the message, marks it opened (asking the transport for its
// read report), runs the viewer of its kind modally (the read view for a
// message or voice mail, the notification dialog for a notification, the
// report view for a delivery or read report) and then tells the host the
// item has been dealt with, so the host closes the form again. It keeps what it was given for
// those who look at it.
#pragma once

#include "core/framework/BaseWnd.h"
#include "forms/toolkit/FormObject.h"
#include "platform/mapi.h"
#include "platform/windows.h"

class CMMSMessage;

// Posted by the frame to itself once it has a message, so that the host
// gets control back before the message is dealt with.
#define WM_MMS_READFRAME_LOAD 1962

// The frame remembers at most this many dialogs open over it; a further one
// is not closed with the form.
#define READ_FRAME_MAX_DIALOGS 100

constexpr LPCWSTR READ_FRAME_CLASS = u"Ppc_WndCls_ReadFrame";
constexpr LPCWSTR READ_FRAME_TITLE = u"ReadFrame";

// The read form's hidden window: it lives as long as the form shows a
// message and is the current form window meanwhile.
class CReadFrame : public CBaseWnd {
public:
    CReadFrame() = default;
    ~CReadFrame() override;
    const MSGMAP *GetMessageMap() const override;

    // An existing window is brought to the front (TRUE). Otherwise a hidden
    // pop-up at the parent's corner, owned by it; its handle goes to *out
    // when out is given. FALSE when no window could be made.
    BOOL Create(HWND parent, HWND *out);
    // 87 for a null message; E_FAIL when it cannot be opened or a viewer
    // still shows the last one; else the load is posted to the window and
    // the result is S_OK.
    HRESULT LoadMessage(int mode, LPMESSAGE message);

    LRESULT OnLoad(WPARAM wParam, LPARAM lParam);
    // WM_MMS_DIALOG_ACTIVE (dialog, flag): a framework dialog opened over
    // the form (pushed, up to READ_FRAME_MAX_DIALOGS) or went (one popped).
    LRESULT OnDialogActive(WPARAM wParam, LPARAM lParam);
    // WM_MMS_CLOSE: every open dialog is asked to close, newest first, then
    // the message and the window go; while a viewer runs in OnLoad the
    // message waits for OnLoad to return.
    LRESULT OnClose(WPARAM wParam, LPARAM lParam);
    // For the form that no longer wants the frame: deleted at once, or by
    // OnLoad once its viewer returned.
    void Release();

    HWND m_hParent = nullptr;
    CMMSMessage *m_pMessage = nullptr;
    // What the last load found: the open mode, the message's key and state
    // (-1 before a load).
    int m_nMode = -1;
    int m_nKey = -1;
    int m_nState = -1;
    // How many loads posted the host its IDOK.
    int m_nLoads = 0;
    // The folder the Inbox shows once the form closes, after a report was
    // deleted from its view; 0 for none.
    ULONG m_nFolderTag = 0;
    // The framework dialogs open over the form, most recent last.
    HWND m_hDialogs[READ_FRAME_MAX_DIALOGS]{};
    int m_nDialogs = 0;

protected:
    static const MSGMAP s_messageMap;

private:
    void ForgetMessage();
    void DestroyFrameWindow();

    // OnLoad is running its viewer: what would delete the message or the
    // frame under it waits until it returns.
    BOOL m_bLoading = FALSE;
    BOOL m_bReleased = FALSE;
};

class CReadForm : public CFormObject {
public:
    // The host is not reference counted; the message is, while the form
    // lives.
    CReadForm(IMessageFormHostEx *host, LPMESSAGE message, HWND parent);
    ~CReadForm() override;

    // 87 for a null message; S_OK without a frame yet.
    HRESULT SetMessage(FORMTYPE type, LPMESSAGE message) override;
    // Tells the host once (status 0), asks the host window to close and
    // ends the frame. The argument is not used.
    HRESULT CloseForm(BOOL save) override;
    HRESULT PreTranslateMsg(MSG *msg, BOOL *handled) override;
    HRESULT OnMessageModified() override;
    // Only action 1 does something: the host is asked to close the form,
    // then the form closes.
    HRESULT DoAction(DWORD action, LPARAM value, BOOL *processed) override;
    // The read form adds nothing to the host's menu: nothing is written.
    HRESULT GetMenuCapabilities(DWORD flags, DWORD *capabilities) override;

    // Makes the frame on first use and its window (the current form window
    // from then on, whether or not it was made). E_OUTOFMEMORY, E_FAIL for
    // no window, else S_OK.
    HRESULT Show(HWND *body);

    IMessageFormHostEx *m_pHost = nullptr;
    LPMESSAGE m_pMessage = nullptr;
    HWND m_hParent = nullptr;
    CReadFrame *m_pFrame = nullptr;
    BOOL m_bClosed = FALSE;
};
