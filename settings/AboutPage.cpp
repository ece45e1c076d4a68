/*
 * Fills the about page with its version, text, notice and pictures, and arranges them for the way
 * the screen is turned. OnInitPage sets the texts and images and records the controls' places
 * before Layout moves anything, because Layout works out its positions from those records. A later
 * setting change comes through OnSettingChange, which calls Layout again when the orientation has
 * changed. The version text comes from a free function that needs no page, just the screen profile
 * string and two network settings.
 */
#include "settings/AboutPage.h"

#include <algorithm>

#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/FrameworkExt.h"
#include "platform/shell.h"
#include "resources/tessaly_res.h"

#include "settings/SettingsLayout.h"

using namespace settings_layout;

namespace {

// Counts the terminating null. About_GetVersionText copies up to this many characters without
// knowing the caller's size, so a caller's buffer must hold at least as many.
constexpr int kVersionChars = 260;
constexpr int kCopyrightSign = 169;
constexpr int kNoticeYear = 2008;
constexpr int kBottomGap = 20;
constexpr int kLeastTextHeight = 39;
constexpr int kShortNoticeHeight = 31;
// Same order as the enum below: one index picks both the control here and its place in m_places.
constexpr int kAboutPlacedIds[CAboutPage::kPlaceCount] = {IDC_ABOUT_ICON, IDC_ABOUT_VERSION, IDC_ABOUT_BAND,
                                                    IDC_ABOUT_TEXT, IDC_ABOUT_PICTURE, IDC_ABOUT_NOTICE};
enum { kIcon, kVersion, kBand, kText, kPicture, kNotice };

// The build number by screen profile; columns: one network, two networks
// without and with the second edition.
struct BUILD_ROW {
    LPCWSTR profile;
    int numbers[3];
};
constexpr BUILD_ROW kBuilds[] = {
    {u"WVGA", {0, 6, 12}},
    {u"VGA", {1, 7, 13}},
    {u"QVGA", {2, 8, 14}},
    {u"SQUARE320", {3, 9, 15}},
};

int Height(const DLGITEM_PLACE &p)
{
    return p.bottom - p.top;
}

int Width(const DLGITEM_PLACE &p)
{
    return p.right - p.left;
}

}  // namespace

HRESULT About_GetVersionText(WCHAR *buffer)
{
    if (!buffer)
        return E_FAIL;
    CString profile;
    if (CResModule *resources = Res_GetProcessModule())
        profile.LoadString(resources->GetResourceLibrary(), IDS_SCREEN_PROFILE);
    int column = 0;
    // The second setting is read only when the first is exactly 1; otherwise the column stays 0.
    if (Config_GetDword(SETTING_DWORD_MULTI_NETWORK_FLAG) == 1)
        column = Config_GetDword(SETTING_DWORD_IS_SUPPORT_TOLLAN) ? 2 : 1;
    // Stays 0 when no row matches the profile, whatever the column, which is also the number of
    // WVGA with one network.
    int build = 0;
    for (const BUILD_ROW &row : kBuilds)
        if (lstrcmpW(profile, row.profile) == 0)
            build = row.numbers[column];
    CString text;
    text.Format(u"%s.%d.%s", u"5.2", build, u"22");
    lstrcpynW(buffer, text, kVersionChars);
    return S_OK;
}

CAboutPage::CAboutPage(CSettingsSheet *sheet) : CSettingsPage(IDD_SETTINGS_ABOUT, sheet, IDS_SETTINGS_ABOUT_TITLE) {}

CAboutPage::~CAboutPage()
{
    // The static controls merely show these handles; the page owns them and frees them here.
    if (m_hPicture)
        DeleteObject(m_hPicture);
    if (m_hIcon)
        DestroyIcon(m_hIcon);
    m_hPicture = nullptr;
    m_hIcon = nullptr;
}

const MSGMAP *CAboutPage::GetMessageMap() const
{
    static const MSGMAP_ENTRY entries[] = {MsgMap_First(), MsgMap_End()};
    static const MSGMAP map = {&CSettingsPage::s_messageMap, entries};
    return &map;
}

// Landscape drops the line breaks only when there are at least two: "a\nb\nc" becomes "abc", with
// no space put in, while "a\nb" stays as it is.
CString CAboutPage::NoticeForScreen(BOOL portrait) const
{
    if (portrait || m_strNotice.Find(u'\n') < 0)
        return m_strNotice;
    const int first = m_strNotice.Find(u'\n');
    if (m_strNotice.Find(u'\n', first + 1) < 0)
        return m_strNotice;
    CString joined;
    for (int i = 0; i < m_strNotice.GetLength(); ++i)
        if (m_strNotice[i] != u'\n')
            joined += CString(static_cast<LPCWSTR>(m_strNotice) + i, 1);
    return joined;
}

