#include "core/framework/ResModule.h"
#include "forms/toolkit/Theme.h"

namespace {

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

HFONT CResModule::CreateFont(int kind, BOOL bold, int pointSize, BOOL italic)
{
    HMODULE strings = GetStringModule();
    CString face;
    int points = 0;
    if (!FaceAndSize(strings, kind, pointSize, &face, &points))
        return nullptr;
    LOGFONTW font{};
    font.lfHeight = ScreenDpiY() * points / 72;
    font.lfWeight = WeightOf(strings, bold);
    font.lfItalic = italic ? 1 : 0;
    font.lfCharSet = DEFAULT_CHARSET;
    lstrcpynW(font.lfFaceName, face, kFaceChars);
    return CreateFontIndirectW(&font);
}
