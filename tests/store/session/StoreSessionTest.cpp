// Logon to the store "SMS", property and entry-id helpers, the message key,
// the system's message classes and showing folders in the Inbox.
#include <cstring>

#include "StoreFixture.h"
#include "support/LaunchJournal.h"
#include "platform/testing.h"

namespace {

// The setting is addressed by its bare number, so a change of numbering in the settings has to be
// repeated here.
constexpr int kVoiceMailClassName = 37;

// 0x31C3 is the published check value of CRC-16/XMODEM for these nine digits. strlen leaves the
// closing zero out, since one more byte would give another CRC.
TEST(MessageKey, CrcMatchesTheXmodemCheckValue)
{
    const char *check = "123456789";
    EXPECT_EQ(0x31C3, Crc16_Xmodem(reinterpret_cast<const BYTE *>(check), strlen(check)));
}

// The key function writes into the caller's buffer: the last four bytes are zero after the call. A
// caller that still needs the id as it was must copy it first.
TEST(MessageKey, ZeroesTheLastFourBytesAndHashesTheWholeId)
{
    BYTE id[12];
    for (int i = 0; i < 12; ++i)
        id[i] = BYTE(i + 1);
    // 44305 is 0xAD11, above the signed 16-bit limit of 32767, so the key has to travel as a wider
    // int. That also keeps it apart from the -1 of a failure.
    EXPECT_EQ(44305, Crc16_Ccitt(id, 12));
    const BYTE expected[12] = {1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 0, 0};
    EXPECT_EQ(0, memcmp(id, expected, sizeof id));
    // The same bytes give the same key again.
    EXPECT_EQ(44305, Crc16_Ccitt(id, 12));
}

// An id shorter than the four bytes to be zeroed has to be turned down before the first write.
// With 3 bytes, starting at length minus 4 would begin one byte before the buffer.
TEST(MessageKey, ShortOrMissingBuffersGiveMinusOneAndStayUntouched)
{
    BYTE id[3] = {7, 8, 9};
    EXPECT_EQ(-1, Crc16_Ccitt(id, 3));
    EXPECT_EQ(-1, Crc16_Ccitt(id, -5));
    EXPECT_EQ(7, id[0]);
    EXPECT_EQ(9, id[2]);
    // The length is plausible here, so the null pointer alone has to cause the refusal.
    EXPECT_EQ(-1, Crc16_Ccitt(nullptr, 40));
}

TEST(EntryIdCopy, CopiesDeeplyAndRefusesEmptySources)
{
    BYTE bytes[] = {1, 2, 3};
    SBinary source = {3, bytes};
    SBinary copy = {};
    ASSERT_TRUE(SBinary_Copy(&copy, &source));
    // The copy owns a buffer of its own, so changing or freeing the source leaves it intact.
    EXPECT_NE(copy.lpb, bytes);
    EXPECT_EQ(0, memcmp(copy.lpb, bytes, 3));
    // Freeing also clears the count and the pointer, so the record holds no stale address and can
    // be filled again.
    SBinary_Free(&copy);
    EXPECT_EQ(0u, copy.cb);
    EXPECT_EQ(nullptr, copy.lpb);

    // The target already points at a byte on the stack. The refusal must come before the target is
    // freed or overwritten, otherwise this pointer would be lost.
    BYTE kept = 5;
    SBinary target = {1, &kept};
    // The pointer is valid and the count is zero, which shows that the count decides whether a
    // source is empty.
    SBinary empty = {0, bytes};
    EXPECT_FALSE(SBinary_Copy(&target, &empty));
    EXPECT_EQ(&kept, target.lpb);
}

using SessionTest = StoreTest;

TEST_F(SessionTest, FindsTheStoreSmsWithItsFolders)
{
    ASSERT_NE(nullptr, m_session.session);
    ASSERT_NE(nullptr, m_session.store);
    EXPECT_EQ(u"SMS", TextProp(m_session.store, PR_DISPLAY_NAME));
    // These are the folder ids the store itself must carry. The loop prints the tag in hex, so a
    // failure names the missing folder.
    for (ULONG tag : {PR_IPM_SUBTREE_ENTRYID, PR_STORE_INBOX_ENTRYID, PR_IPM_OUTBOX_ENTRYID, PR_IPM_SENTMAIL_ENTRYID,
                      PR_IPM_WASTEBASKET_ENTRYID, PR_STORE_DRAFTS_ENTRYID})
        EXPECT_FALSE(StoreEntryId(tag).empty()) << std::hex << tag;
}

TEST_F(SessionTest, LogoffEmptiesTheRecordAndAnEmptyRecordLogsOffQuietly)
{
    LogOff();
    EXPECT_EQ(nullptr, m_session.session);
    EXPECT_EQ(nullptr, m_session.store);
    // This second logoff works on a record whose pointers are already null, and must neither crash
    // nor release anything twice.
    StoreSession_Logoff(&m_session);
    LogOn();
    EXPECT_NE(nullptr, m_session.store);
}

TEST_F(SessionTest, OneValueComesBackOnlyWhenItIsThere)
{
    // A non-null junk pointer is put in first, so the null found afterwards proves that a failed
    // call clears the output. It must not reach MAPIFreeBuffer.
    SPropValue *value = reinterpret_cast<SPropValue *>(1);
    EXPECT_FALSE(Mapi_GetOneProp(m_session.store, PR_MMS_VOICEMAIL_ENTRYID, &value));
    EXPECT_EQ(nullptr, value);
    // Asked with another type than the stored one.
    EXPECT_FALSE(Mapi_GetOneProp(m_session.store, CHANGE_PROP_TYPE(PR_DISPLAY_NAME, PT_LONG), &value));
    // On success the caller owns the returned value and gives it back with MAPIFreeBuffer.
    ASSERT_TRUE(Mapi_GetOneProp(m_session.store, PR_DISPLAY_NAME, &value));
    EXPECT_EQ(PR_DISPLAY_NAME, value->ulPropTag);
    MAPIFreeBuffer(value);
    EXPECT_FALSE(Mapi_GetOneProp(nullptr, PR_DISPLAY_NAME, &value));
}

TEST_F(SessionTest, OpenMessageTakesMessagesOnly)
{
    CStoreHelper helper(m_session.store);
    IMessage *message = nullptr;
    ASSERT_EQ(S_OK, helper.CreateMessage(PR_STORE_INBOX_ENTRYID, &message));
    // The id is copied into a vector before the message is released, so it stays usable when the
    // message is opened again.
    std::vector<BYTE> id = EntryIdOf(message);
    message->Release();
    ASSERT_FALSE(id.empty());

    IMessage *opened = Store_OpenMessage(ULONG(id.size()), id.data());
    ASSERT_NE(nullptr, opened);
    EXPECT_EQ(id, EntryIdOf(opened));
    opened->Release();

    // The Inbox id is valid in the same store but names a folder, so the helper has to check the
    // kind of object and return null.
    std::vector<BYTE> inbox = StoreEntryId(PR_STORE_INBOX_ENTRYID);
    EXPECT_EQ(nullptr, Store_OpenMessage(ULONG(inbox.size()), inbox.data()));

    // Store_OpenMessage takes no store argument and relies on the one in the global object. With
    // that pointer cleared, even the id that opened above gives null.
    QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
    EXPECT_EQ(nullptr, Store_OpenMessage(ULONG(id.size()), id.data()));
}

TEST_F(SessionTest, MessageKeyNamesTheMessageWhateverItsLastBytes)
{
    CStoreHelper helper(m_session.store);
    IMessage *message = nullptr;
    ASSERT_EQ(S_OK, helper.CreateMessage(PR_STORE_INBOX_ENTRYID, &message));
    std::vector<BYTE> id = EntryIdOf(message);
    message->Release();
    ASSERT_GE(id.size(), 4u);
    // A mark in the last byte makes the zeroing visible: 0x5A before the key is computed, 0 after
    // it.
    id[id.size() - 1] = 0x5A;
    int key = Crc16_Ccitt(id.data(), int(id.size()));
    // Greater than zero rules out the -1 of a refused buffer as well as a key of 0.
    EXPECT_GT(key, 0);
    EXPECT_EQ(0, id.back());
    // The key call left the last four bytes zero; now they read 0, 0, 0x33, 0. The message still
    // opens, so these bytes play no part in finding it, which is why the key may blank them.
    id[id.size() - 2] = 0x33;
    IMessage *opened = Store_OpenMessage(ULONG(id.size()), id.data());
    ASSERT_NE(nullptr, opened);
    opened->Release();
}

TEST_F(SessionTest, OwnMessageClassesAreComparedExactly)
{
    // The configured classes are set here, so the expected results don't rest on default settings.
    // The DR, RR and NT classes are accepted without being configured by this test.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_MMS_CLASS_NAME, u"IPM.MMS", FALSE));
    ASSERT_TRUE(Config_SetString(kVoiceMailClassName, u"IPM.MMS.VoiceMail", FALSE));
    ASSERT_TRUE(Config_SetString(SETTING_STRING_VIDRA_CLASS_NAME, u"IPM.MMS.Vidra", FALSE));
    CStoreHelper helper(m_session.store);
    struct Case {
        const char16_t *messageClass;
        BOOL own;
    } cases[] = {
        {u"IPM.MMS", TRUE},           {u"IPM.MMS.DR", TRUE},    {u"IPM.MMS.RR", TRUE},  {u"IPM.MMS.NT", TRUE},
        {u"IPM.MMS.VoiceMail", TRUE}, {u"IPM.MMS.Vidra", TRUE}, {u"IPM.MMS.dr", FALSE}, {u"ipm.mms", FALSE},
        {u"IPM.SMSText", FALSE},      {nullptr, FALSE},         {u"", FALSE},
    };
    for (const Case &c : cases) {
        IMessage *message = nullptr;
        ASSERT_EQ(S_OK, helper.CreateMessage(PR_STORE_INBOX_ENTRYID, &message));
        // A null entry leaves the property off the message, while the empty string stores an empty
        // class. The two are separate cases and both must be refused.
        if (c.messageClass) {
            SPropValue value = {};
            value.ulPropTag = PR_MESSAGE_CLASS;
            value.Value.lpszW = const_cast<LPWSTR>(c.messageClass);
            ASSERT_EQ(S_OK, message->SetProps(1, &value, nullptr));
        }
        EXPECT_EQ(c.own, Msg_IsOwnMessageClass(message)) << (c.messageClass ? "set" : "no class");
        message->Release();
    }
    EXPECT_FALSE(Msg_IsOwnMessageClass(nullptr));

    // With the video class unset, an empty class is still none of ours.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_VIDRA_CLASS_NAME, u"", FALSE));
    IMessage *message = nullptr;
    ASSERT_EQ(S_OK, helper.CreateMessage(PR_STORE_INBOX_ENTRYID, &message));
    SPropValue value = {};
    value.ulPropTag = PR_MESSAGE_CLASS;
    value.Value.lpszW = const_cast<LPWSTR>(u"");
    ASSERT_EQ(S_OK, message->SetProps(1, &value, nullptr));
    // Compared plainly, the empty class would equal the empty setting and count as a match, so an
    // unset class name has to be left out of the comparison.
    EXPECT_FALSE(Msg_IsOwnMessageClass(message));
    message->Release();
}

TEST_F(SessionTest, SwitchingToTheMmsFolderShowsTheInboxWhenNoOwnFolderIsMade)
{
    // The map is a named local, so it exists during all the switch calls that follow.
    JournalHostMap noMessagingHost(device.Root(), JournalHostMap::kNoMessagingHost);
    ASSERT_TRUE(Inbox_SwitchToMmsFolder(FALSE, 0));
    std::vector<TEST_MAIL_CALL> calls = Test_ReadMailCalls();
    ASSERT_EQ(1u, calls.size());
    EXPECT_EQ("MailSwitchToFolder", calls[0].call);
    EXPECT_NE(std::string::npos, calls[0].arguments.find("Inbox")) << calls[0].arguments;
    EXPECT_EQ(S_OK, calls[0].result);

    // No voice-mail folder has been recorded, so there is nothing to show.
    EXPECT_FALSE(Inbox_SwitchToVoiceMailFolder());
    // The count is still 1: reading the journal doesn't empty it, and the refused switch made no
    // further mail call.
    EXPECT_EQ(1u, Test_ReadMailCalls().size());

    // Without a store in the global object the switch fails, here with TRUE as its first argument.
    QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
    EXPECT_FALSE(Inbox_SwitchToMmsFolder(TRUE, 0));
}

// Derived from DeviceTest and not StoreTest, so each test creates its own set of stores and does
// its own logon and logoff.
class OtherStoreTest : public DeviceTest {};

TEST_F(OtherStoreTest, SmsIsFoundInAnyLetterCase)
{
    // The wanted store comes second, so the search has to go past a store with another name.
    ASSERT_TRUE(Test_CreateMessageStores({u"Archive", u"sms"}));
    STORE_SESSION session = {};
    ASSERT_TRUE(StoreSession_Logon(&session));
    ASSERT_NE(nullptr, session.store);
    SPropValue *name = nullptr;
    ASSERT_TRUE(Mapi_GetOneProp(session.store, PR_DISPLAY_NAME, &name));
    EXPECT_EQ(std::u16string(u"sms"), name->Value.lpszW);
    MAPIFreeBuffer(name);
    StoreSession_Logoff(&session);
}

TEST_F(OtherStoreTest, WithoutSmsTheLogonHoldsNoStoreAndEveryFolderFails)
{
    ASSERT_TRUE(Test_CreateMessageStores({u"Archive"}));
    STORE_SESSION session = {};
    // Logon succeeds although there is no SMS store. Its result speaks for the session alone, and
    // callers must check the store pointer separately.
    ASSERT_TRUE(StoreSession_Logon(&session));
    EXPECT_NE(nullptr, session.session);
    EXPECT_EQ(nullptr, session.store);

    CStoreHelper helper(session.store);
    IMAPIFolder *out = nullptr;
    for (ULONG tag : {PR_IPM_SUBTREE_ENTRYID, PR_STORE_INBOX_ENTRYID, PR_MMS_NEWBOX_ENTRYID, PR_MMS_VOICEMAIL_ENTRYID})
        EXPECT_EQ(nullptr, helper.GetFolder(tag, &out)) << std::hex << tag;
    IMessage *message = nullptr;
    IMAPITable *table = nullptr;
    // Starting at 7 shows that the count is set to 0 even when the call fails, so a caller that
    // ignores the result sees no unread messages.
    int unread = 7;
    ENTRYLIST none = {0, nullptr};
    EXPECT_EQ(E_FAIL, helper.CreateMessage(PR_STORE_INBOX_ENTRYID, &message));
    EXPECT_EQ(E_FAIL, helper.GetContentsTable(PR_STORE_INBOX_ENTRYID, &table));
    EXPECT_EQ(E_FAIL, helper.GetUnreadCount(PR_STORE_INBOX_ENTRYID, &unread));
    EXPECT_EQ(0, unread);
    EXPECT_EQ(E_FAIL, helper.DeleteMessages(PR_STORE_INBOX_ENTRYID, &none));
    EXPECT_EQ(E_FAIL, helper.CopyMessages(PR_STORE_INBOX_ENTRYID, &none, PR_IPM_OUTBOX_ENTRYID, MESSAGE_MOVE));
    EXPECT_EQ(E_FAIL, helper.OpenEntry(PR_STORE_INBOX_ENTRYID, 0, nullptr, nullptr, nullptr));
    // The session is open even without a store, so the logoff is still due.
    StoreSession_Logoff(&session);
}

}  // namespace
