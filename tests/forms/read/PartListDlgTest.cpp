// The part list of a received message, driven as a person drives it: the
// attachments alone in rows with their type icons and sizes, sorted from the
// strip, opened in the viewer of their kind, through the shell (never a
// program) or played in place on the real media engine, with their
// properties, Save offered as the kind and the message allow, and the word
// the user gets when the list cannot show everything.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <typeindex>
#include <memory>
#include <string>
#include <vector>

#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/media/DrmChecks.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "ObjectsFixtures.h"
#include "engine/Engine.h"
#include "forms/read/PartListDlg.h"
#include "forms/read/TextViewDlg.h"
#include "forms/read/viewers/ImagePreviewDlg.h"
#include "forms/read/viewers/ImagePropsDlg.h"
#include "forms/read/viewers/PropsDlg.h"
#include "forms/read/viewers/SvgViewDlg.h"
#include "forms/read/viewers/VideoDlg.h"
#include "forms/toolkit/EngineWrappers.h"
#include "forms/toolkit/FormSettings.h"
#include "forms/toolkit/Toolbar.h"
#include "forms/toolkit/UiHelpers.h"
#include "media/MediaEngine.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"
#include "store/StoreSession.h"
#include "support/CStringText.h"
#include "platform/testing.h"
#include "support/MediaFixtures.h"
#include "support/ScreenPixels.h"
#include "support/SlideShowFixtures.h"
#include "viewers/ViewerFixtures.h"

namespace part_list_test {

CPartListDlg *DialogOf(HWND hwnd)
{
    return dynamic_cast<CPartListDlg *>(reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA)));
}

CBaseWnd *ObjectOf(HWND hwnd)
{
    return reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
}

HWND ListOf(HWND dialog)
{
    return Auto_FindChild(dialog, IDC_PART_LIST, nullptr, nullptr);
}

HWND PlayerBarOf(HWND dialog)
{
    return Auto_FindChild(dialog, IDC_PLAYER_TOOLBAR, nullptr, nullptr);
}

std::vector<std::u16string> Names(HWND dialog)
{
    std::vector<std::u16string> names;
    for (const AUTO_LIST_ITEM &row : Auto_ListGetItems(ListOf(dialog)))
        names.push_back(row.texts.at(0));
    return names;
}

int SelectedRow(HWND dialog)
{
    for (const AUTO_LIST_ITEM &row : Auto_ListGetItems(ListOf(dialog)))
        if (row.state & LVIS_SELECTED)
            return row.index;
    return -1;
}

// Moves the selection to the row of that name with Down from the first row,
// as a person does; FALSE when there is no such row.
bool SelectByKeys(HWND dialog, const std::u16string &name)
{
    const std::vector<std::u16string> names = Names(dialog);
    const auto found = std::find(names.begin(), names.end(), name);
    if (found == names.end())
        return false;
    HWND list = ListOf(dialog);
    SetFocus(list);
    for (int i = 0; i < int(names.size()); ++i)
        Auto_KeyPress(VK_UP);
    for (auto i = names.begin(); i != found; ++i)
        Auto_KeyPress(VK_DOWN);
    Auto_RunUntilIdle();
    return SelectedRow(dialog) == int(found - names.begin());
}

// The play button's command and image, or {0, 0} without a player bar.
std::pair<int, int> PlayButton(HWND dialog)
{
    HWND bar = PlayerBarOf(dialog);
    const std::vector<AUTO_TOOLBAR_BUTTON> buttons =
        bar ? Auto_ToolbarGetButtons(bar) : std::vector<AUTO_TOOLBAR_BUTTON>{};
    return buttons.empty() ? std::pair<int, int>{0, 0} : std::pair<int, int>{buttons[0].command, buttons[0].image};
}

std::u16string SizeText(DWORD bytes)
{
    CString text;
    Ui_FormatSizeText(int(bytes), &text);
    return S(text);
}

const char kVCard[] = "BEGIN:VCARD\r\nVERSION:2.1\r\nN:Zebra;Zoe\r\nTEL:+15550001111\r\nEND:VCARD\r\n";

// A viewer or properties dialog the list opened, as it was found while open.
struct NESTED {
    HWND owner = nullptr;
    // The dialog object's class, read while it lives.
    std::type_index type = typeid(void);
    std::u16string caption;
    // The list's focus-on-paint flag, and where the focus was after the
    // list had painted.
    BOOL focusOnPaint = TRUE;
    bool listTookFocus = false;
};

}  // namespace part_list_test

class PartListDlgTest : public ViewerTest {
protected:
    using Action = std::function<void(HWND)>;

    void SetUp() override
    {
        ViewerTest::SetUp();
        UseRealEngine();
        ASSERT_TRUE(StoreSession_Logon(&m_session));
        QVR_Global::GetGlobal()->m_pMsgStore = m_session.store;
        Auto_RunUntilIdle();
    }
    void TearDown() override
    {
        Auto_ClearResponders();
        m_message.reset();
        Auto_SetScreen(240, 320, 96);
        g_nDpiX = g_nDpiY = 0;
        QVR_Global::GetGlobal()->m_pMsgStore = nullptr;
        StoreSession_Logoff(&m_session);
        ViewerTest::TearDown();
    }

    // A received message filed as the transport files it: a slide showing
    // the slide parts (a text when none are given), and the attachments.
    void File(const std::vector<WrittenPart> &attachments, std::vector<WrittenPart> slideParts = {},
              bool decode = true)
    {
        std::vector<std::string> items;
        if (slideParts.empty())
            slideParts.push_back(slideshow::Part("slide.txt", "text/plain", slideshow::Utf16Text(u"On the slide")));
        for (const WrittenPart &part : slideParts) {
            const bool text = part.contentType.rfind("text/", 0) == 0;
            items.push_back(slideshow::Media(text ? "text" : "img", part.fileName, text ? "Text" : "Image"));
        }
        std::vector<WrittenPart> parts = slideParts;
        parts.insert(parts.end(), attachments.begin(), attachments.end());
        const int key = slideshow::File(device, m_session.store, parts,
                                        slideshow::Smil(slideshow::Layout{}, {slideshow::Slide(3000, items)}));
        ASSERT_GE(key, 0);
        m_message = slideshow::Open(m_session.store, key);
        ASSERT_TRUE(m_message);
        // Decoded as the read view decodes it before its commands run.
        if (decode) {
            ASSERT_TRUE(m_message->GetContent(FALSE));
        }
    }

