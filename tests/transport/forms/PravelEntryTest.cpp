// The real forms library behind Corvane's proxy, the test process being the
// messaging host: its start puts its picture loaders on Corvane's object and
// its unload gives Corvane's back, its create calls check their arguments
// and the read road hands out the read form, refusing a forward stub.
#include <filesystem>

#include "FormsFixture.h"
#include "forms/read/ReadForm.h"
#include "media/DrmImage.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "platform/automation.h"
#include "platform/comref.h"
#include "tools/common/Utf8.h"
#include "platform/shell.h"
#include "store/MmsMessage.h"
#include "support/ComposeFixtures.h"

namespace forms_test {
namespace {

constexpr WCHAR kTransportClass[] = u"Ppc_WndCls_MainFrme";
constexpr UINT kFormOpened = 1264;

int g_formOpened;
// The stand-in's class is its own, apart from the frames' of that name: a
// frame an earlier test made leaves its class registered with the frame's
// procedure, which would take the stand-in's messages.
const char g_transportTag = 0;
const HINSTANCE kTransportInstance = reinterpret_cast<HINSTANCE>(const_cast<char *>(&g_transportTag));

LRESULT TransportProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    if (msg == kFormOpened)
        ++g_formOpened;
    return DefWindowProcW(hwnd, msg, wParam, lParam);
}

class PravelEntryTest : public ProviderFormsTest {
protected:
    void SetUp() override
    {
        ProviderFormsTest::SetUp();
        // The forms library is found beside the platform, not among the fakes.
        unsetenv("TESSALY_MODULE_PATH");
        // The compose window makes the platform's soft-key bar, which the
        // host frame's stand-in class would hide.
        DestroyWindow(frame->Bar());
        UnregisterClassW(SHMENUBAR_CLASS, nullptr);
        QVR_Global::GetGlobal()->m_pMsgStore = session.store;
        g_formOpened = 0;
        WNDCLASSW wc{};
        wc.lpfnWndProc = TransportProc;
        wc.hInstance = kTransportInstance;
        wc.lpszClassName = kTransportClass;
        ASSERT_NE(RegisterClassW(&wc), 0);
        m_transport = CreateWindowExW(0, kTransportClass, u"", WS_POPUP, 0, 0, 10, 10, nullptr, nullptr,
                                      kTransportInstance, nullptr);
        ASSERT_NE(m_transport, nullptr);
        Auto_ClearResponders();
        Auto_ClearModalJournal();
    }
    void TearDown() override
    {
        DestroyWindow(m_transport);
        UnregisterClassW(kTransportClass, kTransportInstance);
        Auto_ClearResponders();
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        ProviderFormsTest::TearDown();
    }

    // The library the proxy loaded, and one of its entry points.
    template <typename Fn>
    Fn Entry(LPCWSTR name) const
    {
        return ProcAs<Fn>(GetProcAddressW(CorvaneGlobal()->m_hFormsLib, name));
    }
    void SetState(IMessage *stored, int state)
    {
        SBinary id{};
        ASSERT_TRUE(Mapi_GetEntryId(stored, &id));
        CMMSMessage bound;
        ASSERT_TRUE(bound.Open(id.cb, id.lpb, nullptr, MMSMSG_OPEN_ATTACH));
        SBinary_Free(&id);
        ASSERT_TRUE(bound.GetProps()->SetState(state));
    }
    // An attachment of the host's message holding the bytes.
    static void Attach(IMessage *stored, const std::u16string &name, const std::string &bytes)
    {
        ComRef<IAttach> attach;
        ULONG number = 0;
        ASSERT_EQ(S_OK, stored->CreateAttach(nullptr, 0, &number, attach.Out()));
        SPropValue props[2]{};
        props[0].ulPropTag = PR_ATTACH_FILENAME;
        props[0].Value.lpszW = const_cast<LPWSTR>(name.c_str());
        props[1].ulPropTag = PR_ATTACH_METHOD;
        props[1].Value.l = ATTACH_BY_VALUE;
        ASSERT_EQ(S_OK, attach->SetProps(2, props, nullptr));
        ComRef<IStream> stream;
        ASSERT_EQ(S_OK, attach->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, MAPI_MODIFY | MAPI_CREATE,
                                             reinterpret_cast<LPUNKNOWN *>(stream.Out())));
        ULONG written = 0;
        ASSERT_EQ(S_OK, stream->Write(bytes.data(), ULONG(bytes.size()), &written));
        ASSERT_EQ(S_OK, stream->Commit(0));
    }
    // The stored message's To and subject, read afresh.
    static std::u16string ToAndSubject(IMessage *stored)
    {
        SBinary id{};
        if (!Mapi_GetEntryId(stored, &id))
            return u"<no id>";
        CMMSMessage bound;
        const BOOL opened = bound.Open(id.cb, id.lpb, nullptr, MMSMSG_OPEN_ATTACH);
        SBinary_Free(&id);
        if (!opened)
            return u"<not opened>";
        CString to, cc, bcc, subject;
        bound.GetProps()->GetRecipients(&to, &cc, &bcc);
        bound.GetProps()->GetSubject(&subject);
        return std::u16string(to) + u" | " + std::u16string(subject);
    }
    static int FormOpened()
    {
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        return g_formOpened;
    }

