/*
 * Supplies the look of the forms: fixed sizes and colours by index, fonts by kind, bitmaps, and
 * icons that a customisation may replace. A font is made in steps: face and point size come from
 * the string module or the defaults, a string may then override the weight, and the screen's DPI
 * turns points into a height. Icons are tried in the customised library first, and only when that
 * draws nothing is the default loaded. Library handles are loaded on first use and kept in the
 * CResModule object for later calls.
 */
#include "forms/toolkit/Theme.h"

#include <iterator>
#include <new>

#include "core/framework/ResModule.h"
#include "forms/toolkit/FormSettings.h"

namespace {

// Lookup is by position and starts at 1, so a value inserted in the middle shifts the index of
// those after it. New values belong at the end.
constexpr int kThemeValues[] = {
    80,       132,      100,      140,      155,       // 1-5
    0xC6CFDE, 0x3FC68D, 0xC6CFDE, 0x008080, 36,        // 6-10
    8,        83,       84,       36,       100,       // 11-15
    120,      0xC56A31, 0xD8E9EC, 0x80FF80, 0x808080,  // 16-20
    0x000000, 0xE76D08, 0xC0C0C0, 0x848484, 110,       // 21-25
};

constexpr WCHAR kDefaultFace[] = u"Tahoma";
constexpr int kDefaultPoints = 9;
constexpr int kFaceChars = 32;
constexpr UINT kWeightString = 40925;

struct FontStrings {
    UINT face;
    UINT size;
    // What a missing face or size gives: the default font, or none.
    bool fallBack;
};

// Kinds 0, 1 and 3 read their face and size; the others have none.
bool StringsOfKind(int kind, FontStrings *out)
{
    switch (kind) {
    case FONT_KIND_NORMAL:
        *out = {40921, 40923, true};
        return true;
    case FONT_KIND_SECOND:
        *out = {40922, 40924, true};
        return true;
    case FONT_KIND_THIRD:
        *out = {39890, 39893, false};
        return true;
    default:
        return false;
    }
}

// A missing string module has no strings: the program's own image is not
// the resource module.
CString UiString(HMODULE strings, UINT id)
{
    CString text;
    if (strings)
        text.LoadString(strings, id);
    return text;
}

// A decimal size, 0 for a string that is none.
int ParsePoints(const CString &text)
{
    // Stops at the first character that is no digit, so "12pt" gives 12 and " 9" gives 0. The
    // bound is tested before each multiplication, which caps the result at 99999 and keeps it from
    // overflowing.
    int value = 0;
    for (int i = 0; i < text.GetLength() && text[i] >= u'0' && text[i] <= u'9' && value < 10000; ++i)
        value = value * 10 + (text[i] - u'0');
    return value;
}

// Face and size of a kind; false when the kind makes no font.
bool FaceAndSize(HMODULE strings, int kind, int pointSize, CString *face, int *points)
{
    if (kind == FONT_KIND_SIZED) {
        *face = kDefaultFace;
        *points = pointSize;
        // The caller's size is taken as it is, without a look at the strings; zero or less makes
        // no font.
        return pointSize > 0;
    }
    if (kind == FONT_KIND_DEFAULT) {
        *face = kDefaultFace;
        *points = kDefaultPoints;
        return true;
    }
    FontStrings ids;
    if (!StringsOfKind(kind, &ids))
        return false;
    *face = UiString(strings, ids.face);
    *points = ParsePoints(UiString(strings, ids.size));
    // Both strings must be usable: a face without a size, or a size without a face, is dropped and
    // the pair of defaults is used instead.
    if (!face->IsEmpty() && *points > 0) {
        *face = face->Left(kFaceChars - 1);
        return true;
    }
    *face = kDefaultFace;
    *points = kDefaultPoints;
    return ids.fallBack;
}

// UI string 40925, when set, decides for every font: "1" bold, else light.
LONG WeightOf(HMODULE strings, BOOL bold)
{
    CString rule = UiString(strings, kWeightString);
    // The caller's bold flag counts only when the string is empty or there is no string module.
    if (!rule.IsEmpty())
        bold = lstrcmpW(rule, u"1") == 0;
    return bold ? FW_BOLD : FW_LIGHT;
}

int ScreenDpiY()
{
    HDC screen = GetDC(nullptr);
    int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return dpi;
}

}  // namespace

