#include "forms/toolkit/FrameworkExt.h"

#include <algorithm>
#include <map>
#include <string>

#include "core/framework/UiUtils.h"
#include "forms/toolkit/UiHelpers.h"
#include "platform/shell.h"

namespace {

constexpr COLORREF kWhite = RGB(0xFF, 0xFF, 0xFF);
// The unnamed control id of templates (IDC_STATIC), which GetDlgItem cannot
// tell apart when two controls carry it.
constexpr WORD kUnnamedId = 0xFFFF;
// A line of scrolling, in 96-DPI units.
constexpr int kFrameScrollLine = 10;

// The predefined control classes of a template item, by ordinal.
constexpr WORD kButtonClass = 0x0080;
constexpr WORD kStaticClass = 0x0082;
constexpr WORD kListBoxClass = 0x0083;
constexpr WORD kComboBoxClass = 0x0085;

// A name of a template: an ordinal (0xFFFF, then the ordinal) or a text
// ended by a NUL.
struct TEMPLATE_NAME {
    bool isOrdinal = false;
    WORD ordinal = 0;
    std::u16string text;
};

// Reads a template's little-endian words within its resource's size. The
// first read that does not fit stops it for good and yields zeros, so a
// record is read whole and checked once.
class TemplateCursor {
public:
    TemplateCursor(const BYTE *bytes, DWORD size) : m_bytes(bytes), m_size(size) {}

    bool Ok() const { return m_ok; }
    DWORD Offset() const { return m_offset; }

    WORD Word()
    {
        if (!m_ok || m_size - m_offset < 2) {
            m_ok = false;
            return 0;
        }
        WORD value = WORD(m_bytes[m_offset] | m_bytes[m_offset + 1] << 8);
        m_offset += 2;
        return value;
    }
    DWORD Dword()
    {
        DWORD low = Word();
        return low | DWORD(Word()) << 16;
    }
    short Short() { return short(Word()); }

    TEMPLATE_NAME Name()
    {
        TEMPLATE_NAME name;
        WORD first = Word();
        if (first == 0xFFFF) {
            name.isOrdinal = true;
            name.ordinal = Word();
            return name;
        }
        for (WORD c = first; m_ok && c != 0; c = Word())
            name.text += char16_t(c);
        return name;
    }

    // Items start on 4-byte boundaries counted from the template's start.
    void Align() { MoveTo((m_offset + 3) & ~DWORD(3)); }
    void MoveTo(DWORD offset)
    {
        if (offset > m_size)
            m_ok = false;
        else
            m_offset = offset;
    }

private:
    const BYTE *m_bytes;
    DWORD m_size;
    DWORD m_offset = 0;
    bool m_ok = true;
};

// DLGTEMPLATE's fields the relayout uses.
struct TEMPLATE_HEADER {
    DWORD style;
    DWORD exStyle;
    WORD count;
    short cx;
    short cy;
};

TEMPLATE_HEADER ReadHeader(TemplateCursor &in)
{
    TEMPLATE_HEADER header{};
    header.style = in.Dword();
    header.exStyle = in.Dword();
    header.count = in.Word();
    // The dialog's own place is the caller's.
    in.Word();
    in.Word();
    header.cx = in.Short();
    header.cy = in.Short();
    in.Name();  // menu
    in.Name();  // window class
    in.Name();  // title
    if (header.style & DS_SETFONT) {
        in.Word();  // point size
        in.Name();  // face
    }
    return header;
}

// DLGITEMTEMPLATE with its class and title.
struct TEMPLATE_ITEM {
    RECT units;
    WORD id;
    TEMPLATE_NAME controlClass;
    TEMPLATE_NAME title;

