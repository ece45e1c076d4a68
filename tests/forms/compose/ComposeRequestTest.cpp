// What a compose call makes of its request before the form exists: the
// host's fields and capture words, the file the host attached to its message
// (written into "\Temp\" and judged), a forward request and a forwarded
// message's DRM parts, and the new message's addresses, subject and state
// for each compose mode.
#include <filesystem>
#include <string>
#include <vector>

#include "ComposeModelFixture.h"
#include "core/files/FileUtils.h"
#include "core/media/SlideLayout.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/compose/ComposeRequest.h"
#include "platform/comref.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "store/MsgProps.h"
#include "support/CStringText.h"
#include "support/ComposeFixtures.h"
#include "tools/common/Utf8.h"

namespace compose_request_test {

// In this creation mode an imported file is held against the creation filter and the size limit of
// its content class.
constexpr DWORD kRestricted = 0;


// The mode SetUp chooses, so that a test about something else is not refused by the creation
// filter. The judging test switches modes row by row.
constexpr DWORD kFree = 2;

// m_host plays the message the host hands to the compose call. Attach puts a file on it, Import
// runs the code under test, and Pending reads the path that the import leaves in the global object
// for the form to pick up.
class ComposeRequestTest : public ComposeModelTest {
protected:
    void SetUp() override
    {
        ComposeModelTest::SetUp();
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, kFree, FALSE));
        CStoreHelper helper(m_session.store);
        ASSERT_EQ(S_OK, helper.CreateMessage(PR_STORE_DRAFTS_ENTRYID, m_host.Out()));
        std::filesystem::create_directories(device.Host("Temp"));
        // With an empty filter an unknown file or a text is refused on import, so the tests start
        // from one that lists everything.
        QVR_Global::GetGlobal()->m_strPickerFilter = u"*";
    }
    void TearDown() override
    {
        // The host's message belongs to the session's store and has to be released before the base
        // class logs that session off.
        m_host.Reset();
        ComposeModelTest::TearDown();
    }

    // An attachment of the host's message holding the bytes.
    void Attach(const std::u16string &name, const std::string &bytes)
    {
        ComRef<IAttach> attach;
        ULONG number = 0;
        ASSERT_EQ(S_OK, m_host->CreateAttach(nullptr, 0, &number, attach.Out()));
        SPropValue props[2]{};
        props[0].ulPropTag = PR_ATTACH_FILENAME;
        // The property structure has a non-const pointer, but SetProps just reads the name, so the
        // cast changes nothing.
        props[0].Value.lpszW = const_cast<LPWSTR>(name.c_str());
        props[1].ulPropTag = PR_ATTACH_METHOD;
        props[1].Value.l = ATTACH_BY_VALUE;
        ASSERT_EQ(S_OK, attach->SetProps(2, props, nullptr));
        ComRef<IStream> stream;
        // MAPI_CREATE makes the data property, which a new attachment does not have yet, and
        // MAPI_MODIFY opens it for writing.
        ASSERT_EQ(S_OK, attach->OpenProperty(PR_ATTACH_DATA_BIN, &IID_IStream, 0, MAPI_MODIFY | MAPI_CREATE,
                                             reinterpret_cast<LPUNKNOWN *>(stream.Out())));
        ULONG written = 0;
        ASSERT_EQ(S_OK, stream->Write(bytes.data(), ULONG(bytes.size()), &written));
        ASSERT_EQ(S_OK, stream->Commit(0));
    }
    int AttachmentCount()
    {
        ComRef<IMAPITable> table;
        EXPECT_EQ(S_OK, m_host->GetAttachmentTable(0, table.Out()));
        LPSRowSet rows = nullptr;
        EXPECT_EQ(S_OK, table->QueryRows(100, 0, &rows));
        // Without a row set the result is -1, which no expected count matches. The query asks for
        // 100 rows at most, far more than a test attaches.
        const int count = rows ? int(rows->cRows) : -1;
        FreeProws(rows);
        return count;
    }
    int Import(BOOL pictures = TRUE, BOOL video = TRUE, LPCWSTR messageClass = u"IPM.MMS")
    {
        return Compose_ImportHostAttachment(m_host.Get(), nullptr, u"\\Temp\\", messageClass, pictures, video);
    }
    // Empty when no file is waiting for the form. A refusal may still leave a path here, as the
    // judging test shows.
    static std::u16string Pending() { return S(QVR_Global::GetGlobal()->m_strFormsText); }
    // The bytes of a JPEG written to "\My Documents\in\in.jpg".
    std::string JpegBytes(int width, int height)
    {
        // Each call overwrites the same input file, so the bytes are returned as a copy and two
        // pictures can be made one after the other.
        Jpeg("in.jpg", width, height);
        return device.ReadFile("My Documents/in/in.jpg");
    }
    bool Exists(const std::string &devicePath) { return std::filesystem::exists(device.Host(devicePath)); }

    // A container whose rights have arrived: it may be shown, not forwarded.
    static std::string LockedContainer(const std::string &data)
    {
        // The rights name the same content id as the container below, which is how the two are
        // matched. Display is the one permission granted, and the absence of any other is what
        // forbids forwarding.
        EXPECT_TRUE(Test_InstallDrmRights(
            "cid:locked", "<o-ex:rights xmlns:o-ex=\"http://odrl.net/1.1/ODRL-EX\" "
                          "xmlns:o-dd=\"http://odrl.net/1.1/ODRL-DD\"><o-ex:agreement><o-ex:asset><o-ex:context>"
                          "<o-dd:uid>cid:locked</o-dd:uid></o-ex:context></o-ex:asset><o-ex:permission>"
                          "<o-dd:display/></o-ex:permission></o-ex:agreement></o-ex:rights>"));
        return Test_BuildDrmContainer("image/jpeg", "cid:locked", "", data);
    }
    // The sides of a device picture, by ImageMagick.
    std::string PictureSize(const std::string &devicePath)
    {
        // Runs the host's identify program on the file behind the device path. The output has the
        // form "640x480", and the quotes keep a path with spaces in one piece.
        return HostOutput("/usr/bin/identify -format %wx%h '" + device.Host(devicePath) + "'");
    }

    ComRef<IMessage> m_host;
};

