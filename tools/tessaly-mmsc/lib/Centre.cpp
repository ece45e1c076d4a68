/*
 * Takes each HTTP request through one path: Handle journals it, Classify finds its kind, Answer
 * either applies a pending fault or lets Serve carry out the transaction, and the result is
 * journaled and logged. Requests can arrive on several server threads at once, so Serve runs under
 * m_serveLock, while the devices and the log callback are kept under m_configLock. Centre is the
 * outer face and passes its calls on to CentreImpl. Start opens the store and the journal before
 * the server, and Stop closes them in reverse.
 */
#include <chrono>
#include <ctime>
#include <thread>

#include "Addresses.h"
#include "CentreImpl.h"
#include "MmsTokens.h"

namespace mmsc {

namespace {

std::string UtcNow()
{
    time_t now = time(nullptr);
    tm utc{};
    gmtime_r(&now, &utc);
    char text[32];
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return text;
}

// The PDU type of an MMS body, by name; "-" for anything else.
std::string PduName(const std::string &body)
{
    // The message type has to be the first field: its number with the high bit set, then one byte
    // of value. Shorter bodies are turned away before either byte is read.
    if (body.size() < 2 || uint8_t(body[0]) != 0x80 + mms::kFieldMessageType)
        return "-";
    auto name = mms::TokenName(mms::kFieldMessageType, uint8_t(body[1]));
    return name ? std::string(*name) : "-";
}

// Only the method and the first two body bytes are read, so a body that is damaged further on
// still gets its kind. Whatever isn't recognised is Any, and FaultQueue::Take then matches it only
// with faults that were themselves added for Any.
RequestKind Classify(const HttpRequest &request)
{
    if (request.method == "GET")
        return RequestKind::Retrieve;
    const std::string &body = request.body;
    if (body.size() < 2 || uint8_t(body[0]) != 0x80 + mms::kFieldMessageType)
        return RequestKind::Any;
    switch (uint8_t(body[1])) {
    case mms::kSendReq:
        return RequestKind::Send;
    case mms::kNotifyRespInd:
        return RequestKind::NotifyResp;
    case mms::kAcknowledgeInd:
        return RequestKind::Acknowledge;
    case mms::kReadRecInd:
        return RequestKind::ReadReport;
    case mms::kForwardReq:
        return RequestKind::Forward;
    default:
        return RequestKind::Any;
    }
}

}  // namespace

HttpAnswer PduAnswer(wsp::Bytes bytes)
{
    HttpAnswer answer;
    answer.contentType = kMmsType;
    answer.body.assign(bytes.begin(), bytes.end());
    return answer;
}

HttpAnswer PduAnswer(const mms::Pdu &pdu)
{
    return PduAnswer(mms::EncodePdu(pdu));
}

HttpAnswer EmptyAnswer(int status)
{
    HttpAnswer answer;
    answer.status = status;
    return answer;
}

// Builds the confirmation for a send or a forward. The transaction id is the one from the request,
// which lets the device pair the two. An empty text or message id leaves its field out instead of
// sending it empty.
HttpAnswer ConfAnswer(uint8_t type, const std::optional<std::string> &transactionId, uint8_t status,
                      const std::string &text, const std::string &messageId)
{
    mms::Pdu pdu;
    pdu.messageType = type;
    pdu.transactionId = transactionId;
    pdu.responseStatus = status;
    if (!text.empty())
        pdu.responseText = mms::Utf8Text(text);
    if (!messageId.empty())
        pdu.messageId = messageId;
    return PduAnswer(pdu);
}

// A refusal to retrieve is still a full retrieve confirmation with a readable body. With no text
// given, the status text field is left out and the body falls back to a fixed sentence.
HttpAnswer NotFoundAnswer(uint8_t status, const std::string &text)
{
    mms::Pdu pdu;
    pdu.messageType = mms::kRetrieveConf;
    pdu.date = uint64_t(time(nullptr));
    pdu.retrieveStatus = status;
    if (!text.empty())
        pdu.retrieveText = mms::Utf8Text(text);
    pdu.contentType = wsp::ParseContentType("text/plain; charset=utf-8");
    std::string body = text.empty() ? std::string("The message is not available.") : text;
    pdu.body.assign(body.begin(), body.end());
    return PduAnswer(pdu);
}

// The handler captures this, so the object must stay at one address for as long as the server
// runs.
CentreImpl::CentreImpl(std::string dataFolder) : m_folder(std::move(dataFolder)), m_server([this](const HttpRequest &r) {
    return Handle(r);
})
{
    std::random_device seed;
    // Two 32-bit draws fill the upper and lower halves of the 64-bit seed, and the clock is mixed
    // in.
    m_random.seed((uint64_t(seed()) << 32) ^ seed() ^ uint64_t(time(nullptr)));
}

bool CentreImpl::Start(uint16_t port)
{
    // Stop leaves the flag set, and with it set Stall would return at once after a restart.
    m_stopping = false;
    // Both have to be open before the server accepts anything, since the first request is
    // journaled at once.
    if (!m_store.Open(m_folder + "/mmsc.db") || !m_journal.Open(m_folder + "/journal"))
        return false;
    return m_server.Start(port);
}

void CentreImpl::Stop()
{
    // Set before the server is stopped, because stopping waits for the connection threads and one
    // of them may be in a long Stall.
    m_stopping = true;
    m_server.Stop();
    m_journal.Close();
    m_store.Close();
}

std::string CentreImpl::Base() const
{
    return "http://127.0.0.1:" + std::to_string(Port());
}

// The journal's number for the request is passed down to the transaction and ties the answer to
// the request. A stalled request is therefore journaled when it arrives, but logged only once its
// answer is ready.
HttpAnswer CentreImpl::Handle(const HttpRequest &request)
{
    uint64_t number = m_journal.Request(request.method, request.target, request.headers, request.body);
    HttpAnswer answer = Answer(request, Classify(request), number);
    m_journal.Answer(number, answer.status, answer.close, answer.contentType, answer.body);
    Log(request, answer);
    return answer;
}

HttpAnswer CentreImpl::Answer(const HttpRequest &request, RequestKind kind, uint64_t number)
{
    // Take uses the fault up even if the request then turns out to be one that Serve would have
    // refused.
    std::optional<Fault> fault = m_faults.Take(kind);
    if (!fault)
        return ServeLocked(request, number);
    switch (fault->action) {
    case Fault::Action::Stall:
        // The wait comes before m_serveLock is taken, so other requests are served meanwhile.
        Stall(fault->stallMs);
        return ServeLocked(request, number);
    case Fault::Action::StallAnswer: {
        // Served and stored before the wait: the answer is what gets lost.
        HttpAnswer answer = ServeLocked(request, number);
        Stall(fault->stallMs);
        return answer;
    }
    default:
        return FaultAnswer(*fault, request, kind);
    }
}

HttpAnswer CentreImpl::ServeLocked(const HttpRequest &request, uint64_t number)
{
    std::lock_guard guard(m_serveLock);
    return Serve(request, number);
}

HttpAnswer CentreImpl::FaultAnswer(const Fault &fault, const HttpRequest &request, RequestKind kind)
{
    switch (fault.action) {
    case Fault::Action::HttpStatus: {
        HttpAnswer answer = EmptyAnswer(fault.httpStatus);
        // A redirect needs a target, and it points back to the centre's own address.
        if (fault.httpStatus >= 300 && fault.httpStatus < 400)
            answer.location = Base() + "/mms";
        return answer;
    }
    case Fault::Action::Bytes: {
        HttpAnswer answer;
        answer.contentType = fault.contentType;
        answer.body = fault.body;
        return answer;
    }
    case Fault::Action::Close: {
        HttpAnswer answer;
        answer.close = true;
        return answer;
    }
    case Fault::Action::PduStatus:
        break;
    // Answer deals with both stalls itself and doesn't pass them here; the cases complete the
    // switch.
    case Fault::Action::Stall:
    case Fault::Action::StallAnswer:
        return EmptyAnswer(500);
    }
    if (kind == RequestKind::Retrieve)
        return NotFoundAnswer(fault.status, fault.text);
    // Decoded only for the transaction id that the confirmation repeats.
    auto decoded = mms::DecodePdu({reinterpret_cast<const uint8_t *>(request.body.data()), request.body.size()});
    if (kind == RequestKind::Send)
        return ConfAnswer(mms::kSendConf, decoded.pdu.transactionId, fault.status, fault.text, {});
    if (kind == RequestKind::Forward)
        return ConfAnswer(mms::kForwardConf, decoded.pdu.transactionId, fault.status, fault.text, {});
    // The other kinds get a plain 200, and the fault's status and text go unused.
    return EmptyAnswer(200);
}

void CentreImpl::Stall(int milliseconds) const
{
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
    // Sleeps in steps of 10 ms so that Stop is noticed soon. The steady clock keeps the wait right
    // when the system time is changed.
    while (!m_stopping && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

void CentreImpl::Log(const HttpRequest &request, const HttpAnswer &answer)
{
    std::string line = UtcNow() + " " + request.method + " " + request.target + " " + PduName(request.body) +
                       " -> " + (answer.close ? std::string("closed") : std::to_string(answer.status));
    if (answer.contentType == kMmsType && PduName(answer.body) != "-")
        line += " " + PduName(answer.body);
    if (answer.repeat)
        line += " repeat";
    // The callback runs with m_configLock held, so it must not call SetLog or AddDevice, which
    // take the same lock.
    std::lock_guard guard(m_configLock);
    if (m_log)
        m_log(line);
}

Centre::Centre(std::string dataFolder) : m_impl(std::make_unique<CentreImpl>(std::move(dataFolder))) {}

// Stops the server while all the members of CentreImpl still exist, since its threads use them.
Centre::~Centre()
{
    Stop();
}

bool Centre::Start(uint16_t port)
{
    if (m_impl->Start(port))
        return true;
    // Closes whatever was opened before the step that failed.
    m_impl->Stop();
    return false;
}

void Centre::Stop()
{
    m_impl->Stop();
}

uint16_t Centre::Port() const
{
    return m_impl->Port();
}

std::string Centre::Url() const
{
    return m_impl->Base() + "/mms";
}

std::string Centre::DeviceUrl(const std::string &address) const
{
    return Url() + "/" + address;
}

std::string Centre::JournalPath() const
{
    return m_impl->m_folder + "/journal";
}

void Centre::AddDevice(const std::string &address, const std::string &deviceRoot)
{
    std::lock_guard guard(m_impl->m_configLock);
    // Stored under the normalised key, so "+1555" and "+1555/TYPE=PLMN" share one entry and a
    // later call replaces the root.
    m_impl->m_devices[AddressKey(address)] = deviceRoot;
}

void Centre::AddFault(RequestKind kind, int count, const Fault &fault)
{
    m_impl->m_faults.Add(kind, count, fault);
}

void Centre::ClearFaults()
{
    m_impl->m_faults.Clear();
}

void Centre::SetLog(std::function<void(const std::string &line)> log)
{
    // Log calls the callback under this lock, so once SetLog returns the old callback is no longer
    // running.
    std::lock_guard guard(m_impl->m_configLock);
    m_impl->m_log = std::move(log);
}

}  // namespace mmsc