    HWND m_transport = nullptr;
};

TEST_F(PravelEntryTest, TheStartPutsItsPictureLoadersInAndTheUnloadGivesCorvanesBack)
{
    auto corvaneLoad = GetProcAddressA(corvane, "Drm_LoadDibHandle");
    auto corvaneInfo = GetProcAddressA(corvane, "Drm_GetImageInfo");
    ASSERT_NE(corvaneLoad, nullptr);
    ASSERT_NE(corvaneInfo, nullptr);

    IMessageFormEx *form = nullptr;
    ASSERT_EQ(Read(provider, &form), S_OK);
    QVR_Global *global = CorvaneGlobal();
    ASSERT_NE(global->m_hFormsLib, nullptr);
    EXPECT_NE(global->m_pfnLoadDib, nullptr);
    EXPECT_NE(global->m_pfnLoadDib, corvaneLoad);
    EXPECT_NE(global->m_pfnGetImageInfo, corvaneInfo);
    EXPECT_FALSE(global->m_strSuffix[0].IsEmpty());
    EXPECT_FALSE(global->m_strSuffix[1].IsEmpty());

    // Let go without a shut-down: the proxy unloads the library on its thread.
    form->Release();
    ASSERT_TRUE(Pump([&] { return global->m_hFormsLib == nullptr; }));
    EXPECT_EQ(global->m_pfnLoadDib, corvaneLoad);
    EXPECT_EQ(global->m_pfnGetImageInfo, corvaneInfo);

    // And they still read a picture.
    const std::u16string path = PutInputFile(device, "shot.jpg", "");
    EncodePicture(path, 40, 30, MEDIA_TYPE_JPEG, 90, [](int64_t i) { return BYTE(i); });
    SIZE size{};
    int bpp = 0;
    EXPECT_TRUE(ProcAs<PFN_DRM_GET_IMAGE_INFO>(global->m_pfnGetImageInfo)(path.c_str(), &size, &bpp, MEDIA_TYPE_JPEG));
    EXPECT_EQ(size.cx, 40);
    EXPECT_EQ(size.cy, 30);
}

TEST_F(PravelEntryTest, WithoutCorvanesCoreObjectTheLibraryDoesNotStart)
{
    // No provider user has started Corvane's core object in this process.
    provider->Release();
    provider = nullptr;
    HMODULE pravel = LoadLibraryW(PRAVEL_MODULE_NAME);
    ASSERT_NE(pravel, nullptr);
    auto init = ProcAs<PFN_PRAVEL_INIT>(GetProcAddressW(pravel, PRAVEL_INIT_NAME));
    ASSERT_NE(init, nullptr);
    QVR_Global *global = CorvaneGlobal();
    const FARPROC before = global ? global->m_pfnLoadDib : nullptr;
    EXPECT_FALSE(init());
    if (global) {
        EXPECT_EQ(global->m_pfnLoadDib, before);
    }
    FreeLibrary(pravel);
}

