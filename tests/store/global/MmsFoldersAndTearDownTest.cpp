// The core global object's MMS folders, its collections and encoder module,
// its message boxes, and the tear-down that ends it all in order.
#include <vector>

#include "MmsGlobalFixture.h"
#include "core/framework/BaseWnd.h"
#include "core/net/EventHub.h"
#include "core/settings/Settings.h"
#include "platform/comref.h"
#include "resources/tessaly_res.h"

namespace {

// A main frame whose destructor, as the transport's does, still loads a
// string and gives back its hub callback.
class TearDownProbeFrame : public CBaseWnd {
public:
    explicit TearDownProbeFrame(std::vector<std::u16string> *seen) : m_seen(seen)
    {
        QVR_Global::GetGlobal()->m_pEventHub->SetCallback(EVENTHUB_RADIO, &OnRadio);
    }
    ~TearDownProbeFrame() override
    {
        QVR_Global *global = QVR_Global::PeekGlobal();
        m_seen->push_back(global && global->m_pEventHub ? u"hub" : u"no hub");
        if (global && global->m_pEventHub)
            global->m_pEventHub->RemoveCallback(EVENTHUB_RADIO);
        m_seen->push_back(S(Res_LoadUiString(IDS_APP_NAME)));
    }

private:
    static void OnRadio(int *) {}
    std::vector<std::u16string> *m_seen;
};

// The folder recorded under tag on the process's store, or empty.
ComRef<IMAPIFolder> OpenFolderRecordedAt(ULONG tag)
{
    CStoreHelper helper(QVR_Global::GetGlobal()->m_pMsgStore);
    ComRef<IMAPIFolder> folder;
    helper.OpenFolderByStoreProp(folder.Out(), tag);
    return folder;
}

// A folder under the subtree, recorded under tag as the system records its
// own folders.
void MakeRecordedFolder(LPCWSTR name, ULONG tag)
{
    ComRef<IMAPIFolder> subtree = OpenFolderRecordedAt(PR_IPM_SUBTREE_ENTRYID);
    ASSERT_TRUE(subtree);
    ComRef<IMAPIFolder> folder;
    ASSERT_EQ(S_OK, subtree->CreateFolder(0, name, nullptr, nullptr, MAPI_UNICODE | OPEN_IF_EXISTS, folder.Out()));
    ASSERT_TRUE(Store_SaveFolderEntryId(folder.Get(), tag));
}

}  // namespace

TEST_F(MmsGlobalTest, MessageFoldersFollowTheSettingBits)
{
    struct Case {
        DWORD setting;
        const char16_t *newBox;     // null: none recorded
        const char16_t *reportBox;  // null: the old one deleted; "old": left alone
    } cases[] = {
        {0, nullptr, u"old"},
        {1, u"MMS Inbox", nullptr},
        {3, u"MMS Inbox", u"MMS Reports"},
        {2, nullptr, u"MMS Reports"},
    };
    ASSERT_TRUE(mms.InitTransportGlobal(ProgramModule()));
    QVR_Global::GetGlobal()->m_pMsgStore = m_session.store;
    for (const Case &c : cases) {
        SCOPED_TRACE(c.setting);
        ASSERT_NO_FATAL_FAILURE(MakeRecordedFolder(u"Old reports", PR_MMS_REPORTBOX_ENTRYID));
        std::vector<BYTE> oldReportBox = StoreEntryId(PR_MMS_REPORTBOX_ENTRYID);
        std::vector<BYTE> newBoxBefore = StoreEntryId(PR_MMS_NEWBOX_ENTRYID);
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CREATE_MESSAGE_FOLDER, c.setting, FALSE));

        EXPECT_TRUE(mms.InitMsgFolder());
        ComRef<IMAPIFolder> newBox = OpenFolderRecordedAt(PR_MMS_NEWBOX_ENTRYID);
        ComRef<IMAPIFolder> reportBox = OpenFolderRecordedAt(PR_MMS_REPORTBOX_ENTRYID);
        if (c.newBox) {
            ASSERT_TRUE(newBox);
            EXPECT_EQ(TextProp(newBox.Get(), PR_DISPLAY_NAME), c.newBox);
            // A second run reopens the same folder.
            if (!newBoxBefore.empty()) {
                EXPECT_EQ(StoreEntryId(PR_MMS_NEWBOX_ENTRYID), newBoxBefore);
            }
        } else {
            EXPECT_EQ(StoreEntryId(PR_MMS_NEWBOX_ENTRYID), newBoxBefore);
        }
        if (!c.reportBox) {
            EXPECT_FALSE(reportBox);
        } else if (std::u16string(c.reportBox) == u"old") {
            ASSERT_TRUE(reportBox);
            EXPECT_EQ(StoreEntryId(PR_MMS_REPORTBOX_ENTRYID), oldReportBox);
        } else {
            ASSERT_TRUE(reportBox);
            EXPECT_EQ(TextProp(reportBox.Get(), PR_DISPLAY_NAME), c.reportBox);
        }
    }

    // Without a store there is nothing to make, and the answer stays 1.
    QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
    EXPECT_TRUE(mms.InitMsgFolder());
}

