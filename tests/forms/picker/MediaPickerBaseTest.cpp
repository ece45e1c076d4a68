// The picker base under a test dialog on the blank full-screen template that
// does what the picker dialog does at start (the folders, then the kind) and
// records the view modes it is asked for: the last-used folder written only
// by a pick that ended with OK, the scan, folder creation and sort order of
// a kind, the view mode of each kind, the remembered item found again, and
// what a run and the release forget.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../toolkit/FormDialogFixture.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/picker/MediaPickerBase.h"
#include "forms/picker/MediaPickerState.h"
#include "forms/picker/MediaView.h"
#include "forms/toolkit/FileList.h"
#include "forms/toolkit/FormSettings.h"
#include "platform/automation.h"
#include "resources/tessaly_res.h"
#include "support/CStringText.h"

namespace media_picker_base_test {

using ModeCall = std::pair<int, int>;

// Plays the picker dialog's part: at start it loads the folders and picks
// the kind of the run in the kind's folder; it keeps every view mode asked.
class CTestPicker : public CMediaPickerBase {
public:
    const MSGMAP *GetMessageMap() const override;
    LRESULT OnInitDialog(WPARAM, LPARAM)
    {
        // The folders must be loaded before the kind is set, because the next statements read the
        // kind's folder from the shared state that LoadFolders fills.
        LoadFolders();
        // The kind comes from the state's type rather than from m_types, so the dialog start also
        // depends on the run having written the type before the window gets WM_INITDIALOG.
        const int kind = int(Media_Kind(MediaPicker_GetState()->type));
        m_bKindSet = SetMediaKind(m_types.data(), int(m_types.size()), *MediaPickerState_Folder(kind));
        return TRUE;
    }
    BOOL SetViewMode(int mode, int index) override
    {
        // Noted before the base acts, so the request is on record whatever the base then returns.
        // Tests compare the whole vector, which makes a repeated call fail as surely as a wrong
        // mode.
        m_modes.emplace_back(mode, index);
        return CMediaPickerBase::SetViewMode(mode, index);
    }

    // Runs and SetMediaKind get a bare pointer into this vector, so it must not be resized while a
    // picker is using it.
    std::vector<MEDIA_TYPE> m_types;
    std::vector<ModeCall> m_modes;
    BOOL m_bKindSet = FALSE;
};

const MSGMAP *CTestPicker::GetMessageMap() const
{
    // Both tables are static because the function hands out a pointer to them that has to stay
    // valid after it returns.
    static const MSGMAP_ENTRY entries[] = {
        MsgMap_First(),
        MsgMap_Message<&CTestPicker::OnInitDialog>(WM_INITDIALOG),
        MsgMap_End(),
    };
    // Linking to the inherited s_messageMap keeps the base's handlers reachable; the entries here
    // add the WM_INITDIALOG handler on top of them.
    static const MSGMAP map = {&s_messageMap, entries};
    return &map;
}

// A view that only shows which item is current and tells when it goes.
class CFakeView : public CMediaView {
public:
    CFakeView(CFileItem *current, bool *gone) : m_current(current), m_gone(gone) {}
    // The flag is written through a pointer, so the bool has to outlive the view. The tests
    // declare it as a local next to the picker and check it right after the call that should
    // delete the view.
    ~CFakeView() override { *m_gone = true; }
    BOOL Create(HINSTANCE, HWND, const RECT &) override { return TRUE; }
    BOOL Fill(CFileList *, int, MEDIA_TYPE, DWORD) override { return TRUE; }
    // The item is handed out but not owned: one test passes the address of a local item, another
    // passes null for a view with nothing current.
    CFileItem *GetCurrentItem() override { return m_current; }
    void Move(const RECT &) override {}
    HWND GetWindow() const override { return nullptr; }
    void Show(int) override {}

private:
    CFileItem *m_current;
    bool *m_gone;
};

// Makes a heap item with just its path set. The tests append it to a CFileList and do not delete
// it themselves.
CFileItem *NewItem(LPCWSTR path)
{
    auto *item = new CFileItem;
    item->m_strPath = path;
    return item;
}

// Reads the folder back from the settings and not from the picker's state, so a comparison shows
// what was really stored and not just what the picker remembers.
std::u16string StoredFolder(int index)
{
    CString folder;
    Config_GetCurrentFolder(index, &folder);
    return S(folder);
}

class MediaPickerBase : public FormDialogTest {
protected:
    void TearDown() override
    {
        // The picker is destroyed while the state and the test device still exist. Then the state
        // is blanked: it belongs to the process, and a type, folder or view mode left in it would
        // carry over into the next test.
        m_picker.reset();
        *MediaPicker_GetState() = MEDIA_PICKER_STATE{};
        FormDialogTest::TearDown();
    }

