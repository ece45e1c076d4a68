// A compose request that asks to start with a pick ("/C-C" in the body, the
// action in Bcc): the form opens with the picker or the chooser in front,
// takes the item in and turns to editing, or closes when the user gives up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ComposeContacts.h"
#include "ComposeWindowFixture.h"
#include "core/files/FileUtils.h"
#include "core/media/MediaFilters.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeDecisions.h"
#include "forms/compose/ComposeRequest.h"
#include "forms/toolkit/FormsModule.h"
#include "platform/automation.h"
#include "platform/comref.h"
#include "platform/pim.h"
#include "platform/testing.h"
#include "core/files/RegUtils.h"
#include "platform/registry.h"
#include "resources/tessaly_res.h"
#include "store/MmsGlobal.h"
#include "store/MsgContent.h"
#include "support/PickerDriver.h"

namespace compose_startup_action_test {

using compose_window_fixture::ComposeWindowTest;

class ComposeStartupActionTest : public ComposeWindowTest {
protected:
    void TearDown() override
    {
        Auto_ClearResponders();
        m_people.Close();
        if (QVR_Global *global = QVR_Global::PeekGlobal())
            global->m_strPickerFilter.Empty();
        ComposeWindowTest::TearDown();
    }

    // The form as the compose call makes it for a capture request: the
    // action read from the request's fields, the form in start-up pick mode.
    void OpenStartupForm(LPCWSTR code)
    {
        CloseForm();
        COMPOSE_FIELDS request{nullptr, nullptr, const_cast<LPWSTR>(code), nullptr, const_cast<LPWSTR>(u"/C-C"), 0};
        const int action = Compose_GetCaptureRequest(&request);
        ASSERT_NE(action, -1) << "a capture request";
        m_host = std::make_unique<slide_host::CSlideHostWindow>();
        ShowWindow(m_host->Hwnd(), SW_SHOW);
        m_form = new CComposeForm(&m_recorder);
        COMPOSE_FIELDS fields{nullptr, nullptr, nullptr, nullptr, nullptr, 0};
        HWND window = reinterpret_cast<HWND>(1);
        ASSERT_EQ(m_form->CreateWindow(m_host->Hwnd(), &window, &fields, 1, FALSE, action, u"IPM.MMS", FALSE), S_OK);
        ASSERT_NE(m_form->m_pWindow, nullptr);
        CStoreHelper helper(m_session.store);
        IMessage *created = nullptr;
        ASSERT_EQ(helper.CreateMessage(PR_STORE_DRAFTS_ENTRYID, &created), S_OK);
        auto *message = new CMMSMessage;
        EXPECT_TRUE(message->OpenFromMapi(created, nullptr, 0));
        created->Release();
        ASSERT_EQ(m_form->LoadMessage(COMPOSE_MODE_NEW, message), S_OK);
        Auto_RunUntilIdle();
    }
    // Message boxes noted and answered with OK.
    void NoteBoxes()
    {
        m_boxes.clear();
        Auto_AddResponder([this](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_MESSAGEBOX)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            m_boxes.push_back(modal);
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDOK};
        });
    }
    // The contact chooser answered with the row of that label, Cancel for
    // none; notes whether the host was hidden meanwhile.
    void ContactAnswer(const std::u16string &row)
    {
        Auto_ClearResponders();
        Auto_AddResponder([this, row](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_CONTACTS)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            m_hostHidden = !IsWindowVisible(m_host->Hwnd());
            for (const AUTO_BUTTON &button : modal.buttons)
                if (!row.empty() && button.label == row)
                    return AUTO_ANSWER{AUTO_REPLY::Answered, button.id};
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
        });
        NoteBoxes();
    }
    CSlideModel *Model() const { return Window()->m_pSlideModel; }
    // The part files outside the slides.
    std::vector<std::u16string> LooseParts() const
    {
        std::vector<std::u16string> names;
        CMsgContent *content = Model()->GetContent();
        for (LIST_NODE *node = content->m_parts.m_pHead; node; node = node->pNext) {
            const auto *part = static_cast<const MMS_PART *>(node->data);
            if (part->refCount <= 0)
                names.push_back(std::u16string(part->fileName));
        }
        return names;
    }

    ComposeContacts m_people;
    bool m_hostHidden = false;
};

