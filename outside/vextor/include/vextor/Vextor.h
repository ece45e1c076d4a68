// The SVG player library's calls and records, as the system binds them by
// name at run time ("Vextor.dll"). Records that hold pointers are native;
// the information record keeps its 20-byte layout.
//
// A player plays one selected drawing of the files it has open. Frames are
// 24-bit B,G,R rows, top row first, written into the caller's frame buffer:
// the fill callback first clears the area, the drawing is composited over
// it, the play position is stored in the record, then the frame-ready
// callback runs. Times and positions are in milliseconds.
//
// Calls return 0 on success and -1 on failure unless noted.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/gdi.h"
#include "platform/types.h"

#define VEXTOR_API extern "C" __attribute__((visibility("default")))

typedef void *VX_PLAYER;
typedef void *VX_FILE;

// Request mask bits of the information record.
#define VX_INFO_WIDTH 1u
#define VX_INFO_HEIGHT 2u
#define VX_INFO_PLAYTIME 4u
#define VX_INFO_FILESIZE 8u
#define VX_INFO_ALL 15u

// {mask, width, height, play time, file size}: the size is the intrinsic
// size at 96 DPI, else the viewBox's; the play time is the end of the last
// finite animation (0 for a still or endless drawing); the file size counts
// the bytes of the file as stored.
struct VX_SVG_INFO {
    DWORD mask;
    LONG width;
    LONG height;
    LONG playTime;
    LONG fileSize;
};
static_assert(sizeof(VX_SVG_INFO) == 20);

// The caller's frame: 24 bits a pixel, rows `stride` bytes apart.
struct VX_FRAME_BUFFER {
    BYTE *pixels;
    DWORD byteSize;
    DWORD reserved1;
    DWORD reserved2;
    LONG width;
    LONG height;
    LONG bitsPerPixel;
    LONG stride;
    LONG position;  // written by the player before each frame-ready call
};

// What the caller hands back to its own callbacks; the player never reads it.
struct VX_CALLBACK_CONTEXT {
    void *view;
    DWORD reserved1;
    DWORD reserved2;
    LONG width;
    LONG height;
    HWND notifyWindow;
    COLORREF background;
};

struct VX_RECT {
    LONG x;
    LONG y;
    LONG width;
    LONG height;
};

typedef int (*VX_FILLPROC)(VX_FRAME_BUFFER *frame, const VX_RECT *area, VX_CALLBACK_CONTEXT *context);
typedef int (*VX_FRAMEREADYPROC)(VX_FRAME_BUFFER *frame, VX_CALLBACK_CONTEXT *context);
// Events of kind VX_EVENT_LINK carry the address of the link's target text
// (UTF-16, terminated, valid during the call) as their code.
typedef int (*VX_EVENTPROC)(VX_CALLBACK_CONTEXT *context, int kind, WPARAM code);

#define VX_EVENT_LINK 2

// Display option: 0 draws one user unit a pixel at the origin, 1 fits the
// drawing into the area with its aspect kept, centred.
#define VX_DISPLAY_ACTUAL 0
#define VX_DISPLAY_FIT 1

struct VX_DISPLAY {
    VX_FILLPROC fill;
    VX_FRAMEREADYPROC frameReady;
    VX_CALLBACK_CONTEXT *context;
    VX_FRAME_BUFFER *frame;
    LONG x;
    LONG y;
    LONG width;
    LONG height;
    LONG reserved;
    LONG option;
    LPCWSTR fontPath;  // accepted, not used
};

// Keys that VX_SetEvent takes with WM_KEYDOWN: 9 and 40 move the link focus
// forward, 38 back, 13 activates the focused link.
#define VX_KEY_NEXT 9
#define VX_KEY_ACTIVATE 13
#define VX_KEY_PREVIOUS 38
#define VX_KEY_DOWN 40

// Zoom steps run from -VX_ZOOM_STEPS to VX_ZOOM_STEPS; each one scales the
// drawing as the display option placed it by the square root of 2.
#define VX_ZOOM_STEPS 4

typedef VX_PLAYER (*VX_CreatePlayerProc)();
typedef int (*VX_ReleasePlayerProc)(VX_PLAYER player);
typedef VX_FILE (*VX_OpenFileProc)(VX_PLAYER player, LPCWSTR path);
typedef int (*VX_CloseFileProc)(VX_PLAYER player, VX_FILE file);
// 1 when the file became the selected one, 0 otherwise.
typedef int (*VX_SelectFileProc)(VX_PLAYER player, VX_FILE file);
typedef int (*VX_GetSVGInfoProc)(VX_PLAYER player, VX_SVG_INFO *info);
typedef int (*VX_SetDisplayParamProc)(VX_PLAYER player, const VX_DISPLAY *display);
typedef int (*VX_GetFirstFrameProc)(VX_PLAYER player, LPCWSTR path, const VX_DISPLAY *display);
typedef int (*VX_PlayProc)(VX_PLAYER player);
typedef int (*VX_PauseProc)(VX_PLAYER player);
// Stops the clock and sets it back to 0, showing that frame; -1 without a
// selected drawing.
typedef int (*VX_StopProc)(VX_PLAYER player);
// Moves the drawing, zoomed or not, by pixels.
typedef int (*VX_PanProc)(VX_PLAYER player, int dx, int dy);
// Zooms to an absolute step, keeping the drawing's point at (x, y) (display
// pixels) where it is, and shows the frame; -1 for a step out of range or
// without a selected drawing and a display. A new drawing starts at step 0.
typedef int (*VX_ZoomByPointProc)(VX_PLAYER player, int x, int y, int step);
typedef int (*VX_InvalidateRectProc)(VX_PLAYER player, int left, int top, int right, int bottom);
typedef int (*VX_SetEventProc)(VX_PLAYER player, UINT message, int xOrKey, int y);
typedef int (*VX_SetCallbackProc)(VX_PLAYER player, int kind, VX_EVENTPROC callback, VX_CALLBACK_CONTEXT *context);
typedef int (*VX_PackProc)(VX_PLAYER player, LPCWSTR targetPath, LPCWSTR targetFolder, int what, int how);
