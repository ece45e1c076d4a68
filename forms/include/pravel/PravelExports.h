// The forms library's contract with Corvane. Corvane does not link the forms
// library: its form proxy loads "Pravel.dll" on first use of a form, looks
// the entry points below up by name and frees the library again when no form
// needs it. The forms library in turn reaches Corvane's core objects through
// Corvane's exports (GetMMSGlobal, QVR_Global).
#pragma once

#include "platform/mapi.h"
#include "platform/windows.h"

constexpr LPCWSTR PRAVEL_MODULE_NAME = u"Pravel.dll";

constexpr LPCWSTR PRAVEL_INIT_NAME = u"Pravel_Init";
constexpr LPCWSTR PRAVEL_UNINIT_NAME = u"Pravel_Uninit";
constexpr LPCWSTR PRAVEL_CREATE_COMPOSE_FORM_NAME = u"Pravel_CreateComposeForm";
constexpr LPCWSTR PRAVEL_CREATE_READ_FORM_NAME = u"Pravel_CreateReadForm";

// The compose form's top-level window.
constexpr LPCWSTR PRAVEL_COMPOSE_WND_CLASS = u"Ppc_WndCls_ComposerFrame";
constexpr LPCWSTR PRAVEL_COMPOSE_WND_TITLE = u"ComposerFrame";

// Posted to the compose window (wParam 0, lParam 0) when its host frame is
// sized: the first one brings the compose window, or the picker or dialog it
// has open, to the front. Later ones do nothing. The window answers 0.
#define WM_MMS_ACTIVATE_FORM 1980

#define PRAVEL_EXPORT __attribute__((visibility("default")))

extern "C" {
// Starts the forms on the core object Corvane made for the process. Nonzero
// when that object exists; Corvane frees the library again on 0.
typedef BOOL (*PFN_PRAVEL_INIT)();
// Releases the forms library's own objects and the media engines, just
// before Corvane frees the library (on Corvane's unload thread).
typedef void (*PFN_PRAVEL_UNINIT)();
// The host's seven values of the provider's create-compose call, unchanged
// and in order, then the out pointer for the form and the message class.
typedef HRESULT (*PFN_PRAVEL_CREATE_COMPOSE_FORM)(IMessageFormHostEx *host, LPMESSAGE message, FORMTYPE type,
                                                  LPMESSAGE baseMessage, MESSAGEFIELDS *fields, HWND hostWindow,
                                                  HWND *body, IMessageFormEx **form, LPCWSTR msgClass);
// The host's four values of the provider's create-read call, then the out
// pointer for the form (nulled first) and the message class. E_INVALIDARG
// for a null message or out pointer.
typedef HRESULT (*PFN_PRAVEL_CREATE_READ_FORM)(IMessageFormHostEx *host, LPMESSAGE message, HWND hostWindow,
                                               HWND *body, IMessageFormEx **form, LPCWSTR msgClass);
}

// The entry points as the forms library defines them; Corvane only looks
// them up.
extern "C" {
PRAVEL_EXPORT BOOL Pravel_Init();
PRAVEL_EXPORT void Pravel_Uninit();
PRAVEL_EXPORT HRESULT Pravel_CreateComposeForm(IMessageFormHostEx *host, LPMESSAGE message, FORMTYPE type,
                                               LPMESSAGE baseMessage, MESSAGEFIELDS *fields, HWND hostWindow,
                                               HWND *body, IMessageFormEx **form, LPCWSTR msgClass);
PRAVEL_EXPORT HRESULT Pravel_CreateReadForm(IMessageFormHostEx *host, LPMESSAGE message, HWND hostWindow, HWND *body,
                                            IMessageFormEx **form, LPCWSTR msgClass);
}