TEST_F(PravelEntryTest, CreateCallsCheckTheirArgumentsAndNullTheOutPointer)
{
    IMessageFormEx *form = nullptr;
    ASSERT_EQ(Read(provider, &form), S_OK);
    auto compose = Entry<PFN_PRAVEL_CREATE_COMPOSE_FORM>(PRAVEL_CREATE_COMPOSE_FORM_NAME);
    auto read = Entry<PFN_PRAVEL_CREATE_READ_FORM>(PRAVEL_CREATE_READ_FORM_NAME);
    ASSERT_NE(compose, nullptr);
    ASSERT_NE(read, nullptr);
    auto *stale = reinterpret_cast<IMessageFormEx *>(this);

    IMessageFormEx *out = stale;
    EXPECT_EQ(read(&host, nullptr, frame->Get(), &body, &out, nullptr), E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(read(&host, message, frame->Get(), &body, nullptr, nullptr), E_INVALIDARG);
    // A failed read call says nothing to the transport.
    EXPECT_EQ(FormOpened(), 0);

    out = stale;
    EXPECT_EQ(compose(&host, nullptr, FORMTYPE_NEW, nullptr, nullptr, frame->Get(), &body, &out, u"IPM.MMS"),
              E_INVALIDARG);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(compose(&host, message, FORMTYPE_NEW, nullptr, nullptr, frame->Get(), &body, nullptr, u"IPM.MMS"),
              E_INVALIDARG);
    EXPECT_EQ(FormOpened(), 2);

    // A message gone from the store cannot take a new message's values.
    IMessage *gone = nullptr;
    CStoreHelper helper(session.store);
    ASSERT_EQ(helper.CreateMessage(PR_STORE_DRAFTS_ENTRYID, &gone), S_OK);
    SBinary id{};
    ASSERT_TRUE(Mapi_GetEntryId(gone, &id));
    ENTRYLIST list{1, &id};
    ASSERT_EQ(helper.DeleteMessages(PR_STORE_DRAFTS_ENTRYID, &list), S_OK);
    out = stale;
    EXPECT_EQ(compose(&host, gone, FORMTYPE_NEW, nullptr, nullptr, frame->Get(), &body, &out, u"IPM.MMS"), E_FAIL);
    EXPECT_EQ(out, nullptr);
    EXPECT_EQ(FormOpened(), 3);
    SBinary_Free(&id);
    gone->Release();

    form->CloseForm(FALSE);
    form->Release();
}

TEST_F(PravelEntryTest, TheReadRoadHandsOutTheReadFormWhichHasTheHostCloseIt)
{
    IMessageFormEx *form = nullptr;
    body = reinterpret_cast<HWND>(this);
    ASSERT_EQ(Read(provider, &form), S_OK);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(body, nullptr);
    const HWND frameWnd = FindWindowW(READ_FRAME_CLASS, READ_FRAME_TITLE);
    ASSERT_NE(frameWnd, nullptr);
    EXPECT_EQ(CorvaneGlobal()->m_hFormWnd, frameWnd);
    EXPECT_FALSE(IsWindowVisible(frameWnd));

    // The frame tells the host the item is dealt with; the host closes the
    // form, which reports nothing composed.
    ASSERT_TRUE(Pump([&] { return frame->Received(WM_COMMAND) == 1; }));
    EXPECT_EQ(form->CloseForm(FALSE), S_OK);
    EXPECT_EQ(host.closing, std::vector<CLOSINGMSGSTATUS>{0});
    EXPECT_FALSE(IsWindow(frameWnd));
    EXPECT_EQ(CorvaneGlobal()->m_hFormWnd, nullptr);
    form->Release();
    EXPECT_EQ(FormOpened(), 0);
}

TEST_F(PravelEntryTest, AForwardStubIsNotOpenedForReading)
{
    SetState(message, 6);
    IMessageFormEx *form = nullptr;
    EXPECT_EQ(Read(provider, &form), E_FAIL);
    // The host gets the proxy, with no read form behind it.
    if (form)
        form->Release();
    EXPECT_EQ(FindWindowW(READ_FRAME_CLASS, READ_FRAME_TITLE), nullptr);
    EXPECT_EQ(CorvaneGlobal()->m_hFormWnd, nullptr);
    const std::vector<AUTO_MODAL_EVENT> shown = Auto_ReadModalJournal();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, u"MMS ");
    EXPECT_EQ(shown[0].text, u"This message is waiting to be forwarded and cannot be opened.");
    EXPECT_EQ(FormOpened(), 1);
}

TEST_F(PravelEntryTest, AComposeRequestGetsTheComposeWindowAndItsCloseReports)
{
    IMessageFormEx *form = nullptr;
    body = reinterpret_cast<HWND>(this);
    ASSERT_EQ(Compose(provider, &form), S_OK);
    ASSERT_NE(form, nullptr);
    EXPECT_EQ(body, nullptr);
    const HWND window = FindWindowW(PRAVEL_COMPOSE_WND_CLASS, PRAVEL_COMPOSE_WND_TITLE);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(CorvaneGlobal()->m_hFormWnd, window);
    EXPECT_EQ(frame->Received(WM_COMMAND), 0);

    EXPECT_EQ(form->CloseForm(FALSE), S_OK);
    EXPECT_EQ(host.closing, std::vector<CLOSINGMSGSTATUS>{CLOSINGMSG_NOTAVAILABLE});
    EXPECT_FALSE(IsWindow(window));
    EXPECT_EQ(CorvaneGlobal()->m_hFormWnd, nullptr);
    form->Release();
    EXPECT_EQ(FormOpened(), 0);
}

