// The resource module: where UI strings, menus and dialog templates come
// from (the string module) and where icons and bitmaps come from (the
// resource library, in a variant per screen size when there is one). Both
// load as data files on first use. Also the date and time texts of lists and
// bubbles, the string file name built from two strings, and the help test.
#pragma once

#include "core/text/CString.h"
#include "core/text/PointerList.h"
#include "platform/windows.h"

// One icon library of a UI customisation, kept in CResModule::extraModules
// (allocated with new; the list frees both).
struct RES_EXTRA_MODULE {
    UINT elementId;
    HMODULE module;
};

class CResModule {
public:
    CResModule();
    ~CResModule();
    CResModule(const CResModule &) = delete;
    CResModule &operator=(const CResModule &) = delete;

    // Null paths count as empty.
    BOOL SetFiles(LPCWSTR stringFile, LPCWSTR resourceLibrary);
    // Uses a module of the caller for strings, without owning it.
    BOOL Attach(HMODULE module, LPCWSTR resourceLibrary);
    HMODULE GetStringModule();
    int LoadString(CString *out, UINT id);
    HMENU LoadMenu(UINT id);
    HICON LoadIcon(UINT id);
    void FreeExtraModules();
    BOOL Unload();
    int FormatDate(CString *out, int year, int month, int day);
    int FormatTime(CString *out, int hour, int minute, int second);
    // A font of a kind (0-4) at the screen's DPI, its face, size and weight
    // from the string module; null for a kind without a usable size. The
    // caller deletes it. Defined by the forms toolkit, whose users alone
    // call it.
    HFONT CreateFont(int kind, BOOL bold, int pointSize, BOOL italic);

    // The rest of the forms' look, defined by the forms toolkit as well.
    // A fixed theme value (1-25), 0 for any other index.
    int GetThemeValue(int index);
    // Face (into at least LF_FACESIZE characters) and points of kinds 0-2:
    // "Tahoma" 9; FALSE, nothing written, for any other kind.
    BOOL GetDefaultFontFace(int kind, LPWSTR face, int *points);
    // The resource library for this screen size, loaded on first use.
    HMODULE GetResourceLibrary();
    // A bitmap of the resource library; the caller deletes it.
    HBITMAP LoadBitmap(UINT id);
    // The customisation library of a UI element: the one loaded before for
    // that element, else the file at path, kept in extraModules; null when
    // it cannot be loaded.
    HMODULE GetCustomLibrary(UINT elementId, LPCWSTR path);
    // An icon a device maker may replace: the element's customised icon at
    // its position offset by (dx, dy), the top-left corner of the element's
    // rectangle; else the default icon of the resource library at
    // defaultPosition. Element -1 has no customisation.
    void DrawElementIcon(int elementId, UINT defaultIconId, POINT defaultPosition, HDC hdc, int dx, int dy);

    HMODULE stringModule;
    HMODULE resourceModule;
    CString stringFile;
    CString resourceLibrary;
    CPointerList extraModules;
    BOOL ownsStringModule;
};

// Into a buffer of at least 20 characters; the text's length, 0 for a null
// buffer. When the locale formats fail, "M/D/YY" and "H:MM AM|PM".
int Time_FormatDate(LPWSTR buffer, int year, int month, int day);
int Time_FormatTime(LPWSTR buffer, int hour, int minute, int second);

// The library for this screen size ("Holmet_240x320.dll" for "Holmet.dll"),
// else the path as given, loaded as a data file.
HMODULE Res_LoadResolutionLibrary(LPCWSTR path);
// The format string applied to the argument string, both from module.
BOOL Res_FormatFromStrings(HMODULE module, UINT formatId, UINT argumentId, CString *out);
// Binds a resource module to one of our code modules: the module's own
// strings when they carry a string-file name, else the MUI string file beside
// it; icons and bitmaps come from the resource library either way.
BOOL Res_BindModuleStrings(CResModule *resources, HMODULE module);
// Whether the file of a "file:NAME#topic" reference lies in \Windows\.
BOOL Help_FileExists(const CString &helpReference);
// The process's resource module; null before it has one.
CResModule *Res_GetProcessModule();
// The string module of the process's resource module, where the dialogs'
// templates are; null when the process has none.
HMODULE Res_GetStringModule();
// A UI string of the process's resource module; empty when the process has
// no resource module or the module no such string.
CString Res_LoadUiString(UINT id);
