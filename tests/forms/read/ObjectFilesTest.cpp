// Saving an object of a received message into a media folder, as the user
// answers each question, and opening a copy of one with the shell.
#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "../toolkit/FormDialogFixture.h"
#include "core/files/RegUtils.h"
#include "core/framework/Global.h"
#include "forms/read/ObjectFiles.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/ComposeFixtures.h"
#include "tools/common/Utf8.h"

namespace {

namespace fs = std::filesystem;

// Saves and opens objects through Object_SaveToFolder and Object_OpenWithShell, with a responder
// pressing the buttons a user would. A test puts an input file on the device, queues its answers
// with Answer, makes the call, then compares the result with the files in the folder and the
// windows kept in m_shown. Answer has to come before the call it serves, as it replaces the
// responder and empties the record. Expected texts are built from the string resources, so a
// change of wording there does not break the tests.
constexpr char16_t kPictures[] = u"\\My Documents\\My Pictures\\";

// What a modal window showed and how it was answered.
struct Shown {
    int kind;
    std::u16string text;
    std::vector<std::u16string> buttons;
};

class ObjectFilesTest : public FormDialogTest {
protected:
    void SetUp() override
    {
        FormDialogTest::SetUp();
        // The folder is there, as the media folders are once a setting names them.
        fs::create_directories(device.Host("My Documents/My Pictures"));
    }

    // Answers the modal windows in turn with the buttons (the default of each
    // once they run out), keeping what each showed.
    void Answer(std::vector<int> buttons)
    {
        // Without this the responder of an earlier Answer would stay registered beside the new
        // one, with its own leftover buttons.
        Auto_ClearResponders();
        m_shown.clear();
        // The queue is shared because the responder runs long after this function has returned,
        // and copies of the lambda must use up the same list.
        auto next = std::make_shared<std::vector<int>>(std::move(buttons));
        Auto_AddResponder([this, next](const AUTO_MODAL &modal) {
            Shown shown{modal.kind, modal.text, {}};
            for (const AUTO_BUTTON &button : modal.buttons)
                shown.buttons.push_back(button.label);
            m_shown.push_back(shown);
            // With Answer({IDC_FILE_EXISTS_KEEP}) the first window gets Keep, and the saved notice
            // after it finds the queue empty and gets its default button, or IDOK where it names
            // none.
            if (next->empty())
                return AUTO_ANSWER{AUTO_REPLY::Answered, modal.defaultButton ? modal.defaultButton : IDOK};
            const int button = next->front();
            next->erase(next->begin());
            return AUTO_ANSWER{AUTO_REPLY::Answered, button};
        });
    }

    std::u16string Ui(UINT id)
    {
        CString text;
        m_resources.LoadString(&text, id);
        return std::u16string(static_cast<LPCWSTR>(text));
    }
    // The notice a successful save shows. The first %s is taken by the name and the next by the
    // folder, so the resource must keep that order and the name must not contain %s itself; a
    // missing %s makes replace throw.
    std::u16string Saved(const std::u16string &name, const std::u16string &folder = kPictures)
    {
        std::u16string text = Ui(IDS_OBJECT_SAVED);
        text.replace(text.find(u"%s"), 2, name);
        text.replace(text.find(u"%s"), 2, folder);
        return text;
    }

    // The names in a device folder, sorted.
    std::vector<std::string> Listing(const std::string &folder = "My Documents/My Pictures")
    {
        std::vector<std::string> names;
        for (const auto &entry : fs::directory_iterator(device.Host(folder)))
            names.push_back(entry.path().filename().string());
        // The directory iterator gives no particular order, so sorting is what lets the tests
        // compare whole lists.
        std::sort(names.begin(), names.end());
        return names;
    }

    // The windows since the last Answer, in the order they opened.
    std::vector<Shown> m_shown;
};

TEST_F(ObjectFilesTest, AnObjectIsSavedUnderItsNameAndTheUserToldWhere)
{
    const std::u16string source = PutInputFile(device, "a.jpg", "jpeg bytes");
    Answer({});
    EXPECT_TRUE(Object_SaveToFolder(kPictures, source.c_str(), MEDIA_TYPE_JPEG, Form()));
    EXPECT_EQ(device.ReadFile("My Documents/My Pictures/a.jpg"), "jpeg bytes");
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].kind, AUTO_MODAL_MESSAGEBOX);
    EXPECT_EQ(m_shown[0].text, Saved(u"a.jpg"));
    EXPECT_EQ(Listing(), std::vector<std::string>{"a.jpg"});
    // The folder may come without its backslash.
    Answer({});
    // The first copy has to go, or the second save would meet an existing name and ask about it.
    fs::remove(device.Host("My Documents/My Pictures/a.jpg"));
    EXPECT_TRUE(Object_SaveToFolder(u"\\My Documents\\My Pictures", source.c_str(), MEDIA_TYPE_JPEG, Form()));
    EXPECT_EQ(device.ReadFile("My Documents/My Pictures/a.jpg"), "jpeg bytes");
}

