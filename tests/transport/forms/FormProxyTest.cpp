// Forms through Corvane's proxy: loading the forms library, handing the
// host's values on, keeping or unloading the library when a form goes, and
// the proxy's own answers.
#include <cstdio>

#include "FormsFixture.h"
#include "core/settings/ConfigMarkers.h"
#include "platform/automation.h"
#include "platform/testing.h"

namespace forms_test {
namespace {

class FormProxyTest : public ProviderFormsTest {};

TEST_F(FormProxyTest, AComposeFormReachesTheLibraryWithTheHostsValuesAndTheClass)
{
    CorvaneGlobal()->m_hFormWnd = frame->Get();
    MESSAGEFIELDS fields{u"to@example.com", nullptr, u"", u"Hello", u"Body", 1};
    IMessage *base = message;
    IMessageFormEx *form = nullptr;

    ASSERT_EQ(provider->CreateComposeForm(&host, message, FORMTYPE_FORWARD, base, &fields, frame->Get(), &body, &form),
              S_OK);

    ASSERT_NE(form, nullptr);
    HWND compose = FindWindowW(PRAVEL_COMPOSE_WND_CLASS, PRAVEL_COMPOSE_WND_TITLE);
    ASSERT_NE(compose, nullptr);
    EXPECT_EQ(CorvaneGlobal()->m_hFormWnd, compose);
    EXPECT_EQ(body, compose);
    EXPECT_EQ(GetWindow(compose, GW_OWNER), frame->Get());
    EXPECT_TRUE(IsWindowVisible(compose));
    const auto created = Journal("Pravel_CreateComposeForm");
    ASSERT_EQ(created.size(), 1u);
    const PravelJournalLine &call = created[0];
    EXPECT_EQ(call["host"], PravelJournal_Pointer(&host));
    EXPECT_EQ(call["message"], PravelJournal_Pointer(message));
    EXPECT_EQ(call["type"], "4");
    EXPECT_EQ(call["base"], PravelJournal_Pointer(base));
    EXPECT_EQ(call["fields"], PravelJournal_Pointer(&fields));
    EXPECT_EQ(call["hostwnd"], PravelJournal_Pointer(frame->Get()));
    EXPECT_EQ(call["body"], PravelJournal_Pointer(&body));
    EXPECT_EQ(call["form"], PravelJournal_Pointer(&form));
    EXPECT_EQ(call["class"], "IPM.MMS");
    EXPECT_EQ(call["to"], "to@example.com");
    EXPECT_FALSE(call.args.at("cc").has_value());
    EXPECT_EQ(call["subject"], "Hello");
    EXPECT_EQ(call["flags"], "1");

    // The window shows its fields on its fill, where the host placed it.
    UpdateWindow(compose);
    EXPECT_EQ(Auto_GetScreenPixel(200, 200), PRAVEL_FAKE_FORM_FILL);

    EXPECT_EQ(form->CloseForm(FALSE), S_OK);
    EXPECT_EQ(host.closing, std::vector<CLOSINGMSGSTATUS>{CLOSINGMSG_DELETEDPERMANENTLY});
    EXPECT_EQ(CorvaneGlobal()->m_hFormWnd, nullptr);
    EXPECT_TRUE(Pump([&] { return frame->Received(WM_CLOSE) == 1; }));
    form->Release();
}

// The marker asks for a reply; it serves one compose form only.
TEST_F(FormProxyTest, TheComposeFormTakesTheReplyMarkerOnce)
{
    ASSERT_TRUE(Config_SetIpcMarker());
    for (const char *seen : {"1", "0"}) {
        SCOPED_TRACE(seen);
        std::remove(JournalFile().c_str());
        IMessageFormEx *form = nullptr;
        ASSERT_EQ(Compose(provider, &form), S_OK);
        EXPECT_EQ(form->CloseForm(FALSE), S_OK);
        form->Release();
        const auto created = Journal("Pravel_CreateComposeForm");
        ASSERT_EQ(created.size(), 1u);
        EXPECT_EQ(created[0]["marker"], seen);
        // Without fields the form has nothing to throw away.
        EXPECT_FALSE(created[0].Has("flags"));
    }
    EXPECT_EQ(host.closing, (std::vector<CLOSINGMSGSTATUS>{CLOSINGMSG_NOTAVAILABLE, CLOSINGMSG_NOTAVAILABLE}));
}

TEST_F(FormProxyTest, AFormAskedForWhileOneIsOpenIsRefused)
{
    IMessageFormEx *compose = nullptr;
    ASSERT_EQ(Compose(provider, &compose), S_OK);

    IMessageFormEx *read = nullptr;
    EXPECT_EQ(Read(provider, &read), E_FAIL);
    EXPECT_EQ(read, nullptr);
    EXPECT_EQ(Count("Pravel_CreateReadForm"), 0u);
    compose->Release();
}

// The library stays for the next form after a shut-down; the read form gets
// the host's values and the class as the compose form does.
TEST_F(FormProxyTest, AFormShutDownAndReleasedKeepsTheLibraryForTheNext)
{
    IMessageFormEx *compose = nullptr;
    ASSERT_EQ(Compose(provider, &compose), S_OK);
    EXPECT_EQ(compose->CloseForm(TRUE), S_OK);
    compose->Release();
    EXPECT_NE(CorvaneGlobal()->m_hFormsLib, nullptr);

    IMessageFormEx *read = nullptr;
    ASSERT_EQ(Read(provider, &read), S_OK);
    ASSERT_NE(read, nullptr);

    EXPECT_EQ(Count("Pravel_Init"), 1u);
    EXPECT_EQ(Count("Pravel_Uninit"), 0u);
    const auto created = Journal("Pravel_CreateReadForm");
    ASSERT_EQ(created.size(), 1u);
    EXPECT_EQ(created[0]["host"], PravelJournal_Pointer(&host));
    EXPECT_EQ(created[0]["message"], PravelJournal_Pointer(message));
    EXPECT_EQ(created[0]["hostwnd"], PravelJournal_Pointer(frame->Get()));
    EXPECT_EQ(created[0]["body"], PravelJournal_Pointer(&body));
    EXPECT_EQ(created[0]["form"], PravelJournal_Pointer(&read));
    EXPECT_EQ(created[0]["class"], "IPM.MMS");
    EXPECT_EQ(CorvaneGlobal()->m_hFormWnd, body);
    read->Release();
}

// The library kept after a shut-down still holds the engines its forms
// made: the provider's last release shuts it down before the teardown.
TEST_F(FormProxyTest, ALibraryKeptAfterAShutDownIsShutWithTheProvider)
{
    IMessageFormEx *compose = nullptr;
    ASSERT_EQ(Compose(provider, &compose), S_OK);
    EXPECT_EQ(compose->CloseForm(TRUE), S_OK);
    compose->Release();
    ASSERT_NE(CorvaneGlobal()->m_hFormsLib, nullptr);
    EXPECT_EQ(Count("Pravel_Uninit"), 0u);

    provider->Release();
    provider = nullptr;
    EXPECT_EQ(Count("Pravel_Uninit.end"), 1u);
    EXPECT_EQ(CorvaneGlobal(), nullptr);
}

TEST_F(FormProxyTest, AFormReleasedWithoutShutDownUnloadsTheLibraryAndTheNextLoadsItAgain)
{
    setenv(PRAVEL_FAKE_UNINIT_MS_ENV, "300", 1);
    IMessageFormEx *form = nullptr;
    ASSERT_EQ(Compose(provider, &form), S_OK);
    CorvaneGlobal()->m_hCodecLib = LoadLibraryW(u"Glimra.dll");
    ASSERT_NE(CorvaneGlobal()->m_hCodecLib, nullptr);
    form->Release();
    ASSERT_TRUE(WaitForJournal("Pravel_Uninit.end", 1));
    EXPECT_TRUE(Pump([&] { return Unloaded(); }));
    EXPECT_EQ(CorvaneGlobal()->m_hCodecLib, nullptr);
    EXPECT_EQ(Journal("Form.Release").size(), 1u);

    // The next unload is slow: the next form waits for it.
    ASSERT_EQ(Compose(provider, &form), S_OK);
    form->Release();
    ASSERT_EQ(Compose(provider, &form), S_OK);

    std::vector<std::string> events;
    for (const PravelJournalLine &line : Journal()) {
        if (line.event.rfind("Pravel_", 0) == 0)
            events.push_back(line.event);
    }
    EXPECT_EQ(events, (std::vector<std::string>{"Pravel_Init", "Pravel_CreateComposeForm", "Pravel_Uninit",
                                                "Pravel_Uninit.end", "Pravel_Init", "Pravel_CreateComposeForm",
                                                "Pravel_Uninit", "Pravel_Uninit.end", "Pravel_Init",
                                                "Pravel_CreateComposeForm"}));
    EXPECT_NE(CorvaneGlobal()->m_hFormsLib, nullptr);
    form->Release();
}

// A modal dialog of the forms may still run code of the library.
TEST_F(FormProxyTest, WithAModalDialogOpenTheLibraryStays)
{
    IMessageFormEx *form = nullptr;
    ASSERT_EQ(Compose(provider, &form), S_OK);
    CorvaneGlobal()->m_nModalDialogs = 1;
    form->Release();
    EXPECT_NE(CorvaneGlobal()->m_hFormsLib, nullptr);

    // The last release would wait for an unload under way; the teardown
    // then frees the library without one.
    provider->Release();
    provider = nullptr;
    EXPECT_EQ(Count("Pravel_Uninit"), 0u);
    EXPECT_EQ(CorvaneGlobal(), nullptr);
}

TEST_F(FormProxyTest, ALibraryThatCannotServeTheFormFails)
{
    const struct {
        const char *name;
        const char *folder;
        bool hidden;
        bool initFails;
        bool read;
        size_t inits;
    } cases[] = {
        {"no library", "pravel", true, false, false, 0},
        {"init gives 0", "pravel", false, true, false, 1},
        {"no read entry", "pravel_noread", false, false, true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::remove(JournalFile().c_str());
        UseFormsLibrary(c.folder);
        Test_HideModule(c.hidden ? PRAVEL_MODULE_NAME : nullptr);
        if (c.initFails)
            setenv(PRAVEL_FAKE_INIT_FAILS_ENV, "1", 1);
        IMessageFormEx *form = nullptr;

        EXPECT_EQ(c.read ? Read(provider, &form) : Compose(provider, &form), E_FAIL);

        ASSERT_NE(form, nullptr);
        EXPECT_EQ(Count("Pravel_Init"), c.inits);
        // Only a library that started stays loaded.
        EXPECT_EQ(CorvaneGlobal()->m_hFormsLib != nullptr, c.read);
        form->Release();
        unsetenv(PRAVEL_FAKE_INIT_FAILS_ENV);
        // It goes with the proxy.
        EXPECT_TRUE(Pump([&] { return CorvaneGlobal()->m_hFormsLib == nullptr; }));
    }
    Test_HideModule(nullptr);
}

TEST_F(FormProxyTest, AFailedCreateGivesTheLibrarysResultAndAProxyWithoutAForm)
{
    setenv(PRAVEL_FAKE_CREATE_RESULT_ENV, "0x8004010F", 1);
    CorvaneGlobal()->m_hFormWnd = frame->Get();
    IMessageFormEx *form = nullptr;

    EXPECT_EQ(Compose(provider, &form), HRESULT(0x8004010F));

    ASSERT_NE(form, nullptr);
    // Cleared for the form, which made no window.
    EXPECT_EQ(CorvaneGlobal()->m_hFormWnd, nullptr);
    BOOL processed = FALSE;
    EXPECT_EQ(form->SetMessage(FORMTYPE_NEW, message), S_OK);
    EXPECT_EQ(form->DoAction(MSGFORM_ACTION_POSTPONE, 0, &processed), S_OK);
    EXPECT_EQ(form->CloseForm(FALSE), S_OK);
    EXPECT_FALSE(processed);
    EXPECT_TRUE(host.closing.empty());
    EXPECT_EQ(Count("Form.SetMessage") + Count("Form.DoAction") + Count("Form.CloseForm"), 0u);
    form->Release();
}

// The unload thread of a form released without a shut-down still runs in
// the library when the host lets its provider go; the last release waits for
// it before the core goes.
TEST_F(FormProxyTest, TheLastProviderReleaseWaitsForTheUnloadBeforeTheTeardown)
{
    setenv(PRAVEL_FAKE_UNINIT_MS_ENV, "300", 1);
    IMessageFormEx *form = nullptr;
    ASSERT_EQ(Compose(provider, &form), S_OK);
    form->Release();
    provider->Release();
    provider = nullptr;

    EXPECT_EQ(Count("Pravel_Uninit"), 1u);
    EXPECT_EQ(Count("Pravel_Uninit.end"), 1u);
    EXPECT_EQ(CorvaneGlobal(), nullptr);
}

class FormSlotsTest : public FormProxyTest {};

TEST_F(FormSlotsTest, TheProxyForwardsWhatTheHostsCallsMean)
{
    IMessageFormEx *form = nullptr;
    ASSERT_EQ(Compose(provider, &form), S_OK);
    void *out = reinterpret_cast<void *>(1);
    EXPECT_EQ(form->QueryInterface(IID_IFormProviderEx, &out), E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);

    EXPECT_EQ(form->SetMessage(FORMTYPE_NEW, nullptr), 87);
    EXPECT_EQ(Count("Form.SetMessage"), 0u);
    EXPECT_EQ(form->SetMessage(FORMTYPE_REPLY, message), S_OK);
    const auto shown = Journal("Form.SetMessage");
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0]["type"], "1");
    EXPECT_EQ(shown[0]["message"], PravelJournal_Pointer(message));

