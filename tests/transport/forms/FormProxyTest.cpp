// Forms through Corvane's proxy: loading the forms library, handing the
// host's values on, keeping or unloading the library when a form goes, and
// the proxy's own answers.
#include "FormsFixture.h"

namespace forms_test {
namespace {

class FormProxyTest : public FormsTest {};

TEST_F(FormProxyTest, AComposeFormReachesTheLibraryWithTheHostsValuesAndTheClass)
{
    IFormProviderEx *provider = NewProvider();
    ASSERT_NE(provider, nullptr);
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
    // The host holds the proxy, not the library's form.
    EXPECT_NE(PravelJournal_Pointer(form), "");
    IUnknown *same = nullptr;
    ASSERT_EQ(form->QueryInterface(IID_IMessageFormEx, reinterpret_cast<void **>(&same)), S_OK);
    same->Release();

    EXPECT_EQ(form->CloseForm(FALSE), S_OK);
    EXPECT_EQ(host.closing, std::vector<CLOSINGMSGSTATUS>{CLOSINGMSG_DELETEDPERMANENTLY});
    EXPECT_EQ(CorvaneGlobal()->m_hFormWnd, nullptr);
    EXPECT_TRUE(Pump([&] { return frame->Received(WM_CLOSE) == 1; }));
    form->Release();
    provider->Release();
    EXPECT_EQ(CorvaneGlobal(), nullptr);
}

}  // namespace
}  // namespace forms_test
