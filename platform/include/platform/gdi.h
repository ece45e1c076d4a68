// Graphics: device contexts, bitmaps, brushes, pens, fonts and regions in
// one handle table, drawing into 32-bit surfaces, text over the DejaVu fonts, and icons
// and bitmaps from resource images.
#pragma once

#include "platform/types.h"

struct HDC__;
typedef HDC__ *HDC;
struct HBRUSH__;
typedef HBRUSH__ *HBRUSH;
struct HPEN__;
typedef HPEN__ *HPEN;
struct HFONT__;
typedef HFONT__ *HFONT;
struct HBITMAP__;
typedef HBITMAP__ *HBITMAP;
struct HICON__;
typedef HICON__ *HICON;
typedef void *HGDIOBJ;
struct HRGN__;
typedef HRGN__ *HRGN;

// Defined with the window types (platform/user.h); only pointers to them
// appear here.
struct RECT;
struct POINT;
struct SIZE;

// 0x00BBGGRR.
typedef DWORD COLORREF;
#define RGB(r, g, b) ((COLORREF)(((BYTE)(r)) | (((WORD)((BYTE)(g))) << 8) | (((DWORD)(BYTE)(b)) << 16)))
#define GetRValue(c) ((BYTE)(c))
#define GetGValue(c) ((BYTE)(((WORD)(c)) >> 8))
#define GetBValue(c) ((BYTE)((c) >> 16))
#define CLR_INVALID 0xFFFFFFFFu

// Stock objects.
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5
#define HOLLOW_BRUSH NULL_BRUSH
#define WHITE_PEN 6
#define BLACK_PEN 7
#define NULL_PEN 8
#define SYSTEM_FONT 13
#define DEFAULT_GUI_FONT 17

// GetCurrentObject kinds.
#define OBJ_PEN 1
#define OBJ_BRUSH 2
#define OBJ_FONT 6
#define OBJ_BITMAP 7

// GetDeviceCaps indexes.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

// Raster operations: the high word's low byte is the ternary operation on
// pattern, source and destination.
#define SRCCOPY 0x00CC0020u
#define SRCPAINT 0x00EE0086u
#define SRCAND 0x008800C6u
#define SRCINVERT 0x00660046u
#define SRCERASE 0x00440328u
#define NOTSRCCOPY 0x00330008u
#define NOTSRCERASE 0x001100A6u
#define MERGECOPY 0x00C000CAu
#define MERGEPAINT 0x00BB0226u
#define PATCOPY 0x00F00021u
#define PATPAINT 0x00FB0A09u
#define PATINVERT 0x005A0049u
#define DSTINVERT 0x00550009u
#define BLACKNESS 0x00000042u
#define WHITENESS 0x00FF0062u

// AlphaBlend: the only operation, and the per-pixel alpha format (refused).
#define AC_SRC_OVER 0x00
#define AC_SRC_ALPHA 0x01
struct BLENDFUNCTION {
    BYTE BlendOp;
    BYTE BlendFlags;
    BYTE SourceConstantAlpha;
    BYTE AlphaFormat;
};
typedef BLENDFUNCTION *PBLENDFUNCTION;

// Pens.
#define PS_SOLID 0
#define PS_DASH 1
#define PS_NULL 5

// Background modes.
#define TRANSPARENT 1
#define OPAQUE 2

// ExtTextOutW options.
#define ETO_OPAQUE 0x0002u
#define ETO_CLIPPED 0x0004u

// DrawTextW formats.
#define DT_TOP 0x00000000u
#define DT_LEFT 0x00000000u
#define DT_CENTER 0x00000001u
#define DT_RIGHT 0x00000002u
#define DT_VCENTER 0x00000004u
#define DT_BOTTOM 0x00000008u
#define DT_WORDBREAK 0x00000010u
#define DT_SINGLELINE 0x00000020u
#define DT_EXPANDTABS 0x00000040u
#define DT_NOCLIP 0x00000100u
#define DT_CALCRECT 0x00000400u
#define DT_NOPREFIX 0x00000800u

// Fonts.
#define LF_FACESIZE 32
#define FW_DONTCARE 0
#define FW_THIN 100
#define FW_LIGHT 300
#define FW_NORMAL 400
#define FW_MEDIUM 500
#define FW_SEMIBOLD 600
#define FW_BOLD 700
#define FW_HEAVY 900
#define ANSI_CHARSET 0
#define DEFAULT_CHARSET 1
#define DEFAULT_PITCH 0x00
#define FIXED_PITCH 0x01
#define VARIABLE_PITCH 0x02
#define FF_DONTCARE 0x00
#define FF_ROMAN 0x10
#define FF_SWISS 0x20
#define FF_MODERN 0x30
// tmPitchAndFamily bits; TMPF_FIXED_PITCH set means a variable pitch.
#define TMPF_FIXED_PITCH 0x01
#define TMPF_VECTOR 0x02
#define TMPF_TRUETYPE 0x04

