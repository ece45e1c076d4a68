// The MM1 transactions the centre serves. They run one at a time (the
// caller holds the serve lock), so a recipient's state moves in one step.
#include <cstring>
#include <ctime>

#include "Addresses.h"
#include "CentreImpl.h"
#include "MmsTokens.h"
#include "WspPush.h"
#include "platform/testing.h"

namespace mmsc {

namespace {

// Seven days, 604800 seconds. AbsoluteExpiry() and NotifiedExpiry() both fall back to it, so the
// store and the notification agree.
constexpr uint64_t kDefaultExpiry = 7 * 24 * 3600;
// How long an accepted request is remembered for its repeats.
constexpr uint64_t kRepeatWindow = 24 * 3600;
constexpr size_t kMaxAddress = 256;
// Notify() builds content locations with it and RecipientAt() takes them apart. Devices keep
// locations they were given, so a new prefix would make those unknown.
constexpr const char *kLocationPrefix = "/msg/";
// Sender-Visibility Hide.
constexpr uint8_t kHide = 0x80;
// X-Mms-Status values.
constexpr uint8_t kStatusExpired = 0x80;
constexpr uint8_t kStatusRetrieved = 0x81;
constexpr uint8_t kStatusRejected = 0x82;
constexpr uint8_t kStatusDeferred = 0x83;
constexpr uint8_t kStatusUnrecognised = 0x84;
// This value and the next only go out in delivery reports; NotifyResponse() accepts neither from a
// device.
constexpr uint8_t kStatusForwarded = 0x86;
constexpr uint8_t kStatusUnreachable = 0x87;
// Response-Status and Retrieve-Status values.
constexpr uint8_t kOk = 0x80;
// The same octet as kRetrieveNotFound, but for another field: this one goes into send and forward
// confirmations.
constexpr uint8_t kAddressUnresolved = 0xE2;
constexpr uint8_t kForwardNotFound = 0xE4;
constexpr uint8_t kRetrieveNotFound = 0xE2;

uint64_t Now()
{
    return uint64_t(time(nullptr));
}

std::span<const uint8_t> Octets(const std::string &text)
{
    // A view, not a copy: the text must outlive its use.
    return {reinterpret_cast<const uint8_t *>(text.data()), text.size()};
}

std::string Text(const mms::EncodedText &text)
{
    return mms::ToUtf8(text, mms::BadOctet::Replace);
}

std::vector<std::string> Texts(const std::vector<mms::EncodedText> &list)
{
    std::vector<std::string> out;
    for (const mms::EncodedText &text : list)
        out.push_back(Text(text));
    return out;
}

std::vector<mms::EncodedText> Encoded(const std::vector<std::string> &list)
{
    std::vector<mms::EncodedText> out;
    for (const std::string &text : list)
        out.push_back(mms::Utf8Text(text));
    return out;
}

// Who calls: "/mms" is an unknown sender (empty), "/mms/ADDRESS" names one.
std::optional<std::string> Caller(const std::string &path)
{
    if (path == "/mms" || path == "/mms/")
        return std::string();
    if (!path.starts_with("/mms/"))
        return std::nullopt;
    // Skips the five characters of "/mms/", so "/mms/+15550002" gives "+15550002".
    std::string address = path.substr(5);
    // The bound counts octets. A further "/" means that the path is no device's URI.
    if (address.size() > kMaxAddress || address.find('/') != std::string::npos)
        return std::nullopt;
    // Control characters are refused. Through the cast, octets above 0x7F count as large values
    // and pass.
    for (char c : address)
        if (uint8_t(c) < 0x20 || c == 0x7F)
            return std::nullopt;
    return address;
}

std::string MediaType(const std::string &header)
{
    // Parameters go, then trailing blanks, then case, since Serve() compares exactly: "Text/Plain
    // ; charset=utf-8" becomes "text/plain". Without a ";" the whole header is taken.
    std::string media = header.substr(0, header.find(';'));
    while (!media.empty() && (media.back() == ' ' || media.back() == '\t'))
        media.pop_back();
    for (char &c : media)
        c = char(tolower(static_cast<unsigned char>(c)));
    return media;
}

uint64_t AbsoluteExpiry(const std::optional<mms::TimeValue> &expiry)
{
    if (!expiry)
        return Now() + kDefaultExpiry;
    // A relative 3600 received at 1000 is stored as 4600; an absolute time is kept as sent, even
    // one already past.
    return expiry->relative ? Now() + expiry->seconds : expiry->seconds;
}

// The recipient gets the expiry in the form the sender chose, relative or absolute, while the
// store keeps the absolute time.
mms::TimeValue NotifiedExpiry(const std::optional<mms::TimeValue> &expiry)
{
    return expiry ? *expiry : mms::TimeValue{true, kDefaultExpiry};
}

// The sender as the message shows it: the calling device, else the
// request's own From when it names an address.
std::string SenderFrom(const std::string &caller, const mms::Pdu &pdu)
{
    if (!caller.empty())
        return WireAddress(caller);
    // An insert-address From asks the centre to fill in the sender, which it cannot do without a
    // caller, so the result is then empty.
    if (pdu.from && !pdu.from->insertAddress)
        return Text(pdu.from->address);
    return {};
}

// To, Cc and Bcc in that order, with duplicates kept: an address named twice is notified twice.
// Bcc addresses appear here but not in the message's stored lists, so a retrieve does not show
// them.
std::vector<std::string> AllRecipients(const mms::Pdu &pdu)
{
    std::vector<std::string> all = Texts(pdu.to);
    for (const auto *list : {&pdu.cc, &pdu.bcc})
        for (const std::string &address : Texts(*list))
            all.push_back(address);
    return all;
}

// Everything but notified and deferred is final, so a state added later counts as final unless it
// is named here. In a final state a device's further answers change nothing.
bool IsFinal(const std::string &recipientState)
{
    return recipientState != state::kNotified && recipientState != state::kDeferred;
}

// Where a message's Content-Type field starts in its m-send-req, so the
// content goes out as it came.
std::string ContentOf(const std::string &source, const mms::DecodedPdu &decoded)
{
    // Runs from the Content-Type field to the end of the request, so the body comes along. The
    // offset test keeps substr() within the text.
    for (const mms::HeaderField &field : decoded.fields)
        if (field.code == mms::kFieldContentType && field.offset < source.size())
            return source.substr(field.offset);
    return {};
}

// What makes the message's request known again when it is repeated.
void Accept(StoredMessage &message, const mms::Pdu &pdu, const std::string &caller, uint64_t number)
{
    // A missing Transaction-ID is stored as empty, which Repeat() never looks up. The time is the
    // centre's own, not the Date the device sent, because the repeat window is measured on this
    // clock.
    message.caller = caller;
    message.transactionId = pdu.transactionId.value_or("");
    message.request = number;
    message.accepted = Now();
}

}  // namespace

HttpAnswer CentreImpl::Serve(const HttpRequest &request, uint64_t number)
{
    std::optional<std::string> path = TargetPath(request.target);
    if (!path)
        return EmptyAnswer(400);
    // A GET needs no caller: the token in its path finds the recipient, and a path that is no
    // content location gets the not-found answer.
    if (request.method == "GET")
        return Retrieve(*path);
    if (request.method != "POST")
        return EmptyAnswer(405);
    std::optional<std::string> caller = Caller(*path);
    if (!caller)
        return EmptyAnswer(404);
    // A body cut at the bound must not reach the decoder, which would see a broken message.
    if (request.tooLarge)
        return EmptyAnswer(413);
    if (MediaType(request.Header("Content-Type")) != kMmsType)
        return EmptyAnswer(415);
    return ServePost(request, *caller, number);
}

HttpAnswer CentreImpl::ServePost(const HttpRequest &request, const std::string &caller, uint64_t number)
{
    mms::DecodedPdu decoded = mms::DecodePdu(Octets(request.body));
    const mms::Pdu &pdu = decoded.pdu;
    // The type may be known although decoding failed. A send then gets a confirmation carrying an
    // error status, so the device hears of it at the MMS level; the rest get a plain 400.
    if (decoded.error) {
        if (pdu.messageType == mms::kSendReq)
            return ConfAnswer(mms::kSendConf, pdu.transactionId, kAddressUnresolved, "undecodable request", {});
        return EmptyAnswer(400);
    }
    // These two types create messages. The check has to come before Send() or Forward() stores
    // anything, else a resent request would be delivered twice.
    if (pdu.messageType == mms::kSendReq || pdu.messageType == mms::kForwardReq) {
        if (std::optional<HttpAnswer> repeat = Repeat(pdu, caller, number))
            return *repeat;
    }
    switch (pdu.messageType) {
    case mms::kSendReq:
        return Send(pdu, request.body, caller, number);
    case mms::kNotifyRespInd:
        return NotifyResponse(pdu, number);
    case mms::kAcknowledgeInd:
        return Acknowledge(pdu, number);
    case mms::kReadRecInd:
        return ReadReport(pdu, caller, number);
    case mms::kForwardReq:
        return Forward(pdu, caller, number);
    default:
        return EmptyAnswer(400);
    }
}

std::optional<HttpAnswer> CentreImpl::Repeat(const mms::Pdu &pdu, const std::string &caller, uint64_t number)
{
    // Without an ID, two different requests of one caller could not be told apart, so such a
    // request is always served as new.
    if (!pdu.transactionId || pdu.transactionId->empty())
        return std::nullopt;
    const uint64_t now = Now();
    // The times are unsigned, so the test keeps a clock below the window from wrapping to a huge
    // bound. At 1700000000 the search starts from 1699913600.
    std::optional<StoredMessage> accepted =
        m_store.AcceptedFrom(caller, *pdu.transactionId, now > kRepeatWindow ? now - kRepeatWindow : 0);
    if (!accepted)
        return std::nullopt;
    // The number is that of the accepted request, not of an earlier repeat: if request 4 comes
    // again as 9 and 12, the records are "repeat 9 4" and "repeat 12 4".
    m_journal.Repeat(number, accepted->request);
    // The lookup goes by caller and ID alone, so the kind of confirmation is taken from the
    // request at hand.
    const uint8_t confirmation = pdu.messageType == mms::kSendReq ? mms::kSendConf : mms::kForwardConf;
    HttpAnswer answer = ConfAnswer(confirmation, pdu.transactionId, kOk, {}, accepted->id);
    answer.repeat = true;
    return answer;
}

HttpAnswer CentreImpl::Send(const mms::Pdu &pdu, const std::string &source, const std::string &caller,
                            uint64_t number)
{
    std::vector<std::string> recipients = AllRecipients(pdu);
    // Refused before anything is stored, so the same Transaction-ID can still be accepted later.
    if (recipients.empty())
        return ConfAnswer(mms::kSendConf, pdu.transactionId, kAddressUnresolved, "no recipient", {});
    StoredMessage message;
    message.id = NewId("M");
    message.source = source;
    message.from = SenderFrom(caller, pdu);
    // The sender is where reports are pushed; From is what recipients see. Hiding the sender
    // affects only the latter, and both are stored.
    message.sender = caller.empty() ? message.from : caller;
    message.to = Texts(pdu.to);
    message.cc = Texts(pdu.cc);
    // The device's own Date is kept when it gives one, but a relative expiry counts from the
    // centre's clock.
    message.date = pdu.date.value_or(Now());
    message.expiry = AbsoluteExpiry(pdu.expiry);
    message.deliveryReport = pdu.deliveryReport == mms::kYes;
    message.hideSender = pdu.senderVisibility == kHide;
    // Must precede AddMessage(), which writes the acceptance in the same row as the message.
    Accept(message, pdu, caller, number);
    // Recipients and notifications refer to the message by its id, so it is stored first; if that
    // fails, nobody is notified.
    if (!m_store.AddMessage(message))
        return ConfAnswer(mms::kSendConf, pdu.transactionId, 0xE0, "cannot store the message", {});
    // Failures in here do not change the confirmation: the message counts as accepted even when no
    // recipient can be reached.
    for (const std::string &address : recipients)
        Deliver(message, address, pdu, NotifiedExpiry(pdu.expiry), number);
    return ConfAnswer(mms::kSendConf, pdu.transactionId, kOk, {}, message.id);
}

void CentreImpl::Deliver(const StoredMessage &message, const std::string &address, const mms::Pdu &source,
                         const mms::TimeValue &expiry, uint64_t number)
{
    Recipient recipient;
    // Two separate ids: the token finds the recipient when its content location is fetched, the
    // Transaction-ID when its device answers or acknowledges.
    recipient.token = NewId("");
    recipient.messageId = message.id;
    recipient.address = address;
    recipient.transactionId = NewId("T");
    std::optional<std::string> device = DeviceOf(address);
    recipient.state = device ? state::kNotified : state::kUnreachable;
    // Without the row the token would lead nowhere, so the recipient is not notified.
    if (!m_store.AddRecipient(recipient))
        return;
    // Unreachable is final from the start. The recipient has forbidden no report, so a sender that
    // asked for one gets it at once.
    if (!device) {
        Report(message, recipient, kStatusUnreachable, number);
        return;
    }
    Notify(message, recipient, *device, source, expiry, number);
}

void CentreImpl::Notify(const StoredMessage &message, const Recipient &recipient, const std::string &deviceRoot,
                        const mms::Pdu &source, const mms::TimeValue &expiry, uint64_t number)
{
    mms::Pdu pdu;
    pdu.messageType = mms::kNotificationInd;
    pdu.transactionId = recipient.transactionId;
    if (!message.hideSender && !message.from.empty())
        pdu.from = mms::FromValue{false, mms::Utf8Text(message.from)};
    // The source is the sent request or, for a forward, the original message's request, which thus
    // supplies subject, class and application ids. The expiry comes in separately because a
    // forward sets its own.
    pdu.subject = source.subject;
    pdu.deliveryReport = message.deliveryReport ? mms::kYes : mms::kNo;
    pdu.messageClass = source.messageClass.value_or(mms::ClassValue{0x80, {}});
    // Counts the stored m-send-req with its headers, not the m-retrieve-conf that Retrieve() will
    // build.
    pdu.messageSize = message.source.size();
    pdu.expiry = expiry;
    pdu.contentLocation = Base() + kLocationPrefix + recipient.token;
    pdu.applicId = source.applicId;
    pdu.replyApplicId = source.replyApplicId;
    Push(recipient.address, deviceRoot, pdu, number);
}

void CentreImpl::Report(const StoredMessage &message, const Recipient &recipient, uint8_t status, uint64_t number)
{
    // Both sides have a say: the sender must have asked for reports and the recipient must not
    // have refused them.
    if (!message.deliveryReport || !recipient.reportAllowed)
        return;
    // A sender that is unknown or has no device folder gets no report, and nothing is kept for
    // later.
    std::optional<std::string> device = DeviceOf(message.sender);
    if (!device)
        return;
    mms::Pdu pdu;
    pdu.messageType = mms::kDeliveryInd;
    pdu.messageId = message.id;
    pdu.to = {mms::Utf8Text(recipient.address)};
    pdu.date = Now();
    pdu.status = status;
    Push(message.sender, *device, pdu, number);
}

void CentreImpl::Push(const std::string &address, const std::string &deviceRoot, const mms::Pdu &pdu,
                      uint64_t number)
{
    wsp::Bytes body = mms::EncodePdu(pdu);
    wsp::PushPdu push;
    push.tid = ++m_pushTid;
    push.type = wsp::kPduPush;
    push.contentType.media = kMmsType;
    push.applicationCode = wsp::kApplicationMmsUa;
    push.body = body;
    wsp::Bytes bytes = wsp::EncodePush(push);
    std::string spooled(bytes.begin(), bytes.end());
    std::string name;
    // Only a push that was accepted for the device is journalled. A failed one is not tried again,
    // and the callers are not told.
    if (Test_SubmitPush(deviceRoot.c_str(), spooled, &name) == 0)
        m_journal.Push(number, address, spooled);
}

HttpAnswer CentreImpl::Retrieve(const std::string &path)
{
    std::optional<Recipient> recipient = RecipientAt(path);
    std::optional<StoredMessage> message = recipient ? m_store.Message(recipient->messageId) : std::nullopt;
    // The order matters: a message implies a recipient, so the recipient is only touched once the
    // message is known to exist. The message is still served in the very second it expires.
    // Retrieved is not refused, so a device that lost the answer can fetch again; fetching itself
    // changes no state.
    bool gone = !message || Now() > message->expiry || recipient->state == state::kRejected ||
                recipient->state == state::kExpired;
    if (gone)
        return NotFoundAnswer(kRetrieveNotFound, "message not found");
    mms::DecodedPdu source = mms::DecodePdu(Octets(message->source));
    mms::Pdu pdu;
    pdu.messageType = mms::kRetrieveConf;
    // A deferred recipient gets the ID back so that its acknowledgement can name it; Acknowledge()
    // finds the recipient by that ID.
    if (recipient->state == state::kDeferred)
        pdu.transactionId = recipient->transactionId;
    pdu.messageId = message->id;
    pdu.date = message->date;
    if (!message->hideSender && !message->from.empty())
        pdu.from = mms::FromValue{false, mms::Utf8Text(message->from)};
    pdu.to = Encoded(message->to);
    pdu.cc = Encoded(message->cc);
    // Fields without a column of their own are read again from the stored request.
    pdu.subject = source.pdu.subject;
    pdu.messageClass = source.pdu.messageClass;
    pdu.priority = source.pdu.priority;
    pdu.deliveryReport = message->deliveryReport ? mms::kYes : mms::kNo;
    pdu.readReport = source.pdu.readReport;
    pdu.retrieveStatus = kOk;
    pdu.applicId = source.pdu.applicId;
    pdu.replyApplicId = source.pdu.replyApplicId;
    wsp::Bytes bytes = mms::EncodePdu(pdu);
    std::string content = ContentOf(message->source, source);
    // The encoded PDU has no Content-Type of its own. In an MMS PDU that field comes last, right
    // before the body, so the original octets from there on are simply appended.
    bytes.insert(bytes.end(), content.begin(), content.end());
    return PduAnswer(std::move(bytes));
}

HttpAnswer CentreImpl::NotifyResponse(const mms::Pdu &pdu, uint64_t number)
{
    static const std::map<uint8_t, const char *> kStates = {
        {kStatusRetrieved, state::kRetrieved}, {kStatusRejected, state::kRejected},
        {kStatusExpired, state::kExpired},     {kStatusUnrecognised, state::kUnrecognised},
        {kStatusDeferred, state::kDeferred},
    };
    // A missing status ends like an unknown one, with a 400.
    auto next = pdu.status ? kStates.find(*pdu.status) : kStates.end();
    if (!pdu.transactionId || next == kStates.end())
        return EmptyAnswer(400);
    std::optional<Recipient> recipient = m_store.ByTransaction(*pdu.transactionId);
    // An unknown ID or a settled recipient still gets 200, so a device that repeats its answer is
    // content, while the state stays and no second report goes out.
    if (!recipient || IsFinal(recipient->state))
        return EmptyAnswer(200);
    recipient->state = next->second;
    // Only an explicit No forbids the report. The copy in hand is changed as well as the row,
    // because Report() reads the copy.
    recipient->reportAllowed = pdu.reportAllowed != mms::kNo;
    m_store.SetState(recipient->token, recipient->state, recipient->reportAllowed);
    std::optional<StoredMessage> message = m_store.Message(recipient->messageId);
    // Deferred is not final, so it sends no report; that follows when the device later
    // acknowledges or answers again.
    if (message && IsFinal(recipient->state))
        Report(*message, *recipient, *pdu.status, number);
    return EmptyAnswer(200);
}

HttpAnswer CentreImpl::Acknowledge(const mms::Pdu &pdu, uint64_t number)
{
    if (!pdu.transactionId)
        return EmptyAnswer(400);
    std::optional<Recipient> recipient = m_store.ByTransaction(*pdu.transactionId);
    if (!recipient || IsFinal(recipient->state))
        return EmptyAnswer(200);
    // Reached from notified or deferred. The usual path is notified, deferred, a retrieve that
    // returns the ID, then this step.
    recipient->state = state::kRetrieved;
    recipient->reportAllowed = pdu.reportAllowed != mms::kNo;
    m_store.SetState(recipient->token, recipient->state, recipient->reportAllowed);
    if (std::optional<StoredMessage> message = m_store.Message(recipient->messageId))
        Report(*message, *recipient, kStatusRetrieved, number);
    return EmptyAnswer(200);
}

HttpAnswer CentreImpl::ReadReport(const mms::Pdu &pdu, const std::string &caller, uint64_t number)
{
    // The message itself is not looked up: the report is built from the request alone, so these
    // three fields must be present.
    if (pdu.to.empty() || !pdu.messageId || !pdu.readStatus)
        return EmptyAnswer(400);
    mms::Pdu report;
    report.messageType = mms::kReadOrigInd;
    report.messageId = pdu.messageId;
    // Only the first To address counts; it is also the one whose device gets the push below.
    report.to = {pdu.to.front()};
    if (std::string from = SenderFrom(caller, pdu); !from.empty())
        report.from = mms::FromValue{false, mms::Utf8Text(from)};
    report.date = pdu.date.value_or(Now());
    report.readStatus = pdu.readStatus;
    std::string target = Text(pdu.to.front());
    // With no device for the address the report is dropped, and the reading device still gets 200.
    if (std::optional<std::string> device = DeviceOf(target))
        Push(target, *device, report, number);
    return EmptyAnswer(200);
}

HttpAnswer CentreImpl::Forward(const mms::Pdu &pdu, const std::string &caller, uint64_t number)
{
    // The content location from the forwarder's own notification identifies both the recipient who
    // forwards and the message.
    std::optional<Recipient> forwarder = pdu.contentLocation ? RecipientAt(*pdu.contentLocation) : std::nullopt;
    std::optional<StoredMessage> original = forwarder ? m_store.Message(forwarder->messageId) : std::nullopt;
    if (!original)
        return ConfAnswer(mms::kForwardConf, pdu.transactionId, kForwardNotFound, "message not found", {});
    std::vector<std::string> recipients = AllRecipients(pdu);
    if (recipients.empty())
        return ConfAnswer(mms::kForwardConf, pdu.transactionId, kAddressUnresolved, "no recipient", {});
    forwarder->state = state::kForwarded;
    forwarder->reportAllowed = pdu.reportAllowed != mms::kNo;
    m_store.SetState(forwarder->token, forwarder->state, forwarder->reportAllowed);
    // Goes to the original message's sender, about the forwarder; the new recipients are reported
    // to the forwarder under the new message.
    Report(*original, *forwarder, kStatusForwarded, number);

    StoredMessage message;
    message.id = NewId("M");
    // The new message carries the original request whole, so its retrieve gives the original
    // subject and content under the forward's own From, To and Cc.
    message.source = original->source;
    message.from = SenderFrom(caller, pdu);
    message.sender = caller.empty() ? message.from : caller;
    message.to = Texts(pdu.to);
    message.cc = Texts(pdu.cc);
    message.date = Now();
    message.expiry = AbsoluteExpiry(pdu.expiry);
    message.deliveryReport = pdu.deliveryReport == mms::kYes;
    Accept(message, pdu, caller, number);
    if (!m_store.AddMessage(message))
        return ConfAnswer(mms::kForwardConf, pdu.transactionId, 0xE0, "cannot store the message", {});
    // Decoded again because Notify() takes the subject and class from it; the forward request only
    // sets addresses, expiry and report wishes.
    mms::DecodedPdu source = mms::DecodePdu(Octets(original->source));
    for (const std::string &address : recipients)
        Deliver(message, address, source.pdu, NotifiedExpiry(pdu.expiry), number);
    return ConfAnswer(mms::kForwardConf, pdu.transactionId, kOk, {}, message.id);
}

std::optional<std::string> CentreImpl::DeviceOf(const std::string &address)
{
    std::lock_guard guard(m_configLock);
    auto it = m_devices.find(AddressKey(address));
    if (it == m_devices.end())
        return std::nullopt;
    // Returns a copy, which stays valid once the lock is released, whatever then happens to the
    // map.
    return it->second;
}

std::optional<Recipient> CentreImpl::RecipientAt(const std::string &location)
{
    std::optional<std::string> path = TargetPath(location);
    if (!path || !path->starts_with(kLocationPrefix))
        return std::nullopt;
    // All that follows the prefix must be the token: "/msg/00ab" looks up "00ab".
    return m_store.ByToken(path->substr(strlen(kLocationPrefix)));
}

std::string CentreImpl::NewId(const char *prefix)
{
    char text[24];
    // Sixteen hex digits with leading zeros: 255 with prefix "T" gives "T00000000000000ff".
    // Nothing checks for a clash here; the tables' unique columns would refuse the second row.
    snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(m_random()));
    return prefix + std::string(text);
}

}  // namespace mmsc
