// tessaly mm1 send|receive: one MM1 send through the protocol library, and
// the intake of the device's pending MMS pushes (notifications retrieved,
// reports shown), as the transport will run them.
#include <cstdio>
#include <ctime>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "MmsTokens.h"
#include "core/address/Address.h"
#include "core/files/PathUtils.h"
#include "core/net/Cdma.h"
#include "core/net/MessageTime.h"
#include "core/net/Mm1Library.h"
#include "core/net/Network.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/text/Charset.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/PackageParts.h"

namespace {

constexpr int kListKind = 1;  // UCS-2
constexpr BYTE kSenderHidden = 128;
constexpr BYTE kSenderShown = 129;
constexpr uint8_t kTextQuote = 0x7F;
constexpr LPCWSTR kMmsContentType = u"application/vnd.wap.mms-message";

// The command line may use '/', while the library calls get the path with '\'. Text printed for
// the user keeps the form it was typed in.
CString DevicePath(const std::string &argument)
{
    CString path(Widen(argument).c_str());
    path.Replace(u"/", u"\\");
    return path;
}

// Null and text that cannot be decoded both give an empty string, so a caller cannot tell them
// apart here; EncodedField tests for null itself.
std::string TextOf(void *encoded)
{
    CString text;
    if (!encoded || !Text_FromMm1String(encoded, &text))
        return {};
    return Utf8(text);
}

// Shows the seconds as a UTC date with the raw count behind it: 86400 gives "1970-01-02T00:00:00Z
// (86400)".
std::string DateText(DWORD seconds)
{
    time_t t = time_t(seconds);
    tm utc{};
    char text[32] = "";
    gmtime_r(&t, &utc);
    strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return std::string(text) + " (" + std::to_string(seconds) + ")";
}

// An absolute expiry as its date, a relative one as "+" and its seconds.
std::string ExpiryText(const MM1_NOTIFICATION_INFO &info)
{
    if (info.expiryAbsolute)
        return DateText(info.expiry);
    // Appended piece by piece: gcc 12 at -O3 takes a literal put before a
    // temporary string for an overflowing copy.
    std::string text = "+";
    text += std::to_string(info.expiry);
    return text;
}

// The field has to come with the value because MMS reuses the same byte values from field to
// field. A value without a name is shown in hex, 5 as "0x05", so an unknown token still reaches
// the output.
std::string TokenText(uint8_t field, uint8_t value)
{
    if (auto name = mms::TokenName(field, value))
        return std::string(*name);
    char text[8];
    snprintf(text, sizeof text, "0x%02x", unsigned(value));
    return text;
}

// Holds one library session from construction to destruction. Copying is deleted because two
// owners would close the same session twice.
class Session {
public:
    Session() : m_session(Mm1_OpenSession())
    {
        // The network is read once, at opening, and serves all later calls on this session. A
        // session that did not open gets none.
        if (m_session)
            Mm1_SetNetwork(m_session, Net_GetCurrentNetwork());
    }
    ~Session() { Mm1_CloseSession(m_session); }
    Session(const Session &) = delete;
    Session &operator=(const Session &) = delete;

    void *Get() const { return m_session; }
    std::string StatusText() const { return TextOf(Mm1_GetStatusText(m_session)); }

private:
    void *m_session;
};

// "failed CODE: STATUS TEXT"; always false, for the caller to pass on.
bool Failed(const Session &session, int code)
{
    std::printf("failed %d: %s\n", code, session.StatusText().c_str());
    return false;
}

// An encoded string the library made, freed with the send info.
struct EncodedDeleter {
    void operator()(void *s) const { Mm1_FreeString(s); }
};
using Encoded = std::unique_ptr<void, EncodedDeleter>;

// A send in the device's own string type. The package path goes to Mm1_Send as an argument of its
// own; the rest ends up in MM1_SEND_INFO through SendInfo.
struct SendRequest {
    CString package;
    CString to, cc, bcc, subject;
    bool deliveryReport = false;
    bool readReport = false;
};

// MM1_SEND_INFO as the MM1 worker fills it for a new message with the
// send-option settings applied; owns its strings.
class SendInfo {
public:
    // The record holds bare pointers to strings that m_owned frees, so what Get returns is valid
    // just as long as this object lives. Fields not set here or in Stamp stay zero.
    explicit SendInfo(const SendRequest &request)
    {
        Stamp();
        m_info.to = List(request.to);
        m_info.cc = List(request.cc);
        m_info.bcc = List(request.bcc);
        m_info.subject = Subject(request.subject);
        m_info.messageClass = BYTE(Config_GetDword(SETTING_DWORD_MESSAGE_CLASS));
        m_info.priority = BYTE(Config_GetDword(SETTING_DWORD_PRIORITY));
        m_info.senderVisibility = Config_GetDword(SETTING_DWORD_SEND_ANONYMOUSLY) ? kSenderHidden : kSenderShown;
        m_info.expiry = Config_GetDword(SETTING_DWORD_EXPIRY_TIME);
        // The setting is a span in seconds; the absolute form adds the current local time to it.
        // With 86400 set and a clock at 1000000 the record gets 1086400 and expiryAbsolute 1. Zero
        // is left alone, since adding the time would make it an expiry at the moment of sending.
        if (Config_GetDword(SETTING_DWORD_SEND_EXPIRE_TIME_IN_ABSOLUTE) && m_info.expiry != 0) {
            m_info.expiryAbsolute = 1;
            m_info.expiry += LocalNow();
        }
        m_info.deliveryReport = request.deliveryReport;
        m_info.readReport = request.readReport;
    }

