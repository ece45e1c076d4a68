#include "forms/compose/MessageTexts.h"

#include "core/address/Address.h"
#include "core/address/ContactFinder.h"
#include "core/files/FileUtils.h"
#include "core/files/PathUtils.h"
#include "core/framework/ResModule.h"
#include "core/framework/UiUtils.h"
#include "core/net/MessageTime.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "forms/toolkit/HyperLink.h"
#include "forms/toolkit/StringList.h"
#include "forms/toolkit/UiHelpers.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgContent.h"

namespace {

constexpr WCHAR kLineEnd[] = u"\r\n";

// Message states whose slides are the user's own text.
constexpr int kStateOrdinary = 1;
constexpr int kStateMadeWithoutForm = 7;

// A label, its lines and, unless last, a line end.
void AppendBlock(CString *out, UINT labelId, const CString &lines, BOOL lineEndAfter)
{
    *out += Res_LoadUiString(labelId) + kLineEnd + lines;
    if (lineEndAfter)
        *out += kLineEnd;
}

// The slides' texts, each followed by ';'.
CString SlideTexts(CMMSMessage *message)
{
    CString joined;
    CMsgContent *content = message->GetContent(FALSE);
    if (!content)
        return joined;
    CString folder;
    message->GetPartFolder(&folder);
    for (LIST_NODE *node = content->m_slides.m_pHead; node; node = node->pNext) {
        const auto *slide = static_cast<const MMS_SLIDE *>(node->data);
        const MMS_SLIDE_MEDIA *text = slide ? slide->media[SLIDE_SLOT_TEXT] : nullptr;
        if (!text || !text->part)
            continue;
        CString read;
        if (File_ReadUcs2Text(folder + text->part->fileName, &read, FALSE, FALSE))
            joined += read + u";";
    }
    return joined;
}

// The locale date of a compact time, and with withTime one blank and the
// time without seconds.
// An item without the date (an empty field) keeps the field empty.
CString DateText(const CString &compact, BOOL withTime, COMPACT_TIME *parsed)
{
    COMPACT_TIME time{};
    if (!Time_ParseCompact(compact, &time))
        return compact;
    if (parsed)
        *parsed = time;
    WCHAR buffer[64] = {};
    Time_FormatDate(buffer, time.year, time.month, time.day);
    CString text(buffer);
    if (withTime) {
        Time_FormatTime(buffer, time.hour, time.minute, 0);
        text += u" ";
        text += buffer;
    }
    return text;
}

// The recurrence number as its sentence, the date it starts on giving the
// day of the week and of the month.
void RecurrenceText(CString *field, const COMPACT_TIME &start)
{
    SYSTEMTIME date{};
    date.wYear = start.year;
    date.wMonth = start.month;
    date.wDay = start.day;
    FILETIME units{};
    SYSTEMTIME normal{};
    WORD weekDay = 0;
    if (SystemTimeToFileTime(&date, &units) && FileTimeToSystemTime(&units, &normal))
        weekDay = normal.wDayOfWeek;
    Pim_FormatRecurrenceText(field, MAKELONG(start.year, start.month), MAKELONG(weekDay, start.day));
}

// A field holding one of the numbers 0 .. count - 1 becomes the UI string
// firstId + n; any other text stays.
void NumberedText(CString *field, UINT firstId, int count)
{
    for (int n = 0; n < count; ++n) {
        CString number;
        number.Format(u"%d", n);
        if (wcscmp(*field, number) == 0) {
            *field = Res_LoadUiString(firstId + UINT(n));
            return;
        }
    }
}

// "0" becomes noId's text and any other number yesId's; a text that is no
// number stays.
void FlagText(CString *field, UINT noId, UINT yesId)
{
    int i = (*field)[0] == u'-' ? 1 : 0;
    if (i >= field->GetLength())
        return;
    for (int c = i; c < field->GetLength(); ++c)
        if ((*field)[c] < u'0' || (*field)[c] > u'9')
            return;
    *field = Res_LoadUiString(wcscmp(*field, u"0") == 0 ? noId : yesId);
}

}  // namespace

void Addr_CollapseSeparators(CString *list)
{
    if (!list || list->IsEmpty())
        return;
    while (list->Replace(u";;", u";") > 0) {
    }
    int leading = 0;
    while (leading < list->GetLength() && (*list)[leading] == u';')
        ++leading;
    if (leading > 0)
        list->Delete(0, leading);
}

BOOL Addr_FormatRecipientLines(const CString &list, CString *out)
{
    if (!out || list.IsEmpty())
        return FALSE;
    out->Empty();
    CHyperLinkList links;
    links.SetText(list, TRUE);
    CString tag;
    Config_GetAlphaTag(&tag, nullptr);
    CString result;
    for (LIST_NODE *node = links.GetHead(); node; node = node->pNext) {
        const auto *link = static_cast<const CHyperLink *>(node->data);
        CString line = link->text;
        if (!tag.IsEmpty() && wcscmp(line, tag) == 0)
            continue;
        if (link->type == LINK_TYPE_EMAIL || link->type == LINK_TYPE_PHONE) {
            CString named;
            Addr_FormatWithContactNames(line, &named, TRUE, TRUE);
            line = named;
        }
        if (line.IsEmpty() || line[line.GetLength() - 1] != u';')
            line += u";";
        result += line + kLineEnd;
    }
    *out = result;
    return !out->IsEmpty();
}