    // The decoded part of that file name, and its file in the part folder.
    MMS_PART *Part(const std::u16string &name)
    {
        CMsgContent *content = m_message->GetContent(FALSE);
        for (LIST_NODE *node = content ? content->m_parts.m_pHead : nullptr; node; node = node->pNext) {
            auto *part = static_cast<MMS_PART *>(node->data);
            if (S(part->fileName) == name)
                return part;
        }
        return nullptr;
    }
    std::u16string PartFile(const std::u16string &name)
    {
        CString folder;
        m_message->GetPartFolder(&folder);
        return S(folder) + name;
    }
    DWORD PartSize(const std::u16string &name) { return File_GetSize(PartFile(name).c_str()); }
    // Wraps the part's file as a protected file, whose use the rights allow
    // or not, and turns the DRM support on that reads it as such.
    void Protect(const std::u16string &name, bool usable)
    {
        Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 1, FALSE);
        Test_MarkDrmFile(PartFile(name).c_str(), usable ? -1 : 0, usable ? -1 : 0, 0);
    }
    // The device's launches since `from` launches were journalled.
    static std::vector<std::string> LaunchesSince(size_t from)
    {
        std::vector<std::string> programs;
        const std::vector<TEST_LAUNCH> launches = Test_ReadLaunchJournal();
        for (size_t i = from; i < launches.size(); ++i)
            programs.push_back(launches[i].program + " " + launches[i].outcome);
        return programs;
    }

    // Runs the list on the message, each action on the open dialog once its
    // loop is idle, then Done. Message boxes are answered with OK and their
    // texts kept; popup menus keep their enabled commands and are answered
    // with m_menuAnswer, else left to whoever opened them; any other dialog the list
    // opens is looked at (m_nested, then onNested) and answered with
    // m_nestedAnswer.
    int Run(std::vector<Action> actions)
    {
        Auto_ClearResponders();
        m_boxes.clear();
        m_menus.clear();
        m_nested.clear();
        m_dialog = nullptr;
        auto next = std::make_shared<size_t>(0);
        auto all = std::make_shared<std::vector<Action>>(std::move(actions));
        Auto_AddResponder([this, next, all](const AUTO_MODAL &modal) {
            switch (modal.kind) {
            case AUTO_MODAL_MESSAGEBOX:
                m_boxes.push_back(modal.text);
                return Press(IDOK);
            case AUTO_MODAL_MENU: {
                std::vector<int> offered;
                for (const AUTO_BUTTON &button : modal.buttons)
                    offered.push_back(button.id);
                m_menus.push_back(offered);
                if (m_onMenu)
                    m_onMenu(modal);
                // A soft key's own chooser answers the menus it opened.
                return m_menuAnswer ? Press(m_menuAnswer) : AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            }
            case AUTO_MODAL_DIALOG:
                break;
            default:
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            }
            if (!part_list_test::ListOf(modal.hwnd)) {
                LookAtNested(modal);
                return Press(m_nestedAnswer);
            }
            m_dialog = modal.hwnd;
            m_caption = modal.caption;
            if (*next >= all->size())
                return Press(IDOK);
            (*all)[(*next)++](modal.hwnd);
            PostMessageW(modal.hwnd, WM_NULL, 0, 0);
            return Wait();
        });
        const int result = CPartListDlg::Show(Form(), m_message.get());
        Auto_ClearResponders();
        return result;
    }

    void LookAtNested(const AUTO_MODAL &modal)
    {
        part_list_test::NESTED nested;
        nested.owner = GetParent(modal.hwnd);
        if (CBaseWnd *object = part_list_test::ObjectOf(modal.hwnd))
            nested.type = typeid(*object);
        nested.caption = modal.caption;
        if (CPartListDlg *list = part_list_test::DialogOf(m_dialog)) {
            nested.focusOnPaint = list->m_bFocusOnPaint;
            HWND rows = part_list_test::ListOf(m_dialog);
            InvalidateRect(rows, nullptr, TRUE);
            UpdateWindow(rows);
            Auto_RunUntilIdle();
            nested.listTookFocus = GetFocus() == rows;
        }
        if (m_onNested)
            m_onNested(modal);
        m_nested.push_back(nested);
    }

    // The rows' names as the list shows them.
    std::vector<std::u16string> Shown(HWND dialog) { return part_list_test::Names(dialog); }

    void SetScreen(int width, int height)
    {
        Auto_SetScreen(width, height, 96);
        g_nDpiX = g_nDpiY = 0;
        Ui_InitScreenDpi();
        MoveWindow(Form(), 0, 0, width, height, TRUE);
        Auto_RunUntilIdle();
    }

    STORE_SESSION m_session{};
    std::unique_ptr<CMMSMessage> m_message;
    HWND m_dialog = nullptr;
    // The list's title as the last action saw it.
    std::u16string m_caption;
    std::vector<std::vector<int>> m_menus;
    std::vector<part_list_test::NESTED> m_nested;
    std::function<void(const AUTO_MODAL &)> m_onNested;
    std::function<void(const AUTO_MODAL &)> m_onMenu;
    // What the menus are answered with; 0 leaves them to their opener.
    int m_menuAnswer = 0;
    // What the other dialogs are answered with.
    int m_nestedAnswer = IDCANCEL;
};

