// The media picker's report list over a picker window, driven as a person
// drives it: taps, keys and holds on its rows and what the picker hears of
// them, the rows' texts, columns and icons, the protected rows' overlays,
// the held file's menu and its properties and delete, the empty texts, and
// the record toolbar of sound folders; with screenshots at both turns of
// the screen.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "MediaViewFixtures.h"
#include "core/framework/ResModule.h"
#include "forms/picker/MediaListView.h"
#include "forms/picker/RecordToolbar.h"
#include "forms/toolkit/ListView.h"
#include "forms/toolkit/UiHelpers.h"

namespace media_list_view_test {

// A CString's text, which compares by value.
std::u16string Text(const CString &text)
{
    return static_cast<LPCWSTR>(text);
}

using namespace media_views;

using Labels = std::vector<std::pair<int, std::u16string>>;

std::u16string U(const std::string &text)
{
    return std::u16string(text.begin(), text.end());
}

class MediaListView : public MediaViewTest {
protected:
    void TearDown() override
    {
        // Answers a test queued and did not use would otherwise be left over after it.
        Auto_ClearAnswerQueue();
        MediaViewTest::TearDown();
    }

    // The cast is unchecked, so it holds only while the test has opened a CMediaListView and not
    // another view.
    CMediaListView *View() const { return static_cast<CMediaListView *>(m_view.get()); }
    CMediaListWnd *Wnd() const { return View()->m_pWnd; }
    // Asked for afresh at each use, since every Open() makes a new view and an older handle would
    // be stale.
    HWND List() const { return Wnd()->m_pList->GetHwnd(); }
    std::vector<AUTO_LIST_ITEM> Rows() const { return Auto_ListGetItems(List()); }
    int RowOf(const std::u16string &name) const
    {
        for (const AUTO_LIST_ITEM &row : Rows()) {
            if (!row.texts.empty() && row.texts[0] == name)
                return row.index;
        }
        // A missing name marks the test as failed without stopping it, and the caller goes on with
        // -1. The letters are narrowed one by one for the message, which suits the plain ASCII
        // names used here.
        ADD_FAILURE() << "no row " << std::string(name.begin(), name.end());
        return -1;
    }
    // The search starts before the first row, so it finds the topmost selected one, or gives -1
    // when no row is selected.
    int Selected() const { return int(SendMessageW(List(), LVM_GETNEXTITEM, WPARAM(-1), LVNI_SELECTED)); }
    std::vector<std::u16string> Names() const
    {
        std::vector<std::u16string> names;
        for (const AUTO_LIST_ITEM &row : Rows())
            names.push_back(row.texts.empty() ? u"" : row.texts[0]);
        return names;
    }

    // The message boxes shown since the journal was last cleared.
    static std::vector<AUTO_MODAL_EVENT> Boxes()
    {
        std::vector<AUTO_MODAL_EVENT> boxes;
        for (const AUTO_MODAL_EVENT &event : Auto_ReadModalJournal()) {
            if (event.kind == AUTO_MODAL_MESSAGEBOX)
                boxes.push_back(event);
        }
        return boxes;
    }

    // Holds the row: the commands and labels of the menu that opened (none:
    // empty), the command labelled `choose` chosen when given, a screenshot
    // of the open menu when named.
    Labels Hold(int row, const std::u16string &choose = u"", const std::string &shot = "")
    {
        Labels labels;
        // The responder must be in place before the hold, because the menu is answered while it is
        // open. It refers to this call's locals, so it has to be removed before the method
        // returns.
        const DWORD responder = Auto_AddResponder([&](const AUTO_MODAL &modal) {
            // Other modals are passed on. That lets a queued answer reach the delete question, and
            // another responder reach the properties dialog, while this one is installed.
            if (modal.kind != AUTO_MODAL_MENU)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            // Zero stands for no match. A label that is not in the menu therefore leaves the menu
            // without a choice and does not fail here; callers see it in what does or does not
            // follow.
            int chosen = 0;
            for (const AUTO_BUTTON &button : modal.buttons) {
                labels.emplace_back(button.id, button.label);
                if (button.label == choose)
                    chosen = button.id;
            }
            // The picture is taken inside the responder, as this is the time when the menu is on
            // the screen.
            if (!shot.empty()) {
                EXPECT_EQ(viewers::SaveScreen(shot), "PNG " + viewers::SizeName());
            }
            return chosen ? AUTO_ANSWER{AUTO_REPLY::Answered, chosen} : AUTO_ANSWER{AUTO_REPLY::Pass, 0};
        });
        EXPECT_TRUE(Auto_ListHoldItem(List(), row));
        // What the chosen command sets going is run before the responder is removed and the labels
        // are returned.
        Auto_RunUntilIdle();
        Auto_RemoveResponder(responder);
        return labels;
    }

