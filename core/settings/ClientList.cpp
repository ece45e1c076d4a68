#include "core/settings/ClientList.h"

#include <string>
#include <string_view>

#include "core/files/RegUtils.h"
#include "core/settings/Settings.h"

namespace {

using Text = std::u16string_view;

// The list is read with CONFIG_CLIENT_LIST_CHARS characters including the
// terminator, so a longer list would read back as empty.
const size_t kMaxListLength = CONFIG_CLIENT_LIST_CHARS - 1;
const WCHAR kListKey[] = u"\\SOFTWARE\\Velmora\\Tessaly\\Config\\UI";
const WCHAR kListValue[] = u"JSRClientInfo";

Text View(const CString &text)
{
    return Text(text, static_cast<size_t>(text.GetLength()));
}

CString ReadList()
{
    CString list;
    Config_GetString(SETTING_STRING_CLIENT_LIST, &list, CONFIG_CLIENT_LIST_CHARS);
    return list;
}

// The application id of one entry (without its ';'): the text after its
// first ':'. Only a whole, equal id matches, so a short id chosen by a
// sender cannot capture another client's messages; an empty id matches none.
bool EntryHasId(Text entry, Text appId)
{
    size_t colon = entry.find(u':');
    return !appId.empty() && colon != Text::npos && entry.substr(colon + 1) == appId;
}

// The first entry of the list with this id, without its ';'.
bool FindEntry(Text list, Text appId, Text *found)
{
    for (size_t start = 0;;) {
        size_t end = list.find(u';', start);
        if (end == Text::npos)
            return false;
        Text entry = list.substr(start, end - start);
        if (EntryHasId(entry, appId)) {
            *found = entry;
            return true;
        }
        start = end + 1;
    }
}

// The list up to and including its last ';': a text after it is not an entry
// and would otherwise run into the next one appended.
Text WholeEntries(Text list)
{
    size_t last = list.rfind(u';');
    return last == Text::npos ? Text() : list.substr(0, last + 1);
}

// A path may not hold ':' (the id starts after the first one) and neither
// part may hold ';' (it ends the entry).
bool CanStoreEntry(Text dllPath, Text appId)
{
    return !dllPath.empty() && !appId.empty() && dllPath.find_first_of(u":;") == Text::npos &&
           appId.find(u';') == Text::npos;
}

std::u16string WithoutEntriesOf(Text list, Text appId)
{
    std::u16string kept;
    size_t start = 0;
    for (size_t end; (end = list.find(u';', start)) != Text::npos; start = end + 1) {
        Text entry = list.substr(start, end + 1 - start);
        if (!EntryHasId(entry.substr(0, entry.size() - 1), appId))
            kept += entry;
    }
    kept += list.substr(start);
    return kept;
}

CString ToCString(Text text)
{
    return CString(text.data(), static_cast<int>(text.size()));
}

}  // namespace

BOOL Config_GetClientDll(const CString &appId, CString *dllPath)
{
    CString list = ReadList();
    Text entry;
    if (!FindEntry(View(list), View(appId), &entry))
        return FALSE;
    Text path = entry.substr(0, entry.find(u':'));
    if (path.empty())
        return FALSE;
    if (dllPath)
        *dllPath = ToCString(path);
    return TRUE;
}

BOOL Config_RegisterClient(const CString &dllPath, const CString &appId)
{
    if (!CanStoreEntry(View(dllPath), View(appId)))
        return FALSE;
    CString list = ReadList();
    Text existing;
    if (FindEntry(View(list), View(appId), &existing))
        return FALSE;
    std::u16string grown(WholeEntries(View(list)));
    grown.append(View(dllPath)).append(u":").append(View(appId)).append(u";");
    if (grown.size() > kMaxListLength)
        return FALSE;
    Config_SetString(SETTING_STRING_CLIENT_LIST, ToCString(grown), TRUE);
    return TRUE;
}

BOOL Config_UnregisterClient(const CString &appId)
{
    if (appId.IsEmpty())
        return FALSE;
    CString list = ReadList();
    std::u16string kept = WithoutEntriesOf(View(list), View(appId));
    // A list too long to be read back reads as empty: writing it again when
    // nothing was removed would drop every client.
    if (kept == View(list))
        return TRUE;
    if (kept.empty())
        Reg_DeleteValue(kListKey, kListValue, TRUE, HKEY_LOCAL_MACHINE);
    else
        Config_SetString(SETTING_STRING_CLIENT_LIST, ToCString(kept), TRUE);
    return TRUE;
}
