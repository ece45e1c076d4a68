// tessaly send: a message handed to the transport as a client program hands
// it over, through Corvane's exports: one slide built from files and placed
// in the Outbox, or a ready package the client API files for sending; then,
// when asked, the message followed until it has been sent or has failed.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/files/PathUtils.h"
#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "corvane/MmsClient.h"
#include "platform/holders.h"
#include "store/MmsMessage.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/CorvaneModule.h"
#include "tools/tessaly/DevicePath.h"
#include "tools/tessaly/OutboxWatch.h"
#include "tools/tessaly/SendFollow.h"
#include "tools/tessaly/StoreLogon.h"

namespace {

// Turns a command line into a queued message and its key, which is printed and may then be
// followed. The parser fills a SendLine, Request converts it to wide strings and device paths, and
// a non-empty package decides between the client call and the slide builder. Both ways return a
// key, or a negative number after printing the reason, so Send only has to test the sign. The
// slide builder's call answers with a result code alone, so its key comes from watching the
// Outbox; the client call returns the key itself. The nested follow command starts from a key and
// first finds which road the message took.
constexpr int kFollowSeconds = 60;
// Bit 0: the messaging application and the transport run before the
// message reaches the Outbox; bit 1: pictures may shrink to fit.
constexpr DWORD kBuildFlags = 3;
constexpr auto kArrivalWait = std::chrono::seconds(10);
constexpr DWORD kSenderHidden = 128;
constexpr DWORD kSenderShown = 129;
constexpr char kUtf8Mark[] = "\xEF\xBB\xBF";

// Empty strings stand for options that were not given. The message text stays optional because an
// empty --message is still a given text, for which QueueBuilt writes a file holding just the
// byte-order mark.
struct SendRequest {
    std::u16string to, subject;
    std::optional<std::string> message;
    std::u16string text, picture, sound, video;
    std::vector<std::u16string> attachments;
    std::u16string package, appId;
    int waitSeconds = -1;  // no wait
};

struct CodeMeaning {
    int code;
    const char *meaning;
};

// What the send calls without a user interface answer, their builder's
// codes among them.
constexpr CodeMeaning kBuildResults[] = {
    {-1001, "a required file, text or slide is missing"},
    {-1002, "no memory, or the store cannot be opened"},
    {-1003, "a part could not be added, a working copy failed or the message could not be bound"},
    {-1004, "a file does not fit the send size limit"},
    {-1005, "a picture could not be shrunk enough to fit"},
    {-1007, "a file is protected without the right to forward it"},
    {-1008, "a file type is not allowed, a text could not be re-encoded, or drawings cannot be shown"},
    {-1009, "not enough free storage"},
    {-1010, "the recipients could not be set, or a picture copy failed"},
    {-1014, "more slides than MaxSlides allows"},
    {-1015, "a slide holds a video together with a picture or a sound"},
    {-1016, "a file is not of the kind its place on the slide takes"},
    {-1017, "the slide's text file has no byte-order mark"},
    {-1018, "the description's size field is wrong"},
    {-1019, "two slides have the same index"},
    {-1020, "more recipients than MaxRecipients allows"},
    {-1021, "the recipient list is empty, starts with ';' or holds an invalid address"},
    {-1022, "sending without a user interface is switched off"},
    {int(E_FAIL), "the messaging application could not be started, or a slide is missing"},
};

// What the client API's send call answers.
constexpr CodeMeaning kClientResults[] = {
    {MMSAPI_BAD_ARGUMENT, "bad argument: a null pointer, a wrong size field or an empty text"},
    {MMSAPI_FAILED, "failure: no memory, no store session, or the transport window is not there"},
    {MMSAPI_TEXT_TOO_LONG, "a text of the message does not fit its field"},
    {MMSAPI_NOT_FOUND, "not found: no such package file"},
    {MMSAPI_REGISTERED, "the client is already registered"},
    {MMSAPI_NOT_CREATED, "the message could not be created in the store"},
};

// Prints the meaning of a failed call's code and returns 1. The table's length is taken from its
// type, so rows can be added without changing a count; a code in no row prints as "unknown
// result".
template <size_t N>
int Refused(int code, const CodeMeaning (&table)[N])
{
    auto row =
        std::find_if(std::begin(table), std::end(table), [code](const CodeMeaning &r) { return r.code == code; });
    const char *meaning = row == std::end(table) ? "unknown result" : row->meaning;
    // Small codes such as -1009 print in decimal. E_FAIL is -2147467259 as an int, far below
    // -65535, so it prints in its familiar form 0x80004005.
    if (code < -0xFFFF)
        std::fprintf(stderr, "send failed: 0x%08X %s\n", unsigned(code), meaning);
    else
        std::fprintf(stderr, "send failed: %d %s\n", code, meaning);
    return 1;
}

// A number of seconds to follow a message.
constexpr long kMostWaitSeconds = 999999;

// The send as the command line gives it.
struct SendLine {
    // The parser writes into these fields through their addresses, so the object has to stay where
    // it is until the command has run.
    std::optional<std::string> to, subject, message, text, picture, sound, video, package, appId, wait;
    std::vector<std::string> attachments;

