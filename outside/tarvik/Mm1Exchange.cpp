#include "Mm1Exchange.h"

#include "Mm1Text.h"
#include "TarvikCalls.h"

namespace mm1 {

Mm1Exchange::Mm1Exchange(Session &session) : m_session(session)
{
    m_session.BeginTransaction();
    // Without a current profile the defaults hold no MMS centre, so the
    // transfer reports the centre unreachable.
    mm1_config_get_default(m_session.Network(), &m_profile);
}

TransferOptions Mm1Exchange::Options() const
{
    TransferOptions options;
    options.profile = &m_profile;
    options.network = m_session.Network();
    Session *session = &m_session;
    options.progress = [session](int percent) { return session->ReportProgress(percent); };
    options.cancel = &m_session.CancelFlag();
    return options;
}

int Mm1Exchange::Request(const wsp::Bytes &pdu, uint8_t expectedType, const std::optional<std::string> &transactionId,
                         mms::DecodedPdu &answer)
{
    m_answer = HttpAnswer();
    const int result = Post(Options(), pdu, m_answer);
    if (result != 0)
        return result;
    answer = mms::DecodePdu(m_answer.body);
    if (!IsExpectedAnswer(answer, expectedType, transactionId))
        return int(m_answer.status);
    return 0;
}

int Mm1Exchange::Notify(const wsp::Bytes &pdu)
{
    m_answer = HttpAnswer();
    return Post(Options(), pdu, m_answer);
}

void Mm1Exchange::KeepStatusText(const std::optional<mms::EncodedText> &text) const
{
    if (text)
        m_session.SetStatusText(HandBack(*text));
}

bool IsExpectedAnswer(const mms::DecodedPdu &answer, uint8_t expectedType,
                      const std::optional<std::string> &transactionId)
{
    if (answer.pdu.messageType != expectedType)
        return false;
    if (transactionId && answer.pdu.transactionId != transactionId)
        return false;
    // A PDU with a body may fail in its body only; the caller checks that.
    return !answer.error || answer.pdu.contentType.has_value();
}

}  // namespace mm1