    bool IsImageStatic() const
    {
        return controlClass.isOrdinal && controlClass.ordinal == kStaticClass && title.isOrdinal;
    }
    // How a resource script writes an ICON statement: the control takes its
    // image's size, which a move to no size would take away.
    bool KeepsItsSize() const { return IsImageStatic() && units.right == units.left && units.bottom == units.top; }
};

TEMPLATE_ITEM ReadItem(TemplateCursor &in)
{
    TEMPLATE_ITEM item{};
    in.Align();
    in.Dword();  // style
    in.Dword();  // extended style
    short x = in.Short(), y = in.Short(), cx = in.Short(), cy = in.Short();
    item.units = {x, y, x + cx, y + cy};
    item.id = in.Word();
    item.controlClass = in.Name();
    item.title = in.Name();
    // The creation data's size counts its own word; 0 is the word alone.
    DWORD sizeWord = in.Offset();
    WORD dataSize = in.Word();
    in.MoveTo(sizeWord + std::max<WORD>(dataSize, 2));
    return item;
}

// The images the relayout gave to statics. A static never destroys an image
// it was given, so each one given here goes with its static's window: the
// static is subclassed once, and its image is destroyed after the static's
// own WM_DESTROY while it still holds it. Forms run on one UI thread.
struct RELAID_IMAGE {
    WNDPROC previous;
    HANDLE image;
    bool icon;
};
std::map<HWND, RELAID_IMAGE> g_relaidImages;

void DestroyImage(HANDLE image, bool icon)
{
    if (icon)
        DestroyIcon(static_cast<HICON>(image));
    else
        DeleteObject(image);
}

LRESULT RelaidImageProc(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam)
{
    auto found = g_relaidImages.find(hwnd);
    if (found == g_relaidImages.end())
        return DefWindowProcW(hwnd, msg, wParam, lParam);
    const RELAID_IMAGE relaid = found->second;
    if (msg != WM_DESTROY)
        return CallWindowProcW(relaid.previous, hwnd, msg, wParam, lParam);
    const WPARAM kind = relaid.icon ? IMAGE_ICON : IMAGE_BITMAP;
    const bool held = HANDLE(SendMessageW(hwnd, STM_GETIMAGE, kind, 0)) == relaid.image;
    g_relaidImages.erase(found);
    SetWindowLongPtrW(hwnd, GWLP_WNDPROC, LONG_PTR(relaid.previous));
    LRESULT result = CallWindowProcW(relaid.previous, hwnd, msg, wParam, lParam);
    if (held)
        DestroyImage(relaid.image, relaid.icon);
    return result;
}

// Remembers the image given to a static, so that it goes with the static.
void KeepWithStatic(HWND control, HANDLE image, bool icon)
{
    auto found = g_relaidImages.find(control);
    if (found != g_relaidImages.end()) {
        found->second.image = image;
        found->second.icon = icon;
        return;
    }
    auto previous = reinterpret_cast<WNDPROC>(GetWindowLongPtrW(control, GWLP_WNDPROC));
    g_relaidImages[control] = {previous, image, icon};
    SetWindowLongPtrW(control, GWLP_WNDPROC, LONG_PTR(RelaidImageProc));
}

// Gives an image static the image of resourceId and destroys the one it had.
void ReplaceStaticImage(HINSTANCE module, HWND control, WORD resourceId)
{
    const DWORD type = DWORD(GetWindowLongW(control, GWL_STYLE)) & SS_TYPEMASK;
    if (type != SS_ICON && type != SS_BITMAP)
        return;
    const bool icon = type == SS_ICON;
    const WPARAM kind = icon ? IMAGE_ICON : IMAGE_BITMAP;
    HANDLE image = icon ? HANDLE(LoadIconW(module, MAKEINTRESOURCEW(resourceId)))
                        : HANDLE(LoadBitmapW(module, MAKEINTRESOURCEW(resourceId)));
    if (!image)
        return;
    auto old = reinterpret_cast<HANDLE>(SendMessageW(control, STM_GETIMAGE, kind, 0));
    SendMessageW(control, STM_SETIMAGE, kind, LPARAM(image));
    KeepWithStatic(control, image, icon);
    if (old)
        DestroyImage(old, icon);
}

// Sets a list's selection again, when it has one.
void KeepSelection(HWND control, UINT getMessage, UINT setMessage)
{
    LRESULT selected = SendMessageW(control, getMessage, 0, 0);
    if (selected >= 0)
        SendMessageW(control, setMessage, WPARAM(selected), 0);
}

// What a move leaves stale in a control of a predefined class.
void RefreshControl(HINSTANCE module, HWND dialog, HWND control, const TEMPLATE_ITEM &item)
{
    if (!item.controlClass.isOrdinal)
        return;
    switch (item.controlClass.ordinal) {
    case kButtonClass:
    case kStaticClass:
        // A button's style bits are no image kinds: only a static's ordinal
        // title names an image.
        if (!item.title.isOrdinal)
            SetDlgItemTextW(dialog, item.id, item.title.text.c_str());
        else if (item.IsImageStatic())
            ReplaceStaticImage(module, control, item.title.ordinal);
        break;
    case kListBoxClass:
        KeepSelection(control, LB_GETCURSEL, LB_SETCURSEL);
        break;
    case kComboBoxClass:
        KeepSelection(control, CB_GETCURSEL, CB_SETCURSEL);
        break;
    default:
        break;
    }
}

const MSGMAP_ENTRY kRotatableEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CRotatableWnd::OnSettingChange>(WM_SETTINGCHANGE),
    MsgMap_End(),
};