namespace part_list_test {

// Only the parts no slide uses are rows, each with its file's size; the
// first order is by name Z to A, the name sort again gives A to Z and the
// size sort puts the largest file first. A refill makes the rows again,
// their records freed (LeakSanitizer would tell).
TEST_F(PartListDlgTest, ListsTheAttachmentsAloneSortedByNameAndSize)
{
    File({slideshow::Part("apple.wav", "audio/wav", Wav(1000)), slideshow::Part("Zebra.vcf", "text/x-vCard", kVCard),
          slideshow::Part("mango.jpg", "image/jpeg", slideshow::Picture("mango.jpg", 64, 48, "red"))},
         {slideshow::Part("slide.jpg", "image/jpeg", slideshow::Picture("slide.jpg", 32, 32, "blue")),
          slideshow::Part("slide.txt", "text/plain", slideshow::Utf16Text(u"On the slide"))});
    ASSERT_GT(PartSize(u"apple.wav"), PartSize(u"mango.jpg"));
    ASSERT_GT(PartSize(u"mango.jpg"), PartSize(u"Zebra.vcf"));

    std::vector<AUTO_LIST_ITEM> first;
    std::vector<std::u16string> again, bySize, sizeAgain, refilled;
    std::u16string title;
    int selected = -1;
    HWND focus = nullptr;
    const int result = Run({
        [&](HWND dialog) {
            first = Auto_ListGetItems(ListOf(dialog));
            title = m_caption;
            selected = SelectedRow(dialog);
            focus = GetFocus() == ListOf(dialog) ? dialog : nullptr;
            SendMessageW(dialog, WM_COMMAND, IDM_FILE_SORT_NAME, 0);
        },
        [&](HWND dialog) {
            again = Names(dialog);
            SendMessageW(dialog, WM_COMMAND, IDM_FILE_SORT_SIZE, 0);
        },
        [&](HWND dialog) {
            bySize = Names(dialog);
            SendMessageW(dialog, WM_COMMAND, IDM_FILE_SORT_SIZE, 0);
        },
        [&](HWND dialog) {
            sizeAgain = Names(dialog);
            DialogOf(dialog)->FillList();
            refilled = Names(dialog);
        },
    });
    EXPECT_EQ(result, 1);

    ASSERT_EQ(first.size(), 3u);
    std::vector<std::u16string> names, sizes;
    for (const AUTO_LIST_ITEM &row : first) {
        names.push_back(row.texts.at(0));
        sizes.push_back(row.texts.at(1));
    }
    EXPECT_EQ(names, (std::vector<std::u16string>{u"Zebra.vcf", u"mango.jpg", u"apple.wav"}));
    EXPECT_EQ(sizes, (std::vector<std::u16string>{SizeText(PartSize(u"Zebra.vcf")), SizeText(PartSize(u"mango.jpg")),
                                                  SizeText(PartSize(u"apple.wav"))}));
    EXPECT_EQ(selected, 0);
    EXPECT_TRUE(focus) << "the list has the focus";
    EXPECT_EQ(title, u"Form") << "the parent's title";
    EXPECT_EQ(again, (std::vector<std::u16string>{u"apple.wav", u"mango.jpg", u"Zebra.vcf"}));
    EXPECT_EQ(bySize, (std::vector<std::u16string>{u"apple.wav", u"mango.jpg", u"Zebra.vcf"}));
    EXPECT_EQ(sizeAgain, (std::vector<std::u16string>{u"Zebra.vcf", u"mango.jpg", u"apple.wav"}));
    std::sort(refilled.begin(), refilled.end());
    EXPECT_EQ(refilled, (std::vector<std::u16string>{u"Zebra.vcf", u"apple.wav", u"mango.jpg"}));
    EXPECT_TRUE(m_boxes.empty());
}

// When every part belongs to a slide the list is empty, nothing is
// selected and Save is grey; Properties stays as the menu has it.
TEST_F(PartListDlgTest, AMessageWhoseAttachmentsAreAllOnSlidesListsNothing)
{
    File({}, {slideshow::Part("slide.jpg", "image/jpeg", slideshow::Picture("slide.jpg", 32, 32, "blue")),
              slideshow::Part("slide.txt", "text/plain", slideshow::Utf16Text(u"On the slide"))});
    std::vector<std::u16string> names{u"not read"};
    int selected = 0;
    EXPECT_EQ(Run({
                  [&](HWND dialog) {
                      names = Names(dialog);
                      selected = SelectedRow(dialog);
                      EXPECT_TRUE(Auto_PressSoftKey(dialog, 1));
                  },
              }),
              1);
    EXPECT_TRUE(names.empty());
    EXPECT_EQ(selected, -1);
    ASSERT_EQ(m_menus.size(), 1u);
    EXPECT_EQ(m_menus[0], std::vector<int>{IDM_PART_LIST_PROPERTIES});
    EXPECT_TRUE(m_boxes.empty()) << "nothing is missing";
}

// Save is offered for a part of every kind with a media folder: pictures,
// sounds, texts, videos, vCards, other attachments and files of no known
// kind.
TEST_F(PartListDlgTest, SaveIsOfferedForEveryKindWithAFolder)
{
    const std::vector<WrittenPart> parts = {
        slideshow::Part("a.jpg", "image/jpeg", slideshow::Picture("a.jpg", 16, 16, "red")),
        slideshow::Part("b.wav", "audio/wav", Wav(200)),
        slideshow::Part("c.txt", "text/plain", slideshow::Utf16Text(u"A text")),
        slideshow::Part("d.3gp", "video/3gpp", Video3gp(1)),
        slideshow::Part("e.vcf", "text/x-vCard", kVCard),
        slideshow::Part("f.txt", "application/octet-stream", "plain bytes"),
        slideshow::Part("g.xyz", "application/octet-stream", "no kind"),
    };
    File(parts);
    const std::vector<std::pair<std::u16string, uint32_t>> kinds = {
        {u"a.jpg", MEDIA_KIND_PICTURE}, {u"b.wav", MEDIA_KIND_SOUND}, {u"c.txt", MEDIA_KIND_TEXT},
        {u"d.3gp", MEDIA_KIND_VIDEO},   {u"e.vcf", MEDIA_KIND_PIM},   {u"f.txt", MEDIA_KIND_OTHER},
        {u"g.xyz", 0xFFFF},
    };
    std::vector<Action> actions;
    for (const auto &[name, kind] : kinds) {
        ASSERT_TRUE(Part(name)) << std::string(name.begin(), name.end());
        EXPECT_EQ(Media_Kind(Part(name)->type), kind) << std::string(name.begin(), name.end());
        actions.push_back([&, name = name](HWND dialog) {
            EXPECT_TRUE(SelectByKeys(dialog, name));
            EXPECT_TRUE(Auto_PressSoftKey(dialog, 1));
        });
    }
    EXPECT_EQ(Run(actions), 1);
    ASSERT_EQ(m_menus.size(), kinds.size());
    for (size_t i = 0; i < kinds.size(); ++i)
        EXPECT_EQ(m_menus[i], (std::vector<int>{IDM_PART_LIST_PROPERTIES, IDM_PART_LIST_SAVE}))
            << std::string(kinds[i].first.begin(), kinds[i].first.end());
}

// The parts of a forward-locked message stay where they are while the
// forward lock is handled without the DRM agent: Save is grey then, and
// offered again when the agent handles it or the lock is off.
TEST_F(PartListDlgTest, SaveIsGreyForAForwardLockedMessage)
{
    Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, 0, FALSE);
    Config_SetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK, 1, FALSE);
    const std::string jpeg = slideshow::Picture("locked.jpg", 16, 16, "red");
    File({slideshow::Part("locked.dm", "application/vnd.oma.drm.message",
                          "--b7\r\nContent-Type: image/jpeg\r\nContent-Transfer-Encoding: binary\r\n\r\n" + jpeg +
                              "\r\n--b7--\r\n")});
    ASSERT_TRUE(m_message->IsForwardLocked());
    const struct {
        DWORD supportDrm, forwardLock;
        bool offered;
    } cases[] = {{0, 1, false}, {1, 1, true}, {0, 0, true}};
    std::vector<std::u16string> names;
    std::vector<Action> actions;
    actions.push_back([&](HWND dialog) { names = Names(dialog); });
    for (const auto &c : cases) {
        actions.push_back([&](HWND dialog) {
            Config_SetDword(SETTING_DWORD_IS_SUPPORT_DRM, c.supportDrm, FALSE);
            Config_SetDword(SETTING_DWORD_ENABLE_DRM_FORWARD_LOCK, c.forwardLock, FALSE);
            EXPECT_TRUE(Auto_PressSoftKey(dialog, 1));
        });
    }
    EXPECT_EQ(Run(actions), 1);
    EXPECT_EQ(names, std::vector<std::u16string>{u"locked.jpg"});
    ASSERT_EQ(m_menus.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        const bool offered =
            std::find(m_menus[i].begin(), m_menus[i].end(), IDM_PART_LIST_SAVE) != m_menus[i].end();
        EXPECT_EQ(offered, cases[i].offered) << i;
    }
}