BOOL Msg_BuildDetailsText(CMMSMessage *message, CString *out)
{
    if (!out)
        return FALSE;
    CMsgProps *props = message ? message->GetProps() : nullptr;
    if (!props)
        return !out->IsEmpty();
    CWaitCursor wait;
    CString lines;

    CString sender;
    props->GetFrom(&sender);
    if (!sender.IsEmpty() && Addr_FormatRecipientLines(sender, &lines))
        AppendBlock(out, IDS_BUBBLE_LABEL_FROM, lines, TRUE);

    CString lists[3];
    props->GetRecipientNames(&lists[0], &lists[1], &lists[2]);
    const UINT labels[3] = {IDS_BUBBLE_LABEL_TO, IDS_DETAILS_CC, IDS_DETAILS_BCC};
    for (int i = 0; i < 3; ++i) {
        CString names;
        const BOOL noLookup = i == 0 ? props->GetKindral() : FALSE;
        Addr_SplitRecipientList(lists[i], nullptr, nullptr, &names, TRUE, noLookup);
        if (!names.IsEmpty())
            AppendBlock(out, labels[i], names, TRUE);
    }

    CString subject;
    props->GetSubject(&subject);
    if (!subject.IsEmpty() && Addr_FormatRecipientLines(subject, &lines))
        AppendBlock(out, IDS_DETAILS_SUBJECT, lines, TRUE);

    const int state = props->GetState();
    if (state == kStateOrdinary || state == kStateMadeWithoutForm) {
        const CString text = SlideTexts(message);
        if (!text.IsEmpty() && Addr_FormatRecipientLines(text, &lines))
            AppendBlock(out, IDS_DETAILS_TEXT, lines, FALSE);
    }
    return !out->IsEmpty();
}

BOOL Pim_FormatItemFields(int kind, CString *fields)
{
    if (!fields || (kind != PIM_FIELDS_APPOINTMENT && kind != PIM_FIELDS_TASK))
        return FALSE;
    COMPACT_TIME start{};
    if (kind == PIM_FIELDS_APPOINTMENT) {
        fields[2] = DateText(fields[2], TRUE, &start);
        fields[3] = DateText(fields[3], TRUE, nullptr);
        RecurrenceText(&fields[5], start);
        FlagText(&fields[4], IDS_PIM_NO, IDS_PIM_YES);
        NumberedText(&fields[8], IDS_PIM_BUSY_FREE, 4);
        NumberedText(&fields[9], IDS_PIM_SENSITIVITY_NORMAL, 4);
    } else {
        fields[3] = DateText(fields[3], FALSE, &start);
        fields[4] = DateText(fields[4], FALSE, nullptr);
        RecurrenceText(&fields[5], start);
        NumberedText(&fields[1], IDS_PIM_IMPORTANCE_LOW, 3);
        FlagText(&fields[2], IDS_PIM_COMPLETE_NO, IDS_PIM_COMPLETE_YES);
        NumberedText(&fields[7], IDS_PIM_SENSITIVITY_NORMAL, 4);
    }
    return TRUE;
}

BOOL QuickText_AddText(HWND parent, LPCWSTR text)
{
    // The list file keeps no empty texts, so one could never be added.
    if (!text || !*text)
        return FALSE;
    CString path;
    Config_GetFolder(SETTING_FOLDER_CANNED_TEXT, &path);
    CStringList list;
    // A file that cannot be read is an empty list, which the save replaces.
    list.LoadFromFile(path);
    if (List_ContainsText(&list, text, nullptr)) {
        Ui_MessageBoxId(parent, IDS_QUICKTEXT_EXISTS, MB_OK);
        return TRUE;
    }
    if (!list.AddTail(CString(text)) || !QuickText_SaveList(parent, list))
        return FALSE;
    Ui_MessageBoxId(parent, IDS_QUICKTEXT_ADDED, MB_OK);
    return TRUE;
}

BOOL QuickText_SaveList(HWND owner, const CStringList &list)
{
    CString path;
    Config_GetFolder(SETTING_FOLDER_CANNED_TEXT, &path);
    CString folder;
    // A device that never kept a quick text has no folder for the file yet.
    if (Path_SplitDirAndFile(path, &folder, nullptr) && !folder.IsEmpty())
        Path_CreateDirectoryTree(folder);
    if (list.SaveToFile(path))
        return TRUE;
    // The file stays as it was; a full store is what keeps a phone from
    // writing it.
    Ui_MessageBoxId(owner, IDS_COMPOSE_DISK_FULL, MB_OK);
    return FALSE;
}
