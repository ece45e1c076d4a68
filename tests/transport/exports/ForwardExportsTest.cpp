// Corvane's forward with the user in the loop, called through the loader as
// another program calls it: which stored messages it forwards, the request
// it hands to the composer or the messaging call, the reply marker, and
// that it leaves nothing of its own behind.
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "core/files/RegUtils.h"
#include "core/net/ComposerFixture.h"
#include "store/message/MessageFixture.h"
#include "transport/service/ForwardExports.h"

namespace {

using namespace composer_test;

// Loads the Corvane library at run time, forwards stored messages by entry id through its exported
// function, and checks the traces a forward leaves. The base fixture loads a module under a given
// name, stores messages with chosen header values and remembers the package path of the latest
// one, which the expected recipient text starts with. The derived fixture loads the library under
// its usual name and adds probes for the registry marker and the library's global object. Whether
// a composer program exists on the device decides if the request shows up in a file or in a
// recorded messaging call.
constexpr WCHAR kForwardUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
constexpr WCHAR kForwardMarker[] = u"Velmora_IPC_Name";
// Serves as the default when the marker value is read, so an absent marker can be told from the
// 4096 a successful forward leaves.
constexpr DWORD kForwardNoMarker = 0xDEAD;
// These are mangled C++ names. The lookup by name needs the exact spelling, so a change to the
// class name, method name or parameters has to be made here too.
constexpr char kForwardPeekGlobal[] = "_ZN10QVR_Global10PeekGlobalEv";
constexpr char kForwardDestroyGlobal[] = "_ZN10QVR_Global13DestroyGlobalEv";

// The twelve header values of the forward identification, in its order.
struct ForwardHeader {
    // The member order matters, because a test fills the struct by position and expects the values
    // in the same order in the forwarded text.
    BOOL deliveryReport = FALSE, readReport = FALSE, expiryAbsolute = FALSE, deliveryTimeAbsolute = FALSE,
         optionAbsolute = FALSE;
    int reportStatus = 0, mmsClass = 0, priority = 0, senderVisibility = 0, optionByte = 0;
    DWORD date = 0, expiry = 0;
};

// A delivery report asked for, every other value 0.
const ForwardHeader kForwardReportOnly = {.deliveryReport = TRUE};

void StoreHeader(CMsgProps *props, const ForwardHeader &h)
{
    // The chain stops at the first setter that fails, so the values after it stay unset.
    ASSERT_TRUE(props->SetDeliveryReport(h.deliveryReport) && props->SetReadReport(h.readReport) &&
                props->SetExpiryAbsolute(h.expiryAbsolute) && props->SetDeliveryTimeAbsolute(h.deliveryTimeAbsolute) &&
                props->SetOptionAbsolute(h.optionAbsolute) && props->SetReportStatus(h.reportStatus) &&
                props->SetMmsClass(h.mmsClass) && props->SetPriority(h.priority) &&
                props->SetSenderVisibility(h.senderVisibility) && props->SetOptionByte(h.optionByte) &&
                props->SetDate(h.date) && props->SetExpiry(h.expiry));
}

// Stored messages to forward, and the forward export of a Corvane module.
class ForwardStoreTest : public message_test::MessageTest {
protected:
    void TearDown() override
    {
        // A client done with Corvane ends its global object before letting
        // the library go; a forward has ended it already.
        if (m_corvane) {
            if (auto destroy = ProcAs<void (*)()>(GetProcAddressA(m_corvane, kForwardDestroyGlobal)))
                destroy();
            FreeLibrary(m_corvane);
        }
        // The base fixture is taken down last, after the module has been released.
        MessageTest::TearDown();
    }

    void LoadCorvane(LPCWSTR name)
    {
        m_corvane = LoadLibraryW(name);
        ASSERT_NE(m_corvane, nullptr);
        // The pointer is good only while m_corvane stays loaded, which TearDown ends.
        forward = ProcAs<PFN_FORWARDMSGWITHUI>(GetProcAddressW(m_corvane, FORWARDMSGWITHUI_EXPORT_NAME));
        ASSERT_NE(forward, nullptr);
    }

    // A stored message of the class with the subject "Hello"; its entry id.
    std::vector<BYTE> Store(ULONG folderTag, LPCWSTR messageClass, const ForwardHeader &header = kForwardReportOnly)
    {
        std::vector<BYTE> id = NewEntry(folderTag);
        auto message = Bind(id);
        CMsgProps *props = message->GetProps();
        EXPECT_TRUE(props->SetMessageClass(messageClass) && props->SetSubject(u"Hello"));
        StoreHeader(props, header);
        // Each call overwrites the path, so expectations built from m_package describe the message
        // stored last.
        m_package = PackagePath(*message);
        return id;
    }

