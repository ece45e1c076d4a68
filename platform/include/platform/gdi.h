// Graphics objects: device contexts, stock objects and the screen's device
// capabilities. Every GDI handle lives in one handle table; drawing comes
// with the object kinds that need it.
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
typedef void *HGDIOBJ;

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

// GetDeviceCaps indexes.
#define HORZRES 8
#define VERTRES 10
#define BITSPIXEL 12
#define PLANES 14
#define LOGPIXELSX 88
#define LOGPIXELSY 90

extern "C" {
// A stock brush, pen or font; NULL for an unknown index.
PLATFORM_API HGDIOBJ GetStockObject(int index);
// A device context for the client area of the window, or for the whole
// screen with NULL. Release it with ReleaseDC.
PLATFORM_API HDC GetDC(HWND hwnd);
// 1 when the DC was released, 0 for a DC that is not the window's.
PLATFORM_API int ReleaseDC(HWND hwnd, HDC hdc);
// The screen's capabilities; 0 for a bad DC or an unknown index.
PLATFORM_API int GetDeviceCaps(HDC hdc, int index);
}
