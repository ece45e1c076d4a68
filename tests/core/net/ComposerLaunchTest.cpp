// The compose hand-off: the request file the outside composer reads, its
// start with the file's path, the messaging call when the composer is
// missing, and which failures count as no hand-off.
#include <filesystem>
#include <string>
#include <vector>

#include "ComposerFixture.h"
#include "core/net/ComposerLaunch.h"

namespace {

using namespace composer_test;

// The host map is built from the device root that the base class supplies, so it relies on the
// base being constructed first.
class ComposerLaunchTest : public DeviceTest {
protected:
    // Launches with distinct texts in every field; the launcher's result.
    int Launch(BOOL *handedOff)
    {
        // The marker is passed last but is the second field of the request file. The euro sign
        // checks that text beyond ASCII survives.
        return Msg_LaunchComposer(FALSE, u"+15550001", u"Fw:Hi", u"MMS", u"IPM.MMS", u"body \u20AC", u"marker",
                                  handedOff);
    }

    // An empty file is enough, because the start is journalled and no program has to run.
    void InstallComposer() { device.WriteFile("Windows/Quiller.exe", ""); }

    // Counts attempts, so a start that failed is included.
    static size_t ComposerStarts() { return LaunchesOf(kComposerProgram).size(); }

    JournalHostMap hostMap{device.Root(), JournalHostMap::kNoMessagingHost};
};

TEST_F(ComposerLaunchTest, TheRequestFileIsSixCountedFieldsInItsOwnOrder)
{
    // Six empty fields are six 4-byte zero counts, 24 bytes. In the second row "a" and the euro
    // sign take 6 bytes each and the four empty fields 16, together 28. The explicit lengths are
    // needed because the literals contain zero bytes.
    const struct {
        COMPOSER_REQUEST request;
        std::string bytes;
    } cases[] = {
        {{}, std::string(24, '\0')},
        {{u"a", u"", u"", u"", u"", u"\u20AC"}, std::string("\x01\0\0\0a\0", 6) + std::string(16, '\0') +
                                                    std::string("\x01\0\0\0\xAC\x20", 6)},
        {{u"to", u"extra", u"subject", u"account", u"class", u"body"},
         RequestFile({u"to", u"extra", u"subject", u"account", u"class", u"body"})},
    };
    const std::string path = "My Documents/request.bin";
    // The 46 bytes already there outnumber the 24 of the first request, so a write that did not
    // truncate the file would leave a tail.
    device.WriteFile(path, "older and longer than any request of the table");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.bytes.size());
        ASSERT_TRUE(Composer_WriteRequestFile(u"\\My Documents\\request.bin", c.request));
        EXPECT_EQ(device.ReadFile(path), c.bytes);
    }
}

TEST_F(ComposerLaunchTest, AnInstalledComposerGetsTheRequestFileAsItsCommandLine)
{
    InstallComposer();
    BOOL handedOff = FALSE;
    EXPECT_EQ(Launch(&handedOff), 1);
    EXPECT_TRUE(handedOff);
    EXPECT_EQ(device.ReadFile(kRequestHostPath),
              RequestFile({u"+15550001", u"marker", u"Fw:Hi", u"MMS", u"IPM.MMS", u"body \u20AC"}));
    const std::vector<TEST_LAUNCH> starts = LaunchesOf(kComposerProgram);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].args, kRequestPath);
    EXPECT_EQ(starts[0].outcome, "journal");
    // The messaging call is only for a missing composer; making it here as well would hand the
    // message off twice.
    EXPECT_TRUE(Test_ReadMailCalls().empty());
}

