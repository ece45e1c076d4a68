/*
 * Forwards calls to functions of Tarvik.dll through pointers looked up at run time, so the program
 * does not need the DLL in order to start. Each wrapper asks Entries() for the table, takes its
 * one pointer and calls it, or gives a failure value when that pointer is null. The table is the
 * shared state: the first wrapper called, from whichever thread, fills it, and later calls read it
 * unchanged. Sessions and strings travel as untyped handles that come from the DLL and are handed
 * back to it.
 */
#include "core/Mm1Library.h"

#include <mutex>

#include "platform/windows.h"

namespace {

// The library's entry points, bound once. The module stays loaded for the
// life of the library that holds this binding.
struct Mm1Entries {
    // Null marks an entry point that is not bound; the wrappers test for it, so one missing export
    // disables its own wrapper and leaves the others working.
    PFN_TARVIK_SESSION_OPEN openSession = nullptr;
    PFN_TARVIK_SESSION_CLOSE closeSession = nullptr;
    PFN_TARVIK_SET_NETWORK setNetwork = nullptr;
    PFN_TARVIK_GET_STATUS_TEXT statusText = nullptr;
    PFN_TARVIK_CONTENT_TYPE_PART contentTypePart = nullptr;
    PFN_TARVIK_PROFILE_COUNT profileCount = nullptr;
    PFN_TARVIK_PROFILE_LOAD loadProfile = nullptr;
    PFN_TARVIK_PROFILE_SAVE saveProfile = nullptr;
    PFN_TARVIK_PROFILE_DELETE deleteProfile = nullptr;
    PFN_TARVIK_PROFILE_CURRENT_ID currentProfileId = nullptr;
    PFN_TARVIK_CONFIG_GET_DEFAULT defaultConfig = nullptr;
    PFN_TARVIK_STRING_NEW newString = nullptr;
    PFN_TARVIK_STRING_FREE freeString = nullptr;
    PFN_TARVIK_STRING_CHARSET stringCharset = nullptr;
    PFN_TARVIK_STRING_BYTES stringBytes = nullptr;
    PFN_TARVIK_STRING_LENGTH stringLength = nullptr;
    PFN_TARVIK_STRING_INSERT stringInsert = nullptr;
};

// Looks up an export by ordinal. The lookup takes an ordinal as a pointer whose low word holds the
// number and whose other bits are zero, hence the widening through ULONG_PTR before the cast.
template <typename Fn>
void Bind(HMODULE module, WORD ordinal, Fn *out)
{
    *out = ProcAs<Fn>(GetProcAddressW(module, reinterpret_cast<LPCWSTR>(static_cast<ULONG_PTR>(ordinal))));
}

template <typename Fn>
void Bind(HMODULE module, LPCWSTR name, Fn *out)
{
    *out = ProcAs<Fn>(GetProcAddressW(module, name));
}

const Mm1Entries &Entries()
{
    static Mm1Entries entries;
    static std::once_flag once;
    // Threads that arrive during the first call wait here until the table is filled. The attempt
    // is also final: if the DLL cannot be loaded the lambda returns normally, and no later call
    // tries again.
    std::call_once(once, [] {
        HMODULE module = LoadLibraryW(u"Tarvik.dll");
        if (!module)
            return;
        Bind(module, TARVIK_SESSION_OPEN, &entries.openSession);
        Bind(module, TARVIK_SESSION_CLOSE, &entries.closeSession);
        Bind(module, u"Tarvik_SetCurrentSRNetwork", &entries.setNetwork);
        Bind(module, u"Tarvik_get_status_text", &entries.statusText);
        Bind(module, TARVIK_CONTENT_TYPE_PART, &entries.contentTypePart);
        Bind(module, TARVIK_PROFILE_COUNT, &entries.profileCount);
        Bind(module, TARVIK_PROFILE_LOAD, &entries.loadProfile);
        Bind(module, TARVIK_PROFILE_SAVE, &entries.saveProfile);
        Bind(module, TARVIK_PROFILE_DELETE, &entries.deleteProfile);
        Bind(module, TARVIK_PROFILE_CURRENT_ID, &entries.currentProfileId);
        Bind(module, u"mm1_config_get_default", &entries.defaultConfig);
        Bind(module, TARVIK_STRING_NEW, &entries.newString);
        Bind(module, TARVIK_STRING_FREE, &entries.freeString);
        Bind(module, TARVIK_STRING_CHARSET, &entries.stringCharset);
        Bind(module, TARVIK_STRING_BYTES, &entries.stringBytes);
        Bind(module, TARVIK_STRING_LENGTH, &entries.stringLength);
        Bind(module, TARVIK_STRING_INSERT, &entries.stringInsert);
    });
    return entries;
}

}  // namespace

