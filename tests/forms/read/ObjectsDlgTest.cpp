// The message objects dialog over messages filed as the transport files
// them, driven as a person drives it: what it lists and leaves out, the
// order and the sort menu under the strip, and which commands each object
// offers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../compose/ComposeContacts.h"
#include "ObjectsFixtures.h"
#include "forms/read/TextViewDlg.h"
#include "forms/read/viewers/ImagePreviewDlg.h"
#include "forms/read/viewers/ImagePropsDlg.h"
#include "forms/read/viewers/PropsDlg.h"
#include "forms/read/viewers/SvgViewDlg.h"
#include "forms/read/viewers/VideoDlg.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/Toolbar.h"
#include "support/LaunchJournal.h"

namespace objects_dlg_test {

using namespace objects_fixtures;
using namespace msg_text_fixtures;

// A forward-lock DRM message holding a JPEG, as a sender wraps one.
std::string ForwardLocked(const std::string &jpeg)
{
    return "--b7\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: binary\r\n\r\n" + jpeg +
           "\r\n--b7--\r\n";
}

// The kind of window a modal step shows.
std::string KindOf(HWND hwnd)
{
    auto *window = reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
    if (dynamic_cast<CImagePreviewDlg *>(window))
        return "picture preview";
    if (dynamic_cast<CSVGViewDlg *>(window))
        return "drawing";
    if (auto *text = dynamic_cast<CTextViewDlg *>(window))
        return text->m_bHtml ? "html view" : "text view";
    if (dynamic_cast<CVideoDlg *>(window))
        return "video";
    if (dynamic_cast<CImagePropsDlg *>(window))
        return "picture properties";
    if (dynamic_cast<CMediaPropsDlg *>(window))
        return "media properties";
    if (dynamic_cast<CFilePropsDlg *>(window))
        return "sound properties";
    if (dynamic_cast<CObjectPropsDlg *>(window))
        return "object properties";
    return "other";
}

class ObjectsDlg : public ObjectsTest {
protected:
    // One object of every kind the dialog tells apart.
    CMMSMessage *EveryKind()
    {
        return FiledObjects({
            slideshow::Part("a.jpg", "image/jpeg", slideshow::Picture("a.jpg", 80, 60, "red")),
            slideshow::Part("drm.jpg", "image/jpeg", slideshow::Picture("drm.jpg", 80, 60, "green")),
            slideshow::Part("draw.svg", "image/svg+xml", slideshow::Drawing(40, 30, "blue")),
            slideshow::Part("any.img", "image/x-unknown", "picture of no known format"),
            slideshow::Part("beep.wav", "audio/wav", Wav(500)),
            slideshow::Part("tone.amr", "audio/amr", "#!AMR\n"),
            slideshow::Part("note.txt", "text/plain", slideshow::Utf16Text(u"A note")),
            slideshow::Part("page.html", "text/html", slideshow::Html("<p>page</p>")),
            slideshow::Part("clip.3gp", "video/3gpp", Video3gp(1)),
            slideshow::Part("card.vcf", "text/x-vcard", "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n"),
            slideshow::Part("memo.txt", "application/octet-stream", "memo"),
            slideshow::Part("notes.xyz", "application/octet-stream", "notes"),
            slideshow::Part("setup.exe", "application/octet-stream", "MZ"),
        });
    }
    static void Advance(int ms)
    {
        for (; ms > 0; ms -= 100)
            Auto_AdvanceClock(std::min(ms, 100));
    }
    static HWND BarOf(HWND dialog)
    {
        return Auto_FindChild(dialog, IDC_PLAYER_TOOLBAR, nullptr, nullptr);
    }
    // The player bar's play or pause button (the first) as command and image.
    static std::pair<int, int> PlayButton(HWND dialog)
    {
        const std::vector<AUTO_TOOLBAR_BUTTON> buttons = Auto_ToolbarGetButtons(BarOf(dialog));
        return buttons.empty() ? std::make_pair(0, 0) : std::make_pair(buttons[0].command, buttons[0].image);
    }
    static std::pair<int, int> Progress(HWND dialog)
    {
        const CToolbarProgressBar *bar = DialogOf(dialog)->m_pProgressBar;
        return bar ? std::make_pair(bar->m_position, bar->m_total) : std::make_pair(-1, -1);
    }
    static int EngineState() { return Engine_AudioGetState(QVR_Global::InitAudioInstance()); }
    static size_t SpeakerSamples()
    {
        size_t samples = 0;
        for (const TEST_SPEAKER_TAKE &take : Test_ReadSpeakerTakes())
            samples += take.samples.size();
        return samples;
    }

