// tessaly package wrap|unwrap: files wrapped into a package through
// Corvane's export and the package taken apart again.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>

#include "support/TestDevice.h"
#include "support/ToolCommandTest.h"

namespace {

const std::string kPng("\x89PNG\r\n\x1A\n-not-decoded-", 21);

// The files the wraps take, and the folder they write to.
const std::pair<const char *, std::string> kInputs[] = {
    {"In/a.png", kPng},
    {"In/t.txt", "\xEF\xBB\xBFHi there\n"},
    {"In/card.vcf", "BEGIN:VCARD\r\nEND:VCARD\r\n"},
    {"Out/.keep", ""},
};

class PackageWrapCommand : public ToolCommandTest {
protected:
    PackageWrapCommand() : ToolCommandTest("tessaly package") {}

    void SetUp() override
    {
        for (const auto &[path, bytes] : kInputs)
            device.WriteFile(path, bytes);
    }
};

TEST_F(PackageWrapCommand, WrapsSlidesAndAttachmentsAndUnwrapsThem)
{
    ASSERT_EQ(Run("wrap /Out/m.mms --slide 2@4000 /In/a.png /In/t.txt --slide 0@3000 /In/t.txt "
                  "--attach /In/card.vcf --appid com.example.app"),
              0)
        << err;
    EXPECT_EQ(out, "wrapped 3 slides, 1 attachments into /Out/m.mms\n");

    ASSERT_EQ(Run("unwrap /Out/m.mms /Back"), 0) << err;
    // The records go in in their order, so slide 2's text took the name first.
    EXPECT_EQ(out, "slide 0 3000ms text=t_temp_0.txt\n"
                   "slide 1 2000ms\n"
                   "slide 2 4000ms picture=a.png text=t_temp.txt\n"
                   "attachment card.vcf\n");
    EXPECT_EQ(device.ReadFile("Back/a.png"), kPng);
    EXPECT_EQ(device.ReadFile("Back/card.vcf"), device.ReadFile("In/card.vcf"));
}

// Taking apart a package whose presentation no longer parses falls back to
// a slide per part, timing the animation on the way; loading and unloading
// Corvane for it leaves nothing behind (the program runs under
// LeakSanitizer).
TEST_F(PackageWrapCommand, UnwrapOfADamagedPresentationLeavesNothingBehind)
{
    ASSERT_EQ(std::system(("/usr/bin/convert -delay 25 -size 8x8 xc:red xc:blue -loop 0 '" +
                           device.Host("In/anim.gif") + "'")
                              .c_str()),
              0);
    ASSERT_EQ(Run("wrap /Out/m.mms --slide 0 /In/anim.gif /In/t.txt"), 0) << err;
    std::string package = device.ReadFile("Out/m.mms");
    const size_t end = package.find("</par>");
    ASSERT_NE(end, std::string::npos);
    package[end + 4] = '>';
    device.WriteFile("Out/m.mms", package);

    EXPECT_EQ(Run("unwrap /Out/m.mms /Back"), 0) << err;
    EXPECT_NE(out.find("picture=anim.gif"), std::string::npos) << out;
    EXPECT_EQ(err, "");
}

TEST_F(PackageWrapCommand, FailuresPrintTheirCodeAndExitWithIt)
{
    EXPECT_EQ(Run("wrap /Out/m.mms --slide 0 /In/none.png"), 3);
    EXPECT_EQ(out, "wrap failed: 3 file or folder not found\n");
    EXPECT_EQ(Run("wrap /Out/m.mms --slide 0 /In/a.png --slide 0 /In/t.txt"), 5);
    EXPECT_EQ(out, "wrap failed: 5 invalid slide structure\n");
    EXPECT_EQ(Run("unwrap /Out/none.mms /Back"), 3);
    EXPECT_EQ(out, "unwrap failed: 3 file or folder not found\n");

    EXPECT_EQ(Run("wrap /Out/m.mms"), 1);
    EXPECT_EQ(out, "wrap failed: 1 bad arguments\n");
    EXPECT_EQ(Run("wrap /Out/m.mms --slide x /In/a.png"), 2);
    EXPECT_EQ(Run("wrap /Out/m.mms --slide 0 /In/a.png /In/a.png"), 2);
    EXPECT_EQ(Run("wrap /Out/m.mms --colour red"), 2);
    EXPECT_EQ(Run("unwrap /Out/m.mms"), 2);
}

}  // namespace