    EXPECT_EQ(form->PreTranslateMsg(nullptr, nullptr), S_OK);
    EXPECT_EQ(form->OnMessageModified(), S_OK);

    EXPECT_EQ(form->DoAction(MSGFORM_ACTION_POSTPONE, 7, nullptr), S_OK);
    EXPECT_EQ(Count("Form.DoAction"), 0u);
    BOOL processed = FALSE;
    EXPECT_EQ(form->DoAction(MSGFORM_ACTION_POSTPONE, 7, &processed), S_OK);
    const auto actions = Journal("Form.DoAction");
    ASSERT_EQ(actions.size(), 1u);
    EXPECT_EQ(actions[0]["value"], "7");
    EXPECT_TRUE(processed);
    EXPECT_EQ(host.closing, std::vector<CLOSINGMSGSTATUS>{CLOSINGMSG_POSTPONED});
    form->Release();
}

TEST_F(FormSlotsTest, MenuCapabilitiesAre2WithoutAskingAForm)
{
    setenv(PRAVEL_FAKE_CREATE_RESULT_ENV, "0x80004005", 1);
    IMessageFormEx *form = nullptr;
    ASSERT_EQ(Compose(provider, &form), E_FAIL);
    DWORD capabilities = 0;
    EXPECT_EQ(form->GetMenuCapabilities(0, &capabilities), S_OK);
    EXPECT_EQ(capabilities, 2u);
    form->Release();
}

// A proxy whose library could not be loaded stays with the host; the next
// form, released without a shut-down, starts a slow unload that the first
// proxy's shut-down waits for.
TEST_F(FormSlotsTest, AShutDownWaitsForAnUnloadUnderWay)
{
    setenv(PRAVEL_FAKE_UNINIT_MS_ENV, "300", 1);
    Test_HideModule(PRAVEL_MODULE_NAME);
    IMessageFormEx *first = nullptr;
    ASSERT_EQ(Compose(provider, &first), E_FAIL);
    Test_HideModule(nullptr);
    IMessageFormEx *second = nullptr;
    ASSERT_EQ(Compose(provider, &second), S_OK);
    second->Release();

    EXPECT_EQ(first->CloseForm(FALSE), S_OK);

    EXPECT_EQ(Count("Pravel_Uninit.end"), 1u);
    EXPECT_EQ(CorvaneGlobal()->m_hFormsLib, nullptr);
    first->Release();
}

TEST_F(FormSlotsTest, AProxyLetGoDuringAnUnloadStartsNoSecondOne)
{
    setenv(PRAVEL_FAKE_UNINIT_MS_ENV, "300", 1);
    Test_HideModule(PRAVEL_MODULE_NAME);
    IMessageFormEx *formless = nullptr;
    ASSERT_EQ(Compose(provider, &formless), E_FAIL);
    Test_HideModule(nullptr);
    IMessageFormEx *form = nullptr;
    ASSERT_EQ(Compose(provider, &form), S_OK);
    form->Release();
    // The library is still loaded while its shut-down runs.
    formless->Release();

    IMessageFormEx *next = nullptr;
    ASSERT_EQ(Compose(provider, &next), S_OK);
    EXPECT_EQ(Count("Pravel_Uninit"), 1u);
    EXPECT_EQ(Count("Pravel_Uninit.end"), 1u);
    EXPECT_EQ(next->CloseForm(FALSE), S_OK);
    next->Release();
}

}  // namespace
}  // namespace forms_test
