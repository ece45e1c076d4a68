// The transport's notification bubbles: one slot per kind of bubble, each
// with its own identifier, notification class, icon, title, body and keys,
// shown, updated and removed through the shell. The transport window decides
// when a kind shows and writes most bodies; the bubbles own each kind's look
// and timing, the progress texts, and the text helpers that shorten and
// escape what comes from a message before it reaches a bubble's HTML.
// Only the transport window's thread uses them.
#pragma once

#include <array>
#include <memory>

#include "core/text/CString.h"
#include "platform/mapi.h"
#include "platform/shell.h"
#include "platform/windows.h"

class CMMSMessage;

enum NOTIFY_KIND {
    NOTIFY_KIND_PROGRESS = 0,          // the running send or retrieve
    NOTIFY_KIND_NOTIFICATION = 1,      // notifications waiting for a manual retrieve
    NOTIFY_KIND_ERROR = 2,             // an error text
    NOTIFY_KIND_SEND_FAILED = 3,
    NOTIFY_KIND_RETRIEVE_FAILED = 4,
    NOTIFY_KIND_SENT = 5,              // counted down by the frame timer
    NOTIFY_KIND_NEW_MESSAGE = 6,
    NOTIFY_KIND_RETRY = 7,             // the CDMA retry question
    NOTIFY_KIND_UNUSED = 8,            // has no slot: every operation on it does nothing
    NOTIFY_KIND_CONNECT = 9,           // may the transport open a connection
    NOTIFY_KIND_WARNING = 10,          // by warning code
    NOTIFY_KIND_NEW_REPORT = 11,
    NOTIFY_KIND_NEW_VOICEMAIL = 12,
    NOTIFY_KIND_COUNT = 13,
};

// The codes of the warning bubble.
enum NOTIFY_WARNING {
    NOTIFY_WARNING_LOW_STORAGE = 0,
    NOTIFY_WARNING_ROAMING = 2,        // a retrieve held back while roaming
    NOTIFY_WARNING_REFUSED = 3,        // the recipient check refused a job
};

// What Bubble_FitText measures the text behind.
enum BUBBLE_LABEL {
    BUBBLE_LABEL_RECIPIENTS = 0,
    BUBBLE_LABEL_SENDER = 1,
    BUBBLE_LABEL_NONE = 2,
};

// The bubble object of a shown kind: the record handed to the shell while the
// bubble is shown, the menu that record names, and the button texts.
class CNotifyBubble {
public:
    CNotifyBubble();
    virtual ~CNotifyBubble();
    CNotifyBubble(const CNotifyBubble &) = delete;
    CNotifyBubble &operator=(const CNotifyBubble &) = delete;

    // Frees the record and its menu.
    void DropRecord();

    // Null while the kind is not shown. Its text pointers are null outside
    // the shell calls.
    std::unique_ptr<SHNOTIFICATIONDATA> record;
    // The record's menu, owned; null for a button kind.
    HMENU menu = nullptr;
    // The soft keys the record's menu points at.
    std::array<SOFTKEYCMD, 3> keys{};
    // The button's text: UI string 40641, or 40662 on a CDMA network.
    CString button;
    CString cdmaButton;
};

// One per kind that has a slot; it is prepared at the kind's first show.
struct NOTIFY_SLOT {
    std::unique_ptr<CNotifyBubble> bubble;  // null until the first show
    int kind = 0;
    UINT iconId = 0;
    HICON icon = nullptr;
    // How long the shell keeps the bubble on screen, -1 for as long as it is
    // shown; set at each show. The frame counts the sent bubble down with it.
    int seconds = 0;
    SBinary pending{};  // the stored entry the bubble refers to
    // The running message or the report of the last show, not owned; read
    // only while that show builds its texts.
    CMMSMessage *data = nullptr;
};