TEST_F(ComposeStartupActionTest, APictureRequestOpensThePickerAndOkShowsThePicture)
{
    ASSERT_NO_FATAL_FAILURE(OpenStartupForm(u"/PV"));
    const HWND picker = Picker_FindOpen();
    ASSERT_NE(picker, nullptr) << "the picker stands in front";
    EXPECT_EQ(Picker_StripTitle(picker), Text(IDS_COMPOSE_PICK_VISUAL_TITLE));
    EXPECT_EQ(Window()->m_pVisualItem, nullptr) << "no panels behind it yet";
    EXPECT_EQ(Picker_Object(picker), Window()->m_pPicker) << "modeless, kept by the form";

    NoteBoxes();
    ASSERT_TRUE(Picker_PickOpen(Jpeg("start.jpg", 64, 48)));
    ASSERT_NE(Model(), nullptr);
    EXPECT_NE(Part(Model(), 0, SLIDE_SLOT_IMAGE), nullptr);
    EXPECT_TRUE(Model()->m_bModified);
    EXPECT_EQ(Window()->m_pPicker, nullptr);
    EXPECT_NE(Window()->m_pSimpleItem, nullptr) << "the placeholder shows the item";
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(HostTold());

    // The edit command turns to the editor, the picture on its slide.
    Command(IDM_COMPOSE_EDIT_MODE);
    EXPECT_TRUE(Window()->m_bEditMode);
    ASSERT_NE(Window()->m_pVisualItem, nullptr);
    EXPECT_NE(Part(Model(), 0, SLIDE_SLOT_IMAGE), nullptr);
}

TEST_F(ComposeStartupActionTest, CancellingTheStartupPickerClosesTheForm)
{
    // The camera's entries give the Menu an item to open on.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 3, FALSE));
    ASSERT_NO_FATAL_FAILURE(OpenStartupForm(u"/PV"));
    ASSERT_TRUE(Picker_CancelOpen());
    EXPECT_TRUE(HostTold()) << "closed through 1143";
}

TEST_F(ComposeStartupActionTest, AContactRequestAttachesTheChosenContactsVCard)
{
    ASSERT_NO_FATAL_FAILURE(m_people.Open());
    ASSERT_NE(m_people.Add({.fileAs = u"Ann", .mobile = u"(555) 000-1"}), 0);
    ContactAnswer(u"Ann");
    ASSERT_NO_FATAL_FAILURE(OpenStartupForm(u"/VC"));
    EXPECT_TRUE(m_hostHidden) << "the host is hidden during the choice";
    EXPECT_TRUE(IsWindowVisible(m_host->Hwnd()));
    ASSERT_NE(Model(), nullptr);
    EXPECT_EQ(LooseParts(), std::vector<std::u16string>{u"vCard.vcf"});
    CString folder;
    Model()->GetPartFolder(folder);
    const std::string card = DeviceBytes(std::u16string(folder) + u"vCard.vcf");
    EXPECT_NE(card.find("BEGIN:VCARD"), std::string::npos);
    EXPECT_NE(card.find("Ann"), std::string::npos);
    EXPECT_TRUE(Model()->m_bModified);
    EXPECT_FALSE(Window()->m_bStartupBusy);
    EXPECT_FALSE(HostTold());

    // Cancelled: the form closes, the host shown again.
    ContactAnswer(u"");
    ASSERT_NO_FATAL_FAILURE(OpenStartupForm(u"/VC"));
    EXPECT_TRUE(HostTold());
    EXPECT_TRUE(IsWindowVisible(m_host->Hwnd()));
}

