/*
 * Supplies strings, menus and icons from two lazily loaded modules, and formats dates and times
 * for display. A CResModule is first given its sources, either file names through SetFiles or a
 * caller's module through Attach; the getters then load what is absent, and Unload returns the
 * object to its empty state. Res_BindModuleStrings picks between the two ways by testing the
 * module's own strings. The free functions at the end reach the process-wide instance through
 * QVR_Global and yield null or empty text without one.
 */
#include "core/framework/ResModule.h"

#include <algorithm>

#include "core/files/FileUtils.h"
#include "core/framework/Global.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "resources/tessaly_res.h"

namespace {

constexpr UINT kAppNameString = 40269;
constexpr UINT kVoiceMailCaptionString = 40253;
constexpr int kTimeBufferChars = 20;
constexpr int kFormatBufferChars = 260;

HMODULE LoadDataFile(LPCWSTR path)
{
    return LoadLibraryExW(path, nullptr, LOAD_LIBRARY_AS_DATAFILE);
}

// Runs a formatter into the string's own buffer, again with the reported
// length when that exceeds the first buffer.
template <typename Formatter>
int FormatInto(CString *out, Formatter format)
{
    int length = format(out->GetBuffer(kFormatBufferChars));
    if (length > kFormatBufferChars)
        length = format(out->GetBuffer(length + 1));
    out->ReleaseBuffer(length);
    return length;
}

}  // namespace

CResModule::CResModule()
    : stringModule(nullptr), resourceModule(nullptr), extraModules(10), ownsStringModule(FALSE)
{
}

CResModule::~CResModule()
{
    Unload();
}

BOOL CResModule::SetFiles(LPCWSTR stringFileName, LPCWSTR resourceLibraryName)
{
    // Only the names are recorded here. A library that is already loaded stays in use until
    // Unload, so new names take effect for modules not yet loaded.
    stringFile = stringFileName ? stringFileName : u"";
    resourceLibrary = resourceLibraryName ? resourceLibraryName : u"";
    return TRUE;
}

BOOL CResModule::Attach(HMODULE module, LPCWSTR resourceLibraryName)
{
    // Unload has to come first: it frees what was held under the old ownership flag and empties
    // both names, so the assignments below would be lost if it ran after them.
    Unload();
    stringModule = module;
    ownsStringModule = FALSE;
    resourceLibrary = resourceLibraryName ? resourceLibraryName : u"";
    return TRUE;
}

HMODULE CResModule::GetStringModule()
{
    // A failed load leaves the pointer null, so the next call tries again. Ownership is set only
    // for a module loaded here; an attached one is returned as it is.
    if (!stringModule && !stringFile.IsEmpty()) {
        stringModule = LoadDataFile(stringFile);
        ownsStringModule = stringModule != nullptr;
    }
    return stringModule;
}

int CResModule::LoadString(CString *out, UINT id)
{
    // The application name is swapped for the voice-mail caption while the voicemail setting is
    // nonzero; other ids pass through unchanged.
    if (id == kAppNameString && Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED) != 0)
        id = kVoiceMailCaptionString;
    return out->LoadString(GetStringModule(), id);
}

HMENU CResModule::LoadMenu(UINT id)
{
    return LoadMenuW(GetStringModule(), MAKEINTRESOURCEW(id));
}

HICON CResModule::LoadIcon(UINT id)
{
    if (!resourceModule)
        resourceModule = Res_LoadResolutionLibrary(resourceLibrary);
    return LoadIconW(resourceModule, MAKEINTRESOURCEW(id));
}

void CResModule::FreeExtraModules()
{
    // Each record is taken off the list before it is freed, so the list never holds a pointer to a
    // deleted record.
    while (extraModules.m_nCount > 0) {
        auto *extra = static_cast<RES_EXTRA_MODULE *>(extraModules.RemoveHead());
        if (!extra)
            continue;
        if (extra->module)
            FreeLibrary(extra->module);
        delete extra;
    }
}

BOOL CResModule::Unload()
{
    FreeExtraModules();
    if (resourceModule)
        FreeLibrary(resourceModule);
    resourceModule = nullptr;
    // A module given through Attach belongs to the caller and is only forgotten. Clearing the
    // pointers and the flag lets the destructor run after an explicit Unload without freeing
    // twice.
    if (stringModule && ownsStringModule)
        FreeLibrary(stringModule);
    stringModule = nullptr;
    stringFile.Empty();
    resourceLibrary.Empty();
    ownsStringModule = FALSE;
    return TRUE;
}

int CResModule::FormatDate(CString *out, int year, int month, int day)
{
    return FormatInto(out, [&](LPWSTR buffer) { return Time_FormatDate(buffer, year, month, day); });
}

int CResModule::FormatTime(CString *out, int hour, int minute, int second)
{
    return FormatInto(out, [&](LPWSTR buffer) { return Time_FormatTime(buffer, hour, minute, second); });
}