TEST_F(ComposeRequestTest, HostFieldsAreCopiedAndCaptureWordsRead)
{
    WCHAR to[] = u"+15550001", body[] = u"/c-c", bcc[] = u"/at";
    const COMPOSE_FIELDS fields{to, nullptr, bcc, nullptr, body, 1};
    // The text pointers start as null so that a field the host did not give can be seen to stay
    // null. The flags are a plain number and are copied here by hand.
    COMPOSE_FIELDS copy{nullptr, nullptr, nullptr, nullptr, nullptr, fields.flags};
    ASSERT_EQ(Compose_CopyHostFields(&copy.to, &copy.cc, &copy.bcc, &copy.subject, &copy.body, &fields), 1);
    EXPECT_NE(copy.to, fields.to) << "a copy of its own";
    EXPECT_EQ(std::u16string(copy.to), u"+15550001");
    EXPECT_EQ(copy.cc, nullptr);
    EXPECT_EQ(copy.subject, nullptr);
    // A missing place for one of the results refuses the call. The copy made before has to survive
    // this, because the next line reads its body and bcc.
    EXPECT_EQ(Compose_CopyHostFields(&copy.to, &copy.cc, &copy.bcc, &copy.subject, nullptr, &fields), 0);
    // The words were given in lower case; the table below has the same pair in capitals.
    EXPECT_EQ(Compose_GetCaptureRequest(&copy), COMPOSE_CAPTURE_FILE);
    Compose_FreeFieldTexts(&copy);
    EXPECT_EQ(copy.to, nullptr);

    // The body has to be "/C-C" before the bcc word counts, and that word then picks 0 to 4.
    // "/c-C" with "/VC" gives 2, so case does not matter. An unknown word, a missing one or
    // another body gives -1.
    const struct {
        const char16_t *body, *bcc;
        int action;
    } cases[] = {
        {u"/C-C", u"/PV", 0}, {u"/C-C", u"/au", 1}, {u"/c-C", u"/VC", 2}, {u"/C-C", u"/vr", 3},
        {u"/C-C", u"/AT", 4}, {u"/C-C", u"/XY", -1}, {u"/C-C", nullptr, -1}, {u"hello", u"/PV", -1},
        {nullptr, u"/PV", -1},
    };
    for (const auto &c : cases) {
        // The casts drop const to fit the structure. The function has to leave the texts alone,
        // since they are string literals.
        COMPOSE_FIELDS request{nullptr, nullptr, const_cast<LPWSTR>(c.bcc), nullptr, const_cast<LPWSTR>(c.body), 0};
        EXPECT_EQ(Compose_GetCaptureRequest(&request), c.action) << (c.bcc ? Narrow(c.bcc) : "null");
    }
    EXPECT_EQ(Compose_GetCaptureRequest(nullptr), -1);
}

TEST_F(ComposeRequestTest, CallerFieldsBecomeTheMessagesAddressesAndSubject)
{
    WCHAR to[] = u"+15550001;+15550002", cc[] = u"+15550003", subject[] = u"Lunch";
    const COMPOSE_FIELDS fields{to, cc, nullptr, subject, nullptr, 0};
    ASSERT_EQ(Compose_ApplyCallerFields(m_message.get(), &fields), 1);
    CString gotTo, gotCc, gotBcc, gotSubject;
    m_message->GetProps()->GetRecipients(&gotTo, &gotCc, &gotBcc);
    EXPECT_NE(S(gotTo).find(u"+15550002"), std::u16string::npos);
    // The number has to stand at the very start, while a separator may follow it.
    EXPECT_EQ(S(gotCc).find(u"+15550003"), 0u);
    EXPECT_TRUE(gotBcc.IsEmpty());
    EXPECT_EQ(S(*m_message->GetProps()->GetSubject(&gotSubject)), u"Lunch");
    EXPECT_EQ(Compose_ApplyCallerFields(nullptr, &fields), 0);
    EXPECT_EQ(Compose_ApplyCallerFields(m_message.get(), nullptr), 0);
}

