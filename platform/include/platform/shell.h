// The shell module "aygshell.dll": file-DRM calls, bound by ordinal, the
// notification bubbles, tap-and-hold recognition, the soft-key bar lookup
// and the shell namespace; and the special-folder query that "coredll.dll"
// serves.
#pragma once

#include "platform/com.h"
#include "platform/user.h"
#include "platform/types.h"

#define FILEDRM_ORDINAL_ISDRM 350
#define FILEDRM_ORDINAL_CREATEFILE 351
#define FILEDRM_ORDINAL_CREATEFORWARDABLE 352
#define FILEDRM_ORDINAL_HANDLEERROR 356
#define FILEDRM_ORDINAL_VERIFYRIGHTS 359
#define FILEDRM_ORDINAL_COMMITRIGHTS 360
#define FILEDRM_ORDINAL_STORECONTENT 362

// Rights codes.
#define FDRRF_PLAY 0x00000001u
#define FDRRF_DISPLAY 0x00000002u
#define FDRRF_EXECUTE 0x00000004u
#define FDRRF_PRINT 0x00000008u
#define FDRRF_FORWARD 0x00000010u

// Failures of the file-DRM calls.
#define E_DRM_NO_RIGHTS ((HRESULT)0x80040F01)        // the content has no such right
#define E_DRM_NOT_DRM ((HRESULT)0x80040F02)          // the file is not protected
#define E_DRM_RIGHTS_USED_UP ((HRESULT)0x80040F03)   // the right's count is used or its dates are over
#define E_DRM_DAMAGED_CONTENT ((HRESULT)0x80040F04)  // a container or message that does not parse
#define E_DRM_NO_KEY ((HRESULT)0x80040F05)           // encrypted content this device holds no key for

// Flag of FileDrmCreateForwardableContent the system passes.
#define FDCF_FORWARDABLE 0x00000002u

// Size in characters of the inner content type FileDrmStoreContent fills.
#define FILEDRM_MAX_TYPE 260

typedef HRESULT (*PFN_FileDrmIsDRM)(LPCWSTR path, BOOL *isDrm);
typedef HRESULT (*PFN_FileDrmCreateFile)(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                                         DWORD disposition, DWORD flags, HANDLE templ, HANDLE *out);
typedef HRESULT (*PFN_FileDrmHandleError)(HWND owner, HRESULT code, LPCWSTR path, DWORD flags, DWORD *status);
typedef HRESULT (*PFN_FileDrmVerifyRights)(HWND owner, LPCWSTR path, DWORD right, DWORD flags, DWORD *status);
typedef HRESULT (*PFN_FileDrmCommitRights)(HANDLE file, DWORD right, DWORD flags);
typedef HRESULT (*PFN_FileDrmCreateForwardableContent)(LPCWSTR source, DWORD flags, LPCWSTR output);
typedef HRESULT (*PFN_FileDrmStoreContent)(LPCWSTR input, LPCWSTR output, void *reserved, WCHAR *contentType);

extern "C" {
PLATFORM_API HRESULT FileDrmIsDRM(LPCWSTR path, BOOL *isDrm);
PLATFORM_API HRESULT FileDrmCreateFile(LPCWSTR path, DWORD access, DWORD share, LPSECURITY_ATTRIBUTES sa,
                                       DWORD disposition, DWORD flags, HANDLE templ, HANDLE *out);
PLATFORM_API HRESULT FileDrmHandleError(HWND owner, HRESULT code, LPCWSTR path, DWORD flags, DWORD *status);
PLATFORM_API HRESULT FileDrmVerifyRights(HWND owner, LPCWSTR path, DWORD right, DWORD flags, DWORD *status);
PLATFORM_API HRESULT FileDrmCommitRights(HANDLE file, DWORD right, DWORD flags);
PLATFORM_API HRESULT FileDrmCreateForwardableContent(LPCWSTR source, DWORD flags, LPCWSTR output);
// contentType receives at most FILEDRM_MAX_TYPE - 1 characters and a NUL.
PLATFORM_API HRESULT FileDrmStoreContent(LPCWSTR input, LPCWSTR output, void *reserved, WCHAR *contentType);
}

