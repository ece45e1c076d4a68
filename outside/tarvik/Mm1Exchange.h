// One MM1 operation of a session: it starts the session's transaction
// (what the last one handed out is freed, the status text emptied), picks
// the profile of the session's network, and moves PDUs with the session's
// progress callback and cancel flag.
#pragma once

#include <optional>
#include <string>

#include "Session.h"
#include "Transfer.h"
#include "wsp/MmsPdu.h"

namespace mm1 {

class Mm1Exchange {
public:
    explicit Mm1Exchange(Session &session);
    Mm1Exchange(const Mm1Exchange &) = delete;
    Mm1Exchange &operator=(const Mm1Exchange &) = delete;

    Session &Owner() const { return m_session; }
    const MM1_CONFIG &Profile() const { return m_profile; }
    TransferOptions Options() const;

    // POSTs a PDU whose answer must be a PDU of the expected type (and
    // transaction id, when given): 0 with the answer decoded, else the
    // transfer's result code, or the HTTP status of an answer that is not
    // that PDU. The answer's parts point into this object.
    int Request(const wsp::Bytes &pdu, uint8_t expectedType, const std::optional<std::string> &transactionId,
                mms::DecodedPdu &answer);
    // POSTs a PDU that needs no answer PDU: any 2xx answer is success.
    int Notify(const wsp::Bytes &pdu);

    // The HTTP status of the last answer.
    int AnswerStatus() const { return int(m_answer.status); }

    // The text the centre gave with its status becomes the session's
    // status text.
    void KeepStatusText(const std::optional<mms::EncodedText> &text) const;

private:
    Session &m_session;
    MM1_CONFIG m_profile{};
    HttpAnswer m_answer;
};

// Whether an answer is the PDU asked for: its type, its transaction id
// when one is expected, and no decoding error before its fields ended.
bool IsExpectedAnswer(const mms::DecodedPdu &answer, uint8_t expectedType,
                      const std::optional<std::string> &transactionId);

}  // namespace mm1
