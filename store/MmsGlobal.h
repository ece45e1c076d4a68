// CMMSGlobal: the core library's object of one process. It starts the library
// in the transport host and for the forms of the messaging host, makes the
// system's own folders of the message store, keeps the contacts, calendar and
// tasks collections and the AMR encoder module, shows message boxes under the
// application's name, and tears all of it down in a fixed order. The forms
// library calls its members by name.
#pragma once

#include <memory>

#include "core/pim/Poom.h"
#include "core/text/CString.h"
#include "platform/mapi.h"

class CORE_EXPORT CMMSGlobal {
public:
    CMMSGlobal();
    // Runs UnInitGlobal.
    ~CMMSGlobal();
    CMMSGlobal(const CMMSGlobal &) = delete;
    CMMSGlobal &operator=(const CMMSGlobal &) = delete;

    // Start-up in the transport host: the module handle, the resource module
    // (the module's own strings when it carries a string-file name, else the
    // MUI file; icons from the resource library), the object picker's
    // filter, the event hub and the contact-name suffixes. On failure
    // everything is torn down (UnInitGlobal) and the result is 0.
    BOOL InitTransportGlobal(HINSTANCE module);
    // Start-up for the forms: the screen's DPI, the gestures, the content and
    // sound folders, the help topic, the quick-text file setting, the picture
    // loaders, the media filters and the contact finder. On failure
    // everything is torn down and the result is 0.
    BOOL InitFormGlobal();
    // Makes (or reopens) the new-message box and the report box that setting
    // CreateMessageFolder asks for, recording their entry ids on the store,
    // and deletes a recorded one it does not ask for. Always 1.
    BOOL InitMsgFolder();
    // Releases, each when present: the main frame, the three collections,
    // the resource module, the contact finder, the event hub, the AMR
    // encoder, the engine instances, the SVG player, the engine and gesture
    // modules; then forgets the store (its session owns it) and destroys the
    // process's QVR_Global. A second call finds nothing left to release.
    void UnInitGlobal();

    // The collection, made and initialised on first call; null when that
    // fails, and tried again on the next call.
    QVR_Poom *GetContactPoom();
    QVR_Poom *GetAppointmentPoom();
    QVR_Poom *GetTaskPoom();
    // "amr.enc", loaded on first call and kept; null when it cannot be
    // loaded, and tried again on the next call.
    HINSTANCE GetAmrEncodeDll();

    // The platform's message box with the UI string textId, or the text,
    // captioned with the application's name and one blank; the platform's
    // answer.
    int MessageBoxW(HWND owner, UINT textId, UINT flags);
    int MessageBoxW(HWND owner, LPCWSTR text, UINT flags);

    CString m_strMediaFilters;
    std::unique_ptr<QVR_Poom> m_pContactPoom;
    std::unique_ptr<QVR_Poom> m_pAppointmentPoom;
    std::unique_ptr<QVR_Poom> m_pTaskPoom;
    HMODULE m_hAmrEncoder;

    // Words only the forms library uses, between a compose call and the
    // close of the form it made. A refused request still gets its form, which
    // must close at once and report as refused: m_pRefusedForm tells that
    // form apart from any other.
    BOOL m_bRefuseForm = FALSE;
    IMessageFormEx *m_pRefusedForm = nullptr;
    BOOL m_bTemplatePending = FALSE;
    BOOL m_bTemplateChange = FALSE;

private:
    BOOL StartForms();
    QVR_Poom *GetPoom(std::unique_ptr<QVR_Poom> *field, poom_type type);
};
