// The reply menu extension over a site that serves a selection of the real
// store, as the Inbox drives it: the menus it builds and the compose requests
// its reply items make.
#include <map>
#include <optional>

#include "forms/toolkit/FormDialogFixture.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/comref.h"
#include "platform/mapi.h"
#include "platform/registry.h"
#include "platform/testing.h"
#include "settings/ReplyMenuExt.h"
#include "store/StoreSession.h"

namespace {

// First id of the range given to QueryContextMenu. The host's own items use ids 1 to 4, so an id
// from 0x8000 upwards can't be mistaken for one of them.
constexpr UINT kFirstId = 0x8000;
constexpr LPCWSTR kUiKey = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
constexpr LPCWSTR kPolicyKey = u"\\Security\\Policies\\Policies";
constexpr LPCWSTR kVoiceMailType = u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VoiceMail";

// Cuts each UTF-16 unit down to one char, so it keeps ASCII text only. That is enough for the
// labels, numbers and addresses these tests compare.
std::string Narrow16(const std::u16string &text)
{
    return std::string(text.begin(), text.end());
}

// The Inbox's site: the selection as "ItemRefArray", fresh each time.
class FakeSite final : public IDataObject {
public:
    // Each SBinary points into the bytes of the matching vector in m_items rather than copying
    // them. m_items therefore must not be changed after construction, or m_ids would point at
    // freed or stale bytes.
    explicit FakeSite(std::vector<std::pair<GUID, std::vector<BYTE>>> items) : m_items(std::move(items))
    {
        for (auto &item : m_items)
            m_ids.push_back(SBinary{ULONG(item.second.size()), item.second.data()});
    }
    // Both accepted interfaces lie on the one base, so the same pointer serves for either. The out
    // pointer is cleared first so that a refused interface leaves null behind.
    HRESULT QueryInterface(REFIID iid, void **out) override
    {
        *out = nullptr;
        if (!IsEqualIID(iid, IID_IUnknown) && !IsEqualIID(iid, IID_IDataObject))
            return E_NOINTERFACE;
        *out = this;
        AddRef();
        return S_OK;
    }
    ULONG AddRef() override { return ++m_refs; }
    // Counts without deleting: the fixture's unique_ptr owns the site, and a delete at zero would
    // free it twice.
    ULONG Release() override { return --m_refs; }
    HRESULT GetData(FORMATETC *format, STGMEDIUM *medium) override
    {
        // Registering a clipboard format name again yields the same id, so asking by name here
        // matches the id the extension gets for that name.
        if (format->cfFormat != CLIPFORMAT(RegisterClipboardFormatW(CFSTR_ITEMREFARRAY)))
            return DV_E_FORMATETC;
        // The block is the header plus one ITEMREF per selected item. With GPTR it is fixed and
        // zeroed, so GlobalLock hands back the block's own address and no unlock has to follow.
        HGLOBAL block = GlobalAlloc(GPTR, ITEMREFARRAY_HEADER + m_items.size() * sizeof(ITEMREF));
        auto *refs = static_cast<ITEMREFARRAY *>(GlobalLock(block));
        refs->count = DWORD(m_items.size());
        // The references carry addresses inside this site, not copies. A receiver may use them
        // only while the site lives, even though it owns the block itself.
        for (size_t i = 0; i < m_items.size(); ++i)
            refs->refs[i] = ITEMREF{&m_items[i].first, &m_ids[i]};
        medium->tymed = TYMED_HGLOBAL;
        medium->hGlobal = block;
        // With no release object named, whoever receives the medium frees the block, as
        // ReleaseStgMedium does. That is why each call allocates a new one.
        medium->pUnkForRelease = nullptr;
        ++m_served;
        return S_OK;
    }
    ULONG m_refs = 1;
    int m_served = 0;

private:
    std::vector<std::pair<GUID, std::vector<BYTE>>> m_items;
    std::vector<SBinary> m_ids;
};

// The entry id lives in the buffer GetProps allocated, so it is copied into the vector before
// MAPIFreeBuffer releases it.
std::vector<BYTE> IdOf(IMAPIProp *object)
{
    SizedSPropTagArray<1> tags{1, {PR_ENTRYID}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    object->GetProps(tags.get(), 0, &count, &values);
    std::vector<BYTE> id(values->Value.bin.lpb, values->Value.bin.lpb + values->Value.bin.cb);
    MAPIFreeBuffer(values);
    return id;
}

// The menu as the host lists it: two blanks per cascade level, grey items
// marked.
void List(HMENU menu, int level, std::string *out)
{
    // Walks the items by position and goes into a cascade right after its own line, so children
    // stand below their parent. At level 1 the prefix is two blanks, at level 2 four: "SMS" under
    // "Respond" and "Reply" is listed as "    SMS".
    for (int i = 0; i < GetMenuItemCount(menu); ++i) {
        WCHAR text[64] = {};
        // Set up afresh for each item, because GetMenuItemInfoW writes the text's length back into
        // cch. A reused structure would offer the next item a buffer as short as the previous
        // label.
        MENUITEMINFOW info{};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STATE | MIIM_SUBMENU | MIIM_TYPE | MIIM_ID;
        info.dwTypeData = text;
        info.cch = 64;
        GetMenuItemInfoW(menu, UINT(i), TRUE, &info);
        *out += std::string(size_t(2 * level), ' ') + Narrow16(text);
        if (info.fState & MFS_GRAYED)
            *out += " (grey)";
        *out += "\n";
        if (info.hSubMenu)
            List(info.hSubMenu, level + 1, out);
    }
}

// What File stores in a message: the class, then string and long properties keyed by property tag,
// then one address per recipient. A default Message is an SMS text with no further properties.
struct Message {
    std::u16string msgClass = u"IPM.SMStext";
    std::map<ULONG, std::u16string> texts;
    std::map<ULONG, LONG> numbers;
    std::vector<std::u16string> recipients;
};

class ReplyMenuTest : public FormDialogTest {
protected:
    // A failed ASSERT here skips the test body but still runs TearDown, which therefore has to
    // cope with a session that was never opened.
    void SetUp() override
    {
        FormDialogTest::SetUp();
        ASSERT_EQ(MAPILogonEx(0, nullptr, nullptr, 0, m_session.Out()), S_OK);
        ASSERT_TRUE(Store_OpenByDisplayName(m_session.Get(), m_store.Out(), u"SMS"));
        // Compose requests go to this window and wait there unserved.
        WNDCLASSW wc{};
        wc.lpfnWndProc = DefWindowProcW;
        wc.lpszClassName = MAILHOST_WINDOW_CLASS;
        // The result is ignored because the class stays registered for the life of the process.
        // From the second test on this call fails, and CreateWindowExW uses the class already
        // there.
        RegisterClassW(&wc);
        m_host = CreateWindowExW(0, MAILHOST_WINDOW_CLASS, u"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr,
                                 nullptr);
        // With 1 here the reply items are enabled; the "policy 0" case shows them grey.
        SetDword(kPolicyKey, u"00001033", 1);
    }

    // The voice-mail message type is registered while its key exists.
    static void RegisterVoiceMail(bool registered)
    {
        if (!registered) {
            RegDeleteKeyW(HKEY_CURRENT_USER, kVoiceMailType);
            return;
        }
        HKEY name = nullptr;
        RegCreateKeyExW(HKEY_CURRENT_USER, kVoiceMailType, 0, nullptr, 0, 0, nullptr, &name, nullptr);
        const std::u16string typeName = u"Voice Mail";
        // The size counts bytes and includes the terminator: "Voice Mail" has 10 characters, so
        // (10 + 1) * 2 = 22 bytes are written.
        RegSetValueExW(name, u"Name", 0, REG_SZ, reinterpret_cast<const BYTE *>(typeName.c_str()),
                       DWORD((typeName.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(name);
    }
    void TearDown() override
    {
        DestroyWindow(m_host);
        // The store goes before the logoff and the session pointer after it, since the store was
        // opened through the session and Logoff still needs the pointer.
        m_store.Reset();
        if (m_session)
            m_session->Logoff(0, 0, 0);
        m_session.Reset();
        FormDialogTest::TearDown();
    }

    // Creates the key when it is missing and opens it otherwise, so a case can write a value
    // without caring what earlier ones left. The ASSERT leaves this helper alone; the calling test
    // carries on with a recorded failure.
    static void SetDword(LPCWSTR key, LPCWSTR name, DWORD value)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, 0, nullptr, &k, nullptr), ERROR_SUCCESS);
        RegSetValueExW(k, name, 0, REG_DWORD, reinterpret_cast<const BYTE *>(&value), sizeof value);
        RegCloseKey(k);
    }
    static void SetText(LPCWSTR key, LPCWSTR name, const std::u16string &value)
    {
        HKEY k = nullptr;
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key, 0, nullptr, 0, 0, nullptr, &k, nullptr), ERROR_SUCCESS);
        RegSetValueExW(k, name, 0, REG_SZ, reinterpret_cast<const BYTE *>(value.c_str()),
                       DWORD((value.size() + 1) * sizeof(WCHAR)));
        RegCloseKey(k);
    }