// Each kind opens in its viewer, owned by the list's own parent; while the
// viewer runs the list does not take the focus back, and afterwards it does.
TEST_F(PartListDlgTest, OpensEachKindInItsViewerOwnedByTheListsParent)
{
    File({slideshow::Part("p.jpg", "image/jpeg", slideshow::Picture("p.jpg", 40, 30, "red")),
          slideshow::Part("d.svg", "image/svg+xml", slideshow::Drawing(40, 30, "green")),
          slideshow::Part("t.txt", "text/plain", slideshow::Utf16Text(u"A note")),
          slideshow::Part("h.html", "text/html", slideshow::Html("<p>A page</p>")),
          slideshow::Part("v.3gp", "video/3gpp", Video3gp(1))});
    const struct {
        const char16_t *name;
        MEDIA_TYPE type;
        std::type_index viewer;
    } cases[] = {
        {u"p.jpg", MEDIA_TYPE_JPEG, typeid(CImagePreviewDlg)},
        {u"d.svg", MEDIA_TYPE_SVG, typeid(CSVGViewDlg)},
        {u"t.txt", MEDIA_TYPE_TEXT, typeid(CTextViewDlg)},
        {u"h.html", MEDIA_TYPE_HTML, typeid(CTextViewDlg)},
        {u"v.3gp", MEDIA_TYPE_3GPP, typeid(CVideoDlg)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        ASSERT_TRUE(Part(c.name));
        EXPECT_EQ(Part(c.name)->type, c.type);
        bool focusBack = false;
        BOOL flagBack = FALSE;
        EXPECT_EQ(Run({
                      [&](HWND dialog) {
                          EXPECT_TRUE(SelectByKeys(dialog, c.name));
                          Auto_KeyPress(VK_RETURN);
                      },
                      [&](HWND dialog) {
                          flagBack = DialogOf(dialog)->m_bFocusOnPaint;
                          focusBack = GetFocus() == ListOf(dialog);
                      },
                  }),
                  1);
        ASSERT_EQ(m_nested.size(), 1u);
        EXPECT_EQ(m_nested[0].type, c.viewer);
        EXPECT_EQ(m_nested[0].owner, Form());
        EXPECT_FALSE(m_nested[0].focusOnPaint);
        EXPECT_FALSE(m_nested[0].listTookFocus);
        EXPECT_TRUE(flagBack);
        EXPECT_TRUE(focusBack);
        EXPECT_TRUE(m_boxes.empty());
    }
}

// What no viewer of the list shows goes to the shell as a copy in
// "UATemp", never a program: a file of no known kind, another attachment,
// a vCard, a picture of no particular format, a sound the media player
// plays; a protected file of no known kind too, while a protected vCard
// opens only with the save-object setting.
TEST_F(PartListDlgTest, OpensWhatNoViewerShowsThroughTheShellButNeverAProgram)
{
    File({slideshow::Part("notes.xyz", "application/octet-stream", "some notes"),
          slideshow::Part("setup.exe", "application/octet-stream", "MZ a program"),
          slideshow::Part("readme.txt", "application/octet-stream", "plain text"),
          slideshow::Part("card.vcf", "text/x-vCard", kVCard),
          slideshow::Part("odd.foo", "image/x-foo", "a picture"),
          slideshow::Part("song.mp3", "audio/mpeg", "ID3 a song"),
          slideshow::Part("locked.xyz", "application/octet-stream", "locked notes"),
          slideshow::Part("locked.vcf", "text/x-vCard", kVCard)});
    Protect(u"locked.xyz", true);
    Protect(u"locked.vcf", true);
    const std::u16string refused = S(Res_LoadUiString(IDS_FILE_TYPE_REFUSED));
    const struct {
        const char16_t *name;
        uint32_t kind;
        std::vector<std::string> launches;
        bool refused;
        bool playerBar;
        DWORD saveObject = 0;
    } cases[] = {
        {u"notes.xyz", 0xFFFF, {"\\Temp\\UATemp\\notes.xyz shell"}, false, false},
        {u"setup.exe", 0xFFFF, {}, true, false},
        {u"readme.txt", MEDIA_KIND_OTHER, {"\\Temp\\UATemp\\readme.txt shell"}, false, false},
        {u"card.vcf", MEDIA_KIND_PIM, {"\\Temp\\UATemp\\card.vcf shell"}, false, false},
        {u"odd.foo", MEDIA_KIND_PICTURE, {"\\Temp\\UATemp\\odd.foo shell"}, false, false},
        {u"song.mp3", MEDIA_KIND_SOUND, {"\\Temp\\UATemp\\song.mp3 shell"}, false, true},
        {u"locked.xyz", 0xFFFF, {"\\Temp\\UATemp\\locked.xyz shell"}, false, false},
        {u"locked.vcf", MEDIA_KIND_PIM, {}, false, false},
        {u"locked.vcf", MEDIA_KIND_PIM, {"\\Temp\\UATemp\\locked.vcf shell"}, false, false, 1},
        {u"card.vcf", MEDIA_KIND_PIM, {"\\Temp\\UATemp\\card.vcf shell"}, false, false, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)) + " " +
                     std::to_string(c.saveObject));
        Config_SetDword(SETTING_DWORD_ENABLE_SAVE_OBJECT, c.saveObject, FALSE);
        ASSERT_TRUE(Part(c.name));
        EXPECT_EQ(Media_Kind(Part(c.name)->type), c.kind);
        const size_t before = Test_ReadLaunchJournal().size();
        bool bar = false;
        EXPECT_EQ(Run({
                      [&](HWND dialog) {
                          EXPECT_TRUE(SelectByKeys(dialog, c.name));
                          EXPECT_TRUE(Auto_ChooseSoftKeyCommand(dialog, IDM_PART_LIST_OPEN));
                      },
                      [&](HWND dialog) { bar = PlayerBarOf(dialog) != nullptr; },
                  }),
                  1);
        EXPECT_EQ(LaunchesSince(before), c.launches);
        EXPECT_EQ(m_boxes, c.refused ? std::vector<std::u16string>{refused} : std::vector<std::u16string>{});
        EXPECT_EQ(bar, c.playerBar);
        EXPECT_TRUE(m_nested.empty());
    }
}

// The properties dialog of the part's kind opens over the list.
TEST_F(PartListDlgTest, PropertiesOpenTheDialogOfThePartsKind)
{
    File({slideshow::Part("p.jpg", "image/jpeg", slideshow::Picture("p.jpg", 40, 30, "red")),
          slideshow::Part("d.svg", "image/svg+xml", slideshow::Drawing(40, 30, "green")),
          slideshow::Part("v.3gp", "video/3gpp", Video3gp(1)), slideshow::Part("s.wav", "audio/wav", Wav(500)),
          slideshow::Part("c.vcf", "text/x-vCard", kVCard),
          slideshow::Part("t.txt", "text/plain", slideshow::Utf16Text(u"A note"))});
    const struct {
        const char16_t *name;
        std::type_index dialog;
    } cases[] = {
        {u"p.jpg", typeid(CImagePropsDlg)},
        {u"d.svg", typeid(CMediaPropsDlg)},
        {u"v.3gp", typeid(CMediaPropsDlg)},
        {u"s.wav", typeid(CFilePropsDlg)},
        {u"c.vcf", typeid(CObjectPropsDlg)},
        {u"t.txt", typeid(CObjectPropsDlg)},
    };
    std::vector<Action> actions;
    for (const auto &c : cases) {
        actions.push_back([&](HWND dialog) {
            EXPECT_TRUE(SelectByKeys(dialog, c.name));
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(dialog, IDM_PART_LIST_PROPERTIES));
        });
    }
    EXPECT_EQ(Run(actions), 1);
    ASSERT_EQ(m_nested.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(m_nested[i].type, cases[i].dialog) << i;
        EXPECT_EQ(m_nested[i].owner, m_dialog) << i;
        EXPECT_FALSE(m_nested[i].listTookFocus) << i;
    }
}