    SendRequest Request() const
    {
        SendRequest request;
        request.to = Widen(to.value_or(""));
        request.subject = Widen(subject.value_or(""));
        request.message = message;
        // Pairs each path option with its place in the request, so all five go through the same
        // conversion. A new path option needs a row here as well as its field in both structs.
        const std::pair<const std::optional<std::string> *, std::u16string *> paths[] = {
            {&text, &request.text},   {&picture, &request.picture}, {&sound, &request.sound},
            {&video, &request.video}, {&package, &request.package},
        };
        for (const auto &[given, field] : paths)
            if (*given)
                *field = DevicePath(**given);
        for (const std::string &file : attachments)
            request.attachments.push_back(DevicePath(file));
        request.appId = Widen(appId.value_or(""));
        // The --wait option carries a check for a whole number from 0 to 999999, so std::stoi gets
        // digits that fit an int. A given 0 differs from no wait: Send_Follow then looks once and
        // reports what it found.
        request.waitSeconds = wait ? std::stoi(*wait) : -1;
        return request;
    }
};

// --message as a text file of the device, UTF-8 with its byte-order mark,
// for the length of the call that builds the message.
class MessageTextFile {
public:
    // The process id in the name keeps two runs at the same time from writing the same file;
    // process 42 uses \Temp\tessaly-send-42.txt. A failure does not throw but is kept for Written,
    // which the caller has to ask before using the path.
    explicit MessageTextFile(const std::string &text)
        : m_path(u"\\Temp\\tessaly-send-" + Widen(std::to_string(GetCurrentProcessId())) + u".txt")
    {
        Path_CreateDirectoryTree(u"\\Temp");
        FileHandle file(CreateFileW(m_path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL,
                                    nullptr));
        // The mark has to come first: the builder has a result code, -1017, for a slide text file
        // without one.
        const std::string bytes = kUtf8Mark + text;
        DWORD written = 0;
        // A short write counts as a failure too, so a truncated text is not sent as if it were
        // whole. The && order keeps WriteFile from running on a file that did not open.
        m_written = file && WriteFile(file.Get(), bytes.data(), DWORD(bytes.size()), &written, nullptr) &&
                    written == bytes.size();
    }
    // Runs after a failed write as well, so a partly written file does not stay on the device.
    ~MessageTextFile() { DeleteFileW(m_path.c_str()); }
    // A copy would hold the same path, and the first of the two destroyed would delete the file
    // under the other.
    MessageTextFile(const MessageTextFile &) = delete;
    MessageTextFile &operator=(const MessageTextFile &) = delete;

