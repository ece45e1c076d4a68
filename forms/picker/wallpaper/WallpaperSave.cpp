// Writing the wallpaper: the picture scaled to cover each orientation's
// screen, cut to the band the user framed, faded, and put in place of the
// old background files only once both new ones are written.
#include <vector>

#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/files/RegUtils.h"
#include "core/framework/UiUtils.h"
#include "core/media/DrmChecks.h"
#include "forms/picker/wallpaper/ImageBlendView.h"
#include "forms/picker/wallpaper/WallpaperDlg.h"
#include "forms/toolkit/DibUtils.h"
#include "forms/toolkit/FrameworkExt.h"
#include "media/DrmImage.h"
#include "media/ImageDispatch.h"

namespace {

constexpr LPCWSTR kWindowsFolder = u"\\Windows\\";
constexpr LPCWSTR kTodayKey = u"\\Software\\Microsoft\\Today";
// The home screen's own names of its background files, and what picks them.
constexpr LPCWSTR kStartPrefix = u"stwater";
constexpr LPCWSTR kTodayPrefix = u"tdywater";
constexpr LPCWSTR kUseStartImage = u"UseStartImage";
constexpr LPCWSTR kWallValue = u"Wall";
// The 480 x 800 screen also keeps the picture's name.
constexpr int kScreenClassWall = 5;
// A new file is written beside its place under this prefix, which none of
// the old files' names begins with, and an old one waits under the other
// until the new ones are in place.
constexpr LPCWSTR kNewPrefix = u"~new_";
constexpr LPCWSTR kOldPrefix = u"~old_";
constexpr int kWallpaperQuality = 90;
constexpr int kUnfadedPicture = 255;
// What WM_SETTINGCHANGE says of a new background.
constexpr WPARAM kSettingWallpaper = 0xF2;
constexpr COLORREF kWallpaperBackground = 0xFFFFFF;

struct WallpaperDibFree {
    void operator()(PACKED_DIB *dib) const { Image_FreeDib(dib); }
};
using WallpaperPicture = std::unique_ptr<PACKED_DIB, WallpaperDibFree>;

CString WindowsFile(LPCWSTR name)
{
    return CString(kWindowsFolder) + name;
}

// Every file of "\Windows\" an earlier wallpaper of this screen left: both
// prefixes, both orientations, any extension, and the unsized names.
std::vector<CString> OldBackgrounds(int shorter, int longer)
{
    std::vector<CString> patterns;
    for (LPCWSTR prefix : {kStartPrefix, kTodayPrefix}) {
        CString sized;
        sized.Format(u"%s_%d_%d.*", prefix, shorter, longer);
        patterns.push_back(sized);
        if (shorter != longer) {
            sized.Format(u"%s_%d_%d.*", prefix, longer, shorter);
            patterns.push_back(sized);
        }
    }
    patterns.push_back(CString(kTodayPrefix) + u".*");
    patterns.push_back(CString(kStartPrefix) + u".*");
    std::vector<CString> files;
    for (const CString &pattern : patterns) {
        WIN32_FIND_DATAW found{};
        HANDLE find = FindFirstFileW(WindowsFile(pattern), &found);
        if (find == INVALID_HANDLE_VALUE)
            continue;
        do {
            if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY))
                files.push_back(WindowsFile(found.cFileName));
        } while (FindNextFileW(find, &found));
        FindClose(find);
    }
    return files;
}

// The new files take their places: the old ones are set aside, then the new
// ones renamed, then the old ones deleted. Whatever fails on the way is put
// back as it was.
BOOL ReplaceBackgrounds(const std::vector<CString> &old, const CString (&written)[2], const CString (&targets)[2])
{
    std::vector<CString> aside;
    BOOL moved = TRUE;
    for (size_t i = 0; moved && i < old.size(); ++i) {
        CString parked;
        parked.Format(u"%s%s%u.tmp", kWindowsFolder, kOldPrefix, unsigned(i));
        File_Delete(parked);
        moved = MoveFileW(old[i], parked);
        if (moved)
            aside.push_back(parked);
    }
    int placed = 0;
    while (moved && placed < 2 && MoveFileW(written[placed], targets[placed]))
        ++placed;
    if (moved && placed == 2) {
        for (const CString &parked : aside)
            File_Delete(parked);
        return TRUE;
    }
    while (placed > 0) {
        --placed;
        MoveFileW(targets[placed], written[placed]);
    }
    for (size_t i = 0; i < aside.size(); ++i)
        MoveFileW(aside[i], old[i]);
    return FALSE;
}