    // Replaces the fixture's picker with a fresh one for a single type word. The former picker is
    // deleted here, so a reference from an earlier call must not be used afterwards.
    CTestPicker &Picker(MEDIA_TYPE type)
    {
        m_picker = std::make_unique<CTestPicker>();
        m_picker->m_types = {type};
        return *m_picker;
    }
    int RunModal(CString *result)
    {
        // Needs a picker made by Picker() first. The result is the command that ended the dialog,
        // such as IDOK or IDCANCEL, and the chosen path goes into the caller's string.
        return m_picker->Run(Res_GetStringModule(), Form(), m_picker->m_types.data(), result, IDD_BLANK_FULLSCREEN,
                             TRUE);
    }
    // A file of that many bytes, last written that many hours after noon.
    void WriteFile(const std::string &path, size_t bytes, int hours)
    {
        device.WriteFile(path, std::string(bytes, 'x'));
        // The base time is 48 hours back, so the small offsets used here stay in the past: an
        // offset of 3 gives a file 45 hours old. It is taken anew for each file, but whole hours
        // between files keep their order clear.
        const auto noon = std::filesystem::file_time_type::clock::now() - std::chrono::hours(48);
        std::filesystem::last_write_time(device.Host(path), noon + std::chrono::hours(hours));
    }
    static std::vector<std::u16string> Listed(const CMediaPickerBase &picker)
    {
        // Full paths in list order. A picker without a list gives an empty vector, the same as an
        // empty folder.
        std::vector<std::u16string> names;
        for (int i = 0; picker.m_pFileList && i < picker.m_pFileList->GetCount(); ++i)
            names.push_back(S(picker.m_pFileList->GetItem(i)->m_strPath));
        return names;
    }

