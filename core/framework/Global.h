// QVR_Global: the one object per process that holds what the core library's
// parts share: the resource module, the handles of the libraries loaded at run
// time, the transport's store session and window object, the critical
// sections, the current form window and the count of open modal dialogs.
// Every library that links the core in has its own; the forms library reaches
// Corvane's through the exported static members.
#pragma once

#include <atomic>

#include "core/text/CString.h"
#include "platform/holders.h"

class CResModule;
class CBaseWnd;
class CContactFinder;
class CEventHub;
class QVR_AudioEngine;
class QVR_VideoEngine;
class QVR_BlackList;
class IMsgStore;
struct URL_COMPONENTSW;

typedef BOOL (*PFN_INTERNET_CRACK_URL)(LPCWSTR url, DWORD length, DWORD flags, URL_COMPONENTSW *parts);
typedef BOOL (*PFN_INTERNET_CANONICALIZE_URL)(LPCWSTR url, LPWSTR buffer, LPDWORD length, DWORD flags);

// The process-wide DRM consume request. The value word may carry an owner
// window, so it is pointer-sized.
struct DRM_CONSUME {
    DWORD flag;
    DWORD count;
    ULONG_PTR value;
    DWORD mode;
};

// Positions in QVR_Global::m_pfnGesture: eight of "coredll.dll", then four of
// "physicsengine.dll".
enum GESTURE_ENTRY {
    GESTURE_GET_INFO,
    GESTURE_CLOSE_INFO_HANDLE,
    GESTURE_GET_EXTRA_ARGUMENTS,
    GESTURE_SET_WINDOW_AUTO,
    GESTURE_GET_ANIMATE_MESSAGE_INFO,
    GESTURE_GET_WINDOW_AUTO,
    GESTURE_ENABLE,
    GESTURE_DISABLE,
    GESTURE_CREATE_PHYSICS_ENGINE,
    GESTURE_DESTROY_PHYSICS_ENGINE,
    GESTURE_SET_PHYSICS_ENGINE_USER_TIME,
    GESTURE_QUERY_PHYSICS_ENGINE,
    GESTURE_ENTRY_COUNT
};

class QVR_Global {
public:
    // The singleton, made on first use; null when it cannot be allocated.
    CORE_EXPORT static QVR_Global *GetGlobal();
    // The singleton when it exists, without making it.
    CORE_EXPORT static QVR_Global *PeekGlobal();
    // Destroys the singleton; the next GetGlobal makes a new one.
    CORE_EXPORT static void DestroyGlobal();

    // "Engine.dll", loaded on first call and kept until UnloadEngineModule.
    CORE_EXPORT static HINSTANCE GetEngineDll();
    CORE_EXPORT static BOOL UnloadEngineModule();
    // The shared audio, notification-audio and video engine instances, made
    // and initialised on first use by the engine binding of the media
    // library (core/EngineInstances.h); null when that fails.
    CORE_EXPORT static QVR_AudioEngine *InitAudioInstance();
    CORE_EXPORT static QVR_AudioEngine *InitAudioNotifyInstance();
    CORE_EXPORT static QVR_VideoEngine *InitVideoInstance();
    // Release and delete the instance; "Engine.dll" is freed with the last
    // of the three. Always 1.
    CORE_EXPORT static BOOL UninitAudioInstance();
    CORE_EXPORT static BOOL UninitAudioNotifyInstance();
    CORE_EXPORT static BOOL UninitVideoInstance();
    // 1 when "Wininet.Dll" is (or gets) loaded, with its URL entry points
    // bound as far as it has them; 0 when it cannot be loaded.
    CORE_EXPORT static BOOL LoadWinINet();
    CORE_EXPORT static BOOL UnloadWinINet();
    // The CDMA support library while CDMA time stamps are enabled; a failed
    // load is tried again on the next call.
    CORE_EXPORT static HINSTANCE GetCdmaDll();
    // The black list on the path of folder setting 8, built and loaded on
    // first call (kept, empty, when the load fails); null only when it
    // cannot be allocated.
    CORE_EXPORT static QVR_BlackList *GetBlackList();
    // The clipboard format "ItemRefArray", registered on first call.
    CORE_EXPORT static UINT GetItemEntryCF();
    // Binds all twelve gesture entry points or none.
    CORE_EXPORT static BOOL LoadGestureInterface();
    CORE_EXPORT static BOOL UnLoadGestureInterface();

    QVR_Global(const QVR_Global &) = delete;
    QVR_Global &operator=(const QVR_Global &) = delete;

    CResModule *m_pResModule;
    // The transport's main frame; the core deletes it through the window's
    // virtual destructor, so it needs nothing of the transport.
    CBaseWnd *m_pMainFrame;
    CContactFinder *m_pContactHelper;
    LONG m_nFormFactoryUsers;
    CriticalSection m_csTransport;
    // Initialised and deleted with the others; nothing of the core enters it.
    CriticalSection m_csSpare;
    CriticalSection m_csContacts;
    // Owned by the store session; never released through this pointer.
    IMsgStore *m_pMsgStore;
    CEventHub *m_pEventHub;
    HINSTANCE m_hInstance;
    HMODULE m_hWinInet;
    HMODULE m_hFormsLib;
    HMODULE m_hCodecLib;
    CString m_strFormsText;
    CString m_strPickerFilter;
    CString m_strHelp;
    CString m_strSuffix[2];
    // Rewritten by the media-type checks of any thread while others read them.
    std::atomic<BOOL> m_bMediaFlag1;
    std::atomic<BOOL> m_bMediaFlag2;
    DRM_CONSUME m_DrmConsume;
    PFN_INTERNET_CRACK_URL m_pfnCrackUrl;
    PFN_INTERNET_CANONICALIZE_URL m_pfnCanonicalizeUrl;
    FARPROC m_pfnLoadDib;
    FARPROC m_pfnGetImageInfo;
    QVR_AudioEngine *m_pAudioEngine;
    QVR_AudioEngine *m_pAudioNotifyEngine;
    QVR_VideoEngine *m_pVideoEngine;
    HWND m_hFormWnd;
    LONG m_nModalDialogs;
    UINT m_cfItemRefArray;
    FARPROC m_pfnGesture[GESTURE_ENTRY_COUNT];
    BOOL m_bGestures;
    HMODULE m_hCdmaHelper;
    HMODULE m_hEngineLib;
    QVR_BlackList *m_pBlackList;
    HMODULE m_hGestureLib;
    HMODULE m_hPhysicsLib;
    // Whether videos, and pictures with sounds, may go into the message
    // being composed; the compose form sets them, the pickers read them.
    BOOL m_bAllowVideo;
    BOOL m_bAllowPicture;

private:
    QVR_Global();
    ~QVR_Global();
};
