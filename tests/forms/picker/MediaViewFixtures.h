// What the media views' tests share: a window standing for the picker
// dialog, which keeps what a view tells it and marks the current item when
// asked as the picker does, over the form's resources and a current form;
// a folder of test files on the device scanned as the picker scans it; and
// screenshots.
#pragma once

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "../read/viewers/ViewerFixtures.h"
#include "core/framework/BaseWnd.h"
#include "core/framework/Global.h"
#include "core/media/MediaTypes.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/picker/MediaView.h"
#include "forms/read/viewers/ImagePropsDlg.h"
#include "forms/read/viewers/PropsDlg.h"
#include "forms/toolkit/FileList.h"
#include "forms/toolkit/FormMessages.h"
#include "forms/toolkit/MediaHelpers.h"
#include "platform/automation.h"
#include "platform/testing.h"
#include "resources/tessaly_res.h"
#include "support/MediaFixtures.h"
#include "support/SlideShowFixtures.h"

namespace media_views {

// One message the picker heard: WM_COMMAND with its command in wParam, or a
// picker message as it came; the folder a view asked to open.
struct PICKER_HEARD {
    UINT msg;
    WPARAM wParam;
    LPARAM lParam;
    std::u16string folder;

    bool operator==(const PICKER_HEARD &other) const
    {
        return msg == other.msg && wParam == other.wParam && folder == other.folder;
    }
};

inline std::ostream &operator<<(std::ostream &out, const PICKER_HEARD &heard)
{
    out << heard.msg << "(" << heard.wParam;
    if (!heard.folder.empty())
        out << ", " << std::string(heard.folder.begin(), heard.folder.end());
    return out << ")";
}

// A full-screen top-level window that keeps what its view tells it.
class CTestPickerWnd : public CBaseWnd {
public:
    CTestPickerWnd()
    {
        Create(u"TestPickerWnd", u"Picker", WS_POPUP | WS_VISIBLE, 0, 0, GetSystemMetrics(SM_CXSCREEN),
               GetSystemMetrics(SM_CYSCREEN), GetModuleHandleW(nullptr), nullptr, nullptr, nullptr);
    }

    LRESULT OnCommand(WPARAM wParam, LPARAM lParam) override
    {
        m_heard.push_back(PICKER_HEARD{WM_COMMAND, LOWORD(wParam), lParam, {}});
        return 0;
    }
    LRESULT DefWindowProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) override
    {
        switch (msg) {
        case WM_MMS_PICKER_OPEN_FOLDER:
            m_heard.push_back(
                PICKER_HEARD{msg, wParam, lParam, lParam ? reinterpret_cast<LPCWSTR>(lParam) : u""});
            return 0;
        case WM_MMS_MARK_CURRENT_ITEM:
            // As the picker does: a protected item played or previewed has
            // its rights checked again when it is next drawn.
            if (CFileItem *item = m_pView ? m_pView->GetCurrentItem() : nullptr) {
                if (item->m_nDrmState)
                    item->m_bMark = TRUE;
            }
            [[fallthrough]];
        case WM_MMS_SELECTION_CHANGED:
        case WM_MMS_PICKER_POPUP_CLOSED:
        case WM_MMS_RECORDING_ADDED:
        case WM_MMS_TOOLTIP_CLOSED:
        case WM_MMS_PICKER_RELAY:
            m_heard.push_back(PICKER_HEARD{msg, wParam, lParam, {}});
            return 0;
        default:
            return CBaseWnd::DefWindowProc(hwnd, msg, wParam, lParam);
        }
    }

    // The messages heard other than WM_MMS_SELECTION_CHANGED, which a view
    // posts at every change.
    std::vector<PICKER_HEARD> Told() const
    {
        std::vector<PICKER_HEARD> told;
        for (const PICKER_HEARD &heard : m_heard) {
            if (heard.msg != WM_MMS_SELECTION_CHANGED)
                told.push_back(heard);
        }
        return told;
    }
    int Heard(UINT msg) const
    {
        int count = 0;
        for (const PICKER_HEARD &heard : m_heard)
            count += heard.msg == msg;
        return count;
    }

    CMediaView *m_pView = nullptr;
    std::vector<PICKER_HEARD> m_heard;
};

inline PICKER_HEARD Command(UINT id)
{
    return PICKER_HEARD{WM_COMMAND, id, 0, {}};
}

inline PICKER_HEARD OpenFolder(const std::u16string &folder)
{
    return PICKER_HEARD{WM_MMS_PICKER_OPEN_FOLDER, 0, 0, folder};
}

// Which properties dialog a view's properties command opened.
inline std::string PropertiesKindOf(HWND hwnd)
{
    auto *window = reinterpret_cast<CBaseWnd *>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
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

// The pick's type words as the picker passes them.
constexpr MEDIA_TYPE kPictures = 0x1FFFF;
constexpr MEDIA_TYPE kSounds = 0x2FFFF;
constexpr MEDIA_TYPE kVideos = 0x4FFFF;
constexpr MEDIA_TYPE kOtherFiles = 0x7FFFF;

}  // namespace media_views

