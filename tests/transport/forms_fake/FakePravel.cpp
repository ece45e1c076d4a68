// The fake forms library's entry points, on the contract Corvane loads it by.
// Switches in the environment make it fail on demand (PravelJournal.h).
#include <chrono>
#include <cstdlib>
#include <thread>

#include "FakeForms.h"
#include "FakeJournal.h"
#include "PravelJournal.h"
#include "core/framework/Global.h"
#include "core/framework/ResModule.h"
#include "pravel/PravelExports.h"
#include "store/MmsGlobal.h"
#include "transport/service/TransportStartup.h"

// Callers cast the looked-up addresses to these pointer types, so a changed signature has to fail
// here at compile time; through the cast it would go unnoticed.
static_assert(std::is_same_v<decltype(&Pravel_Init), PFN_PRAVEL_INIT>);
static_assert(std::is_same_v<decltype(&Pravel_Uninit), PFN_PRAVEL_UNINIT>);
static_assert(std::is_same_v<decltype(&Pravel_CreateComposeForm), PFN_PRAVEL_CREATE_COMPOSE_FORM>);
#ifndef PRAVEL_FAKE_WITHOUT_READ_FORM
static_assert(std::is_same_v<decltype(&Pravel_CreateReadForm), PFN_PRAVEL_CREATE_READ_FORM>);
#endif

namespace {

constexpr WCHAR kUiKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
constexpr WCHAR kReplyMarker[] = u"Velmora_IPC_Name";
constexpr UINT kSuffixStrings[] = {40876, 40877};
constexpr int kSuffixChars = 64;

// Base 0 takes decimal, 0x hexadecimal and leading-zero octal. An unset variable and text without
// a number both give 0, which leaves the switch off.
long long EnvNumber(const char *name)
{
    const char *value = std::getenv(name);
    return value ? std::strtoll(value, nullptr, 0) : 0;
}

// The result the creates are told to fail with; S_OK when they are not.
HRESULT CreateFailure()
{
    // The cast wraps a failure code written unsigned: 0x80004005 reads as 2147500037 and becomes
    // -2147467259, E_FAIL.
    return static_cast<HRESULT>(EnvNumber(PRAVEL_FAKE_CREATE_RESULT_ENV));
}

// Reads and deletes the reply marker; whether it was there.
BOOL TakeReplyMarker()
{
    RegKeyHandle key;
    if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, kUiKey, 0, 0, key.Out()) != ERROR_SUCCESS)
        return FALSE;
    DWORD value = 0;
    DWORD size = sizeof value;
    // The marker counts as there only when its data fits the four bytes; a longer value gives an
    // error and is left in place.
    const BOOL there = RegQueryValueExW(key.Get(), kReplyMarker, nullptr, nullptr,
                                        reinterpret_cast<BYTE *>(&value), &size) == ERROR_SUCCESS;
    if (there)
        RegDeleteValueW(key.Get(), kReplyMarker);
    return there;
}

void LoadSuffixes(QVR_Global *global)
{
    if (!global->m_pResModule)
        return;
    for (int i = 0; i < 2; ++i) {
        // Zeroed each round, so a string missing from the module gives an empty suffix; at most 63
        // characters fit beside the terminator.
        WCHAR text[kSuffixChars] = {};
        LoadStringW(global->m_pResModule->stringModule, kSuffixStrings[i], text, kSuffixChars);
        global->m_strSuffix[i] = text;
    }
}

// Made, with its window, and handed out; the form is released again when
// its window cannot be made.
HRESULT HandOut(CFakeForm *form, HWND *body, IMessageFormEx **out)
{
    if (!form)
        return E_OUTOFMEMORY;
    if (!form->CreateFormWindow()) {
        // Drops the only reference, which deletes the form and journals Form.Release ahead of the
        // create call's own line.
        form->Release();
        return E_FAIL;
    }
    if (body)
        *body = form->Window();
    *out = form;
    return S_OK;
}

}  // namespace

extern "C" PRAVEL_EXPORT BOOL DllMain(HINSTANCE module, DWORD reason, LPVOID)
{
    // Kept before a form can be made, since the window classes are registered under this handle.
    if (reason == DLL_PROCESS_ATTACH)
        g_hFakeInstance = module;
    else if (reason == DLL_PROCESS_DETACH)
        CFakeForm::UnregisterClasses(module);
    return TRUE;
}