// The picture of one orientation, cut to its band, faded and written.
BOOL WriteOrientation(PACKED_DIB *picture, const WALLPAPER_BAND &band, int level, LPCWSTR file)
{
    WallpaperPicture cut;
    if (band.count) {
        cut.reset(band.rows ? Dib_CopyRows(picture, band.first, band.count)
                            : Dib_CopyColumns(picture, band.first, band.count));
        if (!cut)
            return FALSE;
        picture = cut.get();
    }
    if (!Dib_FadeToWhite(picture, kUnfadedPicture - level))
        return FALSE;
    File_Delete(file);
    return Image_EncodeFile(picture, file, MEDIA_TYPE_UNKNOWN, kWallpaperQuality, nullptr, 0);
}

}  // namespace

BOOL CWallpaperDlg::SaveWallpaper()
{
    const CWaitCursor wait;
    const int cx = GetSystemMetrics(SM_CXSCREEN), cy = GetSystemMetrics(SM_CYSCREEN);
    CString name, extension;
    Path_Split(m_strPath, nullptr, &name, &extension);
    // The codec writes a GIF as JPEG data, which the name must say.
    if (m_dwType == MEDIA_TYPE_GIF || lstrcmpiW(extension, u".gif") == 0)
        extension = u".jpg";
    const BOOL start = Reg_ReadDword(kTodayKey, kUseStartImage, 0, HKEY_CURRENT_USER) != 0;
    LPCWSTR prefix = start ? kStartPrefix : kTodayPrefix;
    CString targets[2], written[2];
    targets[0].Format(u"%s%s_%d_%d%s", kWindowsFolder, prefix, cx, cy, static_cast<LPCWSTR>(extension));
    targets[1].Format(u"%s%s_%d_%d%s", kWindowsFolder, prefix, cy, cx, static_cast<LPCWSTR>(extension));
    for (int i = 0; i < 2; ++i) {
        CString file;
        Path_SplitDirAndFile(targets[i], nullptr, &file);
        written[i] = WindowsFile(CString(kNewPrefix) + file);
    }

    SIZE sizeA = m_szPicture, sizeB = m_szPicture;
    double factorA = 1.0, factorB = 1.0;
    int width = sizeA.cx, height = sizeA.cy;
    Image_ScaleToCover(&width, &height, m_szTargetA.cx, m_szTargetA.cy, &factorA);
    sizeA = SIZE{width, height};
    width = sizeB.cx, height = sizeB.cy;
    Image_ScaleToCover(&width, &height, m_szTargetB.cx, m_szTargetB.cy, &factorB);
    sizeB = SIZE{width, height};
    const WallpaperPicture pictureA(Drm_LoadDibHandle(m_strPath, &sizeA, m_dwType));
    if (Drm_CheckFile(m_strPath, FALSE, nullptr) != DRM_CHECK_NONE)
        Drm_SetOpenOptions(TRUE, m_hWnd, FALSE);
    const WallpaperPicture pictureB(Image_DecodeFile(m_strPath, &sizeB, m_dwType, kWallpaperBackground));
    if (!pictureA || !pictureB)
        return FALSE;

    int visible[4] = {};
    if (m_pPreview)
        m_pPreview->GetVisibleRect(visible);
    const WALLPAPER_BAND bandA = Wallpaper_BandA(sizeA, m_szTargetA, POINT{visible[0], visible[1]});
    const WALLPAPER_BAND bandB = Wallpaper_BandB(sizeB, m_szTargetB, bandA, factorA, factorB);
    const BOOL saved = WriteOrientation(pictureA.get(), bandA, m_nLevel, written[0]) &&
                       WriteOrientation(pictureB.get(), bandB, m_nLevel, written[1]) &&
                       ReplaceBackgrounds(OldBackgrounds(std::min(cx, cy), std::max(cx, cy)), written, targets);
    if (!saved) {
        for (const CString &file : written)
            File_Delete(file);
        return FALSE;
    }
    if (Ui_GetScreenLayoutClass() == kScreenClassWall)
        Reg_WriteString(kTodayKey, kWallValue, name, TRUE, HKEY_CURRENT_USER);
    PostMessageW(HWND_BROADCAST, WM_SETTINGCHANGE, kSettingWallpaper, 0);
    return TRUE;
}
