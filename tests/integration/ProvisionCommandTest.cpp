// tessaly provision, as a user runs it: a document from a host file in
// UTF-8 or UTF-16, its answer printed, its effect seen by tessaly settings;
// a refused one explained with the registry left as it was.
#include <gtest/gtest.h>

#include <string>

#include "support/TestDevice.h"
#include "support/XmlLint.h"

namespace {

// The query follows the parm of the same name, so its answer shows the value this very document
// wrote. DefaultSetting comes before the profile it names.
const char kLocalProfile[] =
    "<wap-provisioningdoc>\n"
    "  <characteristic type=\"VelmoraMMS\">\n"
    "    <parm name=\"DefaultSetting\" value=\"Local\" datatype=\"string\"/>\n"
    "    <characteristic type=\"MMSCSetting\">\n"
    "      <characteristic type=\"Local\">\n"
    "        <parm name=\"Name\" value=\"Local centre\" datatype=\"string\"/>\n"
    "        <parm name=\"MmscUri\" value=\"http://127.0.0.1:8002/mms\" datatype=\"string\"/>\n"
    "        <parm-query name=\"MmscUri\"/>\n"
    "      </characteristic>\n"
    "    </characteristic>\n"
    "  </characteristic>\n"
    "</wap-provisioningdoc>\n";

// UTF-16LE with its byte-order mark.
std::string AsUtf16(const std::string &ascii)
{
    std::string bytes = "\xFF\xFE";
    for (char c : ascii) {
        bytes += c;
        // Each ASCII byte gets a zero high byte, so '<' becomes 3C 00. It is appended as a single
        // char, because appending "\0" as a C string would add nothing.
        bytes += '\0';
    }
    return bytes;
}

class ProvisionCommand : public DeviceTest {
protected:
    // Runs the tool against this test's own device root and keeps exit status, output and errors
    // apart, since the tests hold each of them to different rules.
    ToolRun Tessaly(const std::string &args)
    {
        ToolRun r;
        r.status = RunTool(device.Root(), "tessaly " + args, &r.out, &r.err);
        return r;
    }
    // The file lies directly under the device root. Callers put the returned path in single
    // quotes, because it becomes part of a command line.
    std::string HostFile(const std::string &name, const std::string &bytes)
    {
        std::string path = device.Root() + "/" + name;
        WriteHostFile(path, bytes);
        return path;
    }
};

}  // namespace

TEST_F(ProvisionCommand, AppliesADocumentInEitherEncoding)
{
    // Both passes use the same device, so the second applies the document over the values the
    // first one left.
    for (bool wide : {false, true}) {
        SCOPED_TRACE(wide);
        ToolRun run = Tessaly("provision '" + HostFile("local.xml", wide ? AsUtf16(kLocalProfile) : kLocalProfile) +
                              "'");
        EXPECT_EQ(0, run.status) << run.err;
        EXPECT_EQ("", XmlLintComplaints(run.out)) << run.out;
        EXPECT_NE(std::string::npos,
                  run.out.find("<parm-query name=\"MmscUri\" datatype=\"string\" value=\"http://127.0.0.1:8002/mms\"/>"))
            << run.out;
        // The effect is looked up by further runs of the tool, so the values must outlast the run
        // that wrote them.
        ToolRun setting = Tessaly("settings string 25");
        EXPECT_NE(std::string::npos, setting.out.find("Local")) << setting.out;
        ToolRun list = Tessaly("reg list 'HKLM\\SOFTWARE\\Velmora\\Tessaly\\Config\\mm1\\MMSCSetting\\Local'");
        EXPECT_NE(std::string::npos, list.out.find("Local centre")) << list.out;
    }
}

TEST_F(ProvisionCommand, RefusedDocumentIsExplainedAndWritesNothing)
{
    std::string third = kLocalProfile;
    // Replacing zero characters inserts: the new characteristic lands inside Local, one level
    // deeper than a profile. DefaultSetting stands earlier in the document, so a partial
    // application would show in the listing.
    third.replace(third.find("<parm name=\"Name\""), 0, "<characteristic type=\"Third\"/>");
    ToolRun before = Tessaly("reg list 'HKLM\\SOFTWARE\\Velmora\\Tessaly\\Config'");
    ToolRun run = Tessaly("provision '" + HostFile("third.xml", third) + "'");
    EXPECT_EQ(1, run.status);
    EXPECT_EQ("", run.out);
    // Position 0 means the errors must begin with this message. It gives the path from the root
    // down to the refused element, each type in brackets.
    EXPECT_EQ(0u, run.err.find("provision: wap-provisioningdoc/characteristic(VelmoraMMS)/characteristic(MMSCSetting)/"
                               "characteristic(Local)/characteristic(Third): BeginCharacteristic answered "
                               "(0x00042006)"))
        << run.err;
    EXPECT_EQ(before.out, Tessaly("reg list 'HKLM\\SOFTWARE\\Velmora\\Tessaly\\Config'").out);

    // A file that is not there ends with 1, like a refused document, while a missing argument ends
    // with 2.
    EXPECT_EQ(1, Tessaly("provision '" + device.Root() + "/missing.xml'").status);
    EXPECT_EQ(2, Tessaly("provision").status);
}