    std::unique_ptr<CTestPicker> m_picker;
};

TEST_F(MediaPickerBase, OnlyAPickEndedWithOkStoresTheKindsFolderAsItsLastUsedOne)
{
    const struct {
        MEDIA_TYPE type;
        int index;
        const char *file;
    } kinds[] = {
        {0x1FFFF, SETTING_CURRENT_FOLDER_PICTURE, "red.jpg"},
        {0x4FFFF, SETTING_CURRENT_FOLDER_VIDEO, "clip.3gp"},
        {0x2FFFF, SETTING_CURRENT_FOLDER_SOUND, "hum.wav"},
        {0x7FFFF, SETTING_CURRENT_FOLDER_GENERIC, "notes.txt"},
    };
    const std::u16string start = u"\\Start\\";
    const std::u16string browsed = u"\\Browsed\\";
    // Writing a file into it makes the start folder exist, so the picker has a real folder to
    // open.
    device.WriteFile("Start/keep", "x");
    for (const auto &kind : kinds) {
        device.WriteFile(std::string("Browsed/") + kind.file, "x");
        // Widens the name character by character, which works because the names in the table are
        // plain ASCII.
        const std::u16string chosen = browsed + std::u16string(kind.file, kind.file + strlen(kind.file));
        for (const int button : {IDCANCEL, IDOK}) {
            SCOPED_TRACE(testing::Message() << std::hex << kind.type << std::dec << " button " << button);
            // Puts the stored folder back before each run; otherwise the OK run of one round would
            // leave its folder there for a later one.
            ASSERT_TRUE(Config_SetCurrentFolder(kind.index, start.c_str(), FALSE));
            CTestPicker &picker = Picker(kind.type);
            // The person opens another folder and chooses a file in it.
            Steps({[&](const AUTO_MODAL &) {
                EXPECT_EQ(S(*MediaPickerState_Folder(int(Media_Kind(kind.type)))), start) << "loaded at start";
                // Browsing is played by setting the kind again with another folder. This changes
                // the state at once, so on Cancel the stored folder and the state differ, which is
                // the case the test is after.
                picker.SetMediaKind(picker.m_types.data(), 1, browsed.c_str());
                MediaPickerState_SetCurrentPath(chosen.c_str());
                return Press(button);
            }});
            CString result(u"");
            EXPECT_EQ(RunModal(&result), button);
            Auto_ClearResponders();
            EXPECT_EQ(StoredFolder(kind.index), button == IDOK ? browsed : start);
            EXPECT_EQ(S(result), button == IDOK ? chosen : u"");
        }
    }
}

TEST_F(MediaPickerBase, ANewRecordingIsTheResultOverTheRememberedItem)
{
    device.WriteFile("My Documents/hum.wav", "x");
    CTestPicker &picker = Picker(0x2FFFF);
    // The type must be set before the path, because MediaPickerState_SetCurrentPath files the
    // folder and name under the kind the state holds at that moment.
    MediaPicker_GetState()->type = 0x2FFFF;
    MediaPickerState_SetCurrentPath(u"\\My Documents\\hum.wav");
    picker.m_strSelectedPath = u"\\Temp\\record.amr";
    CString result;
    EXPECT_TRUE(picker.GetResult(&result));
    EXPECT_EQ(S(result), u"\\Temp\\record.amr");
    EXPECT_EQ(StoredFolder(SETTING_CURRENT_FOLDER_SOUND), u"\\My Documents\\");
}

TEST_F(MediaPickerBase, SetMediaKindScansMakesAMissingFolderAndSortsAsSettingFileSortTypeSays)
{
    WriteFile("My Documents/Sounds/a.wav", 300, 2);
    WriteFile("My Documents/Sounds/b.wav", 100, 3);
    WriteFile("My Documents/Sounds/c.wav", 200, 1);
    const std::u16string a = u"\\My Documents\\Sounds\\a.wav";
    const std::u16string b = u"\\My Documents\\Sounds\\b.wav";
    const std::u16string c = u"\\My Documents\\Sounds\\c.wav";
    const struct {
        // The low bit means ascending and the high word picks the key. 0x10000 has the low bit
        // clear, so sizes of 300, 200 and 100 bytes come out as a, c, b; 0x20001 orders the hours
        // 1, 2, 3 as c, a, b.
        DWORD order;
        std::vector<std::u16string> expected;
    } orders[] = {
        {0x00001, {a, b, c}},  // by name, ascending
        {0x10000, {a, c, b}},  // by size, descending
        {0x20001, {c, a, b}},  // by date, ascending
        {0x30001, {a, b, c}},  // no such key: by name
    };
    for (const auto &o : orders) {
        SCOPED_TRACE(testing::Message() << std::hex << o.order);
        // The order has to be in the settings before SetMediaKind, which scans and sorts in the
        // same call.
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_FILE_SORT_TYPE, o.order, FALSE));
        CTestPicker &picker = Picker(0x2FFFF);
        // No trailing backslash: the state keeps one all the same.
        EXPECT_TRUE(picker.SetMediaKind(picker.m_types.data(), 1, u"\\My Documents\\Sounds"));
        EXPECT_EQ(Listed(picker), o.expected);
        EXPECT_EQ(S(MediaPicker_GetState()->soundFolder), u"\\My Documents\\Sounds\\");
    }

    CTestPicker &picker = Picker(0x2FFFF);
    EXPECT_TRUE(picker.SetMediaKind(picker.m_types.data(), 1, u"\\My Documents\\New Sounds\\"));
    EXPECT_TRUE(Listed(picker).empty());
    const DWORD attributes = GetFileAttributesW(u"\\My Documents\\New Sounds");
    // This must stop the test on failure: INVALID_FILE_ATTRIBUTES has all bits set, so the
    // directory check below would pass for a folder that does not exist.
    ASSERT_NE(attributes, INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(attributes & FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_FALSE(picker.SetMediaKind(nullptr, 1, u"\\My Documents\\Sounds\\"));
    EXPECT_FALSE(picker.SetMediaKind(picker.m_types.data(), 0, u"\\My Documents\\Sounds\\"));
    // The single entry comes from the successful call for New Sounds; the two refused calls must
    // return before asking for a view.
    EXPECT_EQ(picker.m_modes.size(), 1u) << "no view is asked for without type words";
}

TEST_F(MediaPickerBase, PicturesAndVideosOpenInTheStatesModesSoundsAndOtherFilesInTheList)
{
    const struct {
        MEDIA_TYPE type;
        // For pictures and videos the two modes differ in each row, so reading the wrong field
        // shows up. Sounds and other files get thumbnails in both and must still open as a list.
        DWORD pictureMode, videoMode;
        int expected;
    } cases[] = {
        {0x1FFFF, MEDIA_VIEW_MODE_THUMBNAILS, MEDIA_VIEW_MODE_LIST, MEDIA_VIEW_MODE_THUMBNAILS},
        {0x1FFFF, MEDIA_VIEW_MODE_LIST, MEDIA_VIEW_MODE_THUMBNAILS, MEDIA_VIEW_MODE_LIST},
        {0x4FFFF, MEDIA_VIEW_MODE_LIST, MEDIA_VIEW_MODE_THUMBNAILS, MEDIA_VIEW_MODE_THUMBNAILS},
        {0x4FFFF, MEDIA_VIEW_MODE_THUMBNAILS, MEDIA_VIEW_MODE_LIST, MEDIA_VIEW_MODE_LIST},
        {0x2FFFF, MEDIA_VIEW_MODE_THUMBNAILS, MEDIA_VIEW_MODE_THUMBNAILS, MEDIA_VIEW_MODE_LIST},
        {0x7FFFF, MEDIA_VIEW_MODE_THUMBNAILS, MEDIA_VIEW_MODE_THUMBNAILS, MEDIA_VIEW_MODE_LIST},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.type << " modes " << c.pictureMode << c.videoMode);
        MEDIA_PICKER_STATE *state = MediaPicker_GetState();
        state->type = 0x1FFFF;
        state->pictureViewMode = c.pictureMode;
        state->videoViewMode = c.videoMode;
        CTestPicker &picker = Picker(c.type);
        EXPECT_TRUE(picker.SetMediaKind(picker.m_types.data(), 1, u"\\My Documents\\"));
        // One call with index -1, meaning that no item is preselected when the state remembers no
        // file name.
        EXPECT_EQ(picker.m_modes, (std::vector<ModeCall>{{c.expected, -1}}));
        EXPECT_EQ(state->type, c.type);
    }
}