// Device-independent bitmaps.
#define BI_RGB 0u
#define BI_BITFIELDS 3u
#define DIB_RGB_COLORS 0u
#define DIB_PAL_COLORS 1u

// Images from resources.
#define IMAGE_BITMAP 0
#define IMAGE_ICON 1
#define LR_DEFAULTCOLOR 0x0000u
#define LR_DEFAULTSIZE 0x0040u
#define LR_CREATEDIBSECTION 0x2000u
#define DI_MASK 0x0001u
#define DI_IMAGE 0x0002u
#define DI_NORMAL 0x0003u
#define DI_DEFAULTSIZE 0x0008u

// A bitmap as GetObjectW describes it; bmBits is set for DIB sections only.
struct BITMAP {
    LONG bmType;
    LONG bmWidth;
    LONG bmHeight;
    LONG bmWidthBytes;
    WORD bmPlanes;
    WORD bmBitsPixel;
    LPVOID bmBits;
};
typedef BITMAP *PBITMAP, *LPBITMAP;

struct BITMAPINFOHEADER {
    DWORD biSize;
    LONG biWidth;
    LONG biHeight;  // negative: rows stored top-down
    WORD biPlanes;
    WORD biBitCount;
    DWORD biCompression;
    DWORD biSizeImage;
    LONG biXPelsPerMeter;
    LONG biYPelsPerMeter;
    DWORD biClrUsed;
    DWORD biClrImportant;
};
typedef BITMAPINFOHEADER *PBITMAPINFOHEADER, *LPBITMAPINFOHEADER;
static_assert(sizeof(BITMAPINFOHEADER) == 40);

struct RGBQUAD {
    BYTE rgbBlue;
    BYTE rgbGreen;
    BYTE rgbRed;
    BYTE rgbReserved;
};
static_assert(sizeof(RGBQUAD) == 4);

// The header, then the colour table (or the three BI_BITFIELDS masks).
struct BITMAPINFO {
    BITMAPINFOHEADER bmiHeader;
    RGBQUAD bmiColors[1];
};
typedef BITMAPINFO *PBITMAPINFO, *LPBITMAPINFO;

struct LOGFONTW {
    LONG lfHeight;  // < 0: em size in pixels; > 0: cell height; 0: the default size
    LONG lfWidth;
    LONG lfEscapement;
    LONG lfOrientation;
    LONG lfWeight;
    BYTE lfItalic;
    BYTE lfUnderline;
    BYTE lfStrikeOut;
    BYTE lfCharSet;
    BYTE lfOutPrecision;
    BYTE lfClipPrecision;
    BYTE lfQuality;
    BYTE lfPitchAndFamily;
    WCHAR lfFaceName[LF_FACESIZE];
};
typedef LOGFONTW *PLOGFONTW, *LPLOGFONTW;

struct TEXTMETRICW {
    LONG tmHeight;
    LONG tmAscent;
    LONG tmDescent;
    LONG tmInternalLeading;
    LONG tmExternalLeading;
    LONG tmAveCharWidth;
    LONG tmMaxCharWidth;
    LONG tmWeight;
    LONG tmOverhang;
    LONG tmDigitizedAspectX;
    LONG tmDigitizedAspectY;
    WCHAR tmFirstChar;
    WCHAR tmLastChar;
    WCHAR tmDefaultChar;
    WCHAR tmBreakChar;
    BYTE tmItalic;
    BYTE tmUnderlined;
    BYTE tmStruckOut;
    BYTE tmPitchAndFamily;
    BYTE tmCharSet;
};
typedef TEXTMETRICW *PTEXTMETRICW, *LPTEXTMETRICW;