    const MM1_SEND_INFO *Get() const { return &m_info; }
    bool HasRecipient() const { return m_info.to || m_info.cc || m_info.bcc; }

private:
    // Counts from the wall clock in local time, not UTC. Both the date stamp and an absolute
    // expiry are built on it, so the two agree.
    static DWORD LocalNow()
    {
        SYSTEMTIME now;
        GetLocalTime(&now);
        return Time_SystemTimeToSeconds(&now, nullptr);
    }

    // Takes ownership and hands the same pointer back, so a conversion can be stored in the record
    // in one expression. A null passes through and leaves its field unset. Growth of the vector
    // moves the owners, not the strings, so pointers already in the record stay good.
    void *Keep(void *encoded)
    {
        if (encoded)
            m_owned.emplace_back(encoded);
        return encoded;
    }

    // With time stamps on: the network's time and the own number where the
    // CDMA rules give them, else the local time and no From.
    void Stamp()
    {
        // With stamps off the date stays 0 and From stays null, as m_info was zeroed.
        if (!Config_GetDword(SETTING_DWORD_INSERT_TIME_STAMP_WHEN_SENDING))
            return;
        if (Net_UsesCdmaRules(nullptr) && Config_GetDword(SETTING_DWORD_ENABLE_CDMA_TIME_STAMP)) {
            int network = Time_GetCdmaNetworkTime();
            // -1 means the network gave no time; the code then drops to the local clock below, and
            // From is left out with it. The return after a good time keeps that clock from
            // overwriting the date.
            if (network != -1) {
                m_info.date = Time_CdmaUtcSecondsToLocal(DWORD(network), nullptr);
                CString own;
                Addr_GetOwnCdmaNumber(&own, TRUE);
                m_info.from = Keep(Text_ToMm1String(own, kListKind));
                return;
            }
        }
        m_info.date = LocalNow();
    }

    // Taken by value because the cleaning edits the list in place. Emptiness is tested again
    // afterwards, so a list with nothing left gives a null field, not an empty string.
    void *List(CString list)
    {
        if (list.IsEmpty())
            return nullptr;
        Addr_CleanNumbers(&list);
        return list.IsEmpty() ? nullptr : Keep(Text_ToMm1String(list, kListKind));
    }

    // A text starting with a byte of 0x80 or more takes the Quote in front.
    void *Subject(const CString &subject)
    {
        if (subject.IsEmpty())
            return nullptr;
        // The space in front is a byte below 0x80, so this way out needs no Quote.
        if (Config_GetDword(SETTING_DWORD_APPEND_SPACE_TO_SUBJECT))
            return Keep(Text_ToMm1String(CString(u" ") + subject, TEXT_CODE_UTF8));
        void *encoded = Keep(Text_ToMm1String(subject, TEXT_CODE_UTF8));
        // Testing the UTF-16 unit is enough: a character from 0x80 up starts with a byte above
        // 0x80 in UTF-8 too. "é" (0xE9) becomes C3 A9 and takes the Quote; "Hi" starts with 0x48
        // and does not.
        if (encoded && subject[0] >= 0x80)
            Mm1_StringInsert(encoded, &kTextQuote, 1, 1);
        return encoded;
    }

    MM1_SEND_INFO m_info{};
    std::vector<Encoded> m_owned;
};

// The send as the command line gives it.
struct SendLine {
    std::string package, to;
    std::optional<std::string> cc, bcc, subject;
    bool deliveryReport = false;
    bool readReport = false;