TEST_F(ComposeRequestTest, TheAttachmentLandsUnderAFreeNumberedNameAndLeavesTheHost)
{
    // Takes the first numbered name, so the import has to go on to 1 and must not overwrite this
    // file.
    device.WriteFile("Temp/0_a.jpg", "taken");
    const std::string jpeg = JpegBytes(32, 24);
    Attach(u"a.jpg", jpeg);
    ASSERT_EQ(AttachmentCount(), 1);
    EXPECT_EQ(Import(), COMPOSE_IMPORT_OK);
    EXPECT_EQ(Pending(), u"\\Temp\\1_a.jpg");
    EXPECT_EQ(device.ReadFile("Temp/1_a.jpg"), jpeg) << "a picture within the capture size is kept as it is";
    EXPECT_EQ(device.ReadFile("Temp/0_a.jpg"), "taken");
    EXPECT_EQ(AttachmentCount(), 0);
    // A successful import takes the attachment off the host's message, so a second one finds
    // nothing and says so with a code of its own. A null message gives -1 instead.
    EXPECT_EQ(Import(), COMPOSE_IMPORT_NONE) << "nothing left to import";
    EXPECT_EQ(Compose_ImportHostAttachment(nullptr, nullptr, u"\\Temp\\", u"IPM.MMS", TRUE, TRUE), -1);
}

TEST_F(ComposeRequestTest, ADeviceThatNeverHadATemporaryFileStillTakesTheAttachment)
{
    const std::string jpeg = JpegBytes(32, 24);
    // SetUp has made the folder, so it is removed again here. The import has to create it before
    // it can write.
    std::filesystem::remove_all(device.Host("Temp"));
    Attach(u"a.jpg", jpeg);
    EXPECT_EQ(Import(), COMPOSE_IMPORT_OK);
    EXPECT_EQ(device.ReadFile("Temp/0_a.jpg"), jpeg);
}

TEST_F(ComposeRequestTest, TheLastAttachmentIsTakenAndALargePictureShrunkToTheCaptureSize)
{
    Attach(u"first.jpg", JpegBytes(16, 16));
    // Attached second, so this is the one the import takes. Its sides are in the same 4:3 ratio as
    // the capture size, so shrinking gives exactly 640 by 480 with no rounding.
    Attach(u"big.jpg", JpegBytes(1600, 1200));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_RESOLUTION, 2, FALSE));   // 640 x 480
    EXPECT_EQ(Import(), COMPOSE_IMPORT_OK);
    EXPECT_EQ(Pending(), u"\\Temp\\0_big.jpg");
    EXPECT_EQ(PictureSize("Temp/0_big.jpg"), "640x480");
    EXPECT_EQ(AttachmentCount(), 1) << "the first stays with the host";
}

TEST_F(ComposeRequestTest, AContainerIsInstalledAndNamedByWhatItHolds)
{
    const std::string jpeg = JpegBytes(16, 16);
    // The content type inside the container decides the new extension, so pic.dcf is stored as
    // 0_pic.jpg.
    Attach(u"pic.dcf", Test_BuildDrmContainer("image/jpeg", "cid:pic", "", jpeg));
    EXPECT_EQ(Import(), COMPOSE_IMPORT_OK);
    EXPECT_EQ(Pending(), u"\\Temp\\0_pic.jpg");
    EXPECT_FALSE(Exists("Temp/0_pic.dcf"));
    EXPECT_EQ(Test_GetDrmContentUri(u"\\Temp\\0_pic.jpg"), "cid:pic");

    // Rights that forbid forwarding: refused last, and not kept.
    Attach(u"locked.jpg", LockedContainer(jpeg));
    EXPECT_EQ(Import(), COMPOSE_IMPORT_DRM_LOCKED);
    EXPECT_FALSE(Exists("Temp/0_locked.jpg"));
    // The path of the picture imported just before was still set here. A refused container has to
    // clear it, or the form would pick up the wrong file.
    EXPECT_EQ(Pending(), u"");
    // The locked file is taken off the host's message although it was refused. A refused name, in
    // the next test, stays there.
    EXPECT_EQ(AttachmentCount(), 0);
}