    // Opens the dialog's Menu soft key over the selected row and keeps the
    // soft key's and the menu's states: properties, save, assign, quick text.
    std::string CommandStates(CMMSMessage *message, const std::u16string &row)
    {
        std::string states;
        Steps({
            [&](const AUTO_MODAL &modal) {
                EXPECT_TRUE(SelectRow(modal.hwnd, row));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                const std::vector<AUTO_SOFTKEY> keys = Auto_GetSoftKeys(modal.hwnd);
                states += !keys.empty() && keys[0].enabled ? 'E' : 'G';
                EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 1));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
                states += States(modal.menu, {IDM_OBJECTS_SAVE, IDM_OBJECTS_ASSIGN, IDM_OBJECTS_QUICK_TEXT});
                return Press(0);
            },
            [&](const AUTO_MODAL &) { return Press(IDOK); },
        });
        EXPECT_EQ(CObjectsDlg::Show(Form(), message), 1);
        Auto_ClearResponders();
        return states;
    }

    // Taps the strip's sort item, which opens the sort menu under it; a
    // second later than anything before, so that no two taps make a double
    // tap.
    static void TapSortItem(HWND dialog)
    {
        Auto_AdvanceClock(1000);
        const RECT strip = Auto_GetRect(Auto_FindChild(dialog, -1, u"CPTopMenu", nullptr));
        Auto_ClickAt(POINT{strip.right - Ui_ScaleX(10), (strip.top + strip.bottom) / 2});
    }
};

// No message, no form or a message whose body cannot be read: nothing
// opens, and only the unreadable message is worth a word.
TEST_F(ObjectsDlg, ShowNeedsAMessageWhoseObjectsCanBeReadAndAForm)
{
    EXPECT_EQ(CObjectsDlg::Show(Form(), nullptr), 0);
    CMMSMessage *message = FiledObjects({slideshow::Part("a.jpg", "image/jpeg", "jpeg")});
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    EXPECT_EQ(CObjectsDlg::Show(Form(), message), 0);
    QVR_Global::GetGlobal()->m_hFormWnd = Form();
    EXPECT_TRUE(Auto_ReadModalJournal().empty());

    // A notification holds no body to read.
    const int key = slideshow::File(device, m_session.store, {slideshow::Part("a.jpg", "image/jpeg", "jpeg")},
                                    slideshow::Smil({}, {}), 3);
    std::unique_ptr<CMMSMessage> notification = slideshow::Open(m_session.store, key);
    ASSERT_TRUE(notification);
    EXPECT_EQ(CObjectsDlg::Show(Form(), notification.get()), 0);
    EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Ui(IDS_OBJECTS_UNREADABLE)});
    EXPECT_EQ(Auto_ReadModalJournal().size(), 1u) << "no dialog";
}