TEST_F(MediaPickerBase, TheViewsCurrentItemIsRememberedAndFoundAgainInTheNewList)
{
    for (const char *name : {"a.jpg", "b.jpg", "c.jpg"})
        device.WriteFile(std::string("Pics/") + name, "x");
    CTestPicker &picker = Picker(0x1FFFF);
    MediaPicker_GetState()->type = 0x1FFFF;
    // A local item that is in no file list: the view reports it, and the picker has to take its
    // name before the view goes.
    CFileItem held;
    held.m_strPath = u"\\Pics\\B.JPG";
    bool viewGone = false;
    // Allocated with new because the picker deletes its view when the kind is set again.
    picker.m_pView = new CFakeView(&held, &viewGone);

    EXPECT_TRUE(picker.SetMediaKind(picker.m_types.data(), 1, u"\\Pics\\"));
    EXPECT_TRUE(viewGone);
    EXPECT_EQ(picker.m_pView, nullptr);
    EXPECT_EQ(S(MediaPicker_GetState()->pictureFile), u"B.JPG");
    // The name was remembered as B.JPG and the file on the device is b.jpg, the second of three,
    // hence index 1.
    EXPECT_EQ(picker.m_nSelection, 1) << "found again, whatever the case";
}

TEST_F(MediaPickerBase, FindSelectionTakesTheLastMatchAndReleaseAllKeepsOnlyTheOtherFileName)
{
    CTestPicker &picker = Picker(0x1FFFF);
    MediaPicker_GetState()->type = 0x1FFFF;
    MediaPickerState_SetCurrentPath(u"\\P\\x.jpg");
    picker.FindSelection();
    EXPECT_EQ(picker.m_nSelection, -1) << "no list";

    picker.m_pFileList = new CFileList;
    for (LPCWSTR path : {u"\\P\\w.jpg", u"\\P\\x.jpg", u"\\P\\y.jpg", u"\\p\\X.JPG", u"\\P\\z.jpg"})
        picker.m_pFileList->Append(NewItem(path));
    picker.FindSelection();
    // Two paths match without regard to case, at indexes 1 and 3, and the later one wins.
    EXPECT_EQ(picker.m_nSelection, 3);
    MediaPickerState_SetCurrentPath(u"\\P\\gone.jpg");
    picker.FindSelection();
    // With a list but no match the selection falls back to the first item; -1 is left for having
    // no list at all.
    EXPECT_EQ(picker.m_nSelection, 0);

    MEDIA_PICKER_STATE *state = MediaPicker_GetState();
    // Gives all four kinds a folder and a file name, so that the checks after ReleaseAll can tell
    // a cleared name from one that was never set.
    for (MEDIA_TYPE type : {0x1FFFFu, 0x2FFFFu, 0x4FFFFu, 0x7FFFFu}) {
        state->type = type;
        MediaPickerState_SetCurrentPath(u"\\Kept\\file.x");
    }
    bool viewGone = false;
    picker.m_pView = new CFakeView(nullptr, &viewGone);
    picker.ReleaseAll();
    EXPECT_TRUE(viewGone);
    EXPECT_EQ(picker.m_pView, nullptr);
    EXPECT_EQ(picker.m_pFileList, nullptr);
    EXPECT_EQ(S(state->otherFile), u"file.x");
    for (const CString *name : {&state->pictureFile, &state->videoFile, &state->soundFile})
        EXPECT_TRUE(name->IsEmpty());
    for (const CString *folder : {&state->pictureFolder, &state->videoFolder, &state->soundFolder})
        EXPECT_EQ(S(*folder), u"\\Kept\\");
}