TEST_F(ComposeRequestTest, AnAttachmentNameCannotLeaveTheTemporaryFolder)
{
    // Just the part after the last backslash goes into the new name, so the result is 0_x.jpg
    // inside the temporary folder.
    Attach(u"..\\..\\Windows\\x.jpg", JpegBytes(16, 16));
    EXPECT_EQ(Import(), COMPOSE_IMPORT_OK);
    EXPECT_EQ(Pending(), u"\\Temp\\0_x.jpg");
    EXPECT_TRUE(Exists("Temp/0_x.jpg"));
    EXPECT_FALSE(Exists("Windows/x.jpg"));

    // The first import left its path here. Clearing it lets the last check show that the refused
    // name set nothing.
    QVR_Global::GetGlobal()->m_strFormsText.Empty();
    Attach(u"..", "data");
    EXPECT_EQ(Import(), COMPOSE_IMPORT_NONE);
    EXPECT_EQ(AttachmentCount(), 1) << "a refused name leaves the attachment in place";
    EXPECT_TRUE(Pending().empty());
}

TEST_F(ComposeRequestTest, AMarkedTextArrivesAsUtf16WholeAndAnUnmarkedOneByteForByte)
{
    // "é" (C3 A9) across the first block's end.
    std::string marked = "\xEF\xBB\xBF" + std::string(4092, 'a') + "\xC3\xA9" + "end";
    ASSERT_EQ(marked.substr(4095, 2), "\xC3\xA9");
    Attach(u"note.txt", marked);
    ASSERT_EQ(Import(), COMPOSE_IMPORT_OK);
    // The UTF-16 mark in little-endian order. Each letter after it takes two bytes, low byte
    // first.
    std::string expected = "\xFF\xFE";
    for (int i = 0; i < 4092; ++i)
        expected += std::string("a\0", 2);
    // The lengths are given because the texts contain zero bytes, at which a string made from the
    // plain literal would end. é becomes E9 00, and with "end" that makes 8 bytes.
    expected += std::string("\xE9\0e\0n\0d\0", 8);
    EXPECT_EQ(device.ReadFile("Temp/0_note.txt"), expected);

    // A second block that happens to start with a mark switches nothing on.
    const std::string unmarked = std::string(4096, 'b') + "\xEF\xBB\xBF" + "tail";
    Attach(u"plain.txt", unmarked);
    ASSERT_EQ(Import(), COMPOSE_IMPORT_OK);
    EXPECT_EQ(device.ReadFile("Temp/0_plain.txt"), unmarked);
}

TEST_F(ComposeRequestTest, TheClassAndTheCreationModeJudgeTheImportedFile)
{
    const std::string jpeg = JpegBytes(32, 24);
    const std::string text(64, 't');
    struct Case {
        const char16_t *name;
        const std::string *bytes;
        // What the message class allows. The two flags are passed straight on to Import.
        BOOL pictures, video;
        DWORD mode;
        int result;
        // Whether the file stays in the temporary folder with its path pending. The four refusals
        // in this table keep both, unlike the refusals by the picker filter further down.
        bool kept;
    };
    const std::string video = "not decoded";
    const std::string unknown = "?";
    // 6 + 40000 + 7 bytes make 40013, above the limit of 30 * 1024 = 30720 set below. Named
    // big.txt it is too large, and named page.html the same bytes go in.
    const std::string html = "<html>" + std::string(40000, 'h') + "</html>";
    const Case cases[] = {
        {u"p.jpg", &jpeg, FALSE, TRUE, kFree, COMPOSE_IMPORT_NO_PICTURES, true},
        {u"v.3gp", &video, TRUE, FALSE, kFree, COMPOSE_IMPORT_NO_VIDEO, true},
        {u"p.png", &jpeg, TRUE, TRUE, kRestricted, COMPOSE_IMPORT_NOT_CORE, true},
        {u"big.txt", &html, TRUE, TRUE, kRestricted, COMPOSE_IMPORT_TOO_LARGE, true},
        // HTML goes in without the size and creation-mode checks.
        {u"page.html", &html, FALSE, FALSE, kRestricted, COMPOSE_IMPORT_OK, true},
        {u"t.txt", &text, TRUE, TRUE, kRestricted, COMPOSE_IMPORT_OK, true},
    };
    // The filter goes by the extension: p.png is refused although its bytes are the same JPEG that
    // p.jpg holds.
    ASSERT_TRUE(Config_SetString(SETTING_STRING_CREATION_FILTER, CString(u".jpg;.txt;"), FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CONTENT_CLASS_LIMIT_BASE + 1, 30 * 1024, FALSE));
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_DEFAULT_CREATION_MODE, c.mode, FALSE));
        Attach(c.name, *c.bytes);
        EXPECT_EQ(Import(c.pictures, c.video), c.result);
        const std::u16string path = u"\\Temp\\0_" + std::u16string(c.name);
        EXPECT_EQ(File_Exists(path.c_str()) != FALSE, c.kept);
        EXPECT_EQ(Pending(), c.kept ? path : u"");
        EXPECT_EQ(AttachmentCount(), 0);
        // Frees the numbered name. Without this the t.txt of the loop below would be written as
        // 1_t.txt, and the check that 0_t.txt is gone would find the old file.
        File_Delete(path.c_str());
    }

    // With a picker that lists nothing, an unknown file and a text are refused
    // and not kept.
    QVR_Global::GetGlobal()->m_strPickerFilter = u"";
    // Neither name gets as far as a kept file: both the copy and the pending path have to be gone
    // after the refusal.
    for (const char16_t *name : {u"x.zzz", u"t.txt"}) {
        SCOPED_TRACE(Narrow(name));
        Attach(name, unknown);
        EXPECT_EQ(Import(), COMPOSE_IMPORT_REFUSED);
        EXPECT_FALSE(File_Exists((u"\\Temp\\0_" + std::u16string(name)).c_str()));
        EXPECT_EQ(Pending(), u"");
    }
}

