// The seed a device's registry starts with: laid once, when the registry is
// created, and never again.
#include <cstdlib>
#include <string>
#include <vector>

#include "SeedUtil.h"
#include "platform/kernel.h"
#include "platform/testing.h"
#include "support/TestDevice.h"

namespace {

constexpr WCHAR kUiKey[] = u"SOFTWARE\\Velmora\\Tessaly\\Config\\UI";

// Points the registry seed at a file of the test's own; the registry must
// not have been touched on the device yet.
class RegistrySeed : public DeviceTest {
protected:
    // The environment belongs to the whole process, so a path left set would reach the tests that
    // run later.
    ~RegistrySeed() override { unsetenv("TESSALY_REGISTRY_SEED"); }

    // Writes to the same path each time, so a second call replaces the seed text for any device
    // whose registry has yet to be created.
    void UseSeed(const std::string &text)
    {
        WriteHostFile(SeedPath(), text);
        UseSeedPath(SeedPath());
    }
    void UseSeedPath(const std::string &path) { setenv("TESSALY_REGISTRY_SEED", path.c_str(), 1); }
    std::string SeedPath() const { return device.Root() + "/seed.reg"; }

    int Tessaly(const std::string &args, std::string *out = nullptr, std::string *err = nullptr)
    {
        return RunTool(device.Root(), "tessaly " + args, out, err);
    }
};

// Puts the bytes together low byte first: 3c 00 00 00 gives 60. Missing bytes count as zero, so a
// failed read also gives 0. Where that matters, the caller must check the error or the size as
// well.
DWORD DwordOf(const ReadValue &v)
{
    DWORD n = 0;
    for (size_t i = 0; i < v.data.size() && i < 4; ++i)
        n |= DWORD(v.data[i]) << (8 * i);
    return n;
}

}  // namespace