TEST_F(ComposeStartupActionTest, AnAppointmentRequestAttachesTheChosenAppointment)
{
    Test_DriveClock(SYSTEMTIME{2026, 3, 0, 2, 10, 0, 0, 0});
    // The calendar held as the forms hold it, so that the application goes
    // with the test.
    ASSERT_NE(Forms_GetMMSGlobal()->GetAppointmentPoom(), nullptr);
    ComRef<IDispatch> created;
    IPOutlookApp2 *app = QVR_Poom::GetOutlookApp();
    ASSERT_NE(app, nullptr);
    ASSERT_TRUE(SUCCEEDED(app->CreateItem(PIM_ITEM_APPOINTMENT, created.Out())));
    ComRef<IAppointment> meeting = created.As<IAppointment>(IID_IAppointment);
    ASSERT_TRUE(meeting);
    DATE start = 0, end = 0;
    SYSTEMTIME from{2026, 3, 0, 3, 9, 0, 0, 0}, to{2026, 3, 0, 3, 10, 0, 0, 0};
    ASSERT_TRUE(SystemTimeToVariantTime(&from, &start));
    ASSERT_TRUE(SystemTimeToVariantTime(&to, &end));
    ASSERT_EQ(meeting->put_Subject(Bstr(u"Planning")), S_OK);
    ASSERT_EQ(meeting->put_Start(start), S_OK);
    ASSERT_EQ(meeting->put_End(end), S_OK);
    ASSERT_EQ(meeting->Save(), S_OK);

    // The first row of the appointments tab, then OK.
    Auto_ClearResponders();
    Steps({[](const AUTO_MODAL &modal) {
               const HWND page = reinterpret_cast<HWND>(SendMessageW(modal.hwnd, PSM_GETCURRENTPAGEHWND, 0, 0));
               EXPECT_TRUE(Auto_ListTapItem(GetDlgItem(page, IDC_PIM_LIST), 0));
               return Wait();
           },
           [](const AUTO_MODAL &) { return Press(IDOK); }});
    ASSERT_NO_FATAL_FAILURE(OpenStartupForm(u"/VR"));
    ASSERT_NE(Model(), nullptr);
    EXPECT_EQ(LooseParts(), std::vector<std::u16string>{u"vCalendar.vcs"});
    CString folder;
    Model()->GetPartFolder(folder);
    const std::string calendar = DeviceBytes(std::u16string(folder) + u"vCalendar.vcs");
    EXPECT_NE(calendar.find("Planning"), std::string::npos) << calendar;
    EXPECT_FALSE(HostTold());

    // None chosen: the form closes.
    Auto_ClearResponders();
    Steps({[](const AUTO_MODAL &) { return Press(IDCANCEL); }});
    ASSERT_NO_FATAL_FAILURE(OpenStartupForm(u"/VR"));
    EXPECT_TRUE(HostTold());
}

TEST_F(ComposeStartupActionTest, AFileRequestAttachesThePickedFileByItsKind)
{
    const struct {
        const char *name;
        std::string bytes;
        std::u16string part;
    } cases[] = {
        {"card.vcf", "BEGIN:VCARD\r\nFN:Bo\r\nEND:VCARD\r\n", u"vCard.vcf"},
        {"meet.vcs", "BEGIN:VCALENDAR\r\nEND:VCALENDAR\r\n", u"vCalendar.vcs"},
        {"notes.zip", "PK not really", u"notes.zip"},
    };
    // The messaging program's start builds the filter the any-file picker lists by.
    ASSERT_TRUE(Config_BuildObjectPickerFilter(&QVR_Global::GetGlobal()->m_strPickerFilter));
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // There before the picker looks into its folder.
        const std::u16string file = PutInputFile(device, c.name, c.bytes);
        ASSERT_NO_FATAL_FAILURE(OpenStartupForm(u"/AT"));
        Auto_ClearResponders();
        NoteBoxes();
        EXPECT_EQ(Picker_StripTitle(Picker_FindOpen()), Text(IDS_ATTACH_TITLE));
        ASSERT_TRUE(Picker_PickOpen(file)) << testing::PrintToString(Picker_Names(Picker_FindOpen()));
        ASSERT_NE(Model(), nullptr);
        EXPECT_EQ(LooseParts(), std::vector<std::u16string>{c.part});
        EXPECT_TRUE(m_boxes.empty());
        EXPECT_TRUE(Model()->m_bModified);
    }

    // A copy that cannot be made says so and attaches nothing.
    const std::u16string late = PutInputFile(device, "late.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n");
    ASSERT_NO_FATAL_FAILURE(OpenStartupForm(u"/AT"));
    ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 0, FALSE, HKEY_LOCAL_MACHINE));
    Auto_ClearResponders();
    NoteBoxes();
    ASSERT_TRUE(Picker_PickOpen(late));
    ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 1 << 20, FALSE, HKEY_LOCAL_MACHINE));
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_COMPOSE_DISK_FULL));
    EXPECT_TRUE(LooseParts().empty());
}

}  // namespace compose_startup_action_test