    // A picture folder: a sub-folder, a plain JPEG, a protected one whose
    // rights allow its use, a drawing and a video.
    void PictureFolder()
    {
        // The sub-folder comes into being through the file put in it. That file is not a row of
        // Pix itself.
        Put("Pix/Trips", "x.jpg", slideshow::Picture("x.jpg", 8, 8, "blue"));
        Put("Pix", "a.jpg", slideshow::Picture("a.jpg", 32, 24, "red"));
        const std::u16string drm = Put("Pix", "drm.jpg", slideshow::Picture("drm.jpg", 32, 24, "green"));
        Test_MarkDrmFile(drm.c_str(), -1, -1, -1);
        Put("Pix", "draw.svg", slideshow::Drawing(40, 30, "blue"));
        Put("Pix", "clip.3gp", Video3gp(1));
        // Both kinds are scanned because the picture list shows videos as well.
        Scan("Pix", {kPictures, kVideos});
    }
    // One file of each kind the menus tell apart, and a sub-folder.
    void MixedFolder()
    {
        // No scan is made here: each test scans Mix for the kinds it wants, so the same files
        // serve several lists.
        Put("Mix/Sub", "x.jpg", slideshow::Picture("x.jpg", 8, 8, "blue"));
        Put("Mix", "a.jpg", slideshow::Picture("a.jpg", 32, 24, "red"));
        Put("Mix", "draw.svg", slideshow::Drawing(40, 30, "blue"));
        Put("Mix", "clip.3gp", Video3gp(1));
        Put("Mix", "hum.wav", Wav(1000));
        Put("Mix", "notes.txt", "some notes");
    }
};

TEST_F(MediaListView, ATapChoosesAFileOrOpensASubFolderAndEnterDoesTheSame)
{
    PictureFolder();
    Open<CMediaListView>(kPictures);
    // The two capture entries come first, then the sub-folder, then the files by name, with
    // draw.svg before drm.jpg. Later steps rely on this order.
    ASSERT_EQ(Names(), (std::vector<std::u16string>{u"Take photo", u"Record video", u"Trips", u"a.jpg", u"clip.3gp",
                                                     u"draw.svg", u"drm.jpg"}));

    EXPECT_TRUE(Auto_ListTapItem(List(), RowOf(u"a.jpg")));
    // Told() leaves the selection messages out: it holds the command alone although the last entry
    // in m_heard is a selection change.
    EXPECT_EQ(m_picker->Told(), std::vector<PICKER_HEARD>{Command(IDM_MEDIA_CHOOSE)});
    EXPECT_EQ(m_picker->m_heard.back().msg, UINT(WM_MMS_SELECTION_CHANGED)) << "after the choice";

    // A capture entry is chosen as a file: the picker starts the camera.
    m_picker->m_heard.clear();
    EXPECT_TRUE(Auto_ListTapItem(List(), 0));
    EXPECT_EQ(m_picker->Told(), std::vector<PICKER_HEARD>{Command(IDM_MEDIA_CHOOSE)});

    m_picker->m_heard.clear();
    EXPECT_TRUE(Auto_ListTapItem(List(), RowOf(u"Trips")));
    // The path comes without a closing backslash, unlike the one the folder drop-down gives.
    EXPECT_EQ(m_picker->Told(), std::vector<PICKER_HEARD>{OpenFolder(u"\\My Documents\\Pix\\Trips")});

    // The keys: Enter on the folder opens it, a move down selects the next
    // row (the picker hears of it), Enter on a file chooses it.
    m_picker->m_heard.clear();
    // The tap left Trips selected, so Enter acts on it without a move first.
    Auto_KeyPress(VK_RETURN);
    EXPECT_EQ(m_picker->Told(), std::vector<PICKER_HEARD>{OpenFolder(u"\\My Documents\\Pix\\Trips")});
    m_picker->m_heard.clear();
    Auto_KeyPress(VK_DOWN);
    // a.jpg is the row below Trips, so one press reaches it. The move alone must give the picker
    // neither a command nor a folder to open.
    EXPECT_EQ(Selected(), RowOf(u"a.jpg"));
    EXPECT_TRUE(m_picker->Told().empty());
    EXPECT_GE(m_picker->Heard(WM_MMS_SELECTION_CHANGED), 2);
    Auto_KeyPress(VK_RETURN);
    EXPECT_EQ(m_picker->Told(), std::vector<PICKER_HEARD>{Command(IDM_MEDIA_CHOOSE)});
    // The view's current item must have followed the keys too, not just the highlight in the list
    // control.
    EXPECT_EQ(Text(View()->GetCurrentItem()->m_strPath), u"\\My Documents\\Pix\\a.jpg");
}

TEST_F(MediaListView, ASelectionBeyondTheEndSelectsTheLastRowAndANegativeOneTheFirst)
{
    for (const char *name : {"a.wav", "b.wav", "c.wav"})
        Put("Snd", name, Wav(200));
    Scan("Snd", {kSounds});
    // Three sounds give rows 0 to 2. A selection of 3 or 99 ends at 2 and -4 ends at 0, while 1
    // and 2 are kept as they are.
    const struct {
        int selection;
        int row;
    } cases[] = {{-4, 0}, {1, 1}, {2, 2}, {3, 2}, {99, 2}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.selection);
        Open<CMediaListView>(kSounds, c.selection);
        EXPECT_EQ(Selected(), c.row);
        // The row needs the focus as well as the selection, since the arrow keys move on from the
        // focused row.
        EXPECT_TRUE(Rows()[size_t(c.row)].state & LVIS_FOCUSED);
        EXPECT_TRUE(Auto_GetState(List()).focused);
    }
}