extern "C" {
// ---- Objects -----------------------------------------------------------------

// A stock brush, pen, font or the default bitmap; NULL for an unknown index.
PLATFORM_API HGDIOBJ GetStockObject(int index);
// The object selected before, or NULL: a bitmap goes into memory DCs only and
// into one DC at a time (the stock default bitmap excepted).
PLATFORM_API HGDIOBJ SelectObject(HDC hdc, HGDIOBJ object);
// FALSE for an object selected into a DC; TRUE without effect for a stock
// object.
PLATFORM_API BOOL DeleteObject(HGDIOBJ object);
// BITMAP for bitmaps, LOGFONTW for fonts; with a NULL buffer the size
// needed. 0 for other objects or a buffer too small.
PLATFORM_API int GetObjectW(HGDIOBJ object, int size, LPVOID buffer);
PLATFORM_API HGDIOBJ GetCurrentObject(HDC hdc, UINT kind);

PLATFORM_API HBRUSH CreateSolidBrush(COLORREF color);
// PS_SOLID, PS_DASH or PS_NULL; lines are one pixel wide.
PLATFORM_API HPEN CreatePen(int style, int width, COLORREF color);
PLATFORM_API HFONT CreateFontIndirectW(const LOGFONTW *font);
// The fixed table of system colours (COLOR_x); 0 for an unknown index.
PLATFORM_API DWORD GetSysColor(int index);
// A brush of that system colour, never deleted; NULL for an unknown index.
PLATFORM_API HBRUSH GetSysColorBrush(int index);

// ---- Device contexts ---------------------------------------------------------

// A device context for the client area of the window, or for the whole
// screen with NULL. Release it with ReleaseDC.
PLATFORM_API HDC GetDC(HWND hwnd);
// 1 when the DC was released, 0 for a DC that is not the window's.
PLATFORM_API int ReleaseDC(HWND hwnd, HDC hdc);
// A memory DC holding the stock 1x1 monochrome bitmap.
PLATFORM_API HDC CreateCompatibleDC(HDC hdc);
PLATFORM_API BOOL DeleteDC(HDC hdc);
// The screen's capabilities; a memory DC answers BITSPIXEL with its
// bitmap's depth. 0 for a bad DC or an unknown index.
PLATFORM_API int GetDeviceCaps(HDC hdc, int index);

PLATFORM_API COLORREF SetTextColor(HDC hdc, COLORREF color);
PLATFORM_API COLORREF SetBkColor(HDC hdc, COLORREF color);
// TRANSPARENT or OPAQUE; the previous mode, 0 on error.
PLATFORM_API int SetBkMode(HDC hdc, int mode);
// Keeps the selected objects and the colours and background mode on a stack;
// the new depth, 0 on error.
PLATFORM_API int SaveDC(HDC hdc);
// Back to a saved state: a level from SaveDC, or a negative count back from
// the newest (-1 the last). Later states are dropped.
PLATFORM_API BOOL RestoreDC(HDC hdc, int level);

// ---- Bitmaps -------------------------------------------------------------------

// 32 bits per pixel, or monochrome when the DC holds a monochrome bitmap.
PLATFORM_API HBITMAP CreateCompatibleBitmap(HDC hdc, int width, int height);
// 1 or 32 bits per pixel; bits (may be NULL) holds rows padded to 16 bits.
PLATFORM_API HBITMAP CreateBitmap(int width, int height, UINT planes, UINT bitsPerPixel, const void *bits);
// BI_RGB 1/4/8/16/24/32 or BI_BITFIELDS 16/32, bottom-up or top-down; *bits
// gets the pixel memory, which stays the bitmap's until it is deleted.
PLATFORM_API HBITMAP CreateDIBSection(HDC hdc, const BITMAPINFO *info, UINT usage, void **bits, HANDLE section,
                                      DWORD offset);
// Copies a rectangle of a DIB's rows (scan lines startScan up to
// startScan + lines, counted in the DIB's storage order) to the DC. The
// number of scan lines given, 0 on failure.
PLATFORM_API int SetDIBitsToDevice(HDC hdc, int xDest, int yDest, DWORD width, DWORD height, int xSrc, int ySrc,
                                   UINT startScan, UINT lines, const void *bits, const BITMAPINFO *info,
                                   UINT usage);

// ---- Drawing -------------------------------------------------------------------

// The brush may be COLOR_x + 1, also with 0x40000000 set.
PLATFORM_API int FillRect(HDC hdc, const RECT *rect, HBRUSH brush);
PLATFORM_API BOOL PatBlt(HDC hdc, int x, int y, int width, int height, DWORD rop);
// Inverts every other pixel of the rectangle's edge: drawn twice, it is gone.
PLATFORM_API BOOL DrawFocusRect(HDC hdc, const RECT *rect);
PLATFORM_API BOOL BitBlt(HDC hdc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc, DWORD rop);
// Nearest neighbour; a negative width or height mirrors.
PLATFORM_API BOOL StretchBlt(HDC hdc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                             int srcWidth, int srcHeight, DWORD rop);
// Source over destination with the constant alpha a: each channel becomes
// (s * a + d * (255 - a)) / 255. Both rectangles must be of one size;
// AC_SRC_ALPHA is refused.
PLATFORM_API BOOL AlphaBlend(HDC hdc, int x, int y, int width, int height, HDC source, int xSrc, int ySrc,
                             int srcWidth, int srcHeight, BLENDFUNCTION blend);
// One-pixel lines through the points with the selected pen; the last point
// is not drawn.
PLATFORM_API BOOL Polyline(HDC hdc, const POINT *points, int count);
// The outline in the selected pen and the inside in the selected brush; the
// right and bottom edges are outside. A null pen draws no outline (the
// inside then reaches left..right-1), a null or hollow brush leaves the inside.
PLATFORM_API BOOL Rectangle(HDC hdc, int left, int top, int right, int bottom);

// ---- Text ------------------------------------------------------------------------

PLATFORM_API BOOL GetTextMetricsW(HDC hdc, LPTEXTMETRICW metrics);
PLATFORM_API BOOL GetTextExtentPoint32W(HDC hdc, LPCWSTR text, int count, SIZE *size);
// fit (may be NULL) gets how many characters fit in maxExtent; extents (may
// be NULL) gets the extent of the first i + 1 characters for every i.
PLATFORM_API BOOL GetTextExtentExPointW(HDC hdc, LPCWSTR text, int count, int maxExtent, int *fit, int *extents,
                                        SIZE *size);
// (x, y) is the top-left corner of the first character's cell.
PLATFORM_API BOOL ExtTextOutW(HDC hdc, int x, int y, UINT options, const RECT *rect, LPCWSTR text, UINT count,
                              const int *dx);
// The height of the text drawn (or measured with DT_CALCRECT); 0 on error.
PLATFORM_API int DrawTextW(HDC hdc, LPCWSTR text, int count, RECT *rect, UINT format);

// ---- Icons and bitmaps from resources ---------------------------------------------

// The entry of the icon group nearest SM_CXICON, at its own size.
PLATFORM_API HICON LoadIconW(HINSTANCE module, LPCWSTR name);
// IMAGE_ICON: the group's entry nearest cx (SM_CXICON when 0), stretched to
// cx x cy when given (LR_DEFAULTSIZE: SM_CXICON x SM_CYICON). IMAGE_BITMAP:
// a 32-bit bitmap (LR_CREATEDIBSECTION: a DIB section of the resource's
// layout), stretched to cx x cy when given.
PLATFORM_API HANDLE LoadImageW(HINSTANCE module, LPCWSTR name, UINT type, int cx, int cy, UINT flags);
PLATFORM_API HBITMAP LoadBitmapW(HINSTANCE module, LPCWSTR name);
// DI_NORMAL blends an icon with alpha, else applies its mask and then its
// colours; cx and cy of 0 mean the icon's size (SM_CXICON with
// DI_DEFAULTSIZE). The step and the background brush are not used.
PLATFORM_API BOOL DrawIconEx(HDC hdc, int x, int y, HICON icon, int cx, int cy, UINT step, HBRUSH background,
                             UINT flags);
// DrawIconEx at SM_CXICON x SM_CYICON.
PLATFORM_API BOOL DrawIcon(HDC hdc, int x, int y, HICON icon);
PLATFORM_API BOOL DestroyIcon(HICON icon);
}