// Parts whose files are missing or whose names would reach outside the
// part folder are left out, and the user is told once; a message whose body
// cannot be read, and a call without a message, owner or form, show no list.
TEST_F(PartListDlgTest, TellsOnceWhenPartsAreLeftOutAndShowsNothingWithoutABody)
{
    File({slideshow::Part("kept.jpg", "image/jpeg", slideshow::Picture("kept.jpg", 16, 16, "red")),
          slideshow::Part("gone.jpg", "image/jpeg", slideshow::Picture("gone.jpg", 16, 16, "red")),
          slideshow::Part("up.jpg", "image/jpeg", slideshow::Picture("up.jpg", 16, 16, "red")),
          slideshow::Part("slash.jpg", "image/jpeg", slideshow::Picture("slash.jpg", 16, 16, "red"))});
    ASSERT_TRUE(DeleteFileW(PartFile(u"gone.jpg").c_str()));
    // Names as a package that was never checked could give them; files of
    // those names wait where they would lead.
    MmsPart_SetFile(Part(u"up.jpg"), MEDIA_TYPE_JPEG, u"..\\x.jpg");
    MmsPart_SetFile(Part(u"slash.jpg"), MEDIA_TYPE_JPEG, u"a/b.jpg");
    CString folder;
    m_message->GetPartFolder(&folder);
    CopyFileW(PartFile(u"kept.jpg").c_str(), folder + u"..\\x.jpg", FALSE);
    CreateDirectoryW(folder + u"a", nullptr);
    CopyFileW(PartFile(u"kept.jpg").c_str(), folder + u"a\\b.jpg", FALSE);

    const std::u16string missing = S(Res_LoadUiString(IDS_PART_LIST_MISSING));
    std::vector<std::u16string> names, refilled;
    std::vector<std::u16string> boxesAtFirst;
    EXPECT_EQ(Run({
                  [&](HWND dialog) {
                      names = Names(dialog);
                      boxesAtFirst = m_boxes;
                      DialogOf(dialog)->FillList();
                      refilled = Names(dialog);
                  },
                  [&](HWND) {},
              }),
              1);
    EXPECT_EQ(names, std::vector<std::u16string>{u"kept.jpg"});
    EXPECT_EQ(refilled, std::vector<std::u16string>{u"kept.jpg"});
    EXPECT_EQ(boxesAtFirst, std::vector<std::u16string>{missing}) << "as the list opened";
    EXPECT_EQ(m_boxes, std::vector<std::u16string>{missing}) << "once";

    // Without a message, an owner or a form nothing shows.
    Auto_ClearModalJournal();
    EXPECT_EQ(CPartListDlg::Show(Form(), nullptr), 0);
    EXPECT_EQ(CPartListDlg::Show(nullptr, m_message.get()), 0);
    QVR_Global::GetGlobal()->m_hFormWnd = nullptr;
    EXPECT_EQ(CPartListDlg::Show(Form(), m_message.get()), 0);
    QVR_Global::GetGlobal()->m_hFormWnd = Form();
    EXPECT_TRUE(Auto_ReadModalJournal().empty());

    // A package that cannot be decoded: the user is told, and no list.
    File({slideshow::Part("a.jpg", "image/jpeg", slideshow::Picture("a.jpg", 16, 16, "red"))}, {}, false);
    CString package;
    m_message->GetPackagePath(&package);
    HANDLE file = CreateFileW(package, GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    ASSERT_NE(file, INVALID_HANDLE_VALUE);
    DWORD written = 0;
    WriteFile(file, "not a package", 13, &written, nullptr);
    CloseHandle(file);
    EXPECT_EQ(Run({}), 0);
    EXPECT_EQ(m_boxes, std::vector<std::u16string>{S(Res_LoadUiString(IDS_PART_LIST_UNREADABLE))});
    EXPECT_EQ(m_dialog, nullptr) << "no list was shown";
}

// A sound plays in place on the real engine under a player bar with its
// time, the device kept awake by timer 4114: pause and play resume, stop
// unloads and play loads again, the clip's end leaves the bar at zero of its
// length with the play button, leaving the dialog pauses, and another row
// takes the bar away.
TEST_F(PartListDlgTest, PlaysASoundInPlaceUnderAPlayerBar)
{
    File({slideshow::Part("tone.wav", "audio/wav", Wav(6000)), slideshow::Part("a.vcf", "text/x-vCard", kVCard)});
    QVR_AudioEngine *audio = QVR_Global::InitAudioInstance();
    ASSERT_TRUE(audio);
    const size_t takesBefore = Test_ReadSpeakerTakes().size();
    int listHeight = 0, shortHeight = 0, barHeight = 0, restoredHeight = 0;
    std::pair<int, int> playing, paused, resumed, stopped, replayed, ended, inactive;
    int playingState = 0, pausedState = 0, resumedState = 0, stoppedState = 0, replayedState = 0;
    int inactiveState = 0, idleResets = 0, position = 0, endPosition = -1, endTotal = 0;
    bool barGone = false;
    std::string shot;
    auto play = [](int ms) {
        for (int step = 0; step < ms; step += 10)
            Auto_AdvanceClock(10);
    };
    auto bar = [](HWND dialog) { return DialogOf(dialog)->m_pProgressBar; };
    EXPECT_EQ(Run({
                  [&](HWND dialog) {
                      listHeight = form_dialogs::Height(Auto_GetRect(ListOf(dialog)));
                      const std::vector<std::u16string> names = Names(dialog);
                      const auto row = std::find(names.begin(), names.end(), u"tone.wav") - names.begin();
                      EXPECT_TRUE(Auto_ListTapItem(ListOf(dialog), int(row)));
                  },
                  [&](HWND dialog) {
                      playing = PlayButton(dialog);
                      playingState = Engine_AudioGetState(audio);
                      shortHeight = form_dialogs::Height(Auto_GetRect(ListOf(dialog)));
                      barHeight = form_dialogs::Height(Auto_GetRect(PlayerBarOf(dialog)));
                      const DWORD idles = Test_GetIdleTimerResets().count;
                      play(5100);
                      idleResets = int(Test_GetIdleTimerResets().count - idles);
                      position = bar(dialog) ? bar(dialog)->m_position : 0;
                      shot = viewers::SaveScreen("part_list_playing");
                      EXPECT_TRUE(Auto_ToolbarTap(PlayerBarOf(dialog), IDM_PLAYER_PAUSE));
                  },
                  [&](HWND dialog) {
                      paused = PlayButton(dialog);
                      pausedState = Engine_AudioGetState(audio);
                      EXPECT_TRUE(Auto_ToolbarTap(PlayerBarOf(dialog), IDM_PLAYER_PLAY));
                  },
                  [&](HWND dialog) {
                      resumed = PlayButton(dialog);
                      resumedState = Engine_AudioGetState(audio);
                      EXPECT_TRUE(Auto_ToolbarTap(PlayerBarOf(dialog), IDM_PLAYER_STOP));
                  },
                  [&](HWND dialog) {
                      stopped = PlayButton(dialog);
                      stoppedState = Engine_AudioGetState(audio);
                      EXPECT_TRUE(Auto_ToolbarTap(PlayerBarOf(dialog), IDM_PLAYER_PLAY));
                  },
                  [&](HWND dialog) {
                      replayed = PlayButton(dialog);
                      replayedState = Engine_AudioGetState(audio);
                      play(6500);
                  },
                  [&](HWND dialog) {
                      ended = PlayButton(dialog);
                      endPosition = bar(dialog) ? bar(dialog)->m_position : -1;
                      endTotal = bar(dialog) ? bar(dialog)->m_total : 0;
                      EXPECT_TRUE(Auto_ToolbarTap(PlayerBarOf(dialog), IDM_PLAYER_PLAY));
                  },
                  [&](HWND dialog) {
                      HWND other = Auto_ShowForeignWindow(u"Other");
                      inactive = PlayButton(dialog);
                      inactiveState = Engine_AudioGetState(audio);
                      EXPECT_TRUE(Auto_CloseForeignWindow(other));
                      EXPECT_TRUE(Auto_Activate(dialog));
                  },
                  [&](HWND dialog) {
                      Auto_KeyPress(VK_DOWN);
                      Auto_KeyPress(VK_UP);
                      Auto_RunUntilIdle();
                      barGone = PlayerBarOf(dialog) == nullptr;
                      restoredHeight = form_dialogs::Height(Auto_GetRect(ListOf(dialog)));
                  },
              }),
              1);
    EXPECT_EQ(playing, std::make_pair(int(IDM_PLAYER_PAUSE), int(PLAYER_IMAGE_PAUSE)));
    EXPECT_EQ(playingState, ENGINE_AUDIO_PLAYING);
    EXPECT_GT(barHeight, 0);
    EXPECT_EQ(shortHeight, listHeight - barHeight);
    EXPECT_EQ(idleResets, 1) << "timer 4114 every 5 s while playing";
    EXPECT_NEAR(position, 5100, 200);
    EXPECT_EQ(shot, "PNG 240x320");
    EXPECT_EQ(paused, std::make_pair(int(IDM_PLAYER_PLAY), int(PLAYER_IMAGE_PLAY)));
    EXPECT_EQ(pausedState, ENGINE_AUDIO_PAUSED);
    EXPECT_EQ(resumed, std::make_pair(int(IDM_PLAYER_PAUSE), int(PLAYER_IMAGE_PAUSE)));
    EXPECT_EQ(resumedState, ENGINE_AUDIO_PLAYING);
    EXPECT_EQ(stopped, std::make_pair(int(IDM_PLAYER_PLAY), int(PLAYER_IMAGE_PLAY)));
    EXPECT_EQ(stoppedState, ENGINE_AUDIO_EMPTY) << "unloaded";
    EXPECT_EQ(replayed, std::make_pair(int(IDM_PLAYER_PAUSE), int(PLAYER_IMAGE_PAUSE)));
    EXPECT_EQ(replayedState, ENGINE_AUDIO_PLAYING) << "loaded again";
    EXPECT_EQ(ended, std::make_pair(int(IDM_PLAYER_PLAY), int(PLAYER_IMAGE_PLAY)));
    EXPECT_EQ(endPosition, 0);
    EXPECT_NEAR(endTotal, 6000, 50);
    EXPECT_EQ(inactive, std::make_pair(int(IDM_PLAYER_PLAY), int(PLAYER_IMAGE_PLAY)));
    EXPECT_EQ(inactiveState, ENGINE_AUDIO_PAUSED);
    EXPECT_TRUE(barGone);
    EXPECT_EQ(restoredHeight, listHeight);
    EXPECT_GT(Test_ReadSpeakerTakes().size(), takesBefore) << "the speaker played";
    EXPECT_EQ(Engine_AudioGetState(audio), ENGINE_AUDIO_EMPTY) << "nothing left loaded";
}

// A turn lays the list out over the new screen with the selected row kept,
// and a sound that plays keeps its bar with its time.
TEST_F(PartListDlgTest, ATurnKeepsTheSelectedRowAndThePlayerBar)
{
    File({slideshow::Part("tone.wav", "audio/wav", Wav(6000)), slideshow::Part("b.vcf", "text/x-vCard", kVCard),
          slideshow::Part("c.txt", "text/plain", slideshow::Utf16Text(u"A note"))});
    std::vector<std::u16string> names;
    int selectedBefore = -1, selectedAfter = -1;
    int positionBefore = 0, totalBefore = 0, positionAfter = 0, totalAfter = 0;
    std::pair<int, int> button;
    RECT list{}, playerBar{};
    std::string shot;
    EXPECT_EQ(Run({
                  [&](HWND dialog) {
                      names = Names(dialog);
                      const auto row = std::find(names.begin(), names.end(), u"tone.wav") - names.begin();
                      EXPECT_TRUE(Auto_ListTapItem(ListOf(dialog), int(row)));
                  },
                  [&](HWND dialog) {
                      for (int step = 0; step < 1500; step += 10)
                          Auto_AdvanceClock(10);
                      selectedBefore = SelectedRow(dialog);
                      positionBefore = DialogOf(dialog)->m_pProgressBar->m_position;
                      totalBefore = DialogOf(dialog)->m_pProgressBar->m_total;
                      Auto_Rotate();
                      Auto_RunUntilIdle();
                      selectedAfter = SelectedRow(dialog);
                      CToolbarProgressBar *bar = DialogOf(dialog)->m_pProgressBar;
                      positionAfter = bar ? bar->m_position : -1;
                      totalAfter = bar ? bar->m_total : -1;
                      button = PlayButton(dialog);
                      list = Auto_GetRect(ListOf(dialog));
                      playerBar = Auto_GetRect(PlayerBarOf(dialog));
                      shot = viewers::SaveScreen("part_list_playing");
                  },
              }),
              1);
    ASSERT_EQ(names.size(), 3u);
    EXPECT_EQ(selectedAfter, selectedBefore);
    EXPECT_EQ(names[size_t(selectedAfter)], u"tone.wav");
    EXPECT_GT(positionBefore, 1000);
    EXPECT_NEAR(positionAfter, positionBefore, 20) << "the bar made again keeps the time";
    EXPECT_EQ(totalAfter, totalBefore);
    EXPECT_EQ(button, std::make_pair(int(IDM_PLAYER_PAUSE), int(PLAYER_IMAGE_PAUSE))) << "still playing";
    EXPECT_EQ(form_dialogs::Width(list), 320);
    EXPECT_EQ(list.bottom, playerBar.bottom + 2 - form_dialogs::Height(playerBar)) << "shortened by the bar";
    EXPECT_EQ(form_dialogs::Width(playerBar), 320);
    EXPECT_EQ(shot, "PNG 320x240");
}

// The rows with their type icons, a protected file's icon beside its type
// and their sizes, on both screens.
TEST_F(PartListDlgTest, RowsShowTheirTypeAndProtectionOnBothScreens)
{
    File({slideshow::Part("photo.jpg", "image/jpeg", slideshow::Picture("photo.jpg", 40, 30, "red")),
          slideshow::Part("locked.jpg", "image/jpeg", slideshow::Picture("locked.jpg", 40, 30, "blue")),
          slideshow::Part("tone.wav", "audio/wav", Wav(800)), slideshow::Part("card.vcf", "text/x-vCard", kVCard),
          slideshow::Part("note.txt", "text/plain", slideshow::Utf16Text(u"A note")),
          slideshow::Part("page.html", "text/html", slideshow::Html("<p>A page</p>")),
          slideshow::Part("notes.xyz", "application/octet-stream", "no kind")});
    Protect(u"locked.jpg", false);
    for (int width : {240, 320}) {
        SCOPED_TRACE(width);
        const int height = width == 240 ? 320 : 240;
        SetScreen(width, height);
        std::string shot;
        std::vector<int> inked;
        std::vector<std::u16string> order;
        EXPECT_EQ(Run({
                      [&](HWND dialog) {
                          Auto_RunUntilIdle();
                          order = Names(dialog);
                          for (const AUTO_LIST_ITEM &row : Auto_ListGetItems(ListOf(dialog))) {
                              // The icons' column, left of the name.
                              const RECT icons{row.screen.left + 4, row.screen.top + 2, row.screen.left + 44,
                                               row.screen.bottom - 2};
                              const COLORREF ground = row.state & LVIS_SELECTED ? GetSysColor(COLOR_HIGHLIGHT)
                                                                                  : RGB(0xFF, 0xFF, 0xFF);
                              inked.push_back(form_dialogs::Width(icons) * form_dialogs::Height(icons) -
                                              CountOnScreen(ground, icons));
                          }
                          shot = viewers::SaveScreen("part_list_rows");
                      },
                  }),
                  1);
        EXPECT_EQ(shot, "PNG " + std::to_string(width) + "x" + std::to_string(height));
        ASSERT_EQ(inked.size(), 7u);
        const int photo = int(std::find(order.begin(), order.end(), u"photo.jpg") - order.begin());
        const int locked = int(std::find(order.begin(), order.end(), u"locked.jpg") - order.begin());
        for (size_t i = 0; i < inked.size(); ++i)
            EXPECT_GT(inked[i], 20) << "an icon on row " << i;
        EXPECT_GT(inked[size_t(locked)], inked[size_t(photo)] + 20) << "the protection's icon beside the type's";
    }
}

// Save puts a part into the media folder of its kind: a picture with the
// pictures, a sound in a video container with the videos, a text (as UTF-8
// behind its mark) and another attachment in the generic folder, an HTML
// page there byte for byte, a file of no known kind in the folder for
// those; a vCard goes to the shell instead. A second save of a name keeps
// both as the user chooses.
TEST_F(PartListDlgTest, SavesAPartIntoTheFolderOfItsKind)
{
    const std::string jpeg = slideshow::Picture("a.jpg", 16, 16, "red");
    const std::string html = slideshow::Html("<p>A page</p>");
    File({slideshow::Part("a.jpg", "image/jpeg", jpeg), slideshow::Part("clip.3gp", "audio/3gpp", Video3gp(1, true)),
          slideshow::Part("note.txt", "text/plain", slideshow::Utf16Text(u"Caf\u00e9")),
          slideshow::Part("page.html", "text/html", html),
          slideshow::Part("readme.txt", "application/octet-stream", "plain bytes"),
          slideshow::Part("data.xyz", "application/octet-stream", "no kind"),
          slideshow::Part("card.vcf", "text/x-vCard", kVCard)});
    ASSERT_EQ(Part(u"clip.3gp")->type, MEDIA_TYPE_3GPP_SOUND);
    auto folderOf = [](int kind) {
        CString folder;
        Config_GetMediaFolder(&folder, kind);
        return S(folder);
    };
    auto host = [this](const std::u16string &devicePath) {
        std::string path(devicePath.begin() + 1, devicePath.end());
        std::replace(path.begin(), path.end(), '\\', '/');
        return path;
    };
    const struct {
        const char16_t *name;
        std::u16string folder;
        std::string bytes;
    } cases[] = {
        {u"a.jpg", folderOf(MEDIA_KIND_PICTURE), jpeg},
        {u"clip.3gp", folderOf(MEDIA_KIND_VIDEO), ""},
        {u"note.txt", folderOf(MEDIA_KIND_OTHER), "\xEF\xBB\xBF" "Caf\xC3\xA9"},
        {u"page.html", folderOf(MEDIA_KIND_OTHER), html},
        {u"readme.txt", folderOf(MEDIA_KIND_OTHER), "plain bytes"},
        {u"data.xyz", folderOf(MEDIA_KIND_UNKNOWN), "no kind"},
    };
    ASSERT_NE(folderOf(MEDIA_KIND_VIDEO), folderOf(MEDIA_KIND_SOUND));
    std::vector<Action> actions;
    for (const auto &c : cases) {
        actions.push_back([&](HWND dialog) {
            EXPECT_TRUE(SelectByKeys(dialog, c.name));
            EXPECT_TRUE(Auto_ChooseSoftKeyCommand(dialog, IDM_PART_LIST_SAVE));
        });
    }
    const size_t launches = Test_ReadLaunchJournal().size();
    actions.push_back([&](HWND dialog) {
        EXPECT_TRUE(SelectByKeys(dialog, u"card.vcf"));
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(dialog, IDM_PART_LIST_SAVE));
    });
    // The picture again, kept beside the first.
    m_nestedAnswer = IDC_FILE_EXISTS_KEEP;
    actions.push_back([&](HWND dialog) {
        EXPECT_TRUE(SelectByKeys(dialog, u"a.jpg"));
        EXPECT_TRUE(Auto_ChooseSoftKeyCommand(dialog, IDM_PART_LIST_SAVE));
    });
    EXPECT_EQ(Run(actions), 1);

    std::vector<std::u16string> told;
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name)));
        const std::string saved = device.ReadFile(host(c.folder + c.name));
        if (c.bytes.empty())
            EXPECT_EQ(saved, device.ReadFile(host(PartFile(c.name))));
        else
            EXPECT_EQ(saved, c.bytes);
        std::u16string text = S(Res_LoadUiString(IDS_OBJECT_SAVED));
        text.replace(text.find(u"%s"), 2, c.name);
        text.replace(text.find(u"%s"), 2, c.folder);
        told.push_back(text);
    }
    EXPECT_EQ(LaunchesSince(launches), std::vector<std::string>{"\\Temp\\UATemp\\card.vcf shell"});
    EXPECT_EQ(device.ReadFile(host(folderOf(MEDIA_KIND_PICTURE) + u"a_0.jpg")), jpeg);
    ASSERT_EQ(m_nested.size(), 1u) << "the file-exists question";
    std::u16string again = S(Res_LoadUiString(IDS_OBJECT_SAVED));
    again.replace(again.find(u"%s"), 2, u"a_0.jpg");
    again.replace(again.find(u"%s"), 2, folderOf(MEDIA_KIND_PICTURE));
    told.push_back(again);
    EXPECT_EQ(m_boxes, told);
}