TEST_F(MediaListView, RowsShowNameDateAndSizeInColumnsOf55_25_20AtBothTurns)
{
    PictureFolder();
    const std::string jpeg = device.Host("My Documents/Pix/a.jpg");
    // Noon UTC keeps the date at 6 May in any time zone less than twelve hours away, so the text
    // expected below does not depend on where the test runs.
    ASSERT_EQ(std::system(("touch -d '2024-05-06 12:00:00 UTC' '" + jpeg + "'").c_str()), 0);
    // PictureFolder() has scanned already, with the file's old time, so the folder is scanned
    // again after the change.
    Scan("Pix", {kPictures, kVideos});
    Open<CMediaListView>(kPictures, 4);
    CString date, size;
    // The expected texts come from the program's own formatting helpers, so the test does not tie
    // itself to one way of writing dates and sizes.
    m_resources.FormatDate(&date, 2024, 5, 6);
    Ui_FormatSizeText(int(std::filesystem::file_size(jpeg)), &size);

    for (int turn = 0; turn < 2; ++turn) {
        SCOPED_TRACE(viewers::SizeName());
        // Read again at each turn, because the rows' screen rectangles change when the screen is
        // rotated.
        const std::vector<AUTO_LIST_ITEM> rows = Rows();
        ASSERT_EQ(rows.size(), 7u);
        EXPECT_EQ(rows[0].texts, std::vector<std::u16string>{u"Take photo"}) << "a capture entry shows no date";
        EXPECT_EQ(rows[1].texts, std::vector<std::u16string>{u"Record video"});
        const AUTO_LIST_ITEM &a = rows[size_t(RowOf(u"a.jpg"))];
        EXPECT_EQ(a.texts, (std::vector<std::u16string>{u"a.jpg", static_cast<LPCWSTR>(date),
                                                          static_cast<LPCWSTR>(size)}));
        const AUTO_LIST_ITEM &trips = rows[size_t(RowOf(u"Trips"))];
        ASSERT_GE(trips.texts.size(), 2u);
        // A row may either lack the third text or hold an empty one; both count as no size shown.
        EXPECT_TRUE(trips.texts.size() == 2 || trips.texts[2].empty()) << "a folder shows no size";

        RECT inside{};
        GetClientRect(List(), &inside);
        // The columns share the client width, and each share is cut down to whole pixels. A width
        // of 238 gives 130, 59 and 47, 236 together, so the sum cannot pass the width and bring up
        // a sideways scroll bar.
        const double width = inside.right;
        EXPECT_EQ(Auto_GetRect(List()).right, Auto_GetRect(m_picker->m_hWnd).right) << "the list spans the picker";
        EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 0, 0), LRESULT(width * 0.55));
        EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 1, 0), LRESULT(width * 0.25));
        EXPECT_EQ(SendMessageW(List(), LVM_GETCOLUMNWIDTH, 2, 0), LRESULT(width * 0.20));
        // The size fits whole: the list cannot scroll sideways.
        EXPECT_LE(a.screen.right, Auto_GetRect(List()).right);
        EXPECT_EQ(viewers::SaveScreen("media_list_pictures"), "PNG " + viewers::SizeName());
        // Rotating at the end of the body means the second pass runs on the turned screen and the
        // loop leaves the screen as it found it.
        Rotate();
    }
}