    int Forward(std::vector<BYTE> id) { return forward(id.data(), ULONG(id.size())); }

    PFN_FORWARDMSGWITHUI forward = nullptr;
    std::u16string m_package;
    // Base classes are constructed before members, so the device already exists when its root is
    // read here.
    JournalHostMap hostMap{device.Root(), JournalHostMap::kNoMessagingHost};

private:
    HMODULE m_corvane = nullptr;
};

class ForwardExports : public ForwardStoreTest {
protected:
    void SetUp() override
    {
        ForwardStoreTest::SetUp();
        LoadCorvane(u"Corvane.dll");
    }

    // Corvane's own global object: every call ends it.
    bool CorvaneGlobalGone() const
    {
        auto peek = ProcAs<void *(*)()>(GetProcAddressA(GetModuleHandleW(u"Corvane.dll"), kForwardPeekGlobal));
        // A missing export gives false, so the expectation fails instead of the test calling a
        // null pointer.
        return peek && peek() == nullptr;
    }

    static DWORD Marker() { return Reg_ReadDword(kForwardUiKey, kForwardMarker, kForwardNoMarker, HKEY_LOCAL_MACHINE); }

    // An empty file is enough: its presence alone sends the forward down the request file route.
    void InstallComposer() { device.WriteFile("Windows/Quiller.exe", ""); }
};

TEST_F(ForwardExports, TheMessagingCallCarriesTheForwardOfTheMessage)
{
    // The account follows the class, found without regard to case; the
    // class goes as the message has it.
    const struct {
        LPCWSTR messageClass;
        LPCWSTR account;
    } cases[] = {
        {u"IPM.MMS", u"MMS"},
        {u"ipm.mms", u"MMS"},
        {u"IPM.VoiceMail", u"Voice Mail"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::PrintToString(std::u16string(c.messageClass)));
        const std::vector<BYTE> id = Store(PR_IPM_WASTEBASKET_ENTRYID, c.messageClass);
        const std::vector<BYTE> passed = id;
        ASSERT_EQ(Forward(passed), 0);
        EXPECT_EQ(passed, id);
        const MAILHOST_REQUEST call = LastComposeCall();
        EXPECT_EQ(call.flags, 1u);
        // The package path is followed by an equals sign and the twelve header values. Only the
        // delivery report is set, hence the leading 1. The ninth value follows its colon without a
        // space, and the comparison is exact, so this spacing is part of the format.
        EXPECT_EQ(call.to, m_package + u"=1 : 0 : 0 : 0 : 0 : 0 : 0 : 0 :0 : 0 : 0 : 0");
        // An absent value and an empty one are told apart here: no cc is passed at all, while bcc
        // is passed as an empty string.
        EXPECT_EQ(call.cc, std::nullopt);
        EXPECT_EQ(call.bcc, u"");
        EXPECT_EQ(call.subject, u"Fw:Hello");
        EXPECT_EQ(call.body, u"");
        EXPECT_EQ(call.account, c.account);
        EXPECT_EQ(call.messageClass, c.messageClass);
        EXPECT_EQ(Marker(), 4096u);
        EXPECT_TRUE(CorvaneGlobalGone());
    }
}

TEST_F(ForwardExports, AnInstalledComposerReadsTheForwardFromTheRequestFile)
{
    InstallComposer();
    // By position, delivery report, absolute expiry and the absolute option are on, and the
    // delivery time is not absolute. Report status is 2, class 128, priority 130, sender
    // visibility 129 and option byte 6, followed by date and expiry. The text below shows them as
    // 1, 0, 1, 0, 1, 2, 128, 130, 129, 6, 1234567, 7654321.
    const ForwardHeader header = {TRUE, FALSE, TRUE, FALSE, TRUE, 2, 128, 130, 129, 6, 1234567, 7654321};
    ASSERT_EQ(Forward(Store(PR_IPM_SENTMAIL_ENTRYID, u"IPM.MMS", header)), 0);
    const std::u16string to = m_package + u"=1 : 0 : 1 : 0 : 1 : 2 : 128 : 130 :129 : 6 : 1234567 : 7654321";
    EXPECT_EQ(device.ReadFile(kRequestHostPath), RequestFile({to, u"", u"Fw:Hello", u"MMS", u"IPM.MMS", u""}));
    const std::vector<TEST_LAUNCH> starts = LaunchesOf(kComposerProgram);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args, kRequestPath);
    // The two routes exclude each other: with the composer started, no messaging call may be made
    // as well.
    EXPECT_TRUE(Test_ReadMailCalls().empty());
    EXPECT_EQ(Marker(), 4096u);
    EXPECT_TRUE(CorvaneGlobalGone());
}