    bool Written() const { return m_written; }
    LPCWSTR Path() const { return m_path.c_str(); }

private:
    std::u16string m_path;
    bool m_written = false;
};

// The pointer borrows the string's buffer, so the argument has to outlive its use; a temporary
// would leave the pointer dangling at the end of the statement.
LPCWSTR OrNull(const std::u16string &text)
{
    return text.empty() ? nullptr : text.c_str();
}

int CorvaneMissing()
{
    std::fprintf(stderr, "send: Corvane.dll or its export is missing\n");
    return 1;
}

// One slide of the files given, and the attachments, through
// SendMessageNoUIEx; the key of the message it queued, or -1 when it
// printed why there is none.
int QueueBuilt(const SendRequest &request)
{
    // Declared at function level so that the file exists through the send call and the wait for
    // arrival, and is deleted on each way out.
    std::optional<MessageTextFile> typed;
    if (request.message) {
        typed.emplace(*request.message);
        if (!typed->Written()) {
            std::fprintf(stderr, "send: cannot write %s\n", Narrow(typed->Path()).c_str());
            return -1;
        }
    }
    // The typed text takes precedence over the text file, though the parser refuses both together.
    // The slide only borrows its paths, from the request and the temporary file, which both
    // outlive the call.
    const MMS_NOUI_SLIDE slide{0, 0, OrNull(request.video), OrNull(request.picture), OrNull(request.sound),
                               typed ? typed->Path() : OrNull(request.text)};
    std::vector<MMS_NOUI_FILE> files;
    // The loop variable has to be a reference: the stored pointer leads into the request's own
    // string, whereas a copy would be gone after each round.
    for (const std::u16string &path : request.attachments)
        files.push_back(MMS_NOUI_FILE{0, path.c_str()});
    // Without attachments the list is null with a count of 0. Subject and recipients are passed as
    // they are, so an empty one arrives as an empty string and not as null.
    const MMS_NOUI_INFO info{sizeof(MMS_NOUI_INFO), &slide, 1, files.empty() ? nullptr : files.data(),
                             int(files.size()), kBuildFlags, request.subject.c_str(), request.to.c_str()};

    // The watch is set up before the send because the arriving message is the only source of the
    // key here; one begun after the call could miss the arrival.
    OutboxWatch watch;
    if (!watch.HasTurn()) {
        std::fprintf(stderr, "send: another send on this device did not finish\n");
        return -1;
    }
    if (!watch.IsWatching()) {
        std::fprintf(stderr, "send: no store SMS\n");
        return -1;
    }
    CorvaneModule corvane;
    auto send = corvane.Find<PFN_SENDMESSAGENOUIEX>(u"SendMessageNoUIEx");
    if (!send) {
        CorvaneMissing();
        return -1;
    }
    const int result = send(&info);
    // Only negative results are refusals; zero and above go on to wait for the message.
    if (result < 0) {
        Refused(result, kBuildResults);
        return -1;
    }
    // A negative key means nothing arrived within ten seconds. It is returned unchanged, since
    // Send treats any negative key as a failure already explained.
    const int key = watch.WaitForArrival(kArrivalWait);
    if (key < 0)
        std::fprintf(stderr, "send: the message did not show in the Outbox\n");
    return key;
}

// A client's record holds each text within its field.
bool CopyText(const std::u16string &text, WCHAR (&field)[MMSAPI_TEXT_CHARS])
{
    // One place is kept for the terminator, so the longest text taken is MMSAPI_TEXT_CHARS - 1
    // characters. A longer one is refused whole, not cut, and the field is left untouched.
    if (text.size() >= MMSAPI_TEXT_CHARS)
        return false;
    std::copy(text.begin(), text.end(), field);
    field[text.size()] = u'\0';
    return true;
}

// The send options a new message gets from the settings.
void ApplySendOptions(MMSAPI_SEND_INFO *info)
{
    // The date is set first because an absolute expiry is counted from it.
    info->date = Msg_GetLocalSeconds(nullptr);
    info->expiry = Config_GetDword(SETTING_DWORD_EXPIRY_TIME);
    // With a date of 1000 and an expiry of 3600, the absolute form stores 4600 and sets the flag.
    // An expiry of 0 stays 0 and relative; adding the date would turn it into the present moment.
    if (Config_GetDword(SETTING_DWORD_SEND_EXPIRE_TIME_IN_ABSOLUTE) && info->expiry != 0) {
        info->expiryAbsolute = 1;
        info->expiry += info->date;
    }
    info->mmsClass = Config_GetDword(SETTING_DWORD_MESSAGE_CLASS);
    info->priority = Config_GetDword(SETTING_DWORD_PRIORITY);
    info->senderVisibility = Config_GetDword(SETTING_DWORD_SEND_ANONYMOUSLY) ? kSenderHidden : kSenderShown;
}

// The package through MMSAPI_SendMessage; the key it gives, or -1 when it
// printed why there is none.
int QueuePackage(const SendRequest &request)
{
    // Zeroing the record gives fields that are not set below a defined value, among them
    // expiryAbsolute, which ApplySendOptions writes only when it is 1.
    MMSAPI_SEND_INFO info{};
    // The client API answers a wrong size field with a bad-argument result, so this has to be set
    // before the call.
    info.cbSize = sizeof info;
    if (!CopyText(request.to, info.to) || !CopyText(request.subject, info.subject)) {
        std::fprintf(stderr, "send: a client's recipients and subject take at most %d characters each\n",
                     MMSAPI_TEXT_CHARS - 1);
        return -1;
    }
    ApplySendOptions(&info);
    CorvaneModule corvane;
    auto send = corvane.Find<PFN_MMSAPI_SENDMESSAGE>(u"MMSAPI_SendMessage");
    if (!send) {
        CorvaneMissing();
        return -1;
    }
    DWORD key = 0;
    const MMSAPI_RESULT result = send(&info, request.package.c_str(), OrNull(request.appId), &key);
    if (result != MMSAPI_OK) {
        Refused(result, kClientResults);
        return -1;
    }
    return int(key);
}

struct FollowLine {
    std::string key;
    std::optional<std::string> wait;
};

int Follow(const FollowLine &line)
{
    int key = 0;
    // The result can be ignored because the KEY argument was registered with the same parse as its
    // check.
    ParseMessageKey(line.key, &key);
    const int seconds = line.wait ? std::stoi(*line.wait) : kFollowSeconds;
    // Send_Follow looks in different folders for each road, so the road has to be known before
    // following starts.
    SendRoad road = SendRoad::Outbox;
    if (!Send_FindRoad(key, &road)) {
        std::fprintf(stderr, "send: no message with key %d\n", key);
        return 1;
    }
    return Send_Follow(key, road, seconds);
}


int Send(const Command &self, const SendLine &line)
{
    // TO is registered as an optional argument, so the parser lets a line without it through and
    // it is refused here.
    if (!line.to)
        return self.Refuse("missing TO");
    const SendRequest request = line.Request();
    const bool client = !request.package.empty();
    const int key = client ? QueuePackage(request) : QueueBuilt(request);
    if (key < 0)
        return 1;
    std::printf("queued %d\n", key);
    // Without --wait, exit code 0 only says that the message was queued. With it, the code is
    // Send_Follow's: 0 sent, 1 failed, 3 still pending.
    if (request.waitSeconds < 0)
        return 0;
    // Output to a pipe or file is buffered, so without the flush a reading program might not see
    // the key until the follow ends.
    std::fflush(stdout);
    return Send_Follow(key, client ? SendRoad::Client : SendRoad::Outbox, request.waitSeconds);
}

}  // namespace