TEST_F(MediaListView, EachKindOfItemShowsItsIconAndTheCaptureEntriesTheirDisabledFormsWhenTheCameraIsOff)
{
    struct Item {
        const char16_t *path;
        DWORD entry;
        MEDIA_TYPE type;
        UINT icon;
    };
    // Entry kind and type decide the icon: two types share the icon for other files, while an
    // unknown type has one of its own. None of these files is put on the device.
    const Item items[] = {
        {u"\\My Documents\\Mix\\Sub", FILE_ENTRY_FOLDER, 0, IDI_MEDIA_FOLDER},
        {u"", FILE_ENTRY_TAKE_PHOTO, 0, IDI_MEDIA_TAKE_PHOTO_ROW},
        {u"", FILE_ENTRY_RECORD_VIDEO, 0, IDI_MEDIA_RECORD_VIDEO_ROW},
        {u"\\My Documents\\Mix\\hum.wav", FILE_ENTRY_FILE, MEDIA_TYPE_WAV, IDI_SLIDEITEM_SOUND},
        {u"\\My Documents\\Mix\\song.mp3", FILE_ENTRY_FILE, MEDIA_TYPE_MP3, IDI_SLIDEITEM_PLAYABLE},
        {u"\\My Documents\\Mix\\clip.3gp", FILE_ENTRY_FILE, MEDIA_TYPE_3GPP, IDI_SLIDEITEM_VIDEO},
        {u"\\My Documents\\Mix\\draw.svg", FILE_ENTRY_FILE, MEDIA_TYPE_SVG, IDI_SLIDEITEM_SVG},
        {u"\\My Documents\\Mix\\a.jpg", FILE_ENTRY_FILE, MEDIA_TYPE_JPEG, IDI_SLIDEITEM_PICTURE},
        {u"\\My Documents\\Mix\\ann.vcf", FILE_ENTRY_FILE, MEDIA_TYPE_VCARD, IDI_SLIDEITEM_VCARD},
        {u"\\My Documents\\Mix\\day.vcs", FILE_ENTRY_FILE, MEDIA_TYPE_VCALENDAR, IDI_SLIDEITEM_VCALENDAR},
        {u"\\My Documents\\Mix\\page.html", FILE_ENTRY_FILE, MEDIA_TYPE_HTML, IDI_SLIDEITEM_HTML},
        {u"\\My Documents\\Mix\\notes.txt", FILE_ENTRY_FILE, MEDIA_TYPE_TEXT, IDI_SLIDEITEM_OTHER},
        {u"\\My Documents\\Mix\\notes.xyz", FILE_ENTRY_FILE, MEDIA_TYPE_ATTACHMENT, IDI_SLIDEITEM_OTHER},
        {u"\\My Documents\\Mix\\blob", FILE_ENTRY_FILE, MEDIA_TYPE_UNKNOWN, IDI_SLIDEITEM_NO_TYPE},
    };
    // The items go straight into m_files without a scan, in the table's order, so row i can be
    // compared with items[i].
    for (const Item &item : items) {
        auto *file = new CFileItem;
        file->m_strPath = item.path;
        file->m_nEntryKind = item.entry;
        file->m_nType = item.type;
        ASSERT_TRUE(m_files.Append(file));
    }
    const int side = Ui_ScaleX(16);
    for (const DWORD cameraOff : {0u, 1u}) {
        SCOPED_TRACE(cameraOff ? "camera off" : "camera on");
        // The setting is written before the view is opened, and each pass opens a new view, so no
        // row painted under the other setting is compared.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAMERA_DISABLING_CONDITIONS, cameraOff, FALSE));
        // The last of the fourteen items, row 13, is selected. Its icon is therefore compared over
        // the highlight colour and the others over white.
        Open<CMediaListView>(kPictures, int(std::size(items)) - 1);
        const std::vector<AUTO_LIST_ITEM> rows = Rows();
        ASSERT_EQ(rows.size(), std::size(items));
        for (size_t i = 0; i < rows.size(); ++i) {
            UINT icon = items[i].icon;
            // The two capture entries alone change with the setting; the other rows must keep
            // their icons in both passes.
            if (cameraOff && icon == IDI_MEDIA_TAKE_PHOTO_ROW)
                icon = IDI_MEDIA_TAKE_PHOTO_ROW_OFF;
            if (cameraOff && icon == IDI_MEDIA_RECORD_VIDEO_ROW)
                icon = IDI_MEDIA_RECORD_VIDEO_ROW_OFF;
            // The icon's place is 4 pixels in and 2 down from the row's corner. These offsets are
            // not scaled, though the icon's side is.
            const POINT at{rows[i].screen.left + 4, rows[i].screen.top + 2};
            const COLORREF ground =
                (rows[i].state & LVIS_SELECTED) ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255);
            EXPECT_EQ(IconMismatch(icon, side, at, ground), 0) << "row " << i << " icon " << icon;
        }
    }
}

TEST_F(MediaListView, AProtectedRowShowsItsRightsAndAPlayedOneIsCheckedAgainWhenDrawn)
{
    const std::u16string played = Put("Drm", "played.wav", Wav(500));
    const std::u16string kept = Put("Drm", "kept.wav", Wav(500));
    Put("Drm", "plain.wav", Wav(500));
    Test_MarkDrmFile(played.c_str(), 3, -1, -1);
    Test_MarkDrmFile(kept.c_str(), 3, -1, -1);
    Scan("Drm", {kSounds});
    Open<CMediaListView>(kSounds, 1);
    const int side = Ui_ScaleX(16);
    // Tells which overlay a row shows by comparing the screen with both icons in turn; 0 means
    // that neither matches. The row is read again at each call, since its selection and so its
    // ground may have changed.
    auto overlay = [&](const std::u16string &name) {
        const AUTO_LIST_ITEM row = Rows()[size_t(RowOf(name))];
        // The overlay lies 20 scaled units to the right of the kind's icon, so unscaled it starts
        // 24 pixels into the row.
        const POINT at{row.screen.left + 4 + Ui_ScaleX(20), row.screen.top + 2};
        const COLORREF ground = (row.state & LVIS_SELECTED) ? GetSysColor(COLOR_HIGHLIGHT) : RGB(255, 255, 255);
        if (IconMismatch(IDI_SLIDEITEM_DRM_USABLE, side, at, ground) == 0)
            return IDI_SLIDEITEM_DRM_USABLE;
        if (IconMismatch(IDI_SLIDEITEM_DRM_LOCKED, side, at, ground) == 0)
            return IDI_SLIDEITEM_DRM_LOCKED;
        return 0;
    };
    EXPECT_EQ(overlay(u"played.wav"), IDI_SLIDEITEM_DRM_USABLE);
    EXPECT_EQ(overlay(u"kept.wav"), IDI_SLIDEITEM_DRM_USABLE);
    EXPECT_EQ(overlay(u"plain.wav"), 0);

    // Played from its menu: the picker marks it; then the rights of both
    // protected files are used up.
    EXPECT_FALSE(Hold(RowOf(u"played.wav"), u"Play").empty());
    EXPECT_GE(m_picker->Heard(WM_MMS_MARK_CURRENT_ITEM), 1);
    // Ten steps of 100 ms make a full second, enough for the half-second sound to end before its
    // rights are changed.
    for (int ms = 0; ms < 1000; ms += 100)
        Auto_AdvanceClock(100);
    Test_MarkDrmFile(played.c_str(), 0, 0, -1);
    Test_MarkDrmFile(kept.c_str(), 0, 0, -1);
    // The rights changed behind the list's back, so it has to be made to paint again. The new
    // check happens while a row is drawn.
    InvalidateRect(List(), nullptr, TRUE);
    Auto_RunUntilIdle();
    EXPECT_EQ(overlay(u"played.wav"), IDI_SLIDEITEM_DRM_LOCKED);
    // The rights of kept.wav are used up as well, but it was never played, so its row goes on
    // showing what was found earlier.
    EXPECT_EQ(overlay(u"kept.wav"), IDI_SLIDEITEM_DRM_USABLE) << "only a played or previewed file is checked again";
}