void *Mm1_OpenSession()
{
    auto fn = Entries().openSession;
    return fn ? fn() : nullptr;
}

void Mm1_CloseSession(void *session)
{
    if (auto fn = Entries().closeSession; fn && session)
        fn(session);
}

int Mm1_SetNetwork(void *session, int network)
{
    auto fn = Entries().setNetwork;
    return fn ? fn(session, network) : 0;
}

void *Mm1_GetStatusText(void *session)
{
    auto fn = Entries().statusText;
    return fn ? fn(session) : nullptr;
}

int Mm1_ContentTypePart(const char *contentType, char *out, int outCapacity, const char *parameterName)
{
    auto fn = Entries().contentTypePart;
    if (fn)
        return fn(contentType, out, outCapacity, parameterName);
    // Without the entry point the caller's buffer still becomes an empty string, so code that
    // reads it without checking the result finds terminated text.
    if (out && outCapacity > 0)
        out[0] = 0;
    return 0;
}

// 0 stands both for no profiles and for no library, so a loop over the indices simply does not
// run.
int Mm1_ProfileCount()
{
    auto fn = Entries().profileCount;
    return fn ? fn() : 0;
}

int Mm1_LoadProfile(int index, MM1_CONFIG *cfg)
{
    auto fn = Entries().loadProfile;
    return fn ? fn(index, cfg) : 0;
}

int Mm1_SaveProfile(MM1_CONFIG *cfg, int makeCurrent)
{
    auto fn = Entries().saveProfile;
    return fn ? fn(cfg, makeCurrent) : 0;
}

int Mm1_DeleteProfile(const MM1_CONFIG *cfg)
{
    auto fn = Entries().deleteProfile;
    return fn ? fn(cfg) : 0;
}

int Mm1_GetCurrentProfileId(int network, WCHAR *out, int capacity)
{
    auto fn = Entries().currentProfileId;
    if (fn)
        return fn(network, out, capacity);
    if (out && capacity > 0)
        out[0] = 0;
    return 0;
}

int Mm1_GetDefaultConfig(int network, MM1_CONFIG *cfg)
{
    auto fn = Entries().defaultConfig;
    return fn ? fn(network, cfg) : 0;
}

void *Mm1_NewString(const uint8_t *bytes, int count, int mibenum)
{
    auto fn = Entries().newString;
    return fn ? fn(bytes, count, mibenum) : nullptr;
}

// Null is ignored, so the result of a failed Mm1_NewString can be passed here unchecked.
void Mm1_FreeString(void *s)
{
    if (auto fn = Entries().freeString; fn && s)
        fn(s);
}

int Mm1_StringCharset(void *s)
{
    auto fn = Entries().stringCharset;
    return fn && s ? fn(s) : 0;
}

const uint8_t *Mm1_StringBytes(void *s)
{
    auto fn = Entries().stringBytes;
    return fn && s ? fn(s) : nullptr;
}

int Mm1_StringLength(void *s)
{
    auto fn = Entries().stringLength;
    return fn && s ? fn(s) : 0;
}

int Mm1_StringInsert(void *s, const uint8_t *bytes, int count, int atFront)
{
    auto fn = Entries().stringInsert;
    return fn && s ? fn(s, bytes, count, atFront) : 0;
}