TEST_F(MediaPickerBase, AModalRunForgetsTheKindsFileNameAndAModelessOneOnlyMakesTheDialog)
{
    MEDIA_PICKER_STATE *state = MediaPicker_GetState();
    state->type = 0x1FFFF;
    MediaPickerState_SetCurrentPath(u"\\My Documents\\red.jpg");
    state->type = 0x2FFFF;
    MediaPickerState_SetCurrentPath(u"\\My Documents\\hum.wav");

    CTestPicker &picker = Picker(0x1FFFF);
    // Starts with text in it, so the check for an empty name fails if the step never ran.
    CString seenFile(u"not looked at");
    Steps({[&](const AUTO_MODAL &) {
        // Copied while the dialog is up, which shows that the name was dropped by then and not
        // just when the run ended.
        seenFile = state->pictureFile;
        return Press(IDCANCEL);
    }});
    CString result(u"");
    EXPECT_EQ(RunModal(&result), IDCANCEL);
    Auto_ClearResponders();
    EXPECT_EQ(state->type, MEDIA_TYPE(0x1FFFF));
    EXPECT_TRUE(seenFile.IsEmpty()) << testing::PrintToString(S(seenFile));
    EXPECT_EQ(S(state->soundFile), u"hum.wav") << "another kind keeps its name";
    EXPECT_EQ(picker.m_modes, (std::vector<ModeCall>{{MEDIA_VIEW_MODE_THUMBNAILS, -1}}));

    // This deletes the picker of the modal run, so the earlier reference is dead from here on.
    CTestPicker &modeless = Picker(0x4FFFF);
    state->type = 0x1FFFF;
    MediaPickerState_SetCurrentPath(u"\\My Documents\\red.jpg");
    // The journal still holds the modal run from above and would spoil the check that none ran
    // now.
    Auto_ClearModalJournal();
    CString unused(u"");
    EXPECT_TRUE(modeless.Run(Res_GetStringModule(), Form(), modeless.m_types.data(), &unused, IDD_BLANK_FULLSCREEN,
                             FALSE));
    EXPECT_TRUE(IsWindow(modeless.m_hWnd));
    // Set in OnInitDialog, so it shows that a modeless Run also gets through the dialog's start
    // before it returns.
    EXPECT_TRUE(modeless.m_bKindSet);
    EXPECT_EQ(state->type, MEDIA_TYPE(0x4FFFF));
    EXPECT_EQ(S(state->pictureFile), u"red.jpg");
    EXPECT_TRUE(Auto_ReadModalJournal().empty()) << "no modal loop ran";
}

}  // namespace media_picker_base_test
