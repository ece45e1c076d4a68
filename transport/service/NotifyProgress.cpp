// The texts of the progress bubble: what the running job sends or retrieves,
// to whom or from whom, and how far it is.
#include "core/address/Address.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "resources/tessaly_res.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"
#include "transport/service/BubbleLines.h"
#include "transport/service/NotifyBubbles.h"

namespace {

constexpr WCHAR kLineBreak[] = u"<br>";

CMsgProps *PropsOf(CMMSMessage *message)
{
    return message ? message->GetProps() : nullptr;
}

CString SubjectOf(CMsgProps *props)
{
    CString subject;
    if (props)
        props->GetSubject(&subject);
    return subject.IsEmpty() ? Res_LoadUiString(IDS_BUBBLE_NO_SUBJECT) : subject;
}

UINT ProgressTitle(UINT plain, UINT mms)
{
    return Config_GetDword(SETTING_DWORD_VOICEMAIL_REGISTERED) ? mms : plain;
}

// The recipients as the user knows them: each field's names, or its bare
// addresses when it has no names, every entry followed by ';'.
CString RecipientsOf(CMsgProps *props)
{
    CString names[3];
    CString addresses[3];
    if (props) {
        props->GetRecipientNames(&names[0], &names[1], &names[2]);
        props->GetRecipients(&addresses[0], &addresses[1], &addresses[2]);
    }
    CString joined;
    for (int i = 0; i < 3; ++i) {
        CString display;
        Addr_SplitRecipientList(names[i], nullptr, &display, nullptr, FALSE, FALSE);
        if (display.IsEmpty())
            display = addresses[i];
        if (!display.IsEmpty() && display[display.GetLength() - 1] != u';')
            display += u';';
        joined += display;
    }
    if (Config_GetDword(SETTING_DWORD_ENABLE_REMOVE_COUNTRY_CODE))
        Addr_StripCountryCode(&joined);
    Addr_ShowAlphaTag(&joined);
    return joined.IsEmpty() ? Res_LoadUiString(IDS_BUBBLE_NO_ADDRESS) : joined;
}

// The recipients on the line behind their label, and what does not fit there
// on a second line, escaped.
CString RecipientLines(const CString &recipients)
{
    const int fit = Bubble_FitText(recipients, BUBBLE_LABEL_RECIPIENTS, FALSE);
    if (fit >= recipients.GetLength())
        return Bubble_EscapeHtml(recipients);
    return Bubble_EscapeHtml(recipients.Left(fit)) + kLineBreak +
           Bubble_FitLine(recipients.Mid(fit), BUBBLE_LABEL_NONE, FALSE);
}

}  // namespace

void CNotifyBubbles::BuildSendingTexts(CMMSMessage *message, CString *title, CString *html)
{
    CMsgProps *props = PropsOf(message);
    m_strLastSubject = Bubble_FitLine(SubjectOf(props), BUBBLE_LABEL_NONE, FALSE);
    m_strLastAddresses = RecipientLines(RecipientsOf(props));
    *title = Res_LoadUiString(ProgressTitle(IDS_BUBBLE_SENDING_TITLE, IDS_BUBBLE_SENDING_TITLE_MMS));
    html->Format(Res_LoadUiString(IDS_BUBBLE_SENDING_TEXT), static_cast<LPCWSTR>(m_strLastSubject),
                 static_cast<LPCWSTR>(m_strLastAddresses), m_nProgress);
}

void CNotifyBubbles::BuildRetrievingTexts(CMMSMessage *message, CString *title, CString *html)
{
    CMsgProps *props = PropsOf(message);
    CString from;
    if (props)
        props->GetFrom(&from);
    m_strLastSubject = SubjectOf(props);
    Bubble_FormatSubjectAndSender(&m_strLastSubject, from, &m_strLastAddresses, FALSE);
    *title = Res_LoadUiString(ProgressTitle(IDS_BUBBLE_RETRIEVING_TITLE, IDS_BUBBLE_RETRIEVING_TITLE_MMS));
    html->Format(Res_LoadUiString(IDS_BUBBLE_RETRIEVING_TEXT), static_cast<LPCWSTR>(m_strLastSubject),
                 static_cast<LPCWSTR>(m_strLastAddresses), m_nProgress);
}