TEST_F(ForwardExports, OnlyAStoredMmsOrVoiceMailMessageIsForwarded)
{
    const std::vector<BYTE> sms = Store(PR_STORE_INBOX_ENTRYID, u"IPM.SMStext");
    const std::vector<BYTE> nowhere = {0x10, 0x20, 0x30, 0x40, 0x50, 0x60, 0x70, 0x80, 0, 0, 0, 0};
    const BYTE one = 1;
    // A null pointer with a plausible length and a valid pointer with length 0 are each refused as
    // bad arguments.
    EXPECT_EQ(forward(nullptr, 12), FORWARD_E_ARGUMENT);
    EXPECT_EQ(forward(&one, 0), FORWARD_E_ARGUMENT);
    EXPECT_EQ(Forward(nowhere), FORWARD_E_NOT_FOUND);
    EXPECT_TRUE(CorvaneGlobalGone());
    // The message exists, but its class is neither MMS nor voice mail, so it gets the same answer
    // as an id that names nothing.
    EXPECT_EQ(Forward(sms), FORWARD_E_NOT_FOUND);
    EXPECT_TRUE(CorvaneGlobalGone());
    EXPECT_TRUE(Test_ReadMailCalls().empty());
    EXPECT_EQ(Marker(), kForwardNoMarker);
}

TEST_F(ForwardStoreTest, ACopyUnderAnotherNameFindsNoCorvane)
{
    // This test uses the base fixture because the derived one would already have loaded
    // Corvane.dll. The forward looks for its module under that name, so the same code loaded from
    // a renamed file has to report FORWARD_E_NOT_LOADED.
    const std::string folder = device.Root() + "/copy";
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::string(TESSALY_LIB_DIR) + "/libcorvane.so", folder + "/libcorvanecopy.so");
    setenv("TESSALY_MODULE_PATH", folder.c_str(), 1);
    LoadCorvane(u"CorvaneCopy.dll");
    // A failed ASSERT inside LoadCorvane returns only from that helper, so the variable is cleared
    // either way and later tests load from the usual place.
    unsetenv("TESSALY_MODULE_PATH");
    ASSERT_EQ(GetModuleHandleW(u"Corvane.dll"), nullptr);
    EXPECT_EQ(Forward(Store(PR_IPM_WASTEBASKET_ENTRYID, u"IPM.MMS")), FORWARD_E_NOT_LOADED);
    EXPECT_TRUE(Test_ReadMailCalls().empty());
}

TEST_F(ForwardExports, ARequestFileThatCannotBeWrittenTakesTheMarkerBack)
{
    InstallComposer();
    // A directory standing at the request file's path makes it impossible to open a file there for
    // writing.
    std::filesystem::create_directories(device.Host(kRequestHostPath));
    EXPECT_EQ(Forward(Store(PR_STORE_DRAFTS_ENTRYID, u"IPM.MMS")), FORWARD_E_NOT_HANDED_OFF);
    EXPECT_TRUE(LaunchesOf(kComposerProgram).empty());
    // A composer that cannot be served is not replaced by the messaging call; the forward just
    // fails.
    EXPECT_TRUE(Test_ReadMailCalls().empty());
    EXPECT_EQ(Marker(), kForwardNoMarker);
    EXPECT_TRUE(CorvaneGlobalGone());
}

TEST_F(ForwardExports, AFailedMessagingCallTakesTheMarkerBack)
{
    // With no composer installed the forward takes the messaging route, and mapping its program to
    // a missing one makes that call fail.
    MapToMissingProgram(device.Root(), "\\Windows\\tmail.exe");
    EXPECT_EQ(Forward(Store(PR_STORE_INBOX_ENTRYID, u"IPM.MMS")), FORWARD_E_NOT_HANDED_OFF);
    // The recorded class shows that the call was really attempted, so the marker is absent because
    // of the failure and not because the forward gave up earlier.
    EXPECT_EQ(LastComposeCall().messageClass, u"IPM.MMS");
    EXPECT_EQ(Marker(), kForwardNoMarker);
    EXPECT_TRUE(CorvaneGlobalGone());
}

}  // namespace