void AddSendCommand(Command &root)
{
    constexpr char kWaitHelp[] = "follows the message for up to SECONDS until it is sent or has failed";
    // Shared with the handler, which keeps the object alive for the field addresses handed to the
    // parser below.
    auto line = std::make_shared<SendLine>();
    Command &send =
        root.Add("send", "hands a message to the transport as a client program does and prints its key",
                 {"TO [--subject S] [--message TEXT | --text FILE] [--picture FILE] [--sound FILE] [--video FILE]"
                  " [--attach FILE]... [--wait SECONDS]",
                  "TO --package PACKAGE [--appid ID] [--subject S] [--wait SECONDS]"},
                 [line](const Command &self) { return Send(self, *line); })
            .OptionalArgument("TO", "the recipients, separated by ';'", &line->to)
            .Option("--subject", "S", "the subject", &line->subject)
            .Option("--message", "TEXT", "the slide's text", &line->message)
            .Option("--text", "FILE", "the slide's text file, which starts with a byte-order mark", &line->text)
            .Option("--picture", "FILE", "the slide's picture", &line->picture)
            .Option("--sound", "FILE", "the slide's sound", &line->sound)
            .Option("--video", "FILE", "the slide's video", &line->video)
            .Repeated("--attach", "FILE", "a file attached beside the slide", &line->attachments)
            .Option("--package", "PACKAGE", "a ready package, sent as it is through the client API", &line->package)
            .Option("--appid", "ID", "the application id the package is for", &line->appId)
            .Option("--wait", "SECONDS", kWaitHelp, &line->wait, Cli_WholeNumber(0, kMostWaitSeconds))
            .Conflicts("--message", "--text")
            .Needs("--appid", "--package");
    // QueuePackage reads none of these options, so they are refused beside a package instead of
    // being silently dropped.
    for (const char *slide : {"--message", "--text", "--picture", "--sound", "--video", "--attach"})
        send.Conflicts(slide, "--package");

    auto follow = std::make_shared<FollowLine>();
    send.Add("follow", "follows a queued message until it has been sent or has failed", {"KEY [--wait SECONDS]"},
             [follow](const Command &) { return Follow(*follow); })
        .Argument("KEY", "the message's key", &follow->key,
                  [](const std::string &text) {
                      // The parsed number is thrown away here; this only tells whether the text is
                      // a key, and Follow parses it again.
                      int key;
                      return ParseMessageKey(text, &key);
                  })
        .Option("--wait", "SECONDS", "how long to follow it (60 when not given)", &follow->wait,
                Cli_WholeNumber(0, kMostWaitSeconds));
}