TEST_F(RegistrySeed, FreshDeviceCarriesTheSeed)
{
    // Backslashes are escaped twice here, once for C++ and once for the seed format. Four in this
    // source are two in the file and one in the stored path.
    UseSeed("Windows Registry Editor Version 5.00\n"
            "[HKEY_LOCAL_MACHINE\\SOFTWARE\\Maker\\App]\n"
            "\"Path\"=\"\\\\Windows\\\\app.exe\"\n"
            "\"Limit\"=dword:0000003c\n"
            "[HKEY_CURRENT_USER\\Settings]\n"
            "\"List\"=hex(7):61,00,00,00,00,00\n");

    // The first access to the registry on this device, and so the moment the seed is laid.
    ReadValue path = ReadAt(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\App", u"Path");
    ASSERT_EQ(ERROR_SUCCESS, path.error);
    EXPECT_EQ(REG_SZ, path.type);
    EXPECT_EQ(SzBytes(u"\\Windows\\app.exe"), path.data);
    EXPECT_EQ(60u, DwordOf(ReadAt(HKEY_LOCAL_MACHINE, u"SOFTWARE\\Maker\\App", u"Limit")));
    ReadValue list = ReadAt(HKEY_CURRENT_USER, u"Settings", u"List");
    EXPECT_EQ(REG_MULTI_SZ, list.type);
    EXPECT_EQ(std::vector<BYTE>({0x61, 0, 0, 0, 0, 0}), list.data);
}

TEST_F(RegistrySeed, ProjectSeedHoldsTheInstalledValues)
{
    // Without the variable the default seed applies, even if the environment of the test run had
    // set one.
    unsetenv("TESSALY_REGISTRY_SEED");
    struct Expected {
        const char16_t *name;
        const char16_t *value;
    } expected[] = {
        {u"TransportPath", u"\\Windows\\TessalyTransport.exe"},
        {u"SMSAccountName", u"SMS"},
        {u"MMSAccountName", u"MMS"},
        {u"EmailAccountName", u"E-mail"},
        {u"SMSClassName", u"IPM.SMStext"},
        {u"MMSClassName", u"IPM.MMS"},
        {u"EmailClassName", u"IPM.Note"},
        {u"VoiceMailClassName", u"IPM.VoiceMail"},
        {u"VoiceMailAccountName", u"Voice Mail"},
        {u"VidraClassName", u"IPM.VIDRA"},
        {u"VidraAccountName", u"MMS"},
        {u"ImageFilter", u".jpg;.jpeg;.gif;.png;.bmp;.wbmp;.svg;.svgz;"},
        {u"AudioFilter", u".amr;.awb;.mid;.midi;.rmi;.wav;.aac;.m4a;.qcp;"},
        {u"VideoFilter", u".3gp;.3g2;.mp4;"},
        {u"PIMFilter", u".vcf;.vcs;"},
        {u"MediaPlayerSupportFilter", u".mp3;.wma;.wmv;.asf;.mpg;.mpeg;"},
        {u"CreationFilter", u".jpg;.jpeg;.gif;.wbmp;.amr;.mid;.midi;.3gp;.txt;.vcf;.vcs;"},
        {u"FilterForGenericObjPickerShow", u"*"},
        {u"FilterForGenericObjPickerHide", u".exe;.dll;.cab;.lnk;"},
    };
    for (const Expected &e : expected) {
        // Narrows the name one character at a time, which is enough because the names are plain
        // ASCII.
        SCOPED_TRACE(std::string(e.name, e.name + std::char_traits<char16_t>::length(e.name)));
        ReadValue v = ReadAt(HKEY_LOCAL_MACHINE, kUiKey, e.name);
        ASSERT_EQ(ERROR_SUCCESS, v.error);
        EXPECT_EQ(REG_SZ, v.type);
        EXPECT_EQ(SzBytes(e.value), v.data);
    }
    // The one integer the installation sets apart from its built-in default:
    // a fresh device records AMR.
    ReadValue recordType = ReadAt(HKEY_LOCAL_MACHINE, kUiKey, u"RecordType");
    ASSERT_EQ(ERROR_SUCCESS, recordType.error);
    EXPECT_EQ(REG_DWORD, recordType.type);
    // DwordOf would accept a shorter value, so the size is checked separately.
    EXPECT_EQ(4u, recordType.data.size());
    EXPECT_EQ(1u, DwordOf(recordType));
    RegKey ui;
    ASSERT_EQ(ERROR_SUCCESS, OpenKey(HKEY_LOCAL_MACHINE, kUiKey, &ui));
    // The 19 texts above and RecordType make 20. A value added to the seed fails here until the
    // table lists it too.
    EXPECT_EQ(std::size(expected) + 1, ValueNames(ui).size());
}

TEST_F(RegistrySeed, ExistingDeviceKeepsItsValues)
{
    UseSeed("[HKEY_LOCAL_MACHINE\\Seeded]\n\"Greeting\"=\"hello\"\n\"Extra\"=dword:1\n");
    RegKey seeded;
    // Opening the key creates the registry and lays the seed, so the changes below are made to
    // seeded values.
    ASSERT_EQ(ERROR_SUCCESS, OpenKey(HKEY_LOCAL_MACHINE, u"Seeded", &seeded));
    std::u16string changed = u"changed";
    // The size is in bytes and includes the terminator: seven characters and a NUL make 16.
    ASSERT_EQ(ERROR_SUCCESS, RegSetValueExW(seeded, u"Greeting", 0, REG_SZ, reinterpret_cast<const BYTE *>(changed.c_str()),
                                            DWORD((changed.size() + 1) * sizeof(WCHAR))));
    ASSERT_EQ(ERROR_SUCCESS, RegDeleteValueW(seeded, u"Extra"));

    // Reopened by this process and by another, the registry is not seeded again.
    UseSeed("[HKEY_LOCAL_MACHINE\\Seeded]\n\"Greeting\"=\"again\"\n\"Extra\"=dword:2\n");
    {
        // A second, new device does take the new seed. This proves that the rewritten file is in
        // effect, so the old values found below are not due to a seed that was never read.
        TestDevice other;
        EXPECT_EQ(SzBytes(u"again"), ReadAt(HKEY_LOCAL_MACHINE, u"Seeded", u"Greeting").data);
    }
    // Returns to the first device, whose registry already exists.
    Test_SetDevice(device.Root().c_str());
    EXPECT_EQ(SzBytes(u"changed"), ReadAt(HKEY_LOCAL_MACHINE, u"Seeded", u"Greeting").data);
    // The deleted value stays deleted: a seed does not fill gaps in an existing registry.
    EXPECT_EQ(ERROR_FILE_NOT_FOUND, ReadAt(HKEY_LOCAL_MACHINE, u"Seeded", u"Extra").error);

    std::string out;
    EXPECT_EQ(0, Tessaly("reg get 'HKLM\\Seeded' Greeting", &out));
    EXPECT_EQ("REG_SZ \"changed\"\n", out);
    // The tool exits with 1 when the value does not exist.
    EXPECT_EQ(1, Tessaly("reg get 'HKLM\\Seeded' Extra"));
}

TEST_F(RegistrySeed, UnreadableSeedIsLeftOutWholeAndReportedOnce)
{
    // The report is a part of the expected error output. For the malformed seed it includes the
    // line number, 3, where the bad value stands.
    struct Case {
        const char *name;
        std::string seed;  // empty: no file at all
        std::string report;
    } cases[] = {
        {"malformed", "[HKEY_LOCAL_MACHINE\\Seeded]\n\"Greeting\"=\"hello\"\n\"Bad\"=what\n", "seed.reg:3: "},
        {"missing", "", "seed.reg: not found"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        // A registry is seeded only when it is created, so each case needs a device of its own.
        TestDevice fresh;
        std::string seedPath = fresh.Root() + "/seed.reg";
        if (!c.seed.empty())
            WriteHostFile(seedPath, c.seed);
        UseSeedPath(seedPath);

        std::string err;
        // This process is the first to touch the registry, so it makes it and reports the seed. It
        // exits with 1 because Greeting is absent, even though its own line in the malformed seed
        // is valid.
        EXPECT_EQ(1, RunTool(fresh.Root(), "tessaly reg get 'HKLM\\Seeded' Greeting", nullptr, &err));
        EXPECT_NE(std::string::npos, err.find(c.report)) << err;
        // The registry was made without the seed, and is not seeded later.
        err.clear();
        EXPECT_EQ(0, RunTool(fresh.Root(), "tessaly reg set 'HKCU\\Works' V dword 1", nullptr, &err));
        // The seed file is still bad or missing, but a later process finds the registry made and
        // has nothing to report.
        EXPECT_EQ("", err);
        RegKey key;
        EXPECT_EQ(ERROR_FILE_NOT_FOUND, OpenKey(HKEY_LOCAL_MACHINE, u"Seeded", &key));
    }
}

namespace {

// Returns the process handle without waiting, or null if the process did not start. The caller
// passes the handle to Finish, which closes it.
HANDLE StartTessaly(const std::u16string &args)
{
    PROCESS_INFORMATION pi{};
    if (!CreateProcessW(u"\\Windows\\tessaly.exe", args.c_str(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        nullptr, &pi))
        return nullptr;
    if (pi.hThread)
        CloseHandle(pi.hThread);
    return pi.hProcess;
}

// Waits up to a minute for the process and closes its handle, so it may be called once per handle.
// On a timeout the code stays DWORD(-1), which fails the caller's check for 0.
DWORD Finish(HANDLE process)
{
    DWORD code = DWORD(-1);
    if (WaitForSingleObject(process, 60000) == WAIT_OBJECT_0)
        GetExitCodeProcess(process, &code);
    CloseHandle(process);
    return code;
}

}  // namespace

TEST_F(RegistrySeed, ProcessesStartingTogetherSeedOnce)
{
    // Laid a second time, this seed would wipe what the first process wrote
    // after seeding. Its bulk keeps the first process seeding while the
    // others start.
    std::string seed = "[-HKEY_LOCAL_MACHINE\\Seeded]\n[HKEY_LOCAL_MACHINE\\Seeded]\n\"Greeting\"=\"hello\"\n"
                       "[HKEY_LOCAL_MACHINE\\Bulk]\n";
    // Not much more: under a loaded machine the others would wait on the
    // seeding process past the registry's busy timeout.
    for (int i = 0; i < 400; ++i)
        seed += "\"B" + std::to_string(i) + "\"=dword:1\n";
    UseSeed(seed);
    // Names and values are built from a single digit, so this must not go above 10.
    constexpr int kProcesses = 4;
    std::vector<HANDLE> processes;
    // All processes are started before any is waited for, otherwise they would not compete to
    // create the registry.
    for (int i = 0; i < kProcesses; ++i) {
        std::u16string digit(1, char16_t(u'0' + i));
        // Each process writes its own value, P0 to P3, so a lost write can be traced to one of
        // them.
        HANDLE p = StartTessaly(u"reg set \"HKLM\\Seeded\" P" + digit + u" dword " + digit);
        ASSERT_NE(nullptr, p);
        processes.push_back(p);
    }
    for (HANDLE p : processes)
        EXPECT_EQ(0u, Finish(p));

    RegKey seeded;
    ASSERT_EQ(ERROR_SUCCESS, OpenKey(HKEY_LOCAL_MACHINE, u"Seeded", &seeded));
    EXPECT_EQ(SzBytes(u"hello"), QueryValue(seeded, u"Greeting").data);
    for (int i = 0; i < kProcesses; ++i) {
        std::u16string name = u"P" + std::u16string(1, char16_t(u'0' + i));
        // A missing P0 would also read as 0, so the count below is what proves that it was
        // written.
        EXPECT_EQ(DWORD(i), DwordOf(QueryValue(seeded, name.c_str()))) << i;
    }
    // Greeting and the four P values make 5. Fewer would mean that a later seeding wiped a write.
    EXPECT_EQ(size_t(kProcesses + 1), ValueNames(seeded).size());
}