TEST_F(MediaListView, AHeldFilesMenuFollowsTheKindsRulesAndIsLoadedAfreshForEachHold)
{
    MixedFolder();
    const Labels picture{{IDM_MEDIA_CHOOSE, u"Select"},
                         {IDM_MEDIA_PREVIEW, u"Preview"},
                         {IDM_MEDIA_PROPERTIES, u"Properties"},
                         {IDM_MEDIA_DELETE, u"Delete"}};
    // The same command as in the picture menu under another label. Drawings and videos get this
    // one, so a drawing in the picture list says Play while a JPEG there says Preview.
    const Labels played{{IDM_MEDIA_CHOOSE, u"Select"},
                        {IDM_MEDIA_PREVIEW, u"Play"},
                        {IDM_MEDIA_PROPERTIES, u"Properties"},
                        {IDM_MEDIA_DELETE, u"Delete"}};
    // An empty menu in the table means that no menu opens at all, as for a sub-folder or a capture
    // entry. Sounds have no Select and use a play command of their own.
    const struct {
        std::vector<MEDIA_TYPE> scan;
        MEDIA_TYPE type;
        const char16_t *row;
        Labels menu;
    } cases[] = {
        {{kPictures, kVideos}, kPictures, u"a.jpg", picture},
        {{kPictures, kVideos}, kPictures, u"draw.svg", played},
        {{kPictures, kVideos}, kVideos, u"clip.3gp", played},
        {{kSounds}, kSounds, u"hum.wav",
         {{IDM_MEDIA_PLAY, u"Play"}, {IDM_MEDIA_PROPERTIES, u"Properties"}, {IDM_MEDIA_DELETE, u"Delete"}}},
        {{kOtherFiles},
         kOtherFiles,
         u"notes.txt",
         {{IDM_MEDIA_CHOOSE, u"Select"},
          {IDM_MEDIA_OPEN, u"Open"},
          {IDM_MEDIA_PROPERTIES, u"Properties"},
          {IDM_MEDIA_DELETE, u"Delete"}}},
        {{kPictures, kVideos}, kPictures, u"Sub", {}},
        {{kPictures, kVideos}, kPictures, u"Take photo", {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.row, c.row + std::char_traits<char16_t>::length(c.row)));
        Scan("Mix", c.scan);
        Open<CMediaListView>(c.type);
        // Nothing is chosen, so the whole menu is compared: ids, labels and order.
        EXPECT_EQ(Hold(RowOf(c.row)), c.menu);
        EXPECT_TRUE(m_picker->Told().empty()) << "a menu left without a choice does nothing";
    }

    // A picture held after a video previews again, at both turns.
    Scan("Mix", {kPictures, kVideos});
    Open<CMediaListView>(kPictures);
    for (int turn = 0; turn < 2; ++turn) {
        // The video comes first on purpose of the check: it turns the label into Play, and a menu
        // kept from one hold to the next would then show Play for the picture too.
        EXPECT_EQ(Hold(RowOf(u"clip.3gp")), played);
        EXPECT_EQ(Hold(RowOf(u"a.jpg"), u"", "media_list_menu"), picture);
        Rotate();
    }
}