// Notification bubbles.

// Failure of SHNotificationUpdate and SHNotificationRemove for a bubble that is not there.
#define ERROR_NO_MATCH 1169L

typedef DWORD SHNP;
#define SHNP_INFORM 433u

#define SHNF_STRAIGHTTOTRAY 0x00000001u
#define SHNF_FORCEMESSAGE 0x00000008u
#define SHNF_DISPLAYON 0x00000010u
#define SHNF_SILENT 0x00000020u
#define SHNF_HASMENU 0x00000040u

#define SHNUM_ICON 0x0004u
#define SHNUM_HTML 0x0008u
#define SHNUM_TITLE 0x0010u
#define SHNUM_SOFTKEYS 0x0020u
#define SHNUM_FLAGS 0x0200u

#define NOTIF_SOFTKEY_FLAGS_DISMISS 0x0000u
#define NOTIF_SOFTKEY_FLAGS_HIDE 0x0001u

// A csDuration that keeps the bubble on screen until it is removed.
#define SHNOTIFICATION_FOREVER ((DWORD)-1)

struct SOFTKEYCMD {
    WPARAM wpCmd;
    DWORD grfFlags;
};

struct SOFTKEYMENU {
    HMENU hMenu;
    SOFTKEYCMD *prgskc;
    UINT cskc;
};

struct SOFTKEYNOTIFY {
    LPCWSTR pszTitle;
    SOFTKEYCMD skc;
};

struct SHNOTIFICATIONDATA {
    DWORD cbStruct;
    DWORD dwID;
    SHNP npPriority;
    DWORD csDuration;
    HICON hicon;
    DWORD grfFlags;
    CLSID clsid;
    HWND hwndSink;
    LPCWSTR pszHTML;
    LPCWSTR pszTitle;
    LPARAM lParam;
    union {
        SOFTKEYMENU skm;
        SOFTKEYNOTIFY rgskn[2];
    };
    LPCWSTR pszTodaySK;
    LPCWSTR pszTodayExec;
};

extern "C" {
// The calls return ERROR_SUCCESS, ERROR_INVALID_PARAMETER for a null record
// or a wrong cbStruct, ERROR_ALREADY_EXISTS (add) or ERROR_NO_MATCH (update,
// remove).
PLATFORM_API LRESULT SHNotificationAdd(SHNOTIFICATIONDATA *data);
PLATFORM_API LRESULT SHNotificationUpdate(DWORD mask, SHNOTIFICATIONDATA *data);
PLATFORM_API LRESULT SHNotificationRemove(const CLSID *clsid, DWORD id);
}

// Tap-and-hold recognition (ordinal 40).
#define SHELL_ORDINAL_RECOGNIZEGESTURE 40
#define SHRG_RETURNCMD 0x00000001u
#define GN_CONTEXTMENU 1000

struct SHRGINFO {
    DWORD cbSize;
    HWND hwndClient;
    POINT ptDown;
    DWORD dwFlags;
};
typedef SHRGINFO *PSHRGINFO;

typedef DWORD (*PFN_SHRecognizeGesture)(SHRGINFO *info);

extern "C" {
// With SHRG_RETURNCMD: GN_CONTEXTMENU when the pen press being handled is
// held (a tap-and-hold), else 0. Never waits and takes no message; 0 for a
// null record or a wrong cbSize.
PLATFORM_API DWORD SHRecognizeGesture(SHRGINFO *info);
}

// Special folders. "coredll.dll" serves the query by name and by ordinal.
#define COREDLL_ORDINAL_SHGETSPECIALFOLDERPATH 295
#define CSIDL_FAVORITES 0x0006  // "\Windows\Favorites"
#define CSIDL_WINDOWS 0x0024

typedef BOOL (*PFN_SHGetSpecialFolderPathW)(HWND owner, LPWSTR path, int folder, BOOL create);