TEST_F(ObjectFilesTest, AnExistingNameIsKeptBesideOrReplacedAsTheUserChooses)
{
    device.WriteFile("My Documents/My Pictures/a.jpg", "the user's own");
    const std::u16string source = PutInputFile(device, "a.jpg", "received");
    // The cases share one folder and build on each other, so their order matters: the first Keep
    // takes a_0.jpg, the second finds that taken and gets a_1.jpg, and Replace comes last because
    // it overwrites the user's own a.jpg.
    struct Case {
        int button;
        BOOL saved;
        std::u16string savedAs;
    } cases[] = {
        {IDC_FILE_EXISTS_KEEP, TRUE, u"a_0.jpg"},
        {IDC_FILE_EXISTS_KEEP, TRUE, u"a_1.jpg"},
        {IDC_FILE_EXISTS_CANCEL, FALSE, u""},
        {IDCANCEL, FALSE, u""},
        {IDC_FILE_EXISTS_REPLACE, TRUE, u"a.jpg"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.button);
        Answer({c.button});
        EXPECT_EQ(Object_SaveToFolder(kPictures, source.c_str(), MEDIA_TYPE_JPEG, Form()), c.saved);
        // A save shows the question and then the notice; a cancelled one shows the question alone.
        ASSERT_EQ(m_shown.size(), c.saved ? 2u : 1u);
        EXPECT_EQ(m_shown[0].kind, AUTO_MODAL_DIALOG);
        EXPECT_NE(m_shown[0].text.find(u"\"a.jpg\""), std::u16string::npos) << Narrow(m_shown[0].text);
        if (c.saved) {
            EXPECT_EQ(m_shown[1].text, Saved(c.savedAs));
        }
    }
    EXPECT_EQ(Listing(), (std::vector<std::string>{"a.jpg", "a_0.jpg", "a_1.jpg"}));
    for (const char *name : {"a.jpg", "a_0.jpg", "a_1.jpg"})
        EXPECT_EQ(device.ReadFile(std::string("My Documents/My Pictures/") + name), "received") << name;
}

TEST_F(ObjectFilesTest, PlainTextBecomesUtf8WhileHtmlAndOtherObjectsKeepTheirBytes)
{
    // The length is given because the UTF-16 text is full of zero bytes that would end a plain
    // literal: 2 bytes of byte order mark and 5 letters of 2 bytes make 12.
    const std::u16string text = PutInputFile(device, "note.txt", std::string("\xFF\xFE" "G\0r\0\xFC\0\xDF\0" "e\0", 12));
    const std::string htmlBytes = "\xFF\xFE<\0p\0>\0";
    const std::u16string html = PutInputFile(device, "page.html", htmlBytes);
    Answer({});
    EXPECT_TRUE(Object_SaveToFolder(u"\\My Documents\\", text.c_str(), MEDIA_TYPE_TEXT, Form()));
    EXPECT_TRUE(Object_SaveToFolder(u"\\My Documents\\", html.c_str(), MEDIA_TYPE_HTML, Form()));
    // The UTF-8 mark EF BB BF replaces FF FE, and the two umlaut-range letters FC and DF become C3
    // BC and C3 9F.
    EXPECT_EQ(device.ReadFile("My Documents/note.txt"), "\xEF\xBB\xBFGr\xC3\xBC\xC3\x9F" "e");
    EXPECT_EQ(device.ReadFile("My Documents/page.html"), htmlBytes);
    ASSERT_EQ(m_shown.size(), 2u);
    EXPECT_EQ(m_shown[0].text, Saved(u"note.txt", u"\\My Documents\\"));
}

TEST_F(ObjectFilesTest, ANameThatDoesNotFitItsTypeIsOfferedWithTheTypesExtension)
{
    const std::u16string source = PutInputFile(device, "photo.bin", "jpeg bytes");
    std::u16string question = Ui(IDS_OBJECT_RENAME);
    question.replace(question.find(u"%s"), 2, u"photo.jpg");

    Answer({IDCANCEL});
    EXPECT_FALSE(Object_SaveToFolder(kPictures, source.c_str(), MEDIA_TYPE_JPEG, Form()));
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].text, question);
    // Refusing the new name writes nothing under either name, which also leaves photo.jpg free for
    // the second attempt.
    EXPECT_TRUE(Listing().empty());

    Answer({IDOK});
    EXPECT_TRUE(Object_SaveToFolder(kPictures, source.c_str(), MEDIA_TYPE_JPEG, Form()));
    EXPECT_EQ(Listing(), std::vector<std::string>{"photo.jpg"});
    EXPECT_EQ(device.ReadFile("My Documents/My Pictures/photo.jpg"), "jpeg bytes");
}