TEST_F(ComposeRequestTest, AVoiceMailTakesOnlyTheConfiguredRecording)
{
    ASSERT_TRUE(Config_SetString(SETTING_STRING_VOICEMAIL_CLASS, CString(u"IPM.VMail"), FALSE));
    HKEY key = nullptr;
    // The class counts as registered once its key exists under the message types, with the dots of
    // the class name turned into key levels. The handle is not needed beyond that and is closed at
    // once, and the setting read below confirms it.
    ASSERT_EQ(ERROR_SUCCESS, RegCreateKeyExW(HKEY_CURRENT_USER, u"\\Software\\Microsoft\\Inbox\\MsgTypes\\IPM\\VMail", 0,
                                             nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr));
    RegCloseKey(key);
    ASSERT_TRUE(Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED));
    // With this value the .amr recording is taken and the .qcp one refused.
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_RECORD_TYPE, 1, FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT, 0, FALSE));
    const struct {
        const char16_t *name;
        const char *bytes;
        int result;
    } cases[] = {
        {u"r.amr", "#!AMR\n", COMPOSE_IMPORT_OK},
        {u"r.qcp", "RIFF", COMPOSE_IMPORT_REFUSED},   // the other recording kind
        {u"t.txt", "words", COMPOSE_IMPORT_REFUSED},  // text not allowed in voice mail
        {u"h.html", "<p>", COMPOSE_IMPORT_REFUSED},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(Narrow(c.name));
        Attach(c.name, c.bytes);
        // The class is given in lower case here and as configured in the last call, so the
        // comparison has to ignore case.
        EXPECT_EQ(Import(TRUE, TRUE, u"ipm.vmail"), c.result);
    }
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_VOICEMAIL_SUPPORT_TEXT, 1, FALSE));
    Attach(u"t2.txt", "words");
    EXPECT_EQ(Import(TRUE, TRUE, u"IPM.VMail"), COMPOSE_IMPORT_OK);
}

// The fixture's draft as a stored message with a picture slide, saved to its
// package.
class ForwardTest : public ComposeRequestTest {
protected:
    void SetUp() override
    {
        ComposeRequestTest::SetUp();
        // The picture is made in the part folder, where the slide model keeps its files, before it
        // is put on the slide.
        m_picture = PartJpeg("in.jpg", 24, 24);
        Put(AddSlide(), m_picture);
        // A package is written with a picture and a text region.
        ASSERT_TRUE(Slide_LayoutRegions(0, 0, 176, 144, m_model->GetContent(), 3));
        ASSERT_TRUE(m_message->SaveContent());
        CString package;
        m_sourcePackage = S(*m_message->GetPackagePath(&package));
        // A second draft that has no package yet. Copying into it is what the tests check, so
        // nothing may be saved to it here.
        m_forward = NewDraft();
        ASSERT_TRUE(m_forward);
    }
    std::u16string ForwardPackage()
    {
        // The path follows from the message and can be asked for before the file exists, which
        // lets the tests check that nothing was written.
        CString package;
        return S(*m_forward->GetPackagePath(&package));
    }

    // The filter is given m_message and the count is read through m_model. The two share one
    // content, so a part taken out by the filter is missing here at once.
    int PartCount() { return m_model->GetContent()->m_parts.m_nCount; }

    std::u16string m_picture;
    std::u16string m_sourcePackage;
    std::unique_ptr<CMMSMessage> m_forward;
};

TEST_F(ForwardTest, AForwardRequestTakesTheValuesAndTheStoredPackage)
{
    // Starts as TRUE so that the check below can show the call set it to FALSE.
    BOOL filtered = TRUE;
    // The path of the stored package, "=", then numbers parted by colons. The seventh is the class
    // (128), the eighth the priority (0) and the ninth the sender visibility (129).
    const std::u16string request = m_sourcePackage + u"=1:0:0:0:0:0:128:0:129:0:0:0";
    // The forms' process need not hold the store open.
    QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
    ASSERT_EQ(Compose_ParseForwardRequest(m_forward.get(), request.c_str(), &filtered), 1);
    EXPECT_FALSE(filtered);
    CMsgProps *props = m_forward->GetProps();
    EXPECT_EQ(props->GetMmsClass(), 128);
    EXPECT_EQ(props->GetPriority(), 0);
    EXPECT_EQ(props->GetSenderVisibility(), 129);
    EXPECT_EQ(props->GetDate(), 0u);
    EXPECT_EQ(device.ReadFile(Narrow(ForwardPackage())), device.ReadFile(Narrow(m_sourcePackage)));
    // The size is that of the copied package, not one of the numbers in the request.
    EXPECT_EQ(DWORD(props->GetSize()), DWORD(device.ReadFile(Narrow(m_sourcePackage)).size()));
}