extern "C" PRAVEL_EXPORT BOOL Pravel_Init()
{
    CMMSGlobal *core = GetMMSGlobal();
    const BOOL started = core && !EnvNumber(PRAVEL_FAKE_INIT_FAILS_ENV);
    // A failed start skips both the suffixes and InitFormGlobal, so it leaves Corvane's global
    // object as it was.
    if (started) {
        LoadSuffixes(QVR_Global::GetGlobal());
        core->InitFormGlobal();
    }
    CJournalLine("Pravel_Init").Number("result", started);
    return started;
}

extern "C" PRAVEL_EXPORT void Pravel_Uninit()
{
    // The temporary dies at the semicolon, so this line is in the journal before the teardown
    // begins, and the closing one only after the delay.
    CJournalLine("Pravel_Uninit");
    QVR_Global::UninitAudioInstance();
    QVR_Global::UninitAudioNotifyInstance();
    QVR_Global::UninitVideoInstance();
    QVR_Global::UnloadEngineModule();
    std::this_thread::sleep_for(std::chrono::milliseconds(EnvNumber(PRAVEL_FAKE_UNINIT_MS_ENV)));
    CJournalLine("Pravel_Uninit.end");
}

extern "C" PRAVEL_EXPORT HRESULT Pravel_CreateComposeForm(IMessageFormHostEx *host, LPMESSAGE message, FORMTYPE type,
                                                          LPMESSAGE baseMessage, MESSAGEFIELDS *fields,
                                                          HWND hostWindow, HWND *body, IMessageFormEx **form,
                                                          LPCWSTR msgClass)
{
    // Taken before the arguments are checked, so a refused request uses the marker up as well and
    // the next one does not find it.
    const BOOL marker = TakeReplyMarker();
    // Of the arguments only the out pointer is checked; a null message passes, unlike in
    // Pravel_CreateReadForm.
    HRESULT result = form ? CreateFailure() : E_INVALIDARG;
    if (form)
        *form = nullptr;
    if (result == S_OK)
        result = HandOut(new (std::nothrow) CFakeComposeForm(host, message, fields, hostWindow), body, form);
    CJournalLine line("Pravel_CreateComposeForm");
    line.Pointer("host", host).Pointer("message", message).Number("type", type).Pointer("base", baseMessage);
    line.Pointer("fields", fields);
    if (fields) {
        line.Text("to", fields->pszTo).Text("cc", fields->pszCc).Text("bcc", fields->pszBcc);
        line.Text("subject", fields->pszSubject).Text("bodytext", fields->pszBody).Number("flags", fields->dwFlags);
    }
    // For body and form the journal gets the addresses of the caller's out variables, not the new
    // window or form.
    line.Pointer("hostwnd", hostWindow).Pointer("body", body).Pointer("form", form).Text("class", msgClass);
    line.Number("marker", marker).Number("result", result);
    line.EntryId("messageid", message).EntryId("baseid", baseMessage);
    return result;
}

#ifndef PRAVEL_FAKE_WITHOUT_READ_FORM
extern "C" PRAVEL_EXPORT HRESULT Pravel_CreateReadForm(IMessageFormHostEx *host, LPMESSAGE message, HWND hostWindow,
                                                       HWND *body, IMessageFormEx **form, LPCWSTR msgClass)
{
    // Cleared before the checks, so a refused or failing call leaves no stale form pointer; body
    // is written only on success.
    if (form)
        *form = nullptr;
    HRESULT result = (message && form) ? CreateFailure() : E_INVALIDARG;
    if (result == S_OK)
        result = HandOut(new (std::nothrow) CFakeReadForm(host, message, hostWindow), body, form);
    CJournalLine("Pravel_CreateReadForm")
        .Pointer("host", host)
        .Pointer("message", message)
        .Pointer("hostwnd", hostWindow)
        .Pointer("body", body)
        .Pointer("form", form)
        .Text("class", msgClass)
        .Number("result", result);
    return result;
}
#endif