// A single protected attachment is opened as it is used, its right
// consumed without asking first: the open request is set so as the list
// opens; with another attachment beside it the request stays as it was.
TEST_F(PartListDlgTest, ASingleProtectedAttachmentSetsTheOpenRequest)
{
    const struct {
        bool second;
        DWORD count, flag;
        ULONG_PTR value;
    } cases[] = {{false, 1, 0, 0}, {true, 0, 1, 0x42}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.second);
        std::vector<WrittenPart> parts = {slideshow::Part("song.wav", "audio/wav", Wav(300))};
        if (c.second)
            parts.push_back(slideshow::Part("b.vcf", "text/x-vCard", kVCard));
        File(parts);
        Protect(u"song.wav", true);
        Drm_SetOpenOptions(FALSE, reinterpret_cast<HWND>(0x42), TRUE);
        DRM_CONSUME request{};
        EXPECT_EQ(Run({[&](HWND) { request = Drm_GetConsumeRecord(); }}), 1);
        EXPECT_EQ(request.count, c.count);
        EXPECT_EQ(request.flag, c.flag);
        EXPECT_EQ(request.value, c.value);
    }
}

// A held row offers the list's commands, greyed as the soft keys' are,
// and what is chosen there acts on that row.
TEST_F(PartListDlgTest, AHeldRowOffersTheListsCommands)
{
    File({slideshow::Part("p.jpg", "image/jpeg", slideshow::Picture("p.jpg", 40, 30, "red")),
          slideshow::Part("a.vcf", "text/x-vCard", kVCard)});
    m_menuAnswer = IDM_PART_LIST_OPEN;
    EXPECT_EQ(Run({[&](HWND dialog) {
                  const std::vector<std::u16string> names = Names(dialog);
                  const auto row = std::find(names.begin(), names.end(), u"p.jpg") - names.begin();
                  EXPECT_TRUE(Auto_ListHoldItem(ListOf(dialog), int(row)));
              }}),
              1);
    ASSERT_EQ(m_menus.size(), 1u);
    EXPECT_EQ(m_menus[0],
              (std::vector<int>{IDM_PART_LIST_OPEN, IDM_PART_LIST_PROPERTIES, IDM_PART_LIST_SAVE}));
    ASSERT_EQ(m_nested.size(), 1u);
    EXPECT_EQ(m_nested[0].type, std::type_index(typeid(CImagePreviewDlg)));
}