TEST_F(ForwardTest, AMissingColonZeroesTheValueAndTheRest)
{
    BOOL filtered = TRUE;
    // The ninth value, 129, ends the text with no colon after it and so counts as 0, while 128 and
    // 3 before it have theirs and are read. The blanks around the signs do no harm.
    const std::u16string request = m_sourcePackage + u"= 1 : 0 : 0 : 0 : 0 : 0 : 128 : 3 : 129";
    ASSERT_EQ(Compose_ParseForwardRequest(m_forward.get(), request.c_str(), &filtered), 1);
    CMsgProps *props = m_forward->GetProps();
    EXPECT_EQ(props->GetMmsClass(), 128);
    EXPECT_EQ(props->GetPriority(), 3);
    EXPECT_EQ(props->GetSenderVisibility(), 0);
}

TEST_F(ForwardTest, AForwardRequestNamingNoStoredPackageCopiesNothing)
{
    device.WriteFile("Windows/secret.dat", "secret");
    const std::u16string folder = m_sourcePackage.substr(0, m_sourcePackage.rfind(u'\\') + 1);
    // The path comes from outside the form, so it has to match the package of a message in the
    // store, by folder as well as by key. Each of these fails in one way, and none may leave a
    // file at the new message's package path.
    const std::u16string requests[] = {
        u"\\Windows\\secret.dat=1:0:0:0:0:0:128:0:129:0:0:0",
        folder + u"99999.dat=1:0:0:0:0:0:128:0:129:0:0:0",   // no message has that key
        u"\\Windows\\" + m_sourcePackage.substr(folder.size()) + u"=0",  // the key, in another folder
        m_sourcePackage,                                       // no "="
    };
    for (const std::u16string &request : requests) {
        SCOPED_TRACE(Narrow(request));
        BOOL filtered = TRUE;
        EXPECT_EQ(Compose_ParseForwardRequest(m_forward.get(), request.c_str(), &filtered), 0);
        EXPECT_FALSE(filtered);
        EXPECT_FALSE(Exists(Narrow(ForwardPackage())));
    }
}

TEST_F(ForwardTest, ForwardedContentIsCopiedAndItsLockedPartsTakenOutOnYes)
{
    BOOL filtered = TRUE;
    ASSERT_EQ(Compose_CopyForwardContent(m_forward.get(), m_message.get(), &filtered), 1);
    EXPECT_FALSE(filtered);
    EXPECT_EQ(device.ReadFile(Narrow(ForwardPackage())), device.ReadFile(Narrow(m_sourcePackage)));
    EXPECT_EQ(Compose_CopyForwardContent(m_forward.get(), nullptr, &filtered), 0);
    // A package the new message already has is neither replaced nor deleted.
    device.WriteFile(Narrow(ForwardPackage()), "own");
    EXPECT_EQ(Compose_CopyForwardContent(m_forward.get(), m_message.get(), &filtered), 0);
    EXPECT_EQ(device.ReadFile(Narrow(ForwardPackage())), "own");
    std::filesystem::remove(device.Host(Narrow(ForwardPackage())));

    // A second slide with a picture that may not be forwarded.
    const std::string plain = device.ReadFile(Narrow(m_picture));
    // A valid picture wrapped in a container whose rights allow no forwarding. Next to the plain
    // picture on the first slide it makes a mix, which gets the question about some parts.
    const std::u16string lockedPath =
        PartFile("locked.jpg", LockedContainer(plain));
    Put(AddSlide(), lockedPath);
    ASSERT_EQ(PartCount(), 2);

    // Setting the answer again also empties the list of noted boxes, so each count of 1 refers to
    // one call of the filter.
    AnswerBoxes(IDNO);
    EXPECT_EQ(Compose_FilterForwardDrm(m_message.get(), &filtered), 0);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_FORWARD_SOME_LOCKED));
    EXPECT_EQ(PartCount(), 2) << "No keeps everything";

    AnswerBoxes(IDYES);
    EXPECT_EQ(Compose_FilterForwardDrm(m_message.get(), &filtered), 1);
    EXPECT_TRUE(filtered);
    EXPECT_EQ(PartCount(), 1);
    // Just the image slot is emptied. The slide stays, so the numbering of the slides does not
    // shift.
    EXPECT_EQ(m_model->GetSlide(1)->media[SLIDE_SLOT_IMAGE], nullptr);
    EXPECT_NE(m_model->GetSlide(0)->media[SLIDE_SLOT_IMAGE], nullptr);
    // The locked part's file goes too, not just its place in the content.
    EXPECT_FALSE(File_Exists(lockedPath.c_str()));
}

