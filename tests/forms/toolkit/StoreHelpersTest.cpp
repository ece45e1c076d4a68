// The forms' roads to the phone, the contacts database, the Inbox and the
// message store, against the device's own phone journal, contacts store,
// windows and message store.
#include <cctype>
#include <memory>
#include <string>
#include <vector>

#include "core/pim/Poom.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/StoreHelpers.h"
#include "platform/commctrl.h"
#include "platform/comref.h"
#include "platform/testing.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "store/session/StoreFixture.h"
#include "support/ClassWindow.h"
#include "support/CStringText.h"
#include "support/LaunchJournal.h"

namespace store_helpers_test {

using PhoneAndInboxTest = DeviceTest;

// Lowers byte by byte so a program path can be compared without regard to its case. Takes its
// argument by value, so the caller's text stays as it was.
std::string AsciiLower(std::string text)
{
    // The cast comes first because tolower is undefined for negative values other than EOF, and a
    // plain char above 0x7F may be negative.
    for (char &c : text)
        c = char(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// With FALSE the number goes out as a call; with TRUE the dialer program is started and the number
// is dropped, so "+1" leaves empty arguments. The journal lists both launches in the order they
// were made.
TEST_F(PhoneAndInboxTest, ACallIsPlacedWithItsNumberOrTheDialerStarted)
{
    EXPECT_TRUE(Phone_Dial(u"+4455667788", FALSE));
    EXPECT_TRUE(Phone_Dial(u"+1", TRUE));
    std::vector<TEST_LAUNCH> launches = Test_ReadLaunchJournal();
    // Fatal, because the lines below index into the vector.
    ASSERT_EQ(launches.size(), 2u);
    EXPECT_EQ(launches[0].program, "phone");
    EXPECT_EQ(launches[0].args, "+4455667788");
    EXPECT_EQ(launches[0].outcome, "call");
    EXPECT_EQ(AsciiLower(launches[1].program), "\\windows\\cprog.exe");
    EXPECT_EQ(launches[1].args, "");

    // The phone refuses a number longer than it takes.
    std::u16string tooLong(PHONE_MAX_NUMBER + 1, u'5');
    EXPECT_FALSE(Phone_Dial(tooLong.c_str(), FALSE));
    EXPECT_EQ(Test_ReadLaunchJournal().size(), 2u) << "no call was placed";
}

// A child window of the class; the class is registered here unless it is
// the platform's list view.
HWND Child(HWND parent, LPCWSTR className)
{
    WNDCLASSW wc{};
    wc.lpfnWndProc = DefWindowProcW;
    wc.lpszClassName = className;
    // The result is not checked: registering a name a second time fails, and the window is then
    // made from the class already there.
    RegisterClassW(&wc);
    return CreateWindowExW(0, className, u"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
}

// The list view's class must be registered by InitCommonControlsEx before a window can be created
// from its name.
HWND ListChild(HWND parent)
{
    INITCOMMONCONTROLSEX init{sizeof(init), ICC_LISTVIEW_CLASSES};
    InitCommonControlsEx(&init);
    return CreateWindowExW(0, WC_LISTVIEWW, u"", WS_CHILD, 0, 0, 10, 10, parent, nullptr, nullptr, nullptr);
}

// The lookup is tried at each stage: no main window, a main window without a list, then one with
// two lists. The order matters, since each stage only adds windows to the one before.
TEST_F(PhoneAndInboxTest, TheInboxListIsTheMainWindowsFirstListChild)
{
    EXPECT_EQ(Inbox_FindMessageList(), nullptr) << "no Inbox";
    ClassWindow inbox(u"Inbox.MainWnd");
    ASSERT_NE(inbox.Get(), nullptr);
    // A child of another class comes before the lists, so a lookup that takes whatever child it
    // meets first would be caught.
    Child(inbox.Get(), u"InboxTestPane");
    EXPECT_EQ(Inbox_FindMessageList(), nullptr) << "no list";
    HWND list = ListChild(inbox.Get());
    ASSERT_NE(list, nullptr);
    // The second list is there only to compete: the answer below must still be the one created
    // earlier.
    ASSERT_NE(ListChild(inbox.Get()), nullptr);
    EXPECT_EQ(Inbox_FindMessageList(), list);
}

// The device's store published as the process's, the way the transport does.
class StoreHelpersTest : public StoreTest {
protected:
    // Puts the tag into its own copy of the value, so callers fill in only the value itself. A
    // failed ASSERT leaves this helper but not the test that called it.
    void SetStoreProp(ULONG tag, SPropValue value)
    {
        value.ulPropTag = tag;
        ASSERT_EQ(m_session.store->SetProps(1, &value, nullptr), S_OK);
    }
    // The union member is 16 bits wide while BOOL has 32, so the value is reduced to 1 or 0 first.
    // A true BOOL of 0x10000 would otherwise be cut to 0.
    static SPropValue Boolean(BOOL set)
    {
        SPropValue value{};
        value.Value.b = set ? 1 : 0;
        return value;
    }
};

// Goes through three states of the store: none of the properties set, then the signature and its
// first mark, then the two marks exchanged. Each reader must follow its own property and answer
// FALSE while that is absent.
TEST_F(StoreHelpersTest, TheSignaturePropertiesAreReadFromTheStore)
{
    IMsgStore *store = m_session.store;
    // Starts with text in it, so that the failed read can be seen to empty it.
    CString signature(u"kept?");
    EXPECT_FALSE(Store_GetUseSignature(store));
    EXPECT_FALSE(Store_GetUseSignatureOnReply(store));
    EXPECT_FALSE(Store_GetSignature(store, &signature));
    EXPECT_EQ(S(signature), u"") << "emptied even when nothing is read";

    // Only one of the two marks is set here; the reply reader must go on answering FALSE.
    SetStoreProp(PR_CE_USE_SIGNATURE, Boolean(TRUE));
    SPropValue text{};
    // The union's pointer is not const, so the literal needs the cast; nothing may write through
    // it.
    text.Value.lpszW = const_cast<LPWSTR>(u"Sent from my phone");
    SetStoreProp(PR_CE_SIGNATURE, text);
    EXPECT_TRUE(Store_GetUseSignature(store));
    EXPECT_FALSE(Store_GetUseSignatureOnReply(store));
    EXPECT_TRUE(Store_GetSignature(store, &signature));
    EXPECT_EQ(S(signature), u"Sent from my phone");

    // With the marks the other way round, a reader that looked at the wrong property or at both
    // would give itself away.
    SetStoreProp(PR_CE_USE_SIGNATURE_REPLY_FORWARD, Boolean(TRUE));
    SetStoreProp(PR_CE_USE_SIGNATURE, Boolean(FALSE));
    EXPECT_FALSE(Store_GetUseSignature(store));
    EXPECT_TRUE(Store_GetUseSignatureOnReply(store));

    EXPECT_FALSE(Store_GetUseSignature(nullptr));
    EXPECT_FALSE(Store_GetUseSignatureOnReply(nullptr));
    EXPECT_FALSE(Store_GetSignature(nullptr, &signature));
}

TEST_F(StoreHelpersTest, ABinaryPropertyIsCopiedAndAFolderShownInTheInbox)
{
    JournalHostMap noMessagingHost(device.Root(), JournalHostMap::kNoMessagingHost);
    SBinary inbox = {};
    // The bytes handed back belong to the caller, who gives them up with SBinary_Free once they
    // have been compared.
    ASSERT_TRUE(Store_GetBinaryProperty(PR_STORE_INBOX_ENTRYID, &inbox));
    EXPECT_EQ(std::vector<BYTE>(inbox.lpb, inbox.lpb + inbox.cb), StoreEntryId(PR_STORE_INBOX_ENTRYID));
    SBinary_Free(&inbox);

    // The tag is well formed and of the binary type, so the refusal comes from the missing value
    // and not from a wrong type.
    constexpr ULONG kUnsetFolder = PROP_TAG(PT_BINARY, 0x83F7);
    SBinary untouched = {};
    EXPECT_FALSE(Store_GetBinaryProperty(kUnsetFolder, &untouched));
    // A failed read leaves nothing to free.
    EXPECT_EQ(untouched.lpb, nullptr);

    ASSERT_TRUE(Store_SwitchToFolder(PR_STORE_INBOX_ENTRYID));
    std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
    // The switch makes exactly one mail call. The refused switches further down must leave this
    // count at one.
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].call, "MailSwitchToFolder");
    EXPECT_NE(calls[0].arguments.find("folder=Inbox"), std::string::npos) << calls[0].arguments;

    // A property the store lacks, or no tag, shows nothing.
    EXPECT_FALSE(Store_SwitchToFolder(kUnsetFolder));
    EXPECT_FALSE(Store_SwitchToFolder(0));
    EXPECT_EQ(Test_ReadMailCalls().size(), 1u);
}

// The mark is held in the GSM and CDMA bits of PR_MESSAGE_FLAGS. Copying replaces those bits in
// the target and leaves its others. In the first row the target loses GSM, gains CDMA and keeps
// its own 0x3, not the source's 0x1.
TEST_F(StoreHelpersTest, TheSourcesNetworkMarkIsCopiedOnlyOnAPhoneServingTwo)
{
    // Makes a stored draft and binds a message object to it, with the given flags written. The
    // checks are EXPECT because an ASSERT returns without a value, which a lambda returning the
    // message cannot do.
    auto newMessage = [this](DWORD flags) {
        IMessage *stored = nullptr;
        CStoreHelper helper(m_session.store);
        EXPECT_EQ(helper.CreateMessage(PR_STORE_DRAFTS_ENTRYID, &stored), S_OK);
        auto message = std::make_unique<CMMSMessage>();
        EXPECT_TRUE(message->OpenFromMapi(stored, nullptr, MMSMSG_OPEN_ATTACH));
        // Gives up this function's reference only; the message object is used after this and must
        // hold its own.
        stored->Release();
        EXPECT_TRUE(message->GetProps()->SetLong(PR_MESSAGE_FLAGS, int(flags), FALSE));
        return message;
    };
    // Bits from the upper half of the word. They stand in both before and after in every row, so a
    // copy that cut the flags to 16 bits would fail.
    const DWORD high = 0x01010000;
    // The last two rows expect no change: a source without a mark does not clear the target's GSM,
    // and with the setting at 0 even a CDMA source is ignored.
    const struct {
        const char *name;
        DWORD multiNetwork;
        DWORD source;
        DWORD before;
        DWORD after;
    } cases[] = {
        {"CDMA source", 1, MSGFLAG_CDMA | 0x1, high | MSGFLAG_GSM | 0x3, high | MSGFLAG_CDMA | 0x3},
        {"GSM source", 1, MSGFLAG_GSM, high | MSGFLAG_CDMA | 0x3, high | MSGFLAG_GSM | 0x3},
        {"both: CDMA wins", 1, MSGFLAG_GSM | MSGFLAG_CDMA, high | MSGFLAG_GSM, high | MSGFLAG_CDMA},
        {"unmarked source", 1, 0x1, high | MSGFLAG_GSM | 0x3, high | MSGFLAG_GSM | 0x3},
        {"one network", 0, MSGFLAG_CDMA, high | MSGFLAG_GSM | 0x3, high | MSGFLAG_GSM | 0x3},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Written anew for each row, so that no row depends on the one before it.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_MULTI_NETWORK_FLAG, c.multiNetwork, FALSE));
        auto source = newMessage(c.source);
        auto target = newMessage(c.before);
        Msg_CopyNetworkFlags(target.get(), source.get());
        // Read back through a fresh binding: the store holds the new word.
        ComRef<IMessage> stored(target->OpenMapiMessage());
        SPropValue *flags = nullptr;
        ASSERT_TRUE(Mapi_GetOneProp(stored.Get(), PR_MESSAGE_FLAGS, &flags));
        // Not fatal, so the buffer is freed even when the value is wrong.
        EXPECT_EQ(DWORD(flags->Value.l), c.after);
        MAPIFreeBuffer(flags);
    }
    // Passes by returning: null messages must be tolerated.
    Msg_CopyNetworkFlags(nullptr, nullptr);
}