void CAboutPage::OnInitPage()
{
    CSettingsPage::OnInitPage();
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, SHIDIF_DONEBUTTON | SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN);
    WCHAR version[kVersionChars] = {};
    About_GetVersionText(version);
    m_strVersion = Res_LoadUiString(IDS_ABOUT_VERSION) + version;
    SetDlgItemTextW(m_hWnd, IDC_ABOUT_VERSION, m_strVersion);
    const CString text = Res_LoadUiString(IDS_ABOUT_TEXT_FIRST) + Res_LoadUiString(IDS_ABOUT_TEXT_SECOND) +
                         Res_LoadUiString(IDS_ABOUT_TEXT_THIRD) + Res_LoadUiString(IDS_ABOUT_TEXT_FOURTH);
    SetDlgItemTextW(m_hWnd, IDC_ABOUT_TEXT, text);
    // The member keeps its line breaks, since NoticeForScreen derives the text from it again at
    // each layout.
    m_strNotice.Format(Res_LoadUiString(IDS_ABOUT_NOTICE), kCopyrightSign, kNoticeYear);
    SetDlgItemTextW(m_hWnd, IDC_ABOUT_NOTICE, NoticeForScreen(Ui_IsPortrait()));
    // Must come before Layout, which would otherwise work from empty rectangles.
    for (int i = 0; i < kPlaceCount; ++i)
        Ui_GetDlgItemPlace(kAboutPlacedIds[i], m_hWnd, &m_places[i]);
    CResModule *resources = Res_GetProcessModule();
    // Loaded only when not held yet, so running this again does not lose a handle.
    if (resources && !m_hIcon)
        m_hIcon = resources->LoadIcon(IDI_SETTINGS_ABOUT);
    if (resources && !m_hPicture)
        m_hPicture = resources->LoadBitmap(IDB_SETTINGS_ABOUT);
    SendDlgItemMessageW(m_hWnd, IDC_ABOUT_ICON, STM_SETIMAGE, IMAGE_ICON, reinterpret_cast<LPARAM>(m_hIcon));
    SendDlgItemMessageW(m_hWnd, IDC_ABOUT_PICTURE, STM_SETIMAGE, IMAGE_BITMAP, reinterpret_cast<LPARAM>(m_hPicture));
    if (!Ui_IsPortrait())
        Layout(FALSE);
    m_bPortrait = Ui_IsPortrait();
}

void CAboutPage::Layout(BOOL portrait)
{
    SetDlgItemTextW(m_hWnd, IDC_ABOUT_NOTICE, NoticeForScreen(portrait));
    auto move = [&](int index, int left, int top, int width, int height) {
        ::MoveWindow(::GetDlgItem(m_hWnd, kAboutPlacedIds[index]), left, top, width, height, FALSE);
    };
    auto back = [&](int index) {
        const DLGITEM_PLACE &p = m_places[index];
        move(index, p.left, p.top, Width(p), Height(p));
    };
    if (portrait) {
        for (int i = 0; i < kPlaceCount; ++i)
            back(i);
        return;
    }
    const int screenWidth = GetSystemMetrics(SM_CXSCREEN);
    // What is left for the text's height. Only the taller of picture and notice is taken off, not
    // their sum, and the result can be negative on a low screen.
    const int available = GetSystemMetrics(SM_CYSCREEN) - Ui_ScaleY(kBottomGap) -
                          2 * (Ui_ScaleY(kPageTop) + Ui_ScaleY(kTabsHeight)) - m_places[kBand].bottom -
                          std::max(Height(m_places[kPicture]), Height(m_places[kNotice]));
    const int textHeight = std::max(Ui_ScaleY(kLeastTextHeight), available);
    // How much the text shrinks, and so how far picture and notice rise. A recorded height of 120
    // cut to 80 gives 40 up; one grown to 150 gives -30, which moves them down.
    const int shift = Height(m_places[kText]) - textHeight;
    back(kIcon);
    back(kVersion);
    back(kBand);
    const DLGITEM_PLACE &text = m_places[kText];
    // Keeps the left margin on the right as well: a left of 10 on a screen 320 wide gives a width
    // of 300.
    move(kText, text.left, text.top, screenWidth - 2 * text.left, textHeight);
    const DLGITEM_PLACE &picture = m_places[kPicture];
    move(kPicture, picture.left, picture.top - shift, Width(picture), Height(picture));
    const DLGITEM_PLACE &notice = m_places[kNotice];
    // When the text had to be held at its least height, the notice gets a fixed low height and a
    // width taken from the screen: 320 wide with the picture from 10 to 60 gives 250.
    if (available < Ui_ScaleY(kLeastTextHeight))
        move(kNotice, notice.left, notice.top - shift, screenWidth - picture.right - picture.left,
             Ui_ScaleY(kShortNoticeHeight));
    else
        move(kNotice, notice.left, notice.top - shift, Width(notice), Height(notice));
}

LRESULT CAboutPage::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (TakeOrientationChange(wParam))
        Layout(m_bPortrait);
    return 0;
}