    // The store keeps the entry ids of its special folders as properties on itself, so the folder
    // is chosen by the property tag, such as the one for Drafts. The id is copied out before its
    // buffer is freed.
    std::vector<BYTE> FolderId(ULONG tag)
    {
        SizedSPropTagArray<1> tags{1, {tag}};
        ULONG count = 0;
        LPSPropValue values = nullptr;
        m_store->GetProps(tags.get(), 0, &count, &values);
        std::vector<BYTE> id(values->Value.bin.lpb, values->Value.bin.lpb + values->Value.bin.cb);
        MAPIFreeBuffer(values);
        return id;
    }

    // Files the message in the folder; its folder's and its own entry ids.
    std::vector<std::pair<GUID, std::vector<BYTE>>> File(const Message &m, ULONG folderTag = PR_STORE_INBOX_ENTRYID)
    {
        const std::vector<BYTE> folderId = FolderId(folderTag);
        ULONG type = 0;
        ComRef<IUnknown> opened;
        EXPECT_EQ(m_store->OpenEntry(ULONG(folderId.size()), (LPENTRYID)folderId.data(), nullptr, MAPI_MODIFY, &type,
                                     opened.Out()),
                  S_OK);
        auto *folder = static_cast<IMAPIFolder *>(opened.Get());
        ComRef<IMessage> message;
        EXPECT_EQ(folder->CreateMessage(nullptr, 0, message.Out()), S_OK);
        std::vector<SPropValue> props;
        // One structure is reused for all properties, since push_back copies it. The copies still
        // point at the strings inside the Message, so m has to stay unchanged until SetProps has
        // returned.
        SPropValue value{};
        value.ulPropTag = PR_MESSAGE_CLASS;
        value.Value.lpszW = const_cast<LPWSTR>(m.msgClass.c_str());
        props.push_back(value);
        for (const auto &[tag, text] : m.texts) {
            value.ulPropTag = tag;
            value.Value.lpszW = const_cast<LPWSTR>(text.c_str());
            props.push_back(value);
        }
        for (const auto &[tag, number] : m.numbers) {
            value.ulPropTag = tag;
            value.Value.l = number;
            props.push_back(value);
        }
        EXPECT_EQ(message->SetProps(ULONG(props.size()), props.data(), nullptr), S_OK);
        if (!m.recipients.empty()) {
            // ADRLIST ends in a variable run of entries, so it is laid out in a byte buffer with
            // room for one ADRENTRY per recipient.
            std::vector<BYTE> bytes(sizeof(ADRLIST) + m.recipients.size() * sizeof(ADRENTRY));
            auto *list = reinterpret_cast<ADRLIST *>(bytes.data());
            // Sized in full before the loop because each entry keeps the address of its row.
            // Growing the vector later would move the rows and leave those addresses dangling.
            std::vector<SPropValue> rows(m.recipients.size());
            list->cEntries = ULONG(m.recipients.size());
            for (size_t i = 0; i < m.recipients.size(); ++i) {
                rows[i].ulPropTag = PR_EMAIL_ADDRESS;
                rows[i].Value.lpszW = const_cast<LPWSTR>(m.recipients[i].c_str());
                list->aEntries[i] = ADRENTRY{0, 1, &rows[i]};
            }
            EXPECT_EQ(message->ModifyRecipients(MODRECIP_ADD, list), S_OK);
        }
        // The folder comes first and the message second. The "one item selected" case relies on
        // this order when it cuts the selection to its first element.
        return {{ITEMREF_TYPE_FOLDER, folderId}, {ITEMREF_TYPE_MESSAGE, IdOf(message.Get())}};
    }