const MSGMAP_ENTRY kScrollDialogEntries[] = {
    MsgMap_First(),
    MsgMap_Message<&CScrollDialog::OnInitDialog>(WM_INITDIALOG),
    MsgMap_Message<&CScrollDialog::OnVScroll>(WM_VSCROLL),
    MsgMap_End(),
};

}  // namespace

int CTwoTemplateDialog::DoModal(HINSTANCE module, UINT portraitTemplate, UINT landscapeTemplate, HWND parent)
{
    m_hModule = module;
    m_nPortraitTemplate = portraitTemplate;
    m_nLandscapeTemplate = landscapeTemplate;
    // The orientation the dialog opens in is the one a turn is measured from.
    m_bPortrait = Ui_IsPortrait();
    return CBaseDialog::DoModal(module, m_bPortrait ? portraitTemplate : landscapeTemplate, parent);
}

LRESULT CTwoTemplateDialog::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (!m_nPortraitTemplate || !m_nLandscapeTemplate || !Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    Ui_RelayoutDialogFromTemplate(m_hModule, m_hWnd, m_bPortrait ? m_nPortraitTemplate : m_nLandscapeTemplate);
    Ui_ShInitDialog(m_hWnd, SHIDIM_FLAGS, SHIDIF_SIZEDLGFULLSCREEN | SHIDIF_SIPDOWN);
    return 0;
}

HBRUSH CWhiteDialog::OnCtlColorBtn(HDC dc, HWND)
{
    SetBkColor(dc, kWhite);
    MakeWhiteBrush();
    return m_hBrush;
}

constinit const MSGMAP CRotatableWnd::s_messageMap = {&CBaseWnd::s_messageMap, kRotatableEntries};

CRotatableWnd::CRotatableWnd() : m_bPortrait(Ui_IsPortrait()) {}

const MSGMAP *CRotatableWnd::GetMessageMap() const
{
    return &s_messageMap;
}

LRESULT CRotatableWnd::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (Ui_OrientationChanged(wParam, &m_bPortrait))
        Relayout();
    return 0;
}

LRESULT CRotatableWnd::Relayout()
{
    return 0;
}

constinit const MSGMAP CScrollDialog::s_messageMap = {&CBaseDialog::s_messageMap, kScrollDialogEntries};

CScrollDialog::CScrollDialog(UINT portraitTemplate, UINT landscapeTemplate)
    : m_nPortraitTemplate(portraitTemplate), m_nLandscapeTemplate(landscapeTemplate)
{
}

const MSGMAP *CScrollDialog::GetMessageMap() const
{
    return &s_messageMap;
}

BOOL CScrollDialog::Create(HINSTANCE module, HWND parent, UINT templateId)
{
    m_hModule = module;
    return CBaseDialog::Create(module, parent, templateId);
}

LRESULT CScrollDialog::OnSettingChange(WPARAM wParam, LPARAM)
{
    if (!Ui_OrientationChanged(wParam, &m_bPortrait))
        return 0;
    // The template places the controls as seen from the top, so the view
    // goes back there first.
    SendMessage(WM_VSCROLL, MAKEWPARAM(SB_THUMBPOSITION, 0), 0);
    // The other template's content may be taller or shorter.
    SIZE content{};
    Ui_RelayoutDialogFromTemplate(m_hModule, m_hWnd, m_bPortrait ? m_nPortraitTemplate : m_nLandscapeTemplate,
                                  &content);
    if (content.cy > 0)
        m_rcContent.bottom = m_rcContent.top + content.cy;
    PlaceWindow();
    ResetScrollRange();
    return 0;
}

LRESULT CScrollDialog::OnInitDialog(WPARAM, LPARAM)
{
    GetClientRect(&m_rcContent);
    PlaceWindow();
    return 0;
}

