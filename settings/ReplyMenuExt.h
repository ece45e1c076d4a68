// The Inbox's menu extension: for a text message in an ordinary folder it
// replaces the host's two reply items with cascades offering a reply as SMS,
// as MMS or as voice mail, and the kind-1 class adds the Settings item.
#pragma once

#include <vector>

#include "core/framework/MenuExtension.h"
#include "core/text/CString.h"
#include "platform/mapi.h"

// The two classes the library serves, told apart by kind only.
constexpr CLSID CLSID_ReplyMenuExtContext = {
    0x76E471C7, 0xC815, 0x4B3C, {0xB6, 0x6F, 0x97, 0xF2, 0xE4, 0xF0, 0x3C, 0x75}};
constexpr CLSID CLSID_ReplyMenuExtMain = {
    0x44F87379, 0x793C, 0x41B2, {0xB0, 0x7E, 0x14, 0x21, 0xB9, 0xF1, 0x0D, 0x3E}};

// The Bcc a reply carries, which tells the compose form it is a reply.
constexpr LPCWSTR REPLY_MARKER_SENDER = u"VelmoraMenuExtReply";
constexpr LPCWSTR REPLY_MARKER_ALL = u"VelmoraMenuExtReplyAll";

class CReplyMenuExt final : public CMenuExtension {
public:
    explicit CReplyMenuExt(int kind);
    ~CReplyMenuExt() override;

    // Logs on to the store (once) and loads the menu texts.
    HRESULT Init();

    HRESULT QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags) override;
    HRESULT InvokeCommand(LPCMINVOKECOMMANDINFO info) override;

    // Whether the selection is a message a reply may be offered on; the
    // message stays open for the reply.
    BOOL CanReply();
    // Whether the selected message counts as an SMS text: only a class read
    // that names another kind says no.
    BOOL IsSmsTextMessage();
    HRESULT BuildReplySubmenus(HMENU menu, UINT position, DWORD policy, UINT *nextId, UINT *count);
    HRESULT StartReply(LPCWSTR verb);
    // Drops every entry of the ';'-list that is no valid phone number; the
    // list then ends with ';'.
    static void KeepPhoneNumbers(CString *list);

private:
    enum ReplyKind { REPLY_SMS, REPLY_MMS, REPLY_VOICEMAIL, REPLY_KINDS };

    // The item an id names; one of the reply cascades' ids chooses sender
    // or all as well.
    const CString *CommandText(UINT_PTR id) override;

    void ReleaseMessage();
    const CString &TextOf(ReplyKind kind) const;
    HRESULT InsertReplyItems(HMENU popups[2], UINT position, ReplyKind kind, UINT *nextId, UINT *count);
    HRESULT ReadText(ULONG tag, CString *out);
    HRESULT ReadDword(ULONG tag, DWORD *out);
    HRESULT BuildReplyTo(BOOL smsReply, BOOL smsMessage, CString *to, CString *cc);
    // The verb of a command offset: the text of the item at first id +
    // offset, whose cascade chooses sender or all as its command string
    // would; null when it names no item.
    LPCWSTR VerbOfOffset(UINT offset);

    IMAPISession *m_session = nullptr;
    std::vector<SelectedItem> m_selection;
    IMessage *m_message = nullptr;
    CString m_settingsText;
    CString m_replyText[REPLY_KINDS];
    UINT m_settingsId;
    // Per cascade (sender, all), per reply kind.
    UINT m_replyIds[2][REPLY_KINDS];
    UINT m_firstId = 0;
    int m_kind;
    BOOL m_replyToSender = TRUE;
};

// A new object of the kind, initialised, holding one reference in *out
// (its IContextMenu).
HRESULT ReplyMenuExt_Create(IContextMenu **out, int kind);