// The form's close request while a sound plays ends the list at once with
// the sound unloaded.
TEST_F(PartListDlgTest, TheCloseRequestEndsThePreviewAndTheList)
{
    File({slideshow::Part("tone.wav", "audio/wav", Wav(3000))});
    QVR_AudioEngine *audio = QVR_Global::InitAudioInstance();
    int playingState = 0;
    EXPECT_EQ(Run({
                  [&](HWND dialog) { EXPECT_TRUE(Auto_ListTapItem(ListOf(dialog), 0)); },
                  [&](HWND dialog) {
                      playingState = Engine_AudioGetState(audio);
                      SendMessageW(dialog, WM_MMS_CLOSE, 0, 0);
                  },
              }),
              0);
    EXPECT_EQ(playingState, ENGINE_AUDIO_PLAYING);
    EXPECT_EQ(Engine_AudioGetState(audio), ENGINE_AUDIO_EMPTY);
    EXPECT_FALSE(IsWindow(m_dialog));
}

// The strip's sort item opens the sort menu with the current order
// checked; what is chosen there sorts the rows.
TEST_F(PartListDlgTest, TheStripsSortMenuSortsTheRows)
{
    File({slideshow::Part("apple.wav", "audio/wav", Wav(1000)), slideshow::Part("Zebra.vcf", "text/x-vCard", kVCard),
          slideshow::Part("mango.jpg", "image/jpeg", slideshow::Picture("mango.jpg", 64, 48, "red"))});
    for (int width : {240, 320}) {
        SCOPED_TRACE(width);
        const int height = width == 240 ? 320 : 240;
        SetScreen(width, height);
        UINT checked = 0;
        std::string shot;
        std::vector<std::u16string> sorted, strip;
        auto stripText = [](HWND dialog) {
            LPCWSTR text = DialogOf(dialog)->m_pTopStrip->GetItemText(2);
            return std::u16string(text ? text : u"<none>");
        };
        m_menuAnswer = IDM_FILE_SORT_SIZE;
        m_onMenu = [&](const AUTO_MODAL &menu) {
            checked = objects_fixtures::CheckedOf(menu.menu, {IDM_FILE_SORT_NAME, IDM_FILE_SORT_SIZE});
            strip.push_back(stripText(m_dialog));
            shot = viewers::SaveScreen("part_list_sort_menu");
        };
        auto tapSort = [&](HWND dialog) {
            strip.push_back(stripText(dialog));
            const RECT bounds = Auto_GetRect(Auto_FindChild(dialog, -1, u"CPTopMenu", nullptr));
            Auto_ClickAt(POINT{bounds.right - 10, (bounds.top + bounds.bottom) / 2});
        };
        EXPECT_EQ(Run({tapSort,
                       [&](HWND dialog) {
                           sorted = Names(dialog);
                           strip.push_back(stripText(dialog));
                       }}),
                  1);
        m_onMenu = nullptr;
        ASSERT_EQ(m_menus.size(), 1u);
        EXPECT_EQ(m_menus[0], (std::vector<int>{IDM_FILE_SORT_NAME, IDM_FILE_SORT_SIZE}));
        EXPECT_EQ(checked, UINT(IDM_FILE_SORT_NAME)) << "by name as the list opened";
        EXPECT_EQ(strip, (std::vector<std::u16string>{u"Name", u"Sort by", u"Size"}));
        EXPECT_EQ(shot, "PNG " + std::to_string(width) + "x" + std::to_string(height));
        EXPECT_EQ(sorted, (std::vector<std::u16string>{u"apple.wav", u"mango.jpg", u"Zebra.vcf"})) << "largest first";
    }
}

}  // namespace part_list_test