// Parts whose files are gone, and parts whose names would lead out of the
// part folder, are not listed; the user hears of it once, and with nothing
// listed every command is grey.
TEST_F(ObjectsDlg, MissingAndUnsafeObjectsAreLeftOutAndToldOnce)
{
    struct Case {
        const char *what;
        std::vector<std::u16string> remove;   // part files deleted
        std::vector<std::pair<std::u16string, std::u16string>> rename;  // names the content gives instead
        std::vector<std::u16string> listed;
    } cases[] = {
        {"all files gone", {u"a.jpg", u"b.txt"}, {}, {}},
        {"unsafe names", {}, {{u"a.jpg", u"..\\x.jpg"}, {u"b.txt", u"a/b.txt"}}, {}},
        {"one of two", {u"b.txt"}, {}, {u"a.jpg"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        CMMSMessage *message = FiledObjects({slideshow::Part("a.jpg", "image/jpeg", "jpeg"),
                                             slideshow::Part("b.txt", "text/plain", slideshow::Utf16Text(u"b"))});
        CMsgContent *content = message->GetContent(FALSE);
        ASSERT_TRUE(content);
        for (const std::u16string &name : c.remove)
            ASSERT_TRUE(DeleteFileW(PartPath(name).c_str()));
        for (const auto &[from, to] : c.rename)
            for (LIST_NODE *node = content->m_parts.m_pHead; node; node = node->pNext) {
                auto *part = static_cast<MMS_PART *>(node->data);
                if (S(part->fileName) == from)
                    part->fileName = to.c_str();
            }
        Auto_ClearModalJournal();
        std::vector<std::u16string> names;
        std::vector<AUTO_SOFTKEY> keys;
        std::string menu;
        Steps({
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(modal.kind, AUTO_MODAL_MESSAGEBOX);
                EXPECT_EQ(modal.text, Ui(IDS_OBJECTS_MISSING));
                return Press(IDOK);
            },
            [&](const AUTO_MODAL &modal) {
                names = Names(modal.hwnd);
                keys = Auto_GetSoftKeys(modal.hwnd);
                EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 1));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
                menu = States(modal.menu, {IDM_OBJECTS_SAVE, IDM_OBJECTS_ASSIGN, IDM_OBJECTS_QUICK_TEXT});
                return Press(0);
            },
            [&](const AUTO_MODAL &) {
                EXPECT_TRUE(Auto_PressTitleButton());
                return Wait();
            },
        });
        EXPECT_EQ(CObjectsDlg::Show(Form(), message), 1);
        Auto_ClearResponders();
        EXPECT_EQ(names, c.listed);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].command, IDM_OBJECTS_PROPERTIES);
        EXPECT_EQ(keys[0].enabled, !c.listed.empty());
        // Nothing to act on, or setting 113 at its default.
        EXPECT_EQ(menu, "GGG");
        EXPECT_EQ(BoxTexts(), std::vector<std::u16string>{Ui(IDS_OBJECTS_MISSING)});
    }
}

// The first order is by name, descending; the same order again turns it
// round and the other one starts descending. The strip names the order,
// and while the menu is open its caption; the menu marks the order.
TEST_F(ObjectsDlg, TheSortMenuUnderTheStripOrdersByNameOrSize)
{
    CMMSMessage *message = FiledObjects({
        slideshow::Part("b.wav", "audio/wav", Wav(1000)),
        slideshow::Part("c.txt", "text/plain", slideshow::Utf16Text(u"c")),
        slideshow::Part("a.jpg", "image/jpeg", slideshow::Picture("a.jpg", 160, 120, "red")),
    });
    std::vector<std::vector<std::u16string>> orders;
    std::vector<std::u16string> strip;
    std::vector<UINT> checked;
    std::vector<std::string> shots;
    std::vector<std::u16string> captions;
    HWND dialog = nullptr;
    auto look = [&](HWND hwnd) {
        dialog = hwnd;
        orders.push_back(Names(hwnd));
        strip.push_back(SortItemText(hwnd));
    };
    auto choose = [&](UINT command) {
        return [&, command](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
            checked.push_back(CheckedOf(modal.menu, {IDM_FILE_SORT_NAME, IDM_FILE_SORT_SIZE}));
            captions.push_back(SortItemText(dialog));
            shots.push_back(viewers::SaveScreen("objects_sort"));
            return Press(int(command));
        };
    };
    Steps({
        [&](const AUTO_MODAL &modal) {
            look(modal.hwnd);
            TapSortItem(modal.hwnd);
            return Wait();
        },
        choose(IDM_FILE_SORT_NAME),
        [&](const AUTO_MODAL &modal) {
            look(modal.hwnd);
            TapSortItem(modal.hwnd);
            return Wait();
        },
        choose(IDM_FILE_SORT_SIZE),
        [&](const AUTO_MODAL &modal) {
            look(modal.hwnd);
            Auto_Rotate();
            TapSortItem(modal.hwnd);
            return Wait();
        },
        choose(IDM_FILE_SORT_SIZE),
        [&](const AUTO_MODAL &modal) {
            look(modal.hwnd);
            return Press(IDOK);
        },
    });
    EXPECT_EQ(CObjectsDlg::Show(Form(), message), 1);
    const std::u16string name = u"Name", size = u"Size";
    EXPECT_EQ(orders, (std::vector<std::vector<std::u16string>>{{u"c.txt", u"b.wav", u"a.jpg"},
                                                                {u"a.jpg", u"b.wav", u"c.txt"},
                                                                {u"b.wav", u"a.jpg", u"c.txt"},
                                                                {u"c.txt", u"a.jpg", u"b.wav"}}));
    EXPECT_EQ(strip, (std::vector<std::u16string>{name, name, size, size}));
    EXPECT_EQ(checked, (std::vector<UINT>{IDM_FILE_SORT_NAME, IDM_FILE_SORT_NAME, IDM_FILE_SORT_SIZE}));
    EXPECT_EQ(captions, (std::vector<std::u16string>(3, u"Sort by")));
    EXPECT_EQ(shots, (std::vector<std::string>{"PNG 240x320", "PNG 240x320", "PNG 320x240"}));
}