    // The object of that kind on the selection, its menu built over the
    // host's own items; the listing.
    std::string Build(int kind, std::vector<std::pair<GUID, std::vector<BYTE>>> selection, HRESULT *result = nullptr)
    {
        // Replaces the previous site, so the menu object that was given the old raw pointer must
        // be gone by now. Both tests reset m_menu at the end of each case for this reason.
        m_site = std::make_unique<FakeSite>(std::move(selection));
        IContextMenu *made = nullptr;
        EXPECT_EQ(ReplyMenuExt_Create(&made, kind), S_OK);
        // The fixture takes over the reference the factory returned; MenuRelease gives it back
        // later.
        m_menu.reset(made);
        ComRef<IObjectWithSite> withSite;
        m_menu->QueryInterface(IID_IObjectWithSite, withSite.OutVoid());
        withSite->SetSite(m_site.get());
        m_popup = CreatePopupMenu();
        InsertMenuW(m_popup, 0, MF_BYPOSITION | MF_STRING, 1, u"Open");
        // Kind 0 gets a flat context menu with the reply commands at the top level. Any other kind
        // gets the main menu, where they sit inside a "Respond" cascade in a different order. The
        // extension has to find the commands in both shapes.
        if (kind == 0) {
            InsertMenuW(m_popup, 1, MF_BYPOSITION | MF_STRING, 2, u"Forward");
            InsertMenuW(m_popup, 2, MF_BYPOSITION | MF_STRING, 3, u"Reply");
            InsertMenuW(m_popup, 3, MF_BYPOSITION | MF_STRING, 4, u"Reply All");
        } else {
            HMENU respond = CreatePopupMenu();
            InsertMenuW(respond, 0, MF_BYPOSITION | MF_STRING, 3, u"Reply");
            InsertMenuW(respond, 1, MF_BYPOSITION | MF_STRING, 4, u"Reply All");
            InsertMenuW(respond, 2, MF_BYPOSITION | MF_STRING, 2, u"Forward");
            InsertMenuW(m_popup, 1, MF_BYPOSITION | MF_POPUP, UINT_PTR(respond), u"Respond");
        }
        // The insert position is the current item count, which is the end of the menu: 4 for kind
        // 0 and 2 for kind 1. The ids offered run from 0x8000 to 0x80FF.
        HRESULT hr = m_menu->QueryContextMenu(m_popup, UINT(GetMenuItemCount(m_popup)), kFirstId, kFirstId + 0xFF,
                                              CMF_NORMAL);
        if (result)
            *result = hr;
        std::string listing;
        List(m_popup, 0, &listing);
        return listing;
    }