// ---- Regions ---------------------------------------------------------------------
// A region is a set of pixels kept as rectangles that do not overlap; it
// lives in the handle table and goes with DeleteObject.

// CombineRgn modes.
#define RGN_AND 1
#define RGN_OR 2
#define RGN_DIFF 4
#define RGN_COPY 5

// Region kinds: what CombineRgn and GetRgnBox return.
#define ERROR 0
#define NULLREGION 1
#define SIMPLEREGION 2
#define COMPLEXREGION 3

extern "C" {
// The rectangle's pixels, right and bottom edges excluded; corners given in
// either order. A rectangle without area makes an empty region.
PLATFORM_API HRGN CreateRectRgn(int left, int top, int right, int bottom);
// dest becomes src1 combined with src2 (RGN_COPY reads src1 only); dest may
// be one of the sources. The kind of the result, ERROR for a bad handle or
// mode (dest then unchanged).
PLATFORM_API int CombineRgn(HRGN dest, HRGN src1, HRGN src2, int mode);
// Fills the region's pixels with the brush, as FillRect fills a rectangle.
PLATFORM_API BOOL FillRgn(HDC hdc, HRGN region, HBRUSH brush);
// The smallest rectangle holding the region ({0, 0, 0, 0} when empty) and
// the region's kind; ERROR for a bad handle or a null rectangle.
PLATFORM_API int GetRgnBox(HRGN region, RECT *box);
}