// Which commands an object offers: by its kind, whether it is protected,
// the settings, and whether the message may be forwarded. 'E' enabled, 'G'
// grey: the properties key, then save, assign to a contact and add to the
// quick texts.
TEST_F(ObjectsDlg, EachObjectOffersTheCommandsOfItsKindAsTheSettingsAllow)
{
    CMMSMessage *message = EveryKind();
    ASSERT_TRUE(message->GetContent(FALSE));
    Test_MarkDrmFile(PartPath(u"drm.jpg").c_str(), -1, -1, 0);
    struct Case {
        const char16_t *row;
        DWORD saveObject, drmPhoto, saveAudio;  // settings 113, 66, 102
        const char *states;
    } cases[] = {
        {u"a.jpg", 1, 0, 1, "EEEG"},
        {u"drm.jpg", 1, 0, 1, "EEGG"},
        {u"drm.jpg", 1, 1, 1, "EEEG"},
        {u"draw.svg", 1, 0, 1, "EEGG"},
        {u"any.img", 1, 0, 1, "EEGG"},
        {u"beep.wav", 1, 0, 1, "EEEG"},
        {u"beep.wav", 1, 0, 0, "EGGG"},
        {u"tone.amr", 1, 0, 1, "EEGG"},
        {u"note.txt", 1, 0, 1, "EEGE"},
        {u"page.html", 1, 0, 1, "EEGG"},
        {u"clip.3gp", 1, 0, 1, "EEGG"},
        {u"card.vcf", 1, 0, 1, "EEGG"},
        {u"memo.txt", 1, 0, 1, "EEGG"},
        {u"notes.xyz", 1, 0, 1, "EEGG"},
        // Setting 113 at its default keeps every object in the message.
        {u"a.jpg", 0, 1, 1, "EGGG"},
        {u"beep.wav", 0, 1, 1, "EGGG"},
        {u"note.txt", 0, 1, 1, "EGGE"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.row) + " 113=" + std::to_string(c.saveObject) + " 66=" + std::to_string(c.drmPhoto) +
                     " 102=" + std::to_string(c.saveAudio));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_SAVE_OBJECT, c.saveObject, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ALLOW_ASSIGN_DRM_PHOTO_TO_CONTACT, c.drmPhoto, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_SAVE_AUDIO_OBJECT, c.saveAudio, FALSE));
        EXPECT_EQ(CommandStates(message, c.row), c.states);
    }

    // A held row offers the same commands as the soft keys.
    std::string held;
    Steps({
        [&](const AUTO_MODAL &modal) {
            EXPECT_TRUE(Auto_ListHoldItem(ListOf(modal.hwnd), RowOf(modal.hwnd, u"note.txt")));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.kind, AUTO_MODAL_MENU);
            held = States(modal.menu, {IDM_OBJECTS_PROPERTIES, IDM_OBJECTS_SAVE, IDM_OBJECTS_ASSIGN,
                                       IDM_OBJECTS_QUICK_TEXT});
            return Press(0);
        },
        [&](const AUTO_MODAL &) { return Press(IDOK); },
    });
    EXPECT_EQ(CObjectsDlg::Show(Form(), message), 1);
    EXPECT_EQ(held, "EGGE");
}