LRESULT CScrollDialog::OnVScroll(WPARAM wParam, LPARAM)
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE | SIF_POS;
    GetScrollInfo(m_hWnd, SB_VERT, &info);
    int position = Ui_ScrollRequestPosition(m_hWnd, wParam, info, Ui_ScaleY(kFrameScrollLine), UI_THUMB_TRACK_IGNORE);
    position = std::max(std::min(position, info.nMax - int(info.nPage) + 1), info.nMin);
    if (position == info.nPos)
        return 0;
    const int old = info.nPos;
    info.fMask = SIF_POS;
    info.nPos = position;
    SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
    RECT client{};
    GetClientRect(&client);
    ScrollWindowEx(m_hWnd, 0, old - position, nullptr, &client, nullptr, nullptr,
                   SW_SCROLLCHILDREN | SW_INVALIDATE | SW_ERASE);
    return 0;
}

void CScrollDialog::ResetScrollRange()
{
    SCROLLINFO info{};
    info.cbSize = sizeof(info);
    info.fMask = SIF_RANGE | SIF_PAGE;
    info.nMax = m_rcContent.bottom;
    info.nPage = UINT(GetPageHeight());
    SetScrollInfo(m_hWnd, SB_VERT, &info, TRUE);
}

BOOL Ui_RelayoutDialogFromTemplate(HINSTANCE module, HWND dialog, UINT templateId, SIZE *templateSize)
{
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(templateId), RT_DIALOG);
    HGLOBAL loaded = found ? LoadResource(module, found) : nullptr;
    const auto *bytes = static_cast<const BYTE *>(loaded ? LockResource(loaded) : nullptr);
    if (!bytes)
        return FALSE;
    TemplateCursor in(bytes, SizeofResource(module, found));
    const TEMPLATE_HEADER header = ReadHeader(in);
    if (!in.Ok())
        return FALSE;
    if (templateSize) {
        RECT size{0, 0, header.cx, header.cy};
        MapDialogRect(dialog, &size);
        *templateSize = SIZE{size.right, size.bottom};
    }
    HDWP positions = BeginDeferWindowPos(header.count);
    if (!positions)
        return FALSE;
    int unnamed = 0;
    for (WORD i = 0; i < header.count; ++i) {
        const TEMPLATE_ITEM item = ReadItem(in);
        if (!in.Ok()) {
            // What was read whole still moves; the cut item and those after
            // it stay where they are.
            EndDeferWindowPos(positions);
            return FALSE;
        }
        if (item.id == kUnnamedId)
            ++unnamed;
        HWND control = GetDlgItem(dialog, item.id);
        if (!control)
            continue;
        RECT place = item.units;
        MapDialogRect(dialog, &place);
        const UINT flags = item.KeepsItsSize() ? SWP_NOZORDER | SWP_NOSIZE : SWP_NOZORDER;
        positions = DeferWindowPos(positions, control, nullptr, place.left, place.top, place.right - place.left,
                                   place.bottom - place.top, flags);
        if (!positions)
            return FALSE;
        RefreshControl(module, dialog, control, item);
    }
    SetWindowLongW(dialog, GWL_EXSTYLE, LONG(header.exStyle));
    SetWindowLongW(dialog, GWL_STYLE, LONG(header.style));
    EndDeferWindowPos(positions);
    return unnamed < 2;
}

BOOL Ui_ShInitDialog(HWND dialog, DWORD mask, DWORD flags)
{
    SHINITDLGINFO info{mask, dialog, flags};
    return SHInitDialog(&info);
}

int Ui_GetScreenLayoutClass()
{
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    int shortSide = std::min(width, height);
    int longSide = std::max(width, height);
    // A square 240 x 240 screen is class 2: the square rule comes first.
    if (shortSide == longSide)
        return shortSide == 320 ? 3 : 2;
    if (shortSide == 240)
        return 0;
    if (shortSide == 480 && longSide == 640)
        return 1;
    if (shortSide == 480 && longSide == 800)
        return 5;
    if (shortSide == 176 && longSide == 220)
        return 4;
    return 0;
}

int Ui_GetDisplayRotation()
{
    DEVMODEW mode{};
    mode.dmSize = sizeof(mode);
    mode.dmFields = DM_DISPLAYORIENTATION;
    if (ChangeDisplaySettingsExW(nullptr, &mode, nullptr, CDS_TEST, nullptr) != DISP_CHANGE_SUCCESSFUL)
        return 0;
    switch (mode.dmDisplayOrientation) {
    case DMDO_90:
        return 1;
    case DMDO_180:
        return 2;
    case DMDO_270:
        return 3;
    default:
        return 0;
    }
}