extern "C" {
// path, of MAX_PATH characters, receives the folder's device path without a
// trailing '\'. With create the folder is made, with the folders above it,
// when it is missing. FALSE for
// a folder id the device does not know (ERROR_INVALID_PARAMETER) or a folder
// that could not be made; path is then empty.
PLATFORM_API BOOL SHGetSpecialFolderPathW(HWND owner, LPWSTR path, int folder, BOOL create);
}

// The sounds the shell plays for events and ring tones: under
// HKEY_LOCAL_MACHINE, one subkey per file extension it plays ("wav", "mid",
// "midi", "wma", "mp3"), without its dot.
constexpr LPCWSTR EVENT_SOUNDS_KEY = u"Software\\Microsoft\\Shell\\Extensions\\EventSounds";

// ---- Shell namespace -----------------------------------------------------------
// The device's files as the shell's folders and items ("aygshell.dll", by
// name). The desktop is the device root; an item identifier list holds one
// identifier per path component below the folder it is relative to, and ends
// with an identifier whose cb is 0. Lists are task memory, freed through the
// allocator of SHGetMalloc (or CoTaskMemFree).
#pragma pack(push, 1)
struct SHITEMID {
    USHORT cb;  // bytes of this identifier, cb included
    BYTE abID[1];
};
struct ITEMIDLIST {
    SHITEMID mkid;
};
#pragma pack(pop)
typedef ITEMIDLIST *LPITEMIDLIST;
typedef const ITEMIDLIST *LPCITEMIDLIST;