TEST_F(MmsGlobalTest, TearDownEndsTheFrameFirstAndLeavesNothing)
{
    UseFake("amrenc");
    ASSERT_TRUE(mms.InitTransportGlobal(ProgramModule()));
    ASSERT_TRUE(mms.InitFormGlobal());
    ASSERT_NE(mms.GetContactPoom(), nullptr);
    ASSERT_NE(mms.GetTaskPoom(), nullptr);
    ASSERT_NE(mms.GetAmrEncodeDll(), nullptr);
    std::vector<std::u16string> seen;
    Global().m_pMainFrame = new TearDownProbeFrame(&seen);

    mms.UnInitGlobal();
    EXPECT_EQ(seen, (std::vector<std::u16string>{u"hub", u"MMS"}));
    EXPECT_EQ(QVR_Global::PeekGlobal(), nullptr);
    EXPECT_EQ(mms.m_pContactPoom, nullptr);
    EXPECT_EQ(mms.m_pAppointmentPoom, nullptr);
    EXPECT_EQ(mms.m_pTaskPoom, nullptr);
    EXPECT_EQ(mms.m_hAmrEncoder, nullptr);
    EXPECT_EQ(FakeJournal(), "+amrenc -amrenc ");

    // The next singleton is a fresh one, and a second tear-down finds
    // nothing to release.
    QVR_Global &fresh = Global();
    EXPECT_EQ(fresh.m_pResModule, nullptr);
    EXPECT_EQ(fresh.m_pEventHub, nullptr);
    EXPECT_EQ(fresh.m_pContactHelper, nullptr);
    EXPECT_EQ(fresh.m_pfnLoadDib, nullptr);
    mms.UnInitGlobal();
    EXPECT_EQ(QVR_Global::PeekGlobal(), nullptr);
    EXPECT_EQ(FakeJournal(), "+amrenc -amrenc ");
}

TEST_F(MmsGlobalTest, CollectionsAreMadeOnceAndTriedAgainAfterAFailure)
{
    Test_HideModule(u"pimstore.dll");
    EXPECT_EQ(mms.GetContactPoom(), nullptr);
    EXPECT_EQ(mms.m_pContactPoom, nullptr);
    Test_HideModule(nullptr);

    struct Case {
        QVR_Poom *(CMMSGlobal::*get)();
        poom_type type;
    } cases[] = {
        {&CMMSGlobal::GetContactPoom, POOM_CONTACTS},
        {&CMMSGlobal::GetAppointmentPoom, POOM_APPOINTMENTS},
        {&CMMSGlobal::GetTaskPoom, POOM_TASKS},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.type);
        QVR_Poom *poom = (mms.*c.get)();
        ASSERT_NE(poom, nullptr);
        EXPECT_EQ(poom->Type(), c.type);
        EXPECT_EQ((mms.*c.get)(), poom);
    }
}

TEST_F(MmsGlobalTest, EncoderModuleIsLoadedOnceWhenThere)
{
    // The build's own encoder sits beside the platform library, so its
    // absence is made.
    Test_HideModule(u"amr.enc");
    EXPECT_EQ(mms.GetAmrEncodeDll(), nullptr);
    Test_HideModule(nullptr);
    UseFake("amrenc");
    HINSTANCE encoder = mms.GetAmrEncodeDll();
    ASSERT_NE(encoder, nullptr);
    EXPECT_EQ(mms.GetAmrEncodeDll(), encoder);
    EXPECT_EQ(FakeJournal(), "+amrenc ");
}

TEST_F(MmsGlobalTest, MessageBoxesCarryTheApplicationNameAndOneBlank)
{
    ASSERT_TRUE(mms.InitTransportGlobal(ProgramModule()));
    mms.MessageBoxW(nullptr, IDS_CHOICE_EXPIRED, MB_OK | MB_TOPMOST);
    mms.MessageBoxW(nullptr, u"Plain text", MB_YESNO);
    std::vector<TEST_MESSAGE_BOX> boxes = Test_ReadMessageBoxJournal();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].caption, u"MMS ");
    EXPECT_EQ(boxes[0].text, S(Res_LoadUiString(IDS_CHOICE_EXPIRED)));
    EXPECT_FALSE(boxes[0].text.empty());
    EXPECT_EQ(boxes[0].type, UINT(MB_OK | MB_TOPMOST));
    EXPECT_EQ(boxes[1].caption, u"MMS ");
    EXPECT_EQ(boxes[1].text, u"Plain text");
    EXPECT_EQ(boxes[1].type, UINT(MB_YESNO));
}