// Contacts through the shared application object, held open by a contacts
// collection as the forms hold it while they run.
class ContactItemTest : public DeviceTest {
protected:
    // A fatal failure here makes gtest skip the test body, so the tests can rely on the collection
    // being open.
    void SetUp() override { ASSERT_EQ(m_contacts.Initialize(), 1); }

    // As a member it outlives the references local to a test body, which are released before the
    // fixture is destroyed.
    QVR_Poom m_contacts{POOM_CONTACTS};
};

TEST_F(ContactItemTest, ANewContactIsFoundAgainByItsObjectId)
{
    ComRef<IDispatch> created;
    ASSERT_EQ(Poom_CreateContactItem(created.Out()), S_OK);
    ComRef<IContact> contact = created.As<IContact>(IID_IContact);
    ASSERT_TRUE(contact);
    Bstr name(u"Ada");
    ASSERT_EQ(contact->put_FirstName(name), S_OK);
    ASSERT_EQ(contact->Save(), S_OK);
    LONG oid = 0;
    // Read after Save, so that it is the id of the stored item.
    ASSERT_EQ(contact->get_Oid(&oid), S_OK);
    // The collection was opened before the contact existed and still counts it.
    EXPECT_EQ(m_contacts.Count(), 1);

    ComRef<IDispatch> found;
    ASSERT_EQ(Poom_GetItemFromOid(found.Out(), oid), S_OK);
    ComRef<IContact> again = found.As<IContact>(IID_IContact);
    ASSERT_TRUE(again);
    Bstr first;
    ASSERT_EQ(again->get_FirstName(first.Out()), S_OK);
    EXPECT_EQ(first.Text(), u"Ada");

    // A pointer that is not null and must not be used: only if the failing call writes null itself
    // does the check below pass.
    IDispatch *missing = reinterpret_cast<IDispatch *>(uintptr_t(1));
    // The store holds a single contact, so an id 1000 further on belongs to none.
    EXPECT_TRUE(FAILED(Poom_GetItemFromOid(&missing, oid + 1000)));
    EXPECT_EQ(missing, nullptr);
    EXPECT_EQ(Poom_GetItemFromOid(nullptr, oid), E_INVALIDARG);
    EXPECT_EQ(Poom_CreateContactItem(nullptr), E_INVALIDARG);
}

}  // namespace store_helpers_test