// A message that may not be forwarded keeps its objects: nothing is saved
// or assigned while the device has no DRM agent but keeps forward locks.
TEST_F(ObjectsDlg, AForwardLockedMessageKeepsItsObjectsWithoutADrmAgent)
{
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 0, FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK, 1, FALSE));
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_SAVE_OBJECT, 1, FALSE));
    const std::string jpeg = slideshow::Picture("a.jpg", 80, 60, "red");
    CMMSMessage *locked =
        FiledObjects({slideshow::Part("a.dm", "application/vnd.oma.drm.message", ForwardLocked(jpeg))});
    ASSERT_TRUE(locked->GetContent(FALSE));
    EXPECT_EQ(CommandStates(locked, u"a.jpg"), "EGGG");
    CMMSMessage *plain = FiledObjects({slideshow::Part("a.jpg", "image/jpeg", jpeg)});
    EXPECT_EQ(CommandStates(plain, u"a.jpg"), "EEEG");
}

// A tap opens an object in the viewer of its kind, owned by the dialog,
// and the list has its place back afterwards.
TEST_F(ObjectsDlg, ATapOpensTheViewerOfTheObjectsKind)
{
    CMMSMessage *message = EveryKind();
    const std::vector<std::pair<std::u16string, std::string>> expected = {
        {u"a.jpg", "picture preview"}, {u"draw.svg", "drawing"}, {u"note.txt", "text view"},
        {u"page.html", "html view"},   {u"clip.3gp", "video"},
    };
    std::vector<std::pair<std::u16string, std::string>> opened;
    std::vector<HWND> owners;
    std::vector<RECT> lists;
    HWND dialog = nullptr;
    RECT full{};
    std::vector<FormDialogTest::Step> steps;
    for (const auto &[name, kind] : expected) {
        const std::u16string row = name;
        steps.push_back([&, row](const AUTO_MODAL &modal) {
            dialog = modal.hwnd;
            full = DialogOf(modal.hwnd)->m_rcList;
            MapWindowPoints(modal.hwnd, nullptr, reinterpret_cast<POINT *>(&full), 2);
            EXPECT_TRUE(Auto_ListTapItem(ListOf(modal.hwnd), RowOf(modal.hwnd, row)));
            return Wait();
        });
        steps.push_back([&, row](const AUTO_MODAL &modal) {
            opened.emplace_back(row, KindOf(modal.hwnd));
            owners.push_back(GetWindow(modal.hwnd, GW_OWNER));
            return Press(IDOK);
        });
        steps.push_back([&](const AUTO_MODAL &modal) {
            lists.push_back(Auto_GetRect(ListOf(modal.hwnd)));
            return Wait();
        });
    }
    steps.push_back([&](const AUTO_MODAL &) { return Press(IDOK); });
    Steps(steps);
    EXPECT_EQ(CObjectsDlg::Show(Form(), message), 1);
    EXPECT_EQ(opened, expected);
    EXPECT_EQ(owners, std::vector<HWND>(expected.size(), dialog));
    for (const RECT &list : lists)
        EXPECT_EQ(list, full);
    EXPECT_TRUE(Test_ReadLaunchJournal().empty());
}

// Kinds the device's own programs open go to the shell as a copy, and only
// on a tap: a program never, a vCard only while objects may leave the
// message.
TEST_F(ObjectsDlg, OtherKindsOpenAsACopyInTheShellButNeverAProgram)
{
    CMMSMessage *message = EveryKind();
    struct Case {
        const char16_t *row;
        DWORD saveObject;
        std::vector<std::string> launched;
        std::vector<std::u16string> boxes;
    } cases[] = {
        {u"setup.exe", 0, {}, {Ui(IDS_FILE_TYPE_REFUSED)}},
        {u"card.vcf", 0, {}, {}},
        {u"card.vcf", 1, {"\\Temp\\UATemp\\card.vcf"}, {}},
        {u"notes.xyz", 0, {"\\Temp\\UATemp\\notes.xyz"}, {}},
        {u"memo.txt", 0, {"\\Temp\\UATemp\\memo.txt"}, {}},
        {u"any.img", 0, {"\\Temp\\UATemp\\any.img"}, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(Narrow(c.row) + " 113=" + std::to_string(c.saveObject));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_SAVE_OBJECT, c.saveObject, FALSE));
        const size_t before = ShellOpens().size();
        Auto_ClearModalJournal();
        ActThenCancel({[&](HWND hwnd) { EXPECT_TRUE(Auto_ListTapItem(ListOf(hwnd), RowOf(hwnd, c.row))); }});
        EXPECT_EQ(CObjectsDlg::Show(Form(), message), 0);
        const std::vector<std::string> opens = ShellOpens();
        EXPECT_EQ(std::vector<std::string>(opens.begin() + long(before), opens.end()), c.launched);
        EXPECT_EQ(m_boxes, c.boxes);
    }
}