int Time_FormatDate(LPWSTR buffer, int year, int month, int day)
{
    if (!buffer)
        return 0;
    SYSTEMTIME date{};
    date.wYear = WORD(year);
    date.wMonth = WORD(month);
    date.wDay = WORD(day);
    // The platform rejects an impossible date by returning 0, which also leads to the fallback.
    // There, 7 March 2008 becomes "3/7/08".
    if (GetDateFormatW(LOCALE_USER_DEFAULT, DATE_SHORTDATE, &date, nullptr, buffer, kTimeBufferChars) == 0)
        _snwprintf(buffer, kTimeBufferChars, u"%d/%d/%02d", month, day, year % 100);
    // _snwprintf leaves out the terminator when the text fills the buffer, so the last slot is set
    // to zero before the length is taken.
    buffer[kTimeBufferChars - 1] = 0;
    return lstrlenW(buffer);
}

int Time_FormatTime(LPWSTR buffer, int hour, int minute, int second)
{
    if (!buffer)
        return 0;
    SYSTEMTIME time{};
    time.wHour = WORD(hour);
    time.wMinute = WORD(minute);
    time.wSecond = WORD(second);
    if (GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &time, nullptr, buffer, kTimeBufferChars) == 0) {
        // Noon is 12 PM, midnight stays 0 AM.
        int shown = hour > 12 ? hour - 12 : hour;
        // For example, 15:05 is shown as "3:05 PM" and 9:30 as "9:30 AM".
        _snwprintf(buffer, kTimeBufferChars, u"%d:%02d %s", shown, minute, hour >= 12 ? u"PM" : u"AM");
    }
    buffer[kTimeBufferChars - 1] = 0;
    return lstrlenW(buffer);
}

HMODULE Res_LoadResolutionLibrary(LPCWSTR path)
{
    CString original(path ? path : u"");
    int dot = original.Find(u'.');
    // Without a dot there is no place to insert the size, so the name is loaded unchanged.
    if (dot < 0)
        return LoadDataFile(original);
    int width = GetSystemMetrics(SM_CXSCREEN);
    int height = GetSystemMetrics(SM_CYSCREEN);
    CString size;
    // The smaller side goes first, so one file serves both orientations: 320 by 240 and 240 by 320
    // both give "_240x320".
    size.Format(u"_%dx%d", std::min(width, height), std::max(width, height));
    CString sized(original);
    sized.Insert(dot, size);
    if (HMODULE module = LoadDataFile(sized))
        return module;
    return LoadDataFile(original);
}

BOOL Res_FormatFromStrings(HMODULE module, UINT formatId, UINT argumentId, CString *out)
{
    CString format, argument;
    format.LoadString(module, formatId);
    argument.LoadString(module, argumentId);
    if (format.IsEmpty())
        return FALSE;
    // With no argument string, *out still receives the format filled with "0409", but the result
    // is FALSE. Callers must go by the return value, not by whether *out has text.
    if (argument.IsEmpty()) {
        out->Format(format, u"0409");
        return FALSE;
    }
    out->Format(format, static_cast<LPCWSTR>(argument));
    return !out->IsEmpty();
}

BOOL Res_BindModuleStrings(CResModule *resources, HMODULE module)
{
    // The string-file name format: a module whose own strings carry it (with
    // the language code) supplies the UI strings itself.
    constexpr UINT kStringFileFormat = 40791;
    constexpr WCHAR kStringFile[] = u"Corvane.dll.0409.mui";
    constexpr WCHAR kResourceLibrary[] = u"Holmet.dll";
    // The formatted name serves only as a test; its text is not used. Success means the module's
    // own strings are attached, without passing ownership.
    CString stringFile;
    if (Res_FormatFromStrings(module, kStringFileFormat, IDS_LANGUAGE_CODE, &stringFile))
        return resources->Attach(module, kResourceLibrary);
    return resources->SetFiles(kStringFile, kResourceLibrary);
}

BOOL Help_FileExists(const CString &helpReference)
{
    int colon = helpReference.Find(u':');
    int hash = helpReference.Find(u'#');
    // Both separators and at least one character between them are required. In "file:NAME#topic"
    // the colon is at 4 and the hash at 9, so 4 characters are taken and "\Windows\NAME" is
    // tested.
    if (colon < 0 || hash < 0 || hash <= colon + 1)
        return FALSE;
    CString path(u"\\Windows\\");
    path += CString(static_cast<LPCWSTR>(helpReference) + colon + 1, hash - colon - 1);
    return File_Exists(path);
}

CResModule *Res_GetProcessModule()
{
    QVR_Global *global = QVR_Global::GetGlobal();
    return global ? global->m_pResModule : nullptr;
}

HMODULE Res_GetStringModule()
{
    CResModule *resources = Res_GetProcessModule();
    return resources ? resources->GetStringModule() : nullptr;
}

CString Res_LoadUiString(UINT id)
{
    CString text;
    if (CResModule *resources = Res_GetProcessModule())
        resources->LoadString(&text, id);
    return text;
}