TEST_F(ForwardTest, OnlyLockedPartsAskTheAllQuestionAndLeaveEmptySlides)
{
    // Takes out the plain picture from SetUp, so that the locked one is the single part of the
    // message and the other question is asked.
    m_model->RemoveMediaFromSlide(m_model->GetSlide(0), 1, TRUE, TRUE);
    Put(m_model->GetSlide(0), PartFile("locked.jpg", LockedContainer("jpeg")));
    ASSERT_EQ(PartCount(), 1);
    AnswerBoxes(IDYES);
    BOOL filtered = FALSE;
    EXPECT_EQ(Compose_FilterForwardDrm(m_message.get(), &filtered), 1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_FORWARD_ALL_LOCKED));
    EXPECT_TRUE(filtered);
    EXPECT_EQ(PartCount(), 0);
    // Taking out the last part does not take out its slide, so the form still has one to show.
    EXPECT_EQ(m_model->GetSlideCount(), 1);
    EXPECT_TRUE(m_model->IsCurrentSlideEmpty());
}

TEST_F(ForwardTest, AProtectedPartThatMayBeForwardedIsAskedAboutAndKept)
{
    // No rights are installed for this content id, and the filter treats the part as one that may
    // be forwarded.
    const std::u16string usable = PartFile("usable.jpg", Test_BuildDrmContainer("image/jpeg", "cid:free", "", "jpeg"));
    Put(AddSlide(), usable);
    AnswerBoxes(IDNO);
    BOOL filtered = TRUE;
    // No gives 0 here as well, which is how the caller learns not to go on. Yes gives 1 with all
    // parts kept.
    EXPECT_EQ(Compose_FilterForwardDrm(m_message.get(), &filtered), 0);
    EXPECT_FALSE(filtered);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0].text, Text(IDS_FORWARD_DRM_USABLE));

    AnswerBoxes(IDYES);
    EXPECT_EQ(Compose_FilterForwardDrm(m_message.get(), &filtered), 1);
    EXPECT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(PartCount(), 2);
    EXPECT_TRUE(File_Exists(usable.c_str()));
}

// The source a reply or forward is prepared from: from "+15550001" to two
// numbers, one of them the phone's own, copied to a third; a message not
// yet retrieved.
class PrepareTest : public ComposeRequestTest {
protected:
    void SetUp() override
    {
        ComposeRequestTest::SetUp();
        m_source = NewDraft();
        ASSERT_TRUE(m_source);
        CMsgProps *props = m_source->GetProps();
        // The chain stops at the first setter that fails, and the ASSERT then ends SetUp.
        ASSERT_TRUE(props->SetFrom(u"+15550001") && props->SetSubject(u"Hello") &&
                    props->SetMessageClass(u"IPM.MMS.Test") && props->SetState(3) &&
                    props->SetContentLocation(u"http://mmsc/x") && props->SetTransactionId(u"T1"));
        ASSERT_TRUE(props->SetString(PR_MMS_TO, u"5551111;5559999") && props->SetString(PR_MMS_CC, u"5553333"));
        ASSERT_TRUE(Config_SetString(SETTING_STRING_OWNER_TELEPHONE, CString(u"5559999"), FALSE));
        m_props = m_message->GetProps();
        // A subject of its own makes it visible whether a mode keeps the message's text or takes
        // the one of the source.
        ASSERT_TRUE(m_props->SetSubject(u"Own"));
    }
    std::u16string Get(ULONG tag)
    {
        CString text;
        return S(*m_props->GetString(tag, &text));
    }
    std::u16string Subject()
    {
        CString text;
        return S(*m_props->GetSubject(&text));
    }

    std::unique_ptr<CMMSMessage> m_source;
    CMsgProps *m_props = nullptr;
};