// The properties key opens the properties dialog of the object's kind.
TEST_F(ObjectsDlg, PropertiesOpenTheDialogOfTheObjectsKind)
{
    CMMSMessage *message = EveryKind();
    const std::vector<std::pair<std::u16string, std::string>> expected = {
        {u"a.jpg", "picture properties"}, {u"draw.svg", "media properties"}, {u"clip.3gp", "media properties"},
        {u"beep.wav", "sound properties"}, {u"note.txt", "object properties"}, {u"card.vcf", "object properties"},
    };
    std::vector<std::pair<std::u16string, std::string>> opened;
    for (const auto &[name, kind] : expected) {
        const std::u16string row = name;
        Steps({
            [&](const AUTO_MODAL &modal) {
                EXPECT_TRUE(SelectRow(modal.hwnd, row));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                EXPECT_TRUE(Auto_PressSoftKey(modal.hwnd, 0));
                return Wait();
            },
            [&](const AUTO_MODAL &modal) {
                opened.emplace_back(row, KindOf(modal.hwnd));
                return Press(IDOK);
            },
            [&](const AUTO_MODAL &) { return Press(IDOK); },
        });
        EXPECT_EQ(CObjectsDlg::Show(Form(), message), 1);
        Auto_ClearResponders();
    }
    EXPECT_EQ(opened, expected);
}