    // The id of the reply item at the label path, as a person picks it.
    UINT IdAt(const std::vector<std::u16string> &path)
    {
        HMENU menu = m_popup;
        for (size_t level = 0; level < path.size(); ++level) {
            for (int i = 0; i < GetMenuItemCount(menu); ++i) {
                WCHAR text[64] = {};
                GetMenuStringW(menu, UINT(i), text, 64, MF_BYPOSITION);
                if (path[level] != text)
                    continue;
                if (level + 1 == path.size())
                    return GetMenuItemID(menu, i);
                menu = GetSubMenu(menu, i);
                break;
            }
        }
        return 0;
    }

    // Chooses the item as the host does; the compose request it made.
    std::optional<MAILHOST_REQUEST> Choose(const std::vector<std::u16string> &path)
    {
        const UINT id = IdAt(path);
        EXPECT_NE(id, 0u);
        WCHAR verb[260] = {};
        EXPECT_EQ(m_menu->GetCommandString(id, GCS_VERBW, nullptr, verb, 260), S_OK);
        // Taken before the invoke so that a new request shows as a changed number. Without it, a
        // command that composes nothing would be credited with the request of an earlier case.
        const LONGLONG before = Test_LastMailCallSequence();
        CMINVOKECOMMANDINFO info{};
        info.cbSize = sizeof info;
        info.lpVerb = verb;
        // An invoke that fails and one that succeeds without composing both give an empty result.
        if (FAILED(m_menu->InvokeCommand(&info)) || Test_LastMailCallSequence() == before)
            return std::nullopt;
        MAILHOST_REQUEST request;
        EXPECT_EQ(MailHost_ReadRequest(Test_LastMailCallSequence(), &request), S_OK);
        return request;
    }