TEST_F(MediaListView, PropertiesOpenTheKindsDialogWithThePickerHiddenMeanwhile)
{
    MixedFolder();
    // The list's type counts before the file's own: a.jpg gets the object dialog among other files
    // and the picture dialog among pictures. A text file in the picture list has the Properties
    // command, yet no dialog comes up.
    const struct {
        std::vector<MEDIA_TYPE> scan;
        MEDIA_TYPE type;
        const char16_t *row;
        const char *dialog;  // "" for none
    } cases[] = {
        {{kOtherFiles}, kOtherFiles, u"a.jpg", "object properties"},
        {{kSounds}, kSounds, u"hum.wav", "sound properties"},
        {{kPictures, kVideos}, kPictures, u"a.jpg", "picture properties"},
        {{kPictures, kVideos}, kPictures, u"draw.svg", "media properties"},
        {{kPictures, kVideos}, kVideos, u"clip.3gp", "media properties"},
        {{kPictures, kOtherFiles}, kPictures, u"notes.txt", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.row, c.row + std::char_traits<char16_t>::length(c.row)));
        Scan("Mix", c.scan);
        Open<CMediaListView>(c.type);
        std::string shown;
        bool pickerVisible = true;
        // Works beside the responder that Hold() adds: this one takes dialogs, that one menus, and
        // each passes the rest on. It looks at the dialog and the picker while the dialog is up,
        // then cancels it.
        const DWORD responder = Auto_AddResponder([&](const AUTO_MODAL &modal) {
            if (modal.kind != AUTO_MODAL_DIALOG)
                return AUTO_ANSWER{AUTO_REPLY::Pass, 0};
            shown = PropertiesKindOf(modal.hwnd);
            pickerVisible = Auto_GetState(m_picker->m_hWnd).visible;
            return AUTO_ANSWER{AUTO_REPLY::Answered, IDCANCEL};
        });
        EXPECT_FALSE(Hold(RowOf(c.row), u"Properties").empty());
        Auto_RemoveResponder(responder);
        EXPECT_EQ(shown, c.dialog);
        // With a dialog, `shown` is set and the picker was seen hidden, so both sides are false.
        // Without one the responder changes nothing and both stay true.
        EXPECT_EQ(pickerVisible, shown.empty()) << "hidden only while a dialog runs";
        // Checked again afterwards, since the picker has to come back once the dialog has closed.
        EXPECT_TRUE(Auto_GetState(m_picker->m_hWnd).visible);
    }
}

TEST_F(MediaListView, DeleteAsksByKindKeepsTheFileOnNoAndOnYesDeletesItAndSelectsTheRowInItsPlace)
{
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        Put("Del", name, slideshow::Picture(name, 8, 8, "red"));
    for (const char *name : {"a.wav", "b.txt"})
        Put("Del", name, Wav(100));
    const struct {
        MEDIA_TYPE type;
        const char16_t *row;
        const char16_t *question;
    } questions[] = {
        {kPictures, u"a.jpg", u"Delete this picture or video?"},
        {kVideos, u"a.jpg", u"Delete this picture or video?"},
        {kSounds, u"a.wav", u"Delete this sound?"},
        {kOtherFiles, u"b.txt", u"Delete this file?"},
    };
    for (const auto &q : questions) {
        SCOPED_TRACE(q.type);
        // For the video list the pictures are scanned instead, so that a.jpg is there to be held.
        // The question then depends on the list's type and not on the file's.
        Scan("Del", {q.type == kVideos ? kPictures : q.type});
        Open<CMediaListView>(q.type);
        const size_t before = Rows().size();
        // Cleared for each case, so that the single box counted below belongs to this hold.
        Auto_ClearModalJournal();
        // The answer is queued before the hold because the box opens and is answered inside it.
        // Its text picks the box it is meant for.
        Auto_QueueAnswer(q.question, IDNO);
        Hold(RowOf(q.row), u"Delete");
        const std::vector<AUTO_MODAL_EVENT> boxes = Boxes();
        ASSERT_EQ(boxes.size(), 1u);
        EXPECT_EQ(boxes[0].text, q.question);
        // After No both must be unchanged: the row in the list and the file on the device.
        EXPECT_EQ(Rows().size(), before);
        EXPECT_NE(GetFileAttributesW((u"\\My Documents\\Del\\" + std::u16string(q.row)).c_str()),
                  INVALID_FILE_ATTRIBUTES);
    }

    Scan("Del", {kPictures});
    Open<CMediaListView>(kPictures);
    Auto_QueueAnswer(u"Delete this picture or video?", IDYES);
    Hold(RowOf(u"b.jpg"), u"Delete");
    EXPECT_EQ(Names(), (std::vector<std::u16string>{u"a.jpg", u"c.jpg"}));
    // The rows were a, b and c. With row 1 deleted, c moves up from 2 to 1 and the selection stays
    // at that number.
    EXPECT_EQ(Selected(), 1) << "the row that took its place";
    EXPECT_EQ(GetFileAttributesW(u"\\My Documents\\Del\\b.jpg"), INVALID_FILE_ATTRIBUTES);
    EXPECT_GE(m_picker->Heard(WM_MMS_SELECTION_CHANGED), 1);

    Auto_QueueAnswer(u"Delete this picture or video?", IDYES);
    Hold(RowOf(u"c.jpg"), u"Delete");
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"a.jpg"});
    // c.jpg was row 1 of two, so nothing moves into its place and the selection steps back to row
    // 0.
    EXPECT_EQ(Selected(), 0) << "the row before the last";

    // A file another program holds open stays, and the list says so.
    HANDLE held = CreateFileW(u"\\My Documents\\Del\\a.jpg", GENERIC_READ, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    // The file is opened with a share mode of 0, which keeps others from deleting it until the
    // handle is closed. Without a valid handle the steps below would test an ordinary delete.
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    Auto_ClearModalJournal();
    Auto_QueueAnswer(u"Delete this picture or video?", IDYES);
    // Part of the box's text is enough to match it. Both answers must be waiting before the hold,
    // as the second box follows the first within it.
    Auto_QueueAnswer(u"could not be deleted", IDOK);
    Hold(RowOf(u"a.jpg"), u"Delete");
    // Closed after the hold has ended, so the file was in use during the whole attempt, and
    // nothing keeps it open once the test is over.
    CloseHandle(held);
    const std::vector<AUTO_MODAL_EVENT> boxes = Boxes();
    ASSERT_EQ(boxes.size(), 2u) << "the question, then why the file stays";
    EXPECT_EQ(boxes[1].text, u"The file could not be deleted.");
    // A failed delete must leave the row too, or the list would no longer agree with the folder.
    EXPECT_EQ(Names(), std::vector<std::u16string>{u"a.jpg"});
}