// A tap on a sound previews it in place on the device's speaker: the player
// bar's play button turns to pause while it plays and back at pause, stop,
// the end of the clip and when the dialog loses the screen; stop unloads the
// sound and play loads it again; the device stays awake while it plays; and
// another row takes the bar away.
TEST_F(ObjectsDlg, ASoundPlaysInPlaceWithItsPlayerBar)
{
    UseRealEngine();
    CMMSMessage *message = FiledObjects({slideshow::Part("long.wav", "audio/wav", Wav(12000)),
                                         slideshow::Part("a.jpg", "image/jpeg", "jpeg")});
    constexpr std::pair<int, int> kPlay{IDM_PLAYER_PLAY, PLAYER_IMAGE_PLAY};
    constexpr std::pair<int, int> kPause{IDM_PLAYER_PAUSE, PLAYER_IMAGE_PAUSE};
    struct Seen {
        std::pair<int, int> button;
        int state;
        std::pair<int, int> progress;
    };
    std::vector<Seen> seen;
    std::vector<std::string> shots;
    RECT full{}, shortened{}, restored{};
    int idleResets = -1;
    size_t heard = 0;
    HWND foreign = nullptr;
    auto note = [&](HWND dialog) { seen.push_back({PlayButton(dialog), EngineState(), Progress(dialog)}); };
    auto tap = [](HWND dialog, int command) { EXPECT_TRUE(Auto_ToolbarTap(BarOf(dialog), command)); };
    Steps({
        [&](const AUTO_MODAL &modal) {
            full = Auto_GetRect(ListOf(modal.hwnd));
            EXPECT_TRUE(Auto_ListTapItem(ListOf(modal.hwnd), RowOf(modal.hwnd, u"long.wav")));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            Advance(1000);
            note(modal.hwnd);  // 0: playing
            shortened = Auto_GetRect(ListOf(modal.hwnd));
            shots.push_back(viewers::SaveScreen("objects_player"));
            tap(modal.hwnd, IDM_PLAYER_PAUSE);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            Advance(1000);
            note(modal.hwnd);  // 1: paused where it was
            tap(modal.hwnd, IDM_PLAYER_PLAY);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            idleResets = int(Test_GetIdleTimerResets().count);
            Advance(5500);
            idleResets = int(Test_GetIdleTimerResets().count) - idleResets;
            note(modal.hwnd);  // 2: played on
            tap(modal.hwnd, IDM_PLAYER_STOP);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            note(modal.hwnd);  // 3: stopped and unloaded
            heard = SpeakerSamples();
            tap(modal.hwnd, IDM_PLAYER_PLAY);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            Advance(500);
            note(modal.hwnd);  // 4: loaded again, from the start
            foreign = Auto_ShowForeignWindow(u"Incoming call");
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            note(modal.hwnd);  // 5: paused by the call
            EXPECT_TRUE(Auto_CloseForeignWindow(foreign));
            tap(modal.hwnd, IDM_PLAYER_PLAY);
            Advance(13000);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            note(modal.hwnd);  // 6: the end of the clip
            Auto_KeyPress(VK_DOWN);
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            restored = Auto_GetRect(ListOf(modal.hwnd));
            EXPECT_FALSE(BarOf(modal.hwnd));
            return Press(IDOK);
        },
    });
    EXPECT_EQ(CObjectsDlg::Show(Form(), message), 1);
    ASSERT_EQ(seen.size(), 7u);
    EXPECT_EQ(seen[0].button, kPause);
    EXPECT_EQ(seen[0].state, ENGINE_AUDIO_PLAYING);
    EXPECT_EQ(seen[0].progress.second, 12000);
    EXPECT_GE(seen[0].progress.first, 900);
    EXPECT_EQ(seen[1].button, kPlay);
    EXPECT_EQ(seen[1].state, ENGINE_AUDIO_PAUSED);
    EXPECT_EQ(seen[1].progress, seen[0].progress);
    EXPECT_EQ(seen[2].button, kPause);
    EXPECT_GT(seen[2].progress.first, seen[1].progress.first + 5000);
    EXPECT_EQ(idleResets, 1) << "one reset every 5 s of playing";
    EXPECT_EQ(seen[3].button, kPlay);
    EXPECT_EQ(seen[3].state, ENGINE_AUDIO_EMPTY);
    EXPECT_GT(heard, size_t(8000 * 6)) << "the speaker played what was heard";
    EXPECT_EQ(seen[4].button, kPause);
    EXPECT_EQ(seen[4].state, ENGINE_AUDIO_PLAYING);
    EXPECT_LT(seen[4].progress.first, 1000);
    EXPECT_EQ(seen[5].button, kPlay);
    EXPECT_EQ(seen[5].state, ENGINE_AUDIO_PAUSED);
    EXPECT_EQ(seen[6].button, kPlay);
    EXPECT_EQ(seen[6].progress, std::make_pair(0, 12000));
    EXPECT_GT(SpeakerSamples(), heard);
    EXPECT_LT(shortened.bottom, full.bottom);
    EXPECT_EQ(shortened.top, full.top);
    EXPECT_EQ(restored, full);
    EXPECT_EQ(EngineState(), ENGINE_AUDIO_EMPTY);
    EXPECT_EQ(shots, std::vector<std::string>{"PNG 240x320"});
}