class CNotifyBubbles {
public:
    // sink receives the bubbles' commands as WM_COMMAND.
    explicit CNotifyBubbles(HWND sink);
    // Removes every bubble that is shown.
    virtual ~CNotifyBubbles();
    CNotifyBubbles(const CNotifyBubbles &) = delete;
    CNotifyBubbles &operator=(const CNotifyBubbles &) = delete;

    // Shows the kind. data: the running message (kind 0) or the report
    // (kind 11), not owned. value: sending (nonzero) or retrieving for kind 0,
    // the icon for kind 2. body: the caller's text for the kinds that take
    // one, HTML already escaped. code: the warning code of kind 10. flags:
    // SHNF_DISPLAYON or SHNF_FORCEMESSAGE. menuFlag: the menus of kinds 1 and
    // 11 and the report title. 0 for a kind without a slot or when the shell
    // refuses.
    BOOL Show(int kind, CMMSMessage *data, int value, LPCWSTR body, int code, DWORD flags, BOOL menuFlag);
    // Makes the shown bubble of the kind silent and sends it to the tray with
    // new texts; body null keeps the body. 0 when the kind is not shown.
    BOOL Update(int kind, LPCWSTR body, int code, BOOL menuFlag);
    // Removes the kind's bubble and frees its slot; 0 for a kind without a
    // slot.
    BOOL Remove(int kind);
    void ClearAll();

    // Null for a kind without a slot; the entry stays the slot's.
    const SBinary *GetPendingEntry(int kind);
    // Keeps a copy of entry (null or empty clears it); 0 without a slot or
    // memory.
    BOOL SetPendingEntry(int kind, const SBinary *entry);
    // The display seconds; 0 without a slot.
    int GetCountdown(int kind);
    BOOL SetCountdown(int kind, int seconds);

    // The percentage the next progress texts show.
    void SetProgress(int percent);
    // The subject and address text of the last progress texts, as shown.
    void GetProgressTexts(CString *subject, CString *addresses);
    // A subject the transport window keeps with the bubbles for later.
    void GetKeptSubject(CString *subject);
    void SetKeptSubject(const CString &subject);

private:
    NOTIFY_SLOT *FindSlot(int kind);
    void PrepareSlot(NOTIFY_SLOT *slot, CMMSMessage *data, int value);
    void BuildTexts(NOTIFY_SLOT *slot, int value, LPCWSTR body, int code, BOOL menuFlag, CString *title,
                    CString *html);
    DWORD UpdatedTexts(NOTIFY_SLOT *slot, LPCWSTR body, int code, BOOL menuFlag, CString *title, CString *html);
    void BuildSendingTexts(CMMSMessage *message, CString *title, CString *html);
    void BuildRetrievingTexts(CMMSMessage *message, CString *title, CString *html);
    void RemoveShown(NOTIFY_SLOT *slot);

    HWND m_hwndSink;
    int m_nProgress = 0;
    CString m_strLastSubject;
    CString m_strLastAddresses;
    CString m_strKeptSubject;
    // The slots of kinds 0-7 and 9-12, in kind order.
    std::array<NOTIFY_SLOT, NOTIFY_KIND_COUNT - 1> m_slots;
};

// The number of characters of text that fit on one line of a bubble behind
// the label (BUBBLE_LABEL), in the system font on the screen; narrow for the
// column beside a contact's picture.
int Bubble_FitText(const CString &text, int labelKind, BOOL narrow);
// Cuts *subject to one line with "..." and builds *display, the sender as the
// user knows it (contact name, alpha tag, no country code when configured),
// cut likewise. Both come out escaped for a bubble's HTML.
void Bubble_FormatSubjectAndSender(CString *subject, const CString &sender, CString *display, BOOL narrow);
// Report_ExpandText for a bubble: subject and addresses go in escaped.
void Bubble_ExpandReportText(CString *text, const CString &subject, const CString &addresses, const CString &date,
                             const CString &time);
// text with '&', '<', '>' and '"' as their HTML entities.
CString Bubble_EscapeHtml(const CString &text);