    // An option left out becomes empty text, which SendInfo turns into a null field, so --cc ""
    // and no --cc send the same.
    SendRequest Request() const
    {
        SendRequest request;
        request.package = DevicePath(package);
        request.to = Widen(to).c_str();
        request.cc = Widen(cc.value_or("")).c_str();
        request.bcc = Widen(bcc.value_or("")).c_str();
        request.subject = Widen(subject.value_or("")).c_str();
        request.deliveryReport = deliveryReport;
        request.readReport = readReport;
        return request;
    }
};

int Send(const SendLine &line)
{
    const SendRequest request = line.Request();
    Session session;
    // Declared after the session, so its strings are freed before the session closes. The record
    // points into them and has to stay alive through Mm1_Send.
    SendInfo info(request);
    char *messageId = nullptr;
    int result = Mm1_Send(session.Get(), request.package, info.Get(), &messageId);
    if (result != 0) {
        Failed(session, result);
        return 1;
    }
    std::printf("sent Message-ID %s\n", messageId ? messageId : "");
    return 0;
}

// The "part" lines of tessaly package list.
bool ListParts(LPCWSTR package)
{
    CMm1MimeHandle reader(Mm1_MimeOpenReader(package));
    ScratchFolder scratch(u"mm1-receive");
    if (!reader || scratch.Path().IsEmpty())
        return false;
    int count = Mm1_MimePartCount(reader.Get());
    // Ends at the first part that cannot be printed. That false travels up through Retrieve and
    // makes the push count as not handled, although its package was retrieved.
    for (int i = 0; i < count; i++) {
        if (!PackageParts_PrintPart(reader.Get(), i, scratch.Path()))
            return false;
    }
    return true;
}

void Field(const char *name, const std::string &value)
{
    std::printf("  %s: %s\n", name, value.c_str());
}

void TextField(const char *name, const char *value)
{
    if (value)
        Field(name, value);
}

// Null means the push had no such field, and no line is printed; a field that is there but cannot
// be decoded shows as an empty value.
void EncodedField(const char *name, void *value)
{
    if (value)
        Field(name, TextOf(value));
}

// Takes the pushes of one run over a single session, which parsing, the notify response and the
// retrieval share. Handle picks the path by the kind of push; each path prints its fields under
// the "push N" line and answers whether it got to its end.
class Intake {
public:
    Intake(std::string folder, bool defer) : m_folder(std::move(folder)), m_defer(defer) {}

    // True when the push was handled.
    bool Handle(int number, const uint8_t *body, int length)
    {
        switch (Mm1_PushKind(body, length)) {
        case MM1_PUSH_NOTIFICATION:
            std::printf("push %d: notification\n", number);
            return Notification(number, body, length);
        case MM1_PUSH_DELIVERY_REPORT:
            std::printf("push %d: delivery-report\n", number);
            return DeliveryReport(body, length);
        case MM1_PUSH_READ_REPORT:
            std::printf("push %d: read-report\n", number);
            return ReadReport(body, length);
        default:
            std::printf("push %d: other\n", number);
            return false;
        }
    }

private:
    bool Notification(int number, const uint8_t *body, int length)
    {
        MM1_NOTIFICATION_INFO info{};
        if (!Mm1_ParseNotification(m_session.Get(), body, length, &info))
            return Malformed();
        EncodedField("From", info.from);
        EncodedField("Subject", info.subject);
        Field("X-Mms-Message-Class", TokenText(mms::kFieldMessageClass, info.messageClass));
        Field("X-Mms-Message-Size", std::to_string(info.messageSize));
        Field("X-Mms-Expiry", ExpiryText(info));
        TextField("X-Mms-Content-Location", info.contentLocation);
        TextField("X-Mms-Transaction-ID", info.transactionId);
        // The record's texts belong to the session only until its next call.
        std::string location = info.contentLocation ? info.contentLocation : "";
        std::string transaction = info.transactionId ? info.transactionId : "";
        DWORD size = info.messageSize;
        // Deferring does not replace the retrieval: the response goes out first and the message is
        // fetched right after it. A failed response ends this push without a retrieval.
        if (m_defer) {
            int result = Mm1_NotifyResponse(m_session.Get(), location.c_str(), transaction.c_str());
            if (result != 0)
                return Failed(m_session, result);
            std::printf("deferred\n");
        }
        return Retrieve(number, location, transaction, size);
    }

    bool Retrieve(int number, const std::string &location, const std::string &transaction, DWORD size)
    {
        // The number is the push's place in this run, counted from 1, so a third push goes to
        // FOLDER/3.dat even when the first two were reports. Another run into the same folder
        // starts at 1 again and uses the same names.
        std::string shown = m_folder + "/" + std::to_string(number) + ".dat";
        CString folder = DevicePath(m_folder);
        Path_CreateDirectoryTree(folder);
        CString package = DevicePath(shown);
        MM1_RETRIEVE_RESULT result{};
        // The size the notification announced has to be in the record before the call; the rest of
        // it starts at zero.
        result.notifiedSize = size;
        int code = Mm1_Retrieve(m_session.Get(), location.c_str(), transaction.c_str(), 0, package, &result);
        if (code != 0)
            return Failed(m_session, code);
        std::printf("retrieved %s\n", shown.c_str());
        return ListParts(package);
    }