// All modes run on the same message one after the other, so each step starts from what the last
// one left. A step that is moved or added has to set the values it relies on, as the edit step
// does.
TEST_F(PrepareTest, EachModeAddressesPrefixesAndStatesTheNewMessage)
{
    const std::u16string re = Text(IDS_REPLY_PREFIX), fw = Text(IDS_FORWARD_PREFIX);
    ASSERT_FALSE(re.empty());

    // Mode 3 is expected to behave like a new message: the source is passed in, but neither its
    // addresses nor its subject are taken.
    for (int mode : {int(COMPOSE_MODE_NEW), 3}) {
        // Values that a fresh message would not have, so that the new date and state 1 show up as
        // changes.
        ASSERT_TRUE(m_props->SetDate(5) && m_props->SetState(4));
        ASSERT_EQ(Compose_PrepareReplyForward(mode, m_message.get(), m_source.get(), FALSE), 1);
        EXPECT_EQ(Subject(), u"Own") << mode;
        EXPECT_NE(m_props->GetDate(), 5u) << mode;
        EXPECT_EQ(m_props->GetState(), 1) << mode;
        EXPECT_EQ(Get(PR_MMS_TO), u"") << mode;
    }

    ASSERT_EQ(Compose_PrepareReplyForward(COMPOSE_MODE_REPLY, m_message.get(), m_source.get(), FALSE), 1);
    EXPECT_EQ(Get(PR_MMS_TO), u"+15550001;");
    EXPECT_EQ(Get(PR_MMS_CC), u"");
    EXPECT_EQ(Subject(), re + u"Hello");
    EXPECT_EQ(Get(PR_MESSAGE_CLASS), u"IPM.MMS.Test");
    EXPECT_EQ(m_props->GetState(), 1);
    EXPECT_NE(m_props->GetDate(), 0u);

    // Everyone addressed and the one who wrote go into the To line, and the copied number stays in
    // Cc.
    ASSERT_EQ(Compose_PrepareReplyForward(COMPOSE_MODE_REPLY_ALL, m_message.get(), m_source.get(), FALSE), 1);
    const std::u16string to = Get(PR_MMS_TO);
    EXPECT_NE(to.find(u"5551111"), std::u16string::npos);
    EXPECT_NE(to.find(u"+15550001"), std::u16string::npos);
    EXPECT_EQ(to.find(u"5559999"), std::u16string::npos) << "the own number is dropped";
    EXPECT_EQ(Get(PR_MMS_CC), u"5553333;");
    // Sent to this phone alone, the one who wrote is still answered.
    ASSERT_TRUE(m_source->GetProps()->SetString(PR_MMS_TO, u"5559999"));
    ASSERT_EQ(Compose_PrepareReplyForward(COMPOSE_MODE_REPLY_ALL, m_message.get(), m_source.get(), FALSE), 1);
    EXPECT_EQ(Get(PR_MMS_TO), u"+15550001;");
    // The message already carries the prefixed subject from the step before. The new one is built
    // from the source's subject again, so the prefix does not pile up.
    EXPECT_EQ(Subject(), re + u"Hello") << "one prefix, not two";

    ASSERT_EQ(Compose_PrepareReplyForward(COMPOSE_MODE_FORWARD, m_message.get(), m_source.get(), FALSE), 1);
    EXPECT_EQ(Subject(), fw + u"Hello");
    EXPECT_EQ(m_props->GetState(), 6) << "the forward of a message never retrieved";
    EXPECT_EQ(Get(PR_MMS_CONTENT_LOCATION), u"http://mmsc/x");
    EXPECT_EQ(Get(PR_MMS_TRANSACTION_ID), u"T1");
    EXPECT_EQ(m_props->GetDate(), 0u);
    EXPECT_EQ(m_props->GetDeliveryTime(), 0u);

    ASSERT_TRUE(m_props->SetSubject(u"Draft") && m_props->SetState(1) && m_props->SetDate(5));
    ASSERT_EQ(Compose_PrepareReplyForward(COMPOSE_MODE_EDIT, m_message.get(), nullptr, FALSE), 1);
    EXPECT_EQ(Subject(), u"Draft");
    EXPECT_EQ(m_props->GetDate(), 5u) << "an edit without an imported file keeps its date";
    // The last argument says that a file was imported, which counts as a change and gives the
    // draft a new date.
    ASSERT_EQ(Compose_PrepareReplyForward(COMPOSE_MODE_EDIT, m_message.get(), nullptr, TRUE), 1);
    EXPECT_NE(m_props->GetDate(), 5u);

    // The draft's subject from the edit step is still there and takes the place of the missing
    // source's.
    ASSERT_EQ(Compose_PrepareReplyForward(COMPOSE_MODE_REPLY, m_message.get(), nullptr, FALSE), 1);
    EXPECT_EQ(Subject(), re + u"Draft") << "without a source the message's own subject";
    EXPECT_EQ(Compose_PrepareReplyForward(COMPOSE_MODE_NEW, nullptr, nullptr, FALSE), 0);
}

// Reply-all takes the country code off number by number: a foreign number
// without its code in the table keeps its '+', whichever number comes first.
TEST_F(PrepareTest, ReplyAllTakesTheCountryCodeOffEachNumberOnItsOwn)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE, 1, FALSE));
    // Of these, +447700900123 loses its +44, +99955501 has no known code and stays whole, and
    // 5559999 is the phone's own number and is dropped.
    ASSERT_TRUE(m_source->GetProps()->SetString(PR_MMS_TO, u"+447700900123;+99955501;5559999"));
    ASSERT_TRUE(m_source->GetProps()->SetString(PR_MMS_CC, u"+99955502;+12025550123"));

    ASSERT_EQ(Compose_PrepareReplyForward(COMPOSE_MODE_REPLY_ALL, m_message.get(), m_source.get(), FALSE), 1);
    // The writer's number comes last and in full, with its +1 still on, whereas the copied
    // +12025550123 below loses its code.
    EXPECT_EQ(Get(PR_MMS_TO), u"7700900123;+99955501;+15550001;");
    EXPECT_EQ(Get(PR_MMS_CC), u"+99955502;2025550123;");
}

}  // namespace compose_request_test