// A draft opened for editing comes without fields from the host: it keeps
// its own recipients and subject.
TEST_F(PravelEntryTest, AnEditedDraftKeepsItsRecipientsAndSubject)
{
    {
        SBinary id{};
        ASSERT_TRUE(Mapi_GetEntryId(message, &id));
        CMMSMessage draft;
        ASSERT_TRUE(draft.Open(id.cb, id.lpb, nullptr, 0));
        SBinary_Free(&id);
        ASSERT_TRUE(draft.GetProps()->SetRecipients(u"+15550002", nullptr, nullptr));
        ASSERT_TRUE(draft.GetProps()->SetSubject(u"From A"));
    }
    const std::u16string before = ToAndSubject(message);
    ASSERT_EQ(before, u"+15550002; | From A");
    IMessageFormEx *form = nullptr;
    ASSERT_EQ(provider->CreateComposeForm(&host, message, FORMTYPE_LOAD, nullptr, nullptr, frame->Get(), &body, &form),
              S_OK);
    EXPECT_EQ(ToAndSubject(message), before);
    form->CloseForm(FALSE);
    form->Release();
}

// A refused request still gets its form, which the host is asked to close at
// once; the form then reports that nothing was composed.
TEST_F(PravelEntryTest, ARefusedComposeRequestClosesAtOnceAndReportsAsRefused)
{
    struct Case {
        const char *name;
        FORMTYPE type;
        int baseState;    // 0: no base message
        int ownState;
        const char16_t *attachment;   // handed over with the message, or null
        CLOSINGMSGSTATUS reported;
        const char16_t *text;
        int formOpened;
    } cases[] = {
        {"reply to a report", FORMTYPE_REPLY, 4, 1, nullptr, CLOSINGMSG_DELETEDPERMANENTLY,
         u"Delivery and read reports cannot be replied to or forwarded.", 1},
        {"edit of a notification", FORMTYPE_LOAD, 0, 3, nullptr, CLOSINGMSG_NOTAVAILABLE,
         u"This message has not been downloaded and cannot be edited.", 0},
        // A CDMA phone sends no video in an MMS: the edit of a draft handed a
        // video becomes a new message, refused.
        {"a video handed over on a CDMA phone", FORMTYPE_LOAD, 0, 1, u"clip.3gp", CLOSINGMSG_DELETEDPERMANENTLY,
         u"Videos cannot be put into this kind of message.", 0},
    };
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_FORWARD_WITHOUT_DOWNLOAD, 0, FALSE));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        host.closing.clear();
        g_formOpened = 0;
        Auto_ClearModalJournal();
        const int commandsBefore = frame->Received(WM_COMMAND);
        IMessage *base = nullptr;
        if (c.baseState) {
            CStoreHelper helper(session.store);
            ASSERT_EQ(helper.CreateMessage(PR_STORE_INBOX_ENTRYID, &base), S_OK);
            SetState(base, c.baseState);
        }
        SetState(message, c.ownState);
        if (c.attachment) {
            // The phone has the folder the attachment is written to.
            std::filesystem::create_directories(device.Host("Temp"));
            ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_CDMA, 1, FALSE));
            Attach(message, c.attachment, "not really a video");
        }
        IMessageFormEx *form = nullptr;
        ASSERT_EQ(provider->CreateComposeForm(&host, message, c.type, base, nullptr, frame->Get(), &body, &form),
                  S_OK);
        ASSERT_NE(form, nullptr);
        const std::vector<AUTO_MODAL_EVENT> shown = Auto_ReadModalJournal();
        EXPECT_EQ(shown.size(), 1u);
        // A message dialog's text is among its lines.
        if (!shown.empty()) {
            EXPECT_NE(shown[0].text.find(c.text), std::u16string::npos) << Narrow(shown[0].text);
        }
        // The form is closed and let go even when the road went wrong.
        EXPECT_TRUE(Pump([&] { return frame->Received(WM_COMMAND) == commandsBefore + 1; }));
        EXPECT_EQ(form->CloseForm(FALSE), S_OK);
        EXPECT_EQ(host.closing, std::vector<CLOSINGMSGSTATUS>{c.reported});
        form->Release();
        if (base)
            base->Release();
        EXPECT_EQ(FormOpened(), c.formOpened);
    }
}

}  // namespace
}  // namespace forms_test
