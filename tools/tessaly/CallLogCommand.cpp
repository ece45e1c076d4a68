// tessaly calllog: the device's call log, newest call first, and adding a
// call to it as the phone would.
#include <cstdio>
#include <memory>
#include <optional>
#include <string>

#include "platform/comms.h"
#include "platform/testing.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/UtcText.h"

namespace {

// One table serves both directions: WordOf turns a log entry's value into the word to print and
// ParseKind turns a typed word back, so a word that the listing shows can be given to "add".
struct CallKind {
    IOM iom;
    const char *word;
};
constexpr CallKind kKinds[] = {{IOM_MISSED, "missed"}, {IOM_INCOMING, "in"}, {IOM_OUTGOING, "out"}};

const char *WordOf(IOM iom)
{
    for (const CallKind &kind : kKinds)
        if (kind.iom == iom)
            return kind.word;
    // A value outside the table still gets a word, so the printed line keeps its fields.
    return "?";
}

// The texts of an entry the log handed over, freed with the holder.
class EntryTexts {
public:
    // Keeps a reference, not a copy, so the entry must outlive the holder. ListCalls declares the
    // entry first, and locals are destroyed in reverse order.
    explicit EntryTexts(const CALLLOGENTRY &entry) : m_entry(entry) {}
    ~EntryTexts()
    {
        // LocalFree accepts null, so a text left null needs no test.
        for (LPWSTR text : {m_entry.pszNumber, m_entry.pszName, m_entry.pszNameType, m_entry.pszNote})
            LocalFree(text);
    }
    // A copy would free the same four texts a second time.
    EntryTexts(const EntryTexts &) = delete;
    EntryTexts &operator=(const EntryTexts &) = delete;

private:
    const CALLLOGENTRY &m_entry;
};

std::string Line(const CALLLOGENTRY &entry)
{
    std::string line = UtcText(entry.ftStartTime) + " " + WordOf(entry.iom) + " " + Narrow(entry.pszNumber);
    std::string name = Narrow(entry.pszName);
    return name.empty() ? line : line + " " + name;
}

int ListCalls()
{
    HANDLE log = nullptr;
    if (FAILED(PhoneOpenCallLog(&log))) {
        std::fprintf(stderr, "calllog: the call log cannot be read\n");
        return 1;
    }
    for (;;) {
        // A fresh zeroed entry on each pass keeps the pointers freed at the end of the last pass
        // from being seen again.
        CALLLOGENTRY entry{};
        entry.cbSize = sizeof(entry);
        // The end of the log comes as S_FALSE, which SUCCEEDED would accept, so the test is for
        // S_OK itself.
        if (PhoneGetCallLogEntry(log, &entry) != S_OK)
            break;
        EntryTexts texts(entry);
        std::printf("%s\n", Line(entry).c_str());
    }
    PhoneCloseCallLog(log);
    return 0;
}

// Leaves *iom alone when no word matches. The match is exact, so "Missed" is refused.
bool ParseKind(const std::string &word, IOM *iom)
{
    for (const CallKind &kind : kKinds) {
        if (word == kind.word) {
            *iom = kind.iom;
            return true;
        }
    }
    return false;
}

FILETIME Now()
{
    SYSTEMTIME utc{};
    GetSystemTime(&utc);
    FILETIME now{};
    SystemTimeToFileTime(&utc, &now);
    return now;
}

struct AddRequest {
    std::string kind, number;
    std::optional<std::string> name, at;
};

int AddCall(const AddRequest &request)
{
    IOM iom = IOM_MISSED;
    // The result can be ignored: the check on KIND has already refused a word outside the table,
    // and the check on --at does the same for the time below.
    ParseKind(request.kind, &iom);
    FILETIME start = Now();
    if (request.at)
        ParseUtcText(*request.at, &start);
    // A call without a name is added with an empty one. The widened strings are temporaries that
    // last until the call returns.
    if (!Test_AddCallLogEntry(iom, Widen(request.number).c_str(), Widen(request.name.value_or("")).c_str(), start)) {
        std::fprintf(stderr, "calllog: the call cannot be added\n");
        return 1;
    }
    return 0;
}

}  // namespace

void AddCallLogCommand(Command &root)
{
    Command &calllog = root.Add("calllog", "lists the phone's call log, one call a line", {""},
                                [](const Command &) { return ListCalls(); });
    // Shared because the run below outlives this function: its copy of the pointer keeps alive the
    // fields that the argument and option bindings write through plain pointers.
    auto request = std::make_shared<AddRequest>();
    calllog
        .Add("add", "adds a call to the log", {"in|out|missed NUMBER [--name NAME] [--at UTC]"},
             [request](const Command &) { return AddCall(*request); })
        .Argument("KIND", "in, out or missed", &request->kind,
                  [](const std::string &word) {
                      // Only validates; the parsed value is dropped and AddCall parses the word
                      // again.
                      IOM iom;
                      return ParseKind(word, &iom);
                  })
        .Argument("NUMBER", "the other side's number", &request->number)
        .Option("--name", "NAME", "the caller's name as the log shows it", &request->name)
        .Option("--at", "UTC", "when the call began, as 2024-05-14T09:30:00Z (now when not given)", &request->at,
                [](const std::string &text) {
                    FILETIME time;
                    return ParseUtcText(text, &time);
                });
}