    // A COM object ends through its reference count, so the unique_ptr must call Release where it
    // would otherwise use delete.
    struct MenuRelease {
        void operator()(IContextMenu *menu) const { menu->Release(); }
    };

    ComRef<IMAPISession> m_session;
    ComRef<IMsgStore> m_store;
    HWND m_host = nullptr;
    // Declared before m_menu, so that when a test stops early the menu is destroyed first and can
    // still reach its site.
    std::unique_ptr<FakeSite> m_site;
    std::unique_ptr<IContextMenu, MenuRelease> m_menu;
    HMENU m_popup = nullptr;
};

const std::string kContextWithReplies =
    "Open\nForward\nReply\n  SMS\n  MMS\nReply All\n  SMS\n  MMS\n";

TEST_F(ReplyMenuTest, MenusFollowTheSelectionTheFolderAndTheSettings)
{
    // An empty message or settings function leaves the defaults of the loop in place. The flag
    // single cuts the selection down to the folder reference.
    struct Case {
        const char *name;
        int kind;
        ULONG folder;
        std::function<void(Message &)> message;
        std::function<void()> settings;
        bool single;
        std::string listing;
    };
    // Some rows differ from the loop's defaults in one detail. 0x00020101 is 0x10020101 without
    // bit 0x10000000, and the reply submenus vanish. The order text is read token by token, each
    // closed by ';': "SMS;Fax;MMS;" gives SMS alone because reading ends at the unknown "Fax", and
    // "SMS" without its ';' gives no submenu at all.
    const Case cases[] = {
        {"context, SMS text", 0, PR_STORE_INBOX_ENTRYID, {}, {}, false, kContextWithReplies},
        {"main, SMS text", 1, PR_STORE_INBOX_ENTRYID, {}, {}, false,
         "Open\nRespond\n  Reply\n    SMS\n    MMS\n  Reply All\n    SMS\n    MMS\n  Forward\nSettings\n"},
        {"an MMS puts MMS first", 0, PR_STORE_INBOX_ENTRYID, [](Message &m) { m.msgClass = u"IPM.MMS"; }, {}, false,
         "Open\nForward\nReply\n  MMS\n  SMS\nReply All\n  MMS\n  SMS\n"},
        {"one item selected", 1, PR_STORE_INBOX_ENTRYID, {}, {}, true,
         "Open\nRespond\n  Reply\n  Reply All\n  Forward\nSettings\n"},
        {"Drafts", 0, PR_STORE_DRAFTS_ENTRYID, {}, {}, false, "Open\nForward\nReply\nReply All\n"},
        {"Outbox", 0, PR_IPM_OUTBOX_ENTRYID, {}, {}, false, "Open\nForward\nReply\nReply All\n"},
        {"another service", 0, PR_STORE_INBOX_ENTRYID,
         [](Message &m) { m.texts[PR_CE_SERVICE_NAME] = u"E-mail"; }, {}, false, "Open\nForward\nReply\nReply All\n"},
        {"the SMS service", 0, PR_STORE_INBOX_ENTRYID, [](Message &m) { m.texts[PR_CE_SERVICE_NAME] = u"SMS"; }, {},
         false, kContextWithReplies},
        {"no-reply flag", 0, PR_STORE_INBOX_ENTRYID,
         [](Message &m) { m.numbers[PR_CE_MESSAGE_REPLY_FLAGS] = CE_MESSAGE_NO_REPLY; }, {}, false,
         "Open\nForward\nReply\nReply All\n"},
        {"other reply flags", 0, PR_STORE_INBOX_ENTRYID, [](Message &m) { m.numbers[PR_CE_MESSAGE_REPLY_FLAGS] = 2; },
         {}, false, kContextWithReplies},
        {"bit 0x10000000 clear", 0, PR_STORE_INBOX_ENTRYID, {},
         [] { SetDword(kUiKey, u"SentBoxMenuControl", 0x00020101); }, false, "Open\nForward\nReply\nReply All\n"},
        {"policy 0", 1, PR_STORE_INBOX_ENTRYID, {}, [] { SetDword(kPolicyKey, u"00001033", 0); }, false,
         "Open\nRespond\n  Reply (grey)\n  Reply All (grey)\n  Forward\nSettings (grey)\n"},
        {"a submenu the host lacks", 0, PR_STORE_INBOX_ENTRYID, {},
         [] { SetDword(kUiKey, u"SentBoxMenuControl", 0x11010101); }, false, "Open\nForward\nReply\nReply All\n"},
        {"main at the top level", 1, PR_STORE_INBOX_ENTRYID, {},
         [] { SetDword(kUiKey, u"SentBoxMenuControl", 0x10020000); }, false,
         "Open\n  SMS\n  MMS\nRespond\n  SMS\n  MMS\nSettings\n"},
        {"positions past the host's items", 1, PR_STORE_INBOX_ENTRYID, {},
         [] { SetDword(kUiKey, u"SentBoxMenuControl", 0x10020002); }, false,
         "Open\nRespond\n  Reply\n  Reply All\n  Forward\nSettings\n"},
        {"MMS before SMS", 0, PR_STORE_INBOX_ENTRYID, {}, [] { SetText(kUiKey, u"SMSReplyMenuOrder", u"MMS;SMS;"); },
         false, "Open\nForward\nReply\n  MMS\n  SMS\nReply All\n  MMS\n  SMS\n"},
        {"an unknown second token", 0, PR_STORE_INBOX_ENTRYID, {},
         [] { SetText(kUiKey, u"SMSReplyMenuOrder", u"SMS;Fax;MMS;"); }, false,
         "Open\nForward\nReply\n  SMS\nReply All\n  SMS\n"},
        {"a token without ';'", 0, PR_STORE_INBOX_ENTRYID, {}, [] { SetText(kUiKey, u"SMSReplyMenuOrder", u"SMS"); },
         false, "Open\nForward\nReply\nReply All\n"},
        {"voice mail registered", 0, PR_STORE_INBOX_ENTRYID, {},
         [] {
             // The token in the order text is the registry key's name, "VoiceMail", while the
             // label in the menu is the key's Name value, "Voice Mail".
             RegisterVoiceMail(true);
             SetText(kUiKey, u"SMSReplyMenuOrder", u"VoiceMail;SMS;");
         },
         false, "Open\nForward\nReply\n  Voice Mail\n  SMS\nReply All\n  Voice Mail\n  SMS\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // The registry outlives a case, so each value a case may change is put back first.
        // Otherwise the 0 from "policy 0" would grey the items of the cases after it. The case's
        // own settings have to follow these lines to take effect.
        SetDword(kUiKey, u"SentBoxMenuControl", 0x10020101);
        SetDword(kPolicyKey, u"00001033", 1);
        SetText(kUiKey, u"SMSReplyMenuOrder", u"");
        RegisterVoiceMail(false);
        if (c.settings)
            c.settings();
        Message m;
        m.texts[PR_SENDER_EMAIL_ADDRESS] = u"+15550002";
        if (c.message)
            c.message(m);
        auto selection = File(m, c.folder);
        // Keeps the folder reference and drops the message.
        if (c.single)
            selection.resize(1);
        EXPECT_EQ(Build(c.kind, selection), c.listing);
        // The menu object is released while its site still exists; the next Build replaces the
        // site.
        m_menu.reset();
        DestroyMenu(m_popup);
    }
}

// Shows a field the request lacks as "-", so that it can't pass for one that is present but empty.
std::string Text(const std::optional<std::u16string> &text)
{
    return text ? Narrow16(*text) : "-";
}

// The own number comes from the owner's telephone when the SIM has none.
TEST_F(ReplyMenuTest, RepliesComposeTheRecipientsSubjectAndMarkerOfTheirKind)
{
    // The strings are the expected fields of the compose request, with "-" for a field that must
    // be absent.
    struct Case {
        const char *name;
        std::function<void(Message &)> message;
        std::vector<std::u16string> path;
        std::string to, cc, bcc, subject, msgClass;
    };
    // The To list deliberately holds the own number, +15550001, and a mail address, so the cases
    // can show which of them a reply drops.
    auto mms = [](Message &m) {
        m.msgClass = u"IPM.MMS";
        m.texts[PR_SUBJECT] = u"Lunch";
        m.texts[PR_MMS_FROM] = u"+15550002;";
        m.texts[PR_MMS_TO] = u"+15550001;a@b.example;+15550003;";
        m.texts[PR_MMS_CC] = u"+15550004;";
    };
    const Case cases[] = {
        {"SMS text to the sender by SMS", {}, {u"Reply", u"SMS"}, "+15550002", "-", "-", "-", "IPM.SMStext"},
        {"the own form of a sender", [](Message &m) { m.texts[PR_SENDER_EMAIL_ADDRESS] = u"\"me\" <+15550009>"; },
         {u"Reply", u"SMS"}, "+15550009", "-", "-", "-", "IPM.SMStext"},
        {"SMS text to the sender by MMS", {}, {u"Reply", u"MMS"}, "+15550002", "-", "VelmoraMenuExtReply", "Re:",
         "IPM.MMS"},
        {"SMS text to all by SMS", [](Message &m) { m.recipients = {u"+15550001", u"+15550003"}; },
         {u"Reply All", u"SMS"}, "+15550003;+15550002", "-", "-", "-", "IPM.SMStext"},
        {"MMS to the sender by MMS", mms, {u"Reply", u"MMS"}, "+15550002;", "-", "VelmoraMenuExtReply", "Re:Lunch",
         "IPM.MMS"},
        {"MMS to all by MMS", mms, {u"Reply All", u"MMS"}, "a@b.example;+15550003;+15550002;", "+15550004;",
         "VelmoraMenuExtReplyAll", "Re:Lunch", "IPM.MMS"},
        {"MMS to all by SMS keeps the phone numbers", mms, {u"Reply All", u"SMS"},
         "+15550003;+15550002;+15550004;", "-", "-", "-", "IPM.SMStext"},
        {"a notification's reply all has no Cc",
         [&](Message &m) {
             // Starts from the same MMS, Cc included, so the missing Cc in the request can come
             // only from the state set next.
             mms(m);
             m.numbers[PR_MMS_MSG_STATE] = 3;
         },
         {u"Reply All", u"MMS"}, "a@b.example;+15550003;+15550002;", "-", "VelmoraMenuExtReplyAll", "Re:Lunch",
         "IPM.MMS"},
    };
    SetText(u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI", u"SMSReplyMenuOrder", u"");
    // Makes +15550001 the own number. Without it the reply-all cases would have no number to leave
    // out.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_OWNER_TELEPHONE, CString(u"+15550001"), TRUE));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        Message m;
        m.texts[PR_SENDER_EMAIL_ADDRESS] = u"+15550002";
        if (c.message)
            c.message(m);
        Build(0, File(m));
        std::optional<MAILHOST_REQUEST> request = Choose(c.path);
        // Stops the test when nothing was composed, because the lines below dereference the
        // request.
        ASSERT_TRUE(request.has_value());
        EXPECT_EQ(Text(request->to), c.to);
        EXPECT_EQ(Text(request->cc), c.cc);
        EXPECT_EQ(Text(request->bcc), c.bcc);
        EXPECT_EQ(Text(request->subject), c.subject);
        EXPECT_EQ(Text(request->messageClass), c.msgClass);
        // The account is "SMS" for MMS replies as well; it is the display name of the store SetUp
        // opened.
        EXPECT_EQ(Text(request->account), "SMS");
        m_menu.reset();
        DestroyMenu(m_popup);
    }
}

}  // namespace