// Returns null when the kind makes no font. Otherwise the font belongs to the caller, who must
// delete it.
HFONT CResModule::CreateFont(int kind, BOOL bold, int pointSize, BOOL italic)
{
    HMODULE strings = GetStringModule();
    CString face;
    int points = 0;
    if (!FaceAndSize(strings, kind, pointSize, &face, &points))
        return nullptr;
    LOGFONTW font{};
    // Multiplying before dividing keeps the integer result: 9 points at 96 DPI give 96 * 9 / 72 =
    // 12, while 9 / 72 first would give 0. A positive height asks GDI for the cell height, not the
    // character height.
    font.lfHeight = ScreenDpiY() * points / 72;
    font.lfWeight = WeightOf(strings, bold);
    font.lfItalic = italic ? 1 : 0;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, face, kFaceChars);
    return CreateFontIndirectW(&font);
}

int Theme_GetValue(int index)
{
    if (index < 1 || index > int(std::size(kThemeValues)))
        return 0;
    return kThemeValues[index - 1];
}

BOOL Icon_DrawAndDestroy(HDC hdc, int x, int y, HICON icon)
{
    if (!icon)
        return FALSE;
    // Zero width and height without DI_DEFAULTSIZE make DrawIconEx use the icon's own size.
    BOOL drawn = hdc && DrawIconEx(hdc, x, y, icon, 0, 0, 0, nullptr, DI_NORMAL);
    DestroyIcon(icon);
    return drawn;
}

int CResModule::GetThemeValue(int index)
{
    return Theme_GetValue(index);
}

BOOL CResModule::GetDefaultFontFace(int kind, LPWSTR face, int *points)
{
    // Accepts kinds 0 to 2 only and gives the same answer for each. The face buffer must hold 32
    // characters, terminator included.
    if (!face || !points || kind < FONT_KIND_NORMAL || kind > FONT_KIND_DEFAULT)
        return FALSE;
    lstrcpynW(face, kDefaultFace, kFaceChars);
    *points = kDefaultPoints;
    return TRUE;
}

HMODULE CResModule::GetResourceLibrary()
{
    // A failed load leaves the member null, so the next call tries again.
    if (!resourceModule)
        resourceModule = Res_LoadResolutionLibrary(resourceLibrary);
    return resourceModule;
}

HBITMAP CResModule::LoadBitmap(UINT id)
{
    return LoadBitmapW(GetResourceLibrary(), MAKEINTRESOURCEW(id));
}

// Modules are cached by element id, and on a hit the path is not looked at. The handle stays in
// extraModules for later calls, so callers must not free it.
HMODULE CResModule::GetCustomLibrary(UINT elementId, LPCWSTR path)
{
    for (LIST_NODE *node = extraModules.m_pHead; node; node = node->pNext) {
        auto *extra = static_cast<RES_EXTRA_MODULE *>(node->data);
        if (extra && extra->elementId == elementId)
            return extra->module;
    }
    HMODULE module = LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
    if (!module)
        return nullptr;
    auto *extra = new (std::nothrow) RES_EXTRA_MODULE{elementId, module};
    // Without a list entry nothing would hold the module, so a failure here undoes the load as
    // well.
    if (!extra || !extraModules.InsertAfter(nullptr, extra)) {
        delete extra;
        FreeLibrary(module);
        return nullptr;
    }
    return module;
}

namespace {

// The element's customised icon at its position in the element's rectangle,
// whose corner is (dx, dy); FALSE when there is none to draw.
BOOL DrawCustomisedIcon(CResModule *resources, int elementId, HDC hdc, int dx, int dy)
{
    CString path;
    UINT iconId = 0;
    POINT position{};
    if (elementId == -1 || !Config_GetUiCustomization(elementId, &path, &iconId, &position))
        return FALSE;
    HMODULE library = resources->GetCustomLibrary(UINT(elementId), path);
    HICON icon = library ? LoadIconW(library, MAKEINTRESOURCEW(iconId)) : nullptr;
    // A missing library or icon arrives here as null and returns FALSE, which makes
    // DrawElementIcon go on to the default.
    return Icon_DrawAndDestroy(hdc, position.x + dx, position.y + dy, icon);
}

}  // namespace

void CResModule::DrawElementIcon(int elementId, UINT defaultIconId, POINT defaultPosition, HDC hdc, int dx, int dy)
{
    // The test of hdc comes first so that no icon is loaded without a place to draw it. Only the
    // customised position is shifted by (dx, dy); defaultPosition is used unchanged.
    if (!hdc || DrawCustomisedIcon(this, elementId, hdc, dx, dy))
        return;
    Icon_DrawAndDestroy(hdc, defaultPosition.x, defaultPosition.y, LoadIcon(defaultIconId));
}