TEST_F(MediaListView, AnEmptyFolderSaysWhatItLacksAndASoundFolderKeepsItsRecordToolbar)
{
    const struct {
        MEDIA_TYPE type;
        UINT text;
        const char *shot;
    } cases[] = {
        {kSounds, IDS_MEDIA_NO_SOUNDS, "media_list_empty_sounds"},
        {kPictures, IDS_MEDIA_NO_PICTURES, "media_list_empty_pictures"},
        {kVideos, IDS_MEDIA_NO_PICTURES, ""},
        {kOtherFiles, IDS_MEDIA_NO_FILES, "media_list_empty_files"},
    };
    for (int turn = 0; turn < 2; ++turn) {
        for (const auto &c : cases) {
            SCOPED_TRACE(testing::Message() << c.text << " at " << viewers::SizeName());
            // No file is ever put in this folder, so whatever kind is scanned, the list has no
            // rows.
            Scan("Empty", {c.type});
            Open<CMediaListView>(c.type);
            // With no rows the list control is hidden, and the notice is looked for in the window
            // behind it.
            EXPECT_FALSE(Auto_GetState(List()).visible);
            const RECT view = Auto_GetRect(Wnd()->m_hWnd);
            // The area is the window's own, counted from 0, 0, while `view` stays in screen
            // coordinates for reading the pixels.
            RECT area{0, 0, view.right - view.left, view.bottom - view.top};
            CRecordToolbar *toolbar = Wnd()->m_pToolbar;
            EXPECT_EQ(toolbar != nullptr, c.type == kSounds);
            if (toolbar) {
                const RECT strip = Auto_GetRect(toolbar->m_hWnd);
                EXPECT_EQ(strip.bottom, view.bottom) << "along the bottom";
                EXPECT_EQ(strip.left, view.left);
                EXPECT_EQ(strip.right, view.right);
                EXPECT_EQ(strip.bottom - strip.top, Ui_ScaleY(24));
            }
            // The text as the forms draw an empty notice over the whole
            // area, seen above the toolbar.
            toolkit_fixtures::DrawTarget expected(area.right, area.bottom);
            // The ground is painted white first, because the comparison covers the whole area and
            // not just the letters.
            FillRect(expected.Dc(), &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
            Ui_DrawEmptyNotice(expected.Dc(), &area, c.text);
            // The notice is laid out over the full height even when a toolbar covers the bottom 24
            // units, so the comparison stops above the toolbar and the layout does not change.
            const int seen = toolbar ? area.bottom - Ui_ScaleY(24) : area.bottom;
            int differing = 0, ink = 0;
            for (int y = 0; y < seen; ++y) {
                for (int x = 0; x < area.right; ++x) {
                    const uint32_t want = expected.At(x, y);
                    // Counts the pixels of the expected picture that are not white. It guards the
                    // comparison, since two blank areas would match as well.
                    ink += want != 0xFFFFFF;
                    // The drawn target holds red in the high byte, while a COLORREF holds it in
                    // the low one, so the bytes are taken apart: 0x112233 becomes RGB(0x11, 0x22,
                    // 0x33).
                    differing += Auto_GetScreenPixel(view.left + x, view.top + y) !=
                                 RGB(want >> 16, (want >> 8) & 0xFF, want & 0xFF);
                }
            }
            EXPECT_GT(ink, 100);
            EXPECT_EQ(differing, 0);
            // The video list shows the same text as the picture list and has no shot of its own.
            if (*c.shot) {
                EXPECT_EQ(viewers::SaveScreen(c.shot), "PNG " + viewers::SizeName());
            }
        }
        Rotate();
    }
}

TEST_F(MediaListView, InASoundFolderTheSelectedRowFeedsTheToolbarWhichPlaysAndPausesWithThePicker)
{
    const std::u16string one = Put("Snd", "one.wav", Wav(3000));
    const std::u16string two = Put("Snd", "two.wav", Wav(2000));
    Scan("Snd", {kSounds});
    Open<CMediaListView>(kSounds);
    CRecordToolbar *toolbar = Wnd()->m_pToolbar;
    ASSERT_NE(toolbar, nullptr);
    // The toolbar has a file as soon as the view opens, before any tap, because the first row is
    // selected then.
    EXPECT_EQ(Text(toolbar->m_strCurrentFile), one);
    EXPECT_EQ(toolbar->m_nLength, 3000);
    EXPECT_TRUE(Auto_ListTapItem(List(), 1));
    EXPECT_EQ(Text(toolbar->m_strCurrentFile), two);
    // The toolbar's length is in milliseconds: 2000 for the two-second sound, after 3000 for the
    // first. Both the name and the length must follow the selection.
    EXPECT_EQ(toolbar->m_nLength, 2000);
    EXPECT_EQ(SendMessageW(List(), LVM_GETITEMCOUNT, 0, 0), 2);
    // The toolbar takes its height from the list, so the last rows cannot slide under it.
    EXPECT_EQ(Auto_GetRect(List()).bottom, Auto_GetRect(Wnd()->m_hWnd).bottom - toolbar->GetHeight())
        << "the rows end above the toolbar";
    for (int turn = 0; turn < 2; ++turn) {
        EXPECT_EQ(viewers::SaveScreen("media_list_sounds"), "PNG " + viewers::SizeName());
        Rotate();
    }

    // Played in place from the menu, paused by the picker's cancel mode and
    // by its losing the activation, and played to its end through the
    // device's speaker.
    auto advance = [](int ms) {
        // The clock moves in steps of 100 ms, so 500 means five steps. A value that is no multiple
        // of 100 is rounded up to the next step.
        for (; ms > 0; ms -= 100)
            Auto_AdvanceClock(100);
    };
    // Cleared so that the marks counted below come from this play alone.
    m_picker->m_heard.clear();
    EXPECT_FALSE(Hold(1, u"Play").empty());
    // The list's own, and the toolbar's at the start of its play, passed on.
    EXPECT_EQ(m_picker->Heard(WM_MMS_MARK_CURRENT_ITEM), 2);
    advance(500);
    // Half a second into a sound of two seconds, so it can have stopped for no other reason when
    // the next message pauses it.
    EXPECT_TRUE(toolbar->m_bPlaying);
    // The message goes to the view's own window, which has to hand the pause on to its toolbar.
    // The activation message below takes the same way.
    SendMessageW(Wnd()->m_hWnd, WM_CANCELMODE, 0, 0);
    EXPECT_FALSE(toolbar->m_bPlaying);
    Hold(1, u"Play");
    EXPECT_TRUE(toolbar->m_bPlaying);
    SendMessageW(Wnd()->m_hWnd, WM_ACTIVATE, WA_INACTIVE, 0);
    EXPECT_FALSE(toolbar->m_bPlaying);
    Hold(1, u"Play");
    // Longer than the whole sound of 2000 ms, so the end is reached wherever the play began.
    advance(2500);
    EXPECT_FALSE(toolbar->m_bPlaying) << "the clip ended";
    const std::vector<TEST_SPEAKER_TAKE> takes = Test_ReadSpeakerTakes();
    ASSERT_FALSE(takes.empty());
    // 2000 ms at 8 samples per millisecond make 16000. The last take is the one that ran to the
    // end.
    EXPECT_EQ(takes.back().samples.size(), 16000u) << "two seconds at 8 kHz";
}

TEST_F(MediaListView, TheToolbarsMessagesAndTheRelayReachThePickerAsTheyCame)
{
    Put("Snd", "one.wav", Wav(300));
    Scan("Snd", {kSounds});
    Open<CMediaListView>(kSounds);
    const HWND window = View()->GetWindow();
    // These messages are sent to the view's window directly, in place of the toolbar, so the test
    // covers the passing on and not what causes them.
    SendMessageW(window, WM_MMS_RECORDING_ADDED, 0, 0);
    SendMessageW(window, WM_MMS_TOOLTIP_CLOSED, 0, 0);
    SendMessageW(window, WM_MMS_MARK_CURRENT_ITEM, 0, 0);
    // Two different non-zero values, so that parameters lost or swapped on the way would show.
    SendMessageW(window, WM_MMS_PICKER_RELAY, 7, 9);
    Auto_RunUntilIdle();
    // The whole list is compared, so the messages must arrive in the order sent, once each and
    // with nothing added.
    EXPECT_EQ(m_picker->Told(), (std::vector<PICKER_HEARD>{{WM_MMS_RECORDING_ADDED, 0, 0, {}},
                                                            {WM_MMS_TOOLTIP_CLOSED, 0, 0, {}},
                                                            {WM_MMS_MARK_CURRENT_ITEM, 0, 0, {}},
                                                            {WM_MMS_PICKER_RELAY, 7, 9, {}}}));
    EXPECT_EQ(m_picker->m_heard.back().lParam, 9);

    // The picker takes the new recording from the path the toolbar records to.
    CString path;
    View()->GetRecordingPath(&path);
    EXPECT_FALSE(path.IsEmpty());
    // Both must name the same file, or the picker would look for the new recording somewhere other
    // than where the toolbar wrote it.
    EXPECT_EQ(Text(path), Text(Wnd()->m_pToolbar->m_strNewFile));
}

}  // namespace media_list_view_test
