#include "transport/service/SendInfo.h"

#include "core/address/Address.h"
#include "core/net/Cdma.h"
#include "core/net/MessageTime.h"
#include "core/net/Mm1Library.h"
#include "core/net/Network.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "store/MmsMessage.h"
#include "store/MsgProps.h"

void CMm1SendInfo::StringDeleter::operator()(void *s) const
{
    Mm1_FreeString(s);
}

BOOL CMm1SendInfo::Build(CMsgProps *props)
{
    if (!props)
        return FALSE;
    if (!EncodeSubject(props) || !EncodeLists(props) || !Stamp(props))
        return FALSE;
    CopyOptions(props);
    return TRUE;
}

bool CMm1SendInfo::Encode(const CString &text, int kind, void **field)
{
    if (text.IsEmpty())
        return true;
    Encoded encoded(Text_ToMm1String(text, kind));
    if (!encoded)
        return false;
    *field = encoded.get();
    m_owned.push_back(std::move(encoded));
    return true;
}

// UTF-8 in every case. A text that starts beyond ASCII takes the Quote in
// front, as WSP asks of a text-string whose first octet is 0x80 or more; the
// configured leading blank makes that unnecessary.
bool CMm1SendInfo::EncodeSubject(CMsgProps *props)
{
    CString subject;
    props->GetSubject(&subject);
    if (subject.IsEmpty())
        return true;
    if (Config_GetDword(SETTING_DWORD_APPEND_SPACE_TO_SUBJECT)) {
        m_subject = CString(u" ") + subject;
        return Encode(m_subject, TEXT_CODE_UTF8, &m_info.subject);
    }
    m_subject = subject;
    if (!Encode(m_subject, TEXT_CODE_UTF8, &m_info.subject))
        return false;
    return subject[0] < 0x80 || Mm1_StringInsert(m_info.subject, &WSP_TEXT_QUOTE, 1, 1);
}

bool CMm1SendInfo::EncodeLists(CMsgProps *props)
{
    props->GetRecipients(&m_lists[0], &m_lists[1], &m_lists[2]);
    void **fields[3] = {&m_info.to, &m_info.cc, &m_info.bcc};
    for (int i = 0; i < 3; ++i) {
        Addr_CleanNumbers(&m_lists[i]);
        if (!Encode(m_lists[i], MM1_ADDRESS_KIND, fields[i]))
            return false;
    }
    return true;
}

// Only with time stamps on. The CDMA network's own time and the own number
// go out where its rules and time stamps apply and the network tells the
// time; otherwise the local time and no From, which the centre fills in.
bool CMm1SendInfo::Stamp(CMsgProps *props)
{
    if (!Config_GetDword(SETTING_DWORD_INSERT_TIME_STAMP_WHEN_SENDING))
        return true;
    const int network = Time_GetCdmaNetworkTime();
    if (network == -1) {
        m_info.date = Msg_GetLocalSeconds(props);
        return true;
    }
    m_info.date = Time_CdmaUtcSecondsToLocal(DWORD(network), props);
    Addr_GetOwnCdmaNumber(&m_from, TRUE);
    return Encode(m_from, MM1_ADDRESS_KIND, &m_info.from);
}

void CMm1SendInfo::CopyOptions(CMsgProps *props)
{
    m_info.messageClass = BYTE(props->GetMmsClass());
    m_info.expiry = props->GetExpiry();
    m_info.expiryAbsolute = props->GetExpiryAbsolute();
    m_info.deliveryTime = props->GetDeliveryTime();
    m_info.deliveryTimeAbsolute = props->GetDeliveryTimeAbsolute();
    m_info.priority = BYTE(props->GetPriority());
    m_info.senderVisibility = BYTE(props->GetSenderVisibility());
    m_info.deliveryReport = props->GetDeliveryReport();
    m_info.readReport = props->GetReadReport();
}