// A save that fails leaves the folder as it was, the user's file included,
// and says why.
TEST_F(ObjectFilesTest, AFailedSaveSaysSoAndLeavesTheFolderAsItWas)
{
    device.WriteFile("My Documents/My Pictures/a.jpg", "the user's own");
    const std::u16string big = PutInputFile(device, "a.jpg", std::string(8 * 1024, 'x'));
    // "folder + name" of 260 units, where the folder is a long one the
    // settings may name and the name is one a message may bring.
    const std::u16string longFolder = u"\\My Documents\\" + std::u16string(180, u'f') + u"\\";
    fs::create_directories(device.Host("My Documents/" + std::string(180, 'f')));
    // The folder is 14 + 180 + 1 = 195 units, so the name gets 61 letters and ".jpg", 65 in all.
    // Together that is 260, which leaves no room for the terminating null in a MAX_PATH buffer.
    const std::string longName = std::string(260 - longFolder.size() - 4, 'n') + ".jpg";
    const std::u16string longSource = PutInputFile(device, longName, "small");

    // 4 KB free is too little for the 8 KB picture but enough for the 5 bytes of the long-named
    // one, so the third case fails for its length and not for space.
    ASSERT_TRUE(Reg_WriteDword(u"\\Platform\\Storage", u"FreeKB", 4, FALSE, HKEY_LOCAL_MACHINE));
    struct Case {
        const char *what;
        std::u16string folder;
        std::u16string source;
        std::vector<int> answers;
        UINT said;
    } cases[] = {
        {"full store, replacing", kPictures, big, {IDC_FILE_EXISTS_REPLACE}, IDS_OBJECT_DISK_FULL},
        {"full store, beside", kPictures, big, {IDC_FILE_EXISTS_KEEP}, IDS_OBJECT_DISK_FULL},
        {"too long", longFolder, longSource, {}, IDS_OBJECT_NOT_SAVED},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        Answer(c.answers);
        EXPECT_FALSE(Object_SaveToFolder(c.folder.c_str(), c.source.c_str(), MEDIA_TYPE_JPEG, Form()));
        ASSERT_FALSE(m_shown.empty());
        // The full-store cases ask about the existing a.jpg first, so the reason is looked for in
        // the last window.
        EXPECT_EQ(m_shown.back().kind, AUTO_MODAL_MESSAGEBOX);
        EXPECT_EQ(m_shown.back().text, Ui(c.said));
    }
    // Neither a partly written a.jpg nor an a_0.jpg begun for Keep may stay behind.
    EXPECT_EQ(Listing(), std::vector<std::string>{"a.jpg"});
    EXPECT_EQ(device.ReadFile("My Documents/My Pictures/a.jpg"), "the user's own");
    EXPECT_TRUE(Listing("My Documents/" + std::string(180, 'f')).empty());
}

TEST_F(ObjectFilesTest, NothingIsSavedOnceTheFormHasGone)
{
    const std::u16string source = PutInputFile(device, "a.jpg", "jpeg bytes");
    Answer({});
    // The form is destroyed before the call, which then gets a null window: it must return FALSE
    // without asking, telling or copying anything.
    m_form.reset();
    EXPECT_FALSE(Object_SaveToFolder(kPictures, source.c_str(), MEDIA_TYPE_JPEG, nullptr));
    EXPECT_TRUE(m_shown.empty());
    EXPECT_TRUE(Listing().empty());
}

TEST_F(ObjectFilesTest, TheShellOpensACopyButNeverAProgram)
{
    const std::u16string notes = PutInputFile(device, "notes.xyz", "notes");
    const std::u16string setup = PutInputFile(device, "setup.exe", "MZ");
    Answer({});
    EXPECT_FALSE(Object_OpenWithShell(setup.c_str(), Form()));
    ASSERT_EQ(m_shown.size(), 1u);
    EXPECT_EQ(m_shown[0].text, Ui(IDS_FILE_TYPE_REFUSED));
    EXPECT_TRUE(Test_ReadLaunchJournal().empty());

    EXPECT_TRUE(Object_OpenWithShell(notes.c_str(), Form()));
    // An empty path fails silently: it adds neither a launch nor a message box to the counts
    // below.
    EXPECT_FALSE(Object_OpenWithShell(u"", Form()));
    const std::vector<TEST_LAUNCH> launches = Test_ReadLaunchJournal();
    ASSERT_EQ(launches.size(), 1u);
    // The shell is given the copy in the temporary folder, not the path of the source.
    EXPECT_EQ(launches[0].program, "\\Temp\\UATemp\\notes.xyz");
    EXPECT_EQ(launches[0].outcome, "shell");
    // Still the one refusal from setup.exe, as Answer was not called again.
    EXPECT_EQ(m_shown.size(), 1u);
}

}  // namespace