constexpr IID IID_IShellFolder = {0x000214E6, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
constexpr IID IID_IEnumIDList = {0x000214F2, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// What EnumObjects lists.
typedef DWORD SHCONTF;
#define SHCONTF_FOLDERS 0x0020u
#define SHCONTF_NONFOLDERS 0x0040u
#define SHCONTF_INCLUDEHIDDEN 0x0080u

// Which name GetDisplayNameOf gives: SHGDN_NORMAL the name the shell shows;
// SHGDN_FORPARSING the device path, or with SHGDN_INFOLDER the file's own
// name with its extension.
typedef DWORD SHGDNF;
#define SHGDN_NORMAL 0x0000u
#define SHGDN_INFOLDER 0x0001u
#define SHGDN_FORPARSING 0x8000u

// Attributes GetAttributesOf reports.
typedef ULONG SFGAOF;
#define SFGAO_LINK 0x00010000u
#define SFGAO_READONLY 0x00040000u
#define SFGAO_HIDDEN 0x00080000u
#define SFGAO_FILESYSANCESTOR 0x10000000u
#define SFGAO_FOLDER 0x20000000u
#define SFGAO_FILESYSTEM 0x40000000u

// The column of CompareIDs' lParam; column 0 is the name.
#define SHCIDS_COLUMNMASK 0x0000FFFFu

#define STRRET_WSTR 0x0000u
#define STRRET_OFFSET 0x0001u
#define STRRET_CSTR 0x0002u

// GetDisplayNameOf answers STRRET_WSTR: pOleStr is task memory the caller
// frees.
struct STRRET {
    UINT uType;
    union {
        LPWSTR pOleStr;
        UINT uOffset;
        char cStr[MAX_PATH];
    };
};

class IBindCtx;
typedef IBindCtx *LPBC;

// Items one by one, each a single-identifier list the caller frees. Next
// answers S_OK when it gave all asked for, S_FALSE when fewer; fetched may
// be null only when one is asked for.
class IEnumIDList : public IUnknown {
public:
    virtual HRESULT Next(ULONG count, LPITEMIDLIST *items, ULONG *fetched) = 0;
    virtual HRESULT Skip(ULONG count) = 0;
    virtual HRESULT Reset() = 0;
    virtual HRESULT Clone(IEnumIDList **out) = 0;
};

// A folder of the device. EnumObjects lists its items as FindFirstFileW
// does (by name in any letter case), hidden items only with
// SHCONTF_INCLUDEHIDDEN; BindToObject opens a folder below it as
// IID_IShellFolder. Item lists may reach below the folder by several
// identifiers. The members not served answer E_NOTIMPL.
class IShellFolder : public IUnknown {
public:
    virtual HRESULT ParseDisplayName(HWND owner, LPBC bindCtx, LPOLESTR name, ULONG *eaten, LPITEMIDLIST *item,
                                     ULONG *attributes) = 0;
    virtual HRESULT EnumObjects(HWND owner, SHCONTF flags, IEnumIDList **out) = 0;
    virtual HRESULT BindToObject(LPCITEMIDLIST item, LPBC bindCtx, REFIID iid, void **out) = 0;
    virtual HRESULT BindToStorage(LPCITEMIDLIST item, LPBC bindCtx, REFIID iid, void **out) = 0;
    // The code of a success result orders the two lists: its low 16 bits as
    // a short are negative, 0 or positive, in EnumObjects' order.
    virtual HRESULT CompareIDs(LPARAM column, LPCITEMIDLIST first, LPCITEMIDLIST second) = 0;
    virtual HRESULT CreateViewObject(HWND owner, REFIID iid, void **out) = 0;
    // *inOut keeps the attributes asked for that every item has.
    virtual HRESULT GetAttributesOf(UINT count, LPCITEMIDLIST *items, SFGAOF *inOut) = 0;
    virtual HRESULT GetUIObjectOf(HWND owner, UINT count, LPCITEMIDLIST *items, REFIID iid, UINT *reserved,
                                  void **out) = 0;
    // The name of the last item of the list; in the shown name a ".url"
    // file's extension, in any case of letters, is left out.
    virtual HRESULT GetDisplayNameOf(LPCITEMIDLIST item, SHGDNF flags, STRRET *name) = 0;
    virtual HRESULT SetNameOf(HWND owner, LPCITEMIDLIST item, LPCOLESTR name, SHGDNF flags, LPITEMIDLIST *out) = 0;
};
typedef IShellFolder *LPSHELLFOLDER;

extern "C" {
PLATFORM_API HRESULT SHGetMalloc(LPMALLOC *out);
PLATFORM_API HRESULT SHGetDesktopFolder(IShellFolder **out);
// The folder's list from the desktop. E_INVALIDARG for a folder id the
// device does not know; HRESULT_FROM_WIN32(ERROR_PATH_NOT_FOUND) when the
// device has no such folder.
PLATFORM_API HRESULT SHGetSpecialFolderLocation(HWND owner, int folder, LPITEMIDLIST *out);
}

// The soft-key bar: a top-level window of this class owned by the window it
// serves (ordinal 188).
#define SHELL_ORDINAL_FINDMENUBAR 188
constexpr LPCWSTR SHMENUBAR_CLASS = u"SoftKeyBar";

typedef HWND (*PFN_SHFindMenuBar)(HWND hwnd);

extern "C" {
// The soft-key bar that hwnd owns, else null.
PLATFORM_API HWND SHFindMenuBar(HWND hwnd);
}

// The shell's view of the system font (ordinal 312): its size in hundredths
// of a point, or in pixels at the screen's DPI, written as a DWORD.
#define SHELL_ORDINAL_GETUIMETRICS 312
enum SHUIMETRIC {
    SHUIM_INVALID = 0,
    SHUIM_FONTSIZE_POINT = 1,
    SHUIM_FONTSIZE_PIXEL = 2,
};
// A module's bitmap resource (ordinal 64).
#define SHELL_ORDINAL_LOADIMAGERESOURCE 64

typedef HRESULT (*PFN_SHGetUIMetrics)(SHUIMETRIC metric, PVOID buffer, DWORD size, DWORD *required);
typedef HBITMAP (*PFN_SHLoadImageResource)(HINSTANCE module, UINT id);

extern "C" {
// *required (when given) is the size the metric needs; E_INVALIDARG for
// another metric, or a buffer missing or too small.
PLATFORM_API HRESULT SHGetUIMetrics(SHUIMETRIC metric, PVOID buffer, DWORD size, DWORD *required);
// The bitmap resource as a bitmap the caller deletes; null when the module
// has none of that id.
PLATFORM_API HBITMAP SHLoadImageResource(HINSTANCE module, UINT id);
}

// The input context of a window (ordinal 231). The input class, feature 4,
// is a wide string of at most SHIC_MAX_CLASS characters; the other features
// take a pointer to a DWORD whose value is recorded.
#define SHELL_ORDINAL_SETINPUTCONTEXT 231
#define SHIC_FEATURE_RESTOREDEFAULT 0u
#define SHIC_FEATURE_AUTOCORRECT 1u
#define SHIC_FEATURE_AUTOSUGGEST 2u
#define SHIC_FEATURE_HAVETRAILER 3u
#define SHIC_FEATURE_CLASS 4u
#define SHIC_MAX_CLASS 64

typedef HRESULT (*PFN_SHSetInputContext)(HWND hwnd, DWORD feature, const void *value);

extern "C" {
// E_INVALIDARG for a window that is not one of this process's, a null value
// or a class longer than SHIC_MAX_CLASS.
PLATFORM_API HRESULT SHSetInputContext(HWND hwnd, DWORD feature, const void *value);
}

// ---- Soft-key bar ------------------------------------------------------------
// A bar made from a menu resource (ordinal 188's bar class), along the
// screen's bottom; its keys are the menu's top-level items.
#define SHELL_ORDINAL_CREATEMENUBAR 34

#define SHCMBF_EMPTYBAR 0x0001u
#define SHCMBF_HIDDEN 0x0002u
#define SHCMBF_HIDESIPBUTTON 0x0004u
#define SHCMBF_COLORBK 0x0008u
#define SHCMBF_HMENU 0x0010u

struct SHMENUBARINFO {
    DWORD cbSize;
    HWND hwndParent;
    DWORD dwFlags;
    UINT nToolBarId;
    HINSTANCE hInstRes;
    int nBmpId;
    int cBmpImages;
    HWND hwndMB;
    COLORREF clrBk;
};
typedef SHMENUBARINFO *PSHMENUBARINFO;

// Sent to a bar: while the parent's top-level window is active, the key
// (wParam: VK_TTALK, VK_TSOFT1, VK_TSOFT2 or VK_TBACK) is taken as lParam's
// MAKELPARAM(mask, values) of SHMBOF_ bits says. With NOTIFY the parent gets
// one WM_HOTKEY (0, MAKELPARAM(0, key)) per press; with NODEFAULT the key
// goes no further. TRUE for a key that can be overridden.
#define SHCMBM_OVERRIDEKEY (WM_USER + 403)
#define SHMBOF_NODEFAULT 0x00000001u
#define SHMBOF_NOTIFY 0x00000002u

typedef BOOL (*PFN_SHCreateMenuBar)(SHMENUBARINFO *info);

extern "C" {
// hwndMB receives the bar. FALSE for a wrong cbSize, a bad parent or a
// missing menu; bars from toolbar resources fail with ERROR_NOT_SUPPORTED.
PLATFORM_API BOOL SHCreateMenuBar(SHMENUBARINFO *info);
}

// ---- Navigation bar and full-screen dialogs ------------------------------------
#define SHELL_ORDINAL_INITDIALOG 56
#define SHELL_ORDINAL_FULLSCREEN 65
#define SHELL_ORDINAL_DONEBUTTON 69

// The navigation bar: a topmost window along the screen's top showing the
// active window's title and its title-bar button.
constexpr LPCWSTR SHNAVBAR_CLASS = u"NavigationBar";

#define SHIDIM_FLAGS 0x0001u

#define SHIDIF_DONEBUTTON 0x0001u
#define SHIDIF_SIZEDLG 0x0002u
#define SHIDIF_SIZEDLGFULLSCREEN 0x0004u
#define SHIDIF_SIPDOWN 0x0008u
#define SHIDIF_FULLSCREENNOMENUBAR 0x0010u
#define SHIDIF_EMPTYMENU 0x0020u
#define SHIDIF_CANCELBUTTON 0x0080u

struct SHINITDLGINFO {
    DWORD dwMask;
    HWND hDlg;
    DWORD dwFlags;
};
typedef SHINITDLGINFO *PSHINITDLGINFO;

#define SHDB_SHOW 0x0001u
#define SHDB_HIDE 0x0002u
#define SHDB_SHOWCANCEL 0x0004u

#define SHFS_SHOWTASKBAR 0x0001u
#define SHFS_HIDETASKBAR 0x0002u
#define SHFS_SHOWSIPBUTTON 0x0004u
#define SHFS_HIDESIPBUTTON 0x0008u
#define SHFS_SHOWSTARTICON 0x0010u
#define SHFS_HIDESTARTICON 0x0020u

typedef BOOL (*PFN_SHInitDialog)(SHINITDLGINFO *info);
typedef BOOL (*PFN_SHDoneButton)(HWND hwnd, DWORD state);
typedef BOOL (*PFN_SHFullScreen)(HWND hwnd, DWORD state);

extern "C" {
// Acts only with SHIDIM_FLAGS; FALSE for a null record or a window that is
// no window.
PLATFORM_API BOOL SHInitDialog(SHINITDLGINFO *info);
// The title-bar button the navigation bar shows for hwnd's top-level window.
PLATFORM_API BOOL SHDoneButton(HWND hwnd, DWORD state);
// Recorded per top-level window; applies while that window is active.
PLATFORM_API BOOL SHFullScreen(HWND hwnd, DWORD state);
}

// ---- Input panel ---------------------------------------------------------------
#define SHELL_ORDINAL_SIPINFO 4
#define SHELL_ORDINAL_SIPPREFERENCE 21

#define SIPF_OFF 0x00000000u
#define SIPF_ON 0x00000001u
#define SIPF_DOCKED 0x00000002u

#define SPI_SETSIPINFO 224
#define SPI_GETSIPINFO 225

struct SIPINFO {
    DWORD cbSize;
    DWORD fdwFlags;
    RECT rcVisibleDesktop;
    RECT rcSipRect;
    DWORD dwImDataSize;
    void *pvImData;
};

enum SIPSTATE {
    SIP_UP = 0,
    SIP_DOWN = 1,
    SIP_FORCEDOWN = 2,
    SIP_UNCHANGED = 3,
    SIP_INPUTDIALOG = 4,
};

// The hidden child window class that lowers and raises the panel for the
// control that has the focus inside its parent.
constexpr LPCWSTR SIPPREF_CLASS = u"SIPPREF";

typedef BOOL (*PFN_SHSipInfo)(UINT action, UINT param, void *info, UINT ini);
typedef BOOL (*PFN_SHSipPreference)(HWND hwnd, SIPSTATE state);

extern "C" {
// SPI_GETSIPINFO fills a SIPINFO whose cbSize is its size; SPI_SETSIPINFO
// shows or hides the panel by SIPF_ON. FALSE otherwise.
PLATFORM_API BOOL SHSipInfo(UINT action, UINT param, void *info, UINT ini);
PLATFORM_API BOOL SHSipPreference(HWND hwnd, SIPSTATE state);
// The core module's forms of the same.
PLATFORM_API BOOL SipGetInfo(SIPINFO *info);
PLATFORM_API BOOL SipShowIM(DWORD flags);
}

// ---- Shell execute -------------------------------------------------------------
// Opening a file or URL with its program ("coredll.dll", by name). The device
// runs nothing it is handed: the request is written to the launch journal
// with the outcome "shell" and no process is ever started.
#define SEE_MASK_NOCLOSEPROCESS 0x00000040u
#define SEE_MASK_FLAG_NO_UI 0x00000400u

// hInstApp of a request the shell took.
#define SHELLEXECUTE_DONE 33

struct SHELLEXECUTEINFOW {
    DWORD cbSize;
    ULONG fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpFile;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    HINSTANCE hInstApp;
    void *lpIDList;
    LPCWSTR lpClass;
    HKEY hkeyClass;
    DWORD dwHotKey;
    HANDLE hIcon;
    HANDLE hProcess;
};
typedef SHELLEXECUTEINFOW *LPSHELLEXECUTEINFOW;

extern "C" {
// FALSE with ERROR_INVALID_PARAMETER for a null record, a wrong cbSize or
// no file; with ERROR_FILE_NOT_FOUND for a file (anything but a URL,
// "scheme:...") the device does not have. Else hInstApp is
// SHELLEXECUTE_DONE and hProcess null.
PLATFORM_API BOOL ShellExecuteExW(SHELLEXECUTEINFOW *info);
}

// ---- Camera --------------------------------------------------------------------
// The camera dialog (ordinal 392). The device has no camera: a capture copies
// the picture or clip the registry names to where the caller asked, and is
// written to the launch journal with the outcome "camera" and the record's
// fields, numbers in decimal, text as given (null as empty):
//   mode=M; quality=Q; types=T; width=W; height=H; limit=SECONDS;
//   budget=BYTES; folder=INITIALDIR; title=TITLE; file=MADE
// on one line, MADE empty when no file was made (Test_ReadCameraJournal).
//
// HKEY_LOCAL_MACHINE\Platform\Camera (CAMERA_STATE_KEY)
//   "Still" REG_SZ  the device file a still capture gives
//   "Video" REG_SZ  the device file a video capture gives
#define SHELL_ORDINAL_CAMERACAPTURE 392
constexpr LPCWSTR CAMERA_STATE_KEY = u"Platform\\Camera";

enum CAMERACAPTURE_MODE {
    CAMERACAPTURE_MODE_STILL = 0,
    CAMERACAPTURE_MODE_VIDEOONLY = 1,
    CAMERACAPTURE_MODE_VIDEOWITHAUDIO = 2,
};

enum CAMERACAPTURE_STILLQUALITY {
    CAMERACAPTURE_STILLQUALITY_DEFAULT = 0,
    CAMERACAPTURE_STILLQUALITY_LOW = 1,
    CAMERACAPTURE_STILLQUALITY_NORMAL = 2,
    CAMERACAPTURE_STILLQUALITY_HIGH = 3,
};

enum CAMERACAPTURE_VIDEOTYPES {
    CAMERACAPTURE_VIDEOTYPE_STANDARD = 1,
    CAMERACAPTURE_VIDEOTYPE_MESSAGING = 2,
    CAMERACAPTURE_VIDEOTYPE_ALL = 0xFFFF,
};

struct SHCAMERACAPTURE {
    DWORD cbSize;
    HWND hwndOwner;
    WCHAR szFile[MAX_PATH];  // out: the device path of the new file
    LPCWSTR pszInitialDir;
    LPCWSTR pszDefaultFileName;
    LPCWSTR pszTitle;
    CAMERACAPTURE_STILLQUALITY StillQuality;
    CAMERACAPTURE_VIDEOTYPES VideoTypes;
    DWORD nResolutionWidth;
    DWORD nResolutionHeight;
    DWORD nVideoTimeLimit;
    CAMERACAPTURE_MODE Mode;
    DWORD dwSizeBudget;  // the room the caller has left, in bytes; not looked at
};

typedef HRESULT (*PFN_SHCameraCapture)(SHCAMERACAPTURE *capture);

extern "C" {
// The file goes into pszInitialDir (\My Documents without one) under
// pszDefaultFileName, else under the configured file's own name, numbered
// "name(2).ext" onwards when that is taken. S_OK with szFile set; S_FALSE,
// as for a cancelled capture, when the mode's file is not configured or
// not in the device; E_INVALIDARG for a null record, a wrong cbSize or an
// unknown mode; a failed copy's error otherwise.
PLATFORM_API HRESULT SHCameraCapture(SHCAMERACAPTURE *capture);
}

// ---- Rights dialog -------------------------------------------------------------
// The rights of a protected file (ordinal 355): a modal "Dialog" titled
// "Properties", owned by `owner`, lists each right with what is left of it,
// over an OK button.
#define FILEDRM_ORDINAL_SHOWLICENSEINFO 355
constexpr LPCWSTR FILEDRM_RIGHTS_TITLE = u"Properties";

typedef HRESULT (*PFN_FileDrmShowLicenseInfo)(HWND owner, LPCWSTR path);

extern "C" {
// S_OK once the dialog is closed; E_DRM_NOT_DRM, and no dialog, for a file
// that is not protected; the file's error when it cannot be read.
PLATFORM_API HRESULT FileDrmShowLicenseInfo(HWND owner, LPCWSTR path);
}


// ---- Menu extensions -----------------------------------------------------------
// A host application's menus take items from the classes registered under
// HKLM "\Software\Microsoft\Shell\Extensions\ContextMenus\<host>\<menu>"
// (one subkey per braced class id). The host gives each extension its
// site, which serves the selection as "ItemRefArray" data.

constexpr IID IID_IContextMenu = {0x000214E4, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

#define CMF_NORMAL 0x00000000u
#define GCS_VERBW 0x00000004u

// lpVerb is wide text, or a command offset from the extension's first id
// when its value is below 0x10000.
struct CMINVOKECOMMANDINFO {
    DWORD cbSize;
    DWORD fMask;
    HWND hwnd;
    LPCWSTR lpVerb;
    LPCWSTR lpParameters;
    LPCWSTR lpDirectory;
    int nShow;
    DWORD dwHotKey;
    HANDLE hIcon;
};
typedef CMINVOKECOMMANDINFO *LPCMINVOKECOMMANDINFO;

inline bool IS_INTRESOURCE_VERB(LPCWSTR verb)
{
    return (reinterpret_cast<ULONG_PTR>(verb) >> 16) == 0;
}

class IContextMenu : public IUnknown {
public:
    // A success code whose low 16 bits are the number of items inserted.
    virtual HRESULT QueryContextMenu(HMENU menu, UINT index, UINT firstId, UINT lastId, UINT flags) = 0;
    virtual HRESULT InvokeCommand(LPCMINVOKECOMMANDINFO info) = 0;
    virtual HRESULT GetCommandString(UINT_PTR id, UINT type, UINT *reserved, LPWSTR name, UINT chars) = 0;
};

// The selection a host hands its extensions: a count, then that many
// references, in one global memory block whose size readers check the count
// against. A message-store item's ref points at its SBinary entry id.
constexpr LPCWSTR CFSTR_ITEMREFARRAY = u"ItemRefArray";
struct ITEMREF {
    const GUID *type;
    const void *ref;
};
struct ITEMREFARRAY {
    DWORD count;
    ITEMREF refs[1];
};
constexpr size_t ITEMREFARRAY_HEADER = offsetof(ITEMREFARRAY, refs);
static_assert(ITEMREFARRAY_HEADER == 8);

constexpr GUID ITEMREF_TYPE_FOLDER = {0x1477399E, 0xB31D, 0x4D3D, {0xAF, 0xFA, 0x07, 0x0E, 0x71, 0xCA, 0x87, 0x19}};
constexpr GUID ITEMREF_TYPE_MESSAGE = {0x412F24E9, 0x87E6, 0x4BD5, {0x98, 0x20, 0x23, 0xE9, 0x23, 0x0D, 0x6E, 0x8D}};
// The Inbox conversation's own object; its ref is the IConversationObject
// pointer itself, which the host keeps alive while its menu is up.
constexpr GUID ITEMREF_TYPE_CONVERSATION = {0xD241E414, 0x74D9, 0x45E3, {0xA4, 0xE5, 0x65, 0x7F, 0x30, 0x8C, 0x42, 0xAE}};

// What a conversation menu's extension may call on the host's object: the
// fifth slot of its table takes one 32-bit value whose meaning is the
// host's. The fourth slot is the host's own and not for extensions.
class IConversationObject : public IUnknown {
public:
    virtual HRESULT HostPrivate(DWORD value) = 0;
    virtual HRESULT Notify(DWORD value) = 0;
};
// An item of the contacts, calendar or tasks store; its ref is the item's
// oid itself, not a pointer.
constexpr GUID ITEMREF_TYPE_PIMITEM = {0x8926AB95, 0x4A80, 0x4788, {0xA4, 0x35, 0x28, 0x6E, 0xA3, 0xC5, 0xC2, 0xA9}};

// The key a host's menu extensions are listed under.
constexpr LPCWSTR SHELL_CONTEXTMENUS_KEY = u"\\Software\\Microsoft\\Shell\\Extensions\\ContextMenus";