TEST_F(ComposerLaunchTest, TheComposeSidesOrderPutsEachTextInItsOwnField)
{
    InstallComposer();
    BOOL handedOff = FALSE;
    // This overload has no leading flag but takes the texts in the same order, with the extra one
    // last.
    EXPECT_EQ(Msg_LaunchComposer(u"to", u"subject", u"account", u"class", u"body", u"extra", &handedOff), 1);
    EXPECT_TRUE(handedOff);
    EXPECT_EQ(device.ReadFile(kRequestHostPath),
              RequestFile({u"to", u"extra", u"subject", u"account", u"class", u"body"}));

    std::filesystem::remove(device.Host(kRequestHostPath));
    // A directory at the request path makes the file impossible to write. The launcher still
    // returns 1, so only handedOff tells the failure; it was TRUE from the call before, which
    // shows that it is written again.
    std::filesystem::create_directories(device.Host(kRequestHostPath));
    EXPECT_EQ(Msg_LaunchComposer(u"to", u"", u"", u"", u"", u"", &handedOff), 1);
    EXPECT_FALSE(handedOff);
}

TEST_F(ComposerLaunchTest, WithoutTheComposerTheMessagingCallCarriesTheSameFields)
{
    // No composer is installed here, which selects the messaging call.
    BOOL handedOff = FALSE;
    EXPECT_EQ(Launch(&handedOff), 1);
    EXPECT_TRUE(handedOff);
    const MAILHOST_REQUEST call = LastComposeCall();
    EXPECT_EQ(call.flags, 1u);
    EXPECT_EQ(call.to, u"+15550001");
    EXPECT_EQ(call.cc, std::nullopt);
    // The text that is the second field of the request file travels as bcc here, while cc stays
    // null.
    EXPECT_EQ(call.bcc, u"marker");
    EXPECT_EQ(call.subject, u"Fw:Hi");
    EXPECT_EQ(call.body, u"body \u20AC");
    EXPECT_EQ(call.account, u"MMS");
    EXPECT_EQ(call.messageClass, u"IPM.MMS");
    EXPECT_TRUE(call.attachments.empty());
    EXPECT_FALSE(std::filesystem::exists(device.Host(kRequestHostPath)));

    // Empty texts go as empty strings, never as null.
    ASSERT_EQ(Msg_LaunchComposer(FALSE, u"", u"", u"", u"", u"", u"", nullptr), 1);
    const MAILHOST_REQUEST empty = LastComposeCall();
    for (const std::optional<std::u16string> &text :
         {empty.to, empty.bcc, empty.subject, empty.body, empty.account, empty.messageClass})
        EXPECT_EQ(text, u"");
    EXPECT_EQ(empty.cc, std::nullopt);
}

TEST_F(ComposerLaunchTest, ARequestFileThatCannotBeWrittenStartsNothing)
{
    InstallComposer();
    std::filesystem::create_directories(device.Host(kRequestHostPath));
    // Starts as TRUE so that the FALSE below must come from the launcher.
    BOOL handedOff = TRUE;
    EXPECT_EQ(Launch(&handedOff), 1);
    EXPECT_FALSE(handedOff);
    EXPECT_EQ(ComposerStarts(), 0u);
    EXPECT_TRUE(Test_ReadMailCalls().empty());
    EXPECT_TRUE(std::filesystem::is_directory(device.Host(kRequestHostPath)));
}

TEST_F(ComposerLaunchTest, AComposerThatCannotStartIsNoHandOff)
{
    InstallComposer();
    // The program file exists on the device, so the composer counts as installed, but starting it
    // fails.
    MapToMissingProgram(device.Root(), kComposerProgram);
    BOOL handedOff = TRUE;
    EXPECT_EQ(Launch(&handedOff), 1);
    EXPECT_FALSE(handedOff);
    const std::vector<TEST_LAUNCH> starts = LaunchesOf(kComposerProgram);
    ASSERT_EQ(starts.size(), 1u);
    EXPECT_EQ(starts[0].outcome, "failed");
    // A failed start does not fall back to the messaging call; that path depends on the composer
    // being absent.
    EXPECT_TRUE(Test_ReadMailCalls().empty());
}

}  // namespace