    bool DeliveryReport(const uint8_t *body, int length)
    {
        MM1_DELIVERY_REPORT_INFO info{};
        if (!Mm1_ParseDeliveryReport(m_session.Get(), body, length, &info))
            return Malformed();
        TextField("Message-ID", info.messageId);
        EncodedField("To", info.to);
        Field("Date", DateText(info.date));
        Field("X-Mms-Status", TokenText(mms::kFieldStatus, info.status));
        return true;
    }

    bool ReadReport(const uint8_t *body, int length)
    {
        MM1_READ_REPORT_INFO info{};
        if (!Mm1_ParseReadReport(m_session.Get(), body, length, &info))
            return Malformed();
        TextField("Message-ID", info.messageId);
        EncodedField("From", info.from);
        EncodedField("To", info.to);
        Field("Date", DateText(info.date));
        Field("X-Mms-Read-Status", TokenText(mms::kFieldReadStatus, info.status));
        return true;
    }

    // Answers false so that a parser's failure can be returned in one step; the blanks line it up
    // with the fields under the push's heading.
    static bool Malformed()
    {
        std::printf("  malformed\n");
        return false;
    }

    Session m_session;
    std::string m_folder;
    bool m_defer;
};

struct ReceiveLine {
    std::string folder;
    bool defer = false;
};

// Drains the router in one pass and does not wait for more. One bad push does not end the run, but
// it makes the exit code 1; an empty queue is a success.
int Receive(const ReceiveLine &line)
{
    HPUSHROUTER router = nullptr;
    HANDLE event = nullptr;
    if (PushRouter_Open(kMmsContentType, nullptr, &router, &event) != S_OK) {
        std::fprintf(stderr, "mm1: cannot open the push router\n");
        return 1;
    }
    // Built after the router has opened, so no MM1 session is opened when there is no router to
    // read from.
    Intake intake(line.folder, line.defer);
    int count = 0;
    bool handled = true;
    PUSHMSG message{};
    // The router reads the structure's size from this field, so it is set before the first call.
    message.cbSize = sizeof message;
    // Any answer but S_OK ends the loop, an empty queue and an error alike.
    while (PushRouter_GetMessage(router, &message) == S_OK) {
        ++count;
        if (!intake.Handle(count, message.pbBody, int(message.cbBody)))
            handled = false;
        // Frees the body Handle was given, so this must come after it, and nothing may keep a
        // pointer into the body. Intake copies what it needs into strings of its own.
        PushRouter_FreeMessage(&message);
    }
    PushRouter_Close(router);
    if (count == 0)
        std::printf("no pending push\n");
    return handled ? 0 : 1;
}

}  // namespace

void AddMm1Command(Command &root)
{
    Command &mm1 = root.Add("mm1", "talks MM1 to the MMS centre through the protocol library", {});

    // The options below keep bare addresses into this object, which the parser fills before the
    // handler runs. The handler's copy of the shared pointer keeps it alive once this function has
    // returned; a plain local would leave those addresses dangling.
    auto send = std::make_shared<SendLine>();
    mm1.Add("send", "sends a package and prints the centre's Message-ID",
            {"PACKAGE TO [--cc L] [--bcc L] [--subject S] [--delivery-report] [--read-report]"},
            [send](const Command &) { return Send(*send); })
        .Argument("PACKAGE", "the message package, a device path", &send->package)
        .Argument("TO", "the recipients, separated by ';'", &send->to)
        .Option("--cc", "L", "the Cc recipients", &send->cc)
        .Option("--bcc", "L", "the Bcc recipients", &send->bcc)
        .Option("--subject", "S", "the subject", &send->subject)
        .Flag("--delivery-report", "asks for a delivery report", &send->deliveryReport)
        .Flag("--read-report", "asks for a read report", &send->readReport);

    // Kept alive by its handler in the same way as the send line.
    auto receive = std::make_shared<ReceiveLine>();
    mm1.Add("receive", "takes the pending MMS pushes: notifications retrieved into FOLDER, reports shown",
            {"FOLDER [--defer]"}, [receive](const Command &) { return Receive(*receive); })
        .Argument("FOLDER", "the folder for retrieved messages, a device path", &receive->folder)
        .Flag("--defer", "sends a deferred notify response before each retrieval", &receive->defer);
}
