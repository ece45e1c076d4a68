/*
 * Turns each picker call into one row of ten text columns and hands it to StandIn_AppendJournal.
 * Both functions fill the same columns in the same order, with empty strings where a value is
 * lacking, so rows from either can be read alike.
 */
#include "forms/picker/standin/PickerJournal.h"

#include <string>
#include <vector>

#include "platform/standin.h"

namespace {

std::u16string Text(LPCWSTR text)
{
    return text ? std::u16string(text) : std::u16string();
}

std::u16string Number(DWORD value)
{
    // The digits are plain ASCII, so widening them one by one gives valid UTF-16.
    std::string digits = std::to_string(value);
    return std::u16string(digits.begin(), digits.end());
}

std::u16string ClassOf(HWND window)
{
    // Zeroed, so a null or destroyed window gives an empty class name.
    WCHAR name[256] = {};
    if (window && IsWindow(window))
        GetClassNameW(window, name, 256);
    return name;
}

}  // namespace

void PickerJournal_Append(LPCWSTR entry, const MEDIA_PICK_REQUEST *request, BOOL result, LPCWSTR path)
{
    if (!request) {
        StandIn_AppendJournal("picker.journal",
                              {Text(entry), u"", u"", u"", u"", u"", u"", u"", Number(result), Text(path)});
        return;
    }
    StandIn_AppendJournal("picker.journal",
                          {Text(entry), ClassOf(request->hwndOwner), Text(request->pszTitle),
                           Text(request->pszFolder), Text(request->pszFilter), Number(request->dwSwitches),
                           Number(request->dwSizeBudget), Number(request->bModal), Number(result), Text(path)});
}

void PickerJournal_AppendCall(LPCWSTR entry, HWND owner, LPCWSTR title, BOOL modal, BOOL result, LPCWSTR path)
{
    StandIn_AppendJournal("picker.journal", {Text(entry), ClassOf(owner), Text(title), u"", u"", u"", u"",
                                             Number(modal), Number(result), Text(path)});
}