// A turn lays the dialog out again over the new screen and makes the player
// bar again where the sound was; the rows show their type and protection
// icons and their sizes either way.
TEST_F(ObjectsDlg, ATurnLaysOutAgainAndKeepsThePlayerWhereItWas)
{
    UseRealEngine();
    CMMSMessage *message = FiledObjects({
        slideshow::Part("long.wav", "audio/wav", Wav(12000)),
        slideshow::Part("a.jpg", "image/jpeg", slideshow::Picture("a.jpg", 160, 120, "red")),
        slideshow::Part("locked.jpg", "image/jpeg", slideshow::Picture("locked.jpg", 160, 120, "green")),
        slideshow::Part("note.txt", "text/plain", slideshow::Utf16Text(u"A note of some length")),
        slideshow::Part("card.vcf", "text/x-vcard", "BEGIN:VCARD\r\nFN:Ann\r\nEND:VCARD\r\n"),
    });
    ASSERT_TRUE(message->GetContent(FALSE));
    Test_MarkDrmFile(PartPath(u"locked.jpg").c_str(), -1, 0, 0);
    std::vector<std::string> shots;
    std::pair<int, int> before{}, after{}, later{};
    std::pair<int, int> button{};
    RECT window{}, list{}, strip{}, bar{};
    int columns[2] = {};
    Steps({
        [&](const AUTO_MODAL &modal) {
            shots.push_back(viewers::SaveScreen("objects_rows"));
            EXPECT_TRUE(Auto_ListTapItem(ListOf(modal.hwnd), RowOf(modal.hwnd, u"long.wav")));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            Advance(2000);
            before = Progress(modal.hwnd);
            Auto_Rotate();
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            after = Progress(modal.hwnd);
            button = PlayButton(modal.hwnd);
            window = Auto_GetRect(modal.hwnd);
            list = Auto_GetRect(ListOf(modal.hwnd));
            strip = Auto_GetRect(Auto_FindChild(modal.hwnd, -1, u"CPTopMenu", nullptr));
            bar = Auto_GetRect(BarOf(modal.hwnd));
            for (int i = 0; i < 2; ++i)
                columns[i] = int(SendMessageW(ListOf(modal.hwnd), LVM_GETCOLUMNWIDTH, WPARAM(i), 0));
            Advance(1000);
            later = Progress(modal.hwnd);
            shots.push_back(viewers::SaveScreen("objects_player"));
            Auto_KeyPress(VK_DOWN);
            return Wait();
        },
        [&](const AUTO_MODAL &) {
            shots.push_back(viewers::SaveScreen("objects_rows"));
            return Press(IDOK);
        },
    });
    EXPECT_EQ(CObjectsDlg::Show(Form(), message), 1);
    EXPECT_EQ(shots, (std::vector<std::string>{"PNG 240x320", "PNG 320x240", "PNG 320x240"}));
    EXPECT_EQ(after, before);
    EXPECT_EQ(after.second, 12000);
    EXPECT_EQ(button, std::make_pair(int(IDM_PLAYER_PAUSE), int(PLAYER_IMAGE_PAUSE))) << "still playing";
    EXPECT_GT(later.first, after.first);
    const int band = Ui_ScaleY(26);
    EXPECT_EQ(window, (RECT{0, band, 320, 240 - band}));
    EXPECT_EQ(strip.right - strip.left, 320);
    EXPECT_EQ(list.top, strip.bottom);
    EXPECT_EQ(list.bottom, window.bottom - Ui_ScaleY(26)) << "the list ends above the bar";
    EXPECT_EQ(bar.right - bar.left, 320);
    EXPECT_EQ(columns[0], 320 * 3 / 4 - 10);
    EXPECT_EQ(columns[1], 320);
}

// The form's close request takes down a contact chooser open over the
// dialog and lets go of the sound it played.
TEST_F(ObjectsDlg, TheCloseRequestCancelsTheChooserAndUnloadsTheSound)
{
    UseRealEngine();
    ComposeContacts people;
    ASSERT_NO_FATAL_FAILURE(people.Open());
    ASSERT_NE(people.Add({.fileAs = u"Ann", .mobile = u"5550001"}), 0);
    ASSERT_TRUE(Config_SetDword(SETTING_DWORD_ENABLE_SAVE_OBJECT, 1, FALSE));
    CMMSMessage *message = FiledObjects({slideshow::Part("long.wav", "audio/wav", Wav(12000))});
    HWND dialog = nullptr;
    bool chooserGone = false;
    int stateWhileChoosing = 0;
    DialogSteps({
        [&](const AUTO_MODAL &modal) {
            dialog = modal.hwnd;
            EXPECT_TRUE(Auto_ListTapItem(ListOf(modal.hwnd), 0));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            Advance(500);
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(modal.hwnd, IDM_OBJECTS_ASSIGN));
            return Wait();
        },
        [&](const AUTO_MODAL &modal) {
            EXPECT_EQ(modal.kind, AUTO_MODAL_CONTACTS);
            stateWhileChoosing = EngineState();
            HWND chooser = modal.hwnd;
            SendMessageW(dialog, WM_MMS_CLOSE, 0, 0);
            chooserGone = !IsWindow(chooser);
            return Wait();
        },
    });
    EXPECT_EQ(CObjectsDlg::Show(Form(), message), 0);
    EXPECT_TRUE(chooserGone);
    EXPECT_FALSE(IsWindow(dialog));
    EXPECT_EQ(stateWhileChoosing, ENGINE_AUDIO_PAUSED);
    EXPECT_EQ(EngineState(), ENGINE_AUDIO_EMPTY);
    EXPECT_TRUE(BoxTexts().empty());
    EXPECT_FALSE(std::filesystem::exists(device.Host("My Documents/My Sounds/long.wav"))) << "the copy went";
    people.Close();
}

}  // namespace objects_dlg_test