// A picker window over the current form, the driven clock, the capture
// offered (its setting, the sensor, the compose form's allow words) and the
// message size limit the camera checks its budget against; a view made
// with Open over the picker below its 20-pixel strip.
class MediaViewTest : public FormDialogTest {
protected:
    static constexpr DWORD kMaxSendSize = 300000;

    void SetUp() override
    {
        FormDialogTest::SetUp();
        Test_DriveClock(SYSTEMTIME{2026, 3, 0, 2, 10, 0, 0, 0});
        Ui_InitScreenDpi();
        Media_InitSupportedTypes();
        QVR_Global *global = QVR_Global::GetGlobal();
        global->m_strPickerFilter = u"*";
        global->m_bAllowPicture = TRUE;
        global->m_bAllowVideo = TRUE;
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAPTURE_ENABLE, 3, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_NEED_JUDGE_CAMERA_SENSOR, 1, FALSE));
        ASSERT_TRUE(Config_SetDword(SETTING_DWORD_CAMERA_SENSOR_TYPE, 1, FALSE));
        ASSERT_NO_FATAL_FAILURE(SaveGsmMaxSendSize(kMaxSendSize));
        m_picker = std::make_unique<media_views::CTestPickerWnd>();
        ASSERT_TRUE(m_picker->m_hWnd);
        Auto_RunUntilIdle();
    }
    void TearDown() override
    {
        m_view.reset();
        m_picker.reset();
        m_files.RemoveAll();
        QVR_Global *global = QVR_Global::GetGlobal();
        global->m_strPickerFilter.Empty();
        global->m_bAllowPicture = FALSE;
        global->m_bAllowVideo = FALSE;
        QVR_Global::UninitAudioInstance();
        QVR_Global::UninitVideoInstance();
        Auto_RunUntilIdle();
        FormDialogTest::TearDown();
        QVR_Global::DestroyGlobal();
    }

    // "\My Documents\<folder>\<name>" on the device, and its path.
    std::u16string Put(const std::string &folder, const std::string &name, const std::string &bytes) const
    {
        device.WriteFile("My Documents/" + folder + "/" + name, bytes);
        return DevicePath(folder + "\\" + name);
    }
    static std::u16string DevicePath(const std::string &under)
    {
        return u"\\My Documents\\" + std::u16string(under.begin(), under.end());
    }
    // The folder's items for the pick's type words, sub-folders listed and
    // sorted by name, as the picker shows them.
    int Scan(const std::string &folder, std::vector<MEDIA_TYPE> types)
    {
        const int found =
            m_files.ScanFolder(DevicePath(folder).c_str(), types.data(), int(types.size()), TRUE, FALSE);
        m_files.Sort(FILE_SORT_NAME, TRUE);
        return found;
    }
    // The view rectangle: the picker's client area below its strip.
    RECT ViewRect() const
    {
        RECT client{};
        ::GetClientRect(m_picker->m_hWnd, &client);
        client.top += 20;
        return client;
    }
    // Makes the view over the picker and fills it with the list.
    template <class View>
    View *Open(MEDIA_TYPE type, int selection = 0, DWORD budget = kMaxSendSize)
    {
        m_view = std::make_unique<View>();
        m_picker->m_pView = m_view.get();
        EXPECT_TRUE(m_view->Create(GetModuleHandleW(nullptr), m_picker->m_hWnd, ViewRect()));
        EXPECT_TRUE(m_view->Fill(&m_files, selection, type, budget));
        Auto_RunUntilIdle();
        m_picker->m_heard.clear();
        return static_cast<View *>(m_view.get());
    }
    // Turns the screen and lays the picker and its view out again, as the
    // picker does on a turn.
    void Rotate()
    {
        Auto_Rotate();
        ::MoveWindow(m_picker->m_hWnd, 0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN), TRUE);
        if (m_view)
            m_view->Move(ViewRect());
        Auto_RunUntilIdle();
    }

    // How many pixels of the side x side square at the screen point differ
    // from the icon of the resolution library drawn there at that size over
    // the ground colour.
    int IconMismatch(UINT iconId, int side, POINT at, COLORREF ground)
    {
        toolkit_fixtures::DrawTarget expected(side, side);
        HBRUSH brush = CreateSolidBrush(ground);
        RECT all{0, 0, side, side};
        FillRect(expected.Dc(), &all, brush);
        DeleteObject(brush);
        auto icon = static_cast<HICON>(
            LoadImageW(m_resources.GetResourceLibrary(), MAKEINTRESOURCEW(iconId), IMAGE_ICON, side, side, 0));
        if (!icon)
            return side * side;
        DrawIconEx(expected.Dc(), 0, 0, icon, side, side, 0, nullptr, DI_NORMAL);
        DestroyIcon(icon);
        int differing = 0;
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                const COLORREF shown = Auto_GetScreenPixel(at.x + x, at.y + y);
                const uint32_t want = expected.At(x, y);
                differing += shown != RGB(want >> 16, (want >> 8) & 0xFF, want & 0xFF);
            }
        }
        return differing;
    }

    std::unique_ptr<media_views::CTestPickerWnd> m_picker;
    std::unique_ptr<CMediaView> m_view;
    CFileList m_files;
};
