// tessaly calllog: the device's call log, newest call first, and adding a
// call to it as the phone would.
#include <cstdio>
#include <string>

#include "platform/comms.h"
#include "platform/testing.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/UtcText.h"

namespace {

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
    return "?";
}

// The texts of an entry the log handed over, freed with the holder.
class EntryTexts {
public:
    explicit EntryTexts(const CALLLOGENTRY &entry) : m_entry(entry) {}
    ~EntryTexts()
    {
        for (LPWSTR text : {m_entry.pszNumber, m_entry.pszName, m_entry.pszNameType, m_entry.pszNote})
            LocalFree(text);
    }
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
        CALLLOGENTRY entry{};
        entry.cbSize = sizeof(entry);
        if (PhoneGetCallLogEntry(log, &entry) != S_OK)
            break;
        EntryTexts texts(entry);
        std::printf("%s\n", Line(entry).c_str());
    }
    PhoneCloseCallLog(log);
    return 0;
}

int Usage()
{
    std::fprintf(stderr, "usage: tessaly calllog [add in|out|missed NUMBER [--name NAME] [--at UTC]]\n");
    return 2;
}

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

// "add in|out|missed NUMBER [--name NAME] [--at UTC]"
int AddCall(const Args &args)
{
    IOM iom = IOM_MISSED;
    if (args.size() < 3 || !ParseKind(args[1], &iom))
        return Usage();
    std::string name;
    FILETIME start = Now();
    for (size_t i = 3; i < args.size(); i += 2) {
        if (i + 1 >= args.size())
            return Usage();
        if (args[i] == "--name")
            name = args[i + 1];
        else if (args[i] != "--at" || !ParseUtcText(args[i + 1], &start))
            return Usage();
    }
    if (!Test_AddCallLogEntry(iom, Widen(args[2]).c_str(), Widen(name).c_str(), start)) {
        std::fprintf(stderr, "calllog: the call cannot be added\n");
        return 1;
    }
    return 0;
}

}  // namespace

int RunCallLogCommand(const Args &args)
{
    if (args.empty())
        return ListCalls();
    if (args[0] == "add")
        return AddCall(args);
    return Usage();
}
