// The device's launch journal, and a host map that keeps the programs a test
// names (the transport host, the messaging host) in the journal only.
#pragma once

#include <cctype>
#include <cstdlib>
#include <fstream>
#include <initializer_list>
#include <optional>
#include <string>
#include <vector>

#include "platform/testing.h"

// The journal's launches of one device program, oldest first.
inline std::vector<TEST_LAUNCH> LaunchesOf(const std::string &program)
{
    std::vector<TEST_LAUNCH> found;
    for (const TEST_LAUNCH &launch : Test_ReadLaunchJournal())
        if (launch.program == program)
            found.push_back(launch);
    return found;
}

// A host map that leaves some device programs to the journal: a start of
// one of them is only written to the launch journal and no host ever comes.
// By default that is the transport host ("\Windows\TessalyTransport.exe"),
// for tests that want no transport window; kNoMessagingHost leaves out the
// messaging host ("\Windows\tmail.exe"), for tests whose Mail* calls or
// starts of the messaging application must reach no host. The project's map is copied without
// those lines into the folder given, and TESSALY_HOSTMAP names the copy (for
// this process and the programs it starts) for as long as the holder lives.
class JournalHostMap {
public:
    using Programs = std::initializer_list<const char *>;
    static constexpr Programs kNoMessagingHost = {"tmail.exe"};

    // The device programs by their file names, in lower case.
    explicit JournalHostMap(const std::string &folder, Programs journalled = {"tessalytransport.exe"})
    {
        if (const char *old = std::getenv("TESSALY_HOSTMAP"))
            m_old = old;
        // A file of its own, so that a map made inside another's life
        // leaves the outer one as it was.
        static int made = 0;
        const std::string path = folder + "/journal-hostmap-" + std::to_string(++made) + ".txt";
        std::ifstream in(std::string(TESSALY_SOURCE_DIR) + "/hosts/hostmap.txt");
        std::ofstream map(path);
        std::string line;
        while (std::getline(in, line))
            if (!NamesAny(line, journalled))
                map << line << "\n";
        setenv("TESSALY_HOSTMAP", path.c_str(), 1);
    }
    ~JournalHostMap()
    {
        if (m_old)
            setenv("TESSALY_HOSTMAP", m_old->c_str(), 1);
        else
            unsetenv("TESSALY_HOSTMAP");
    }
    JournalHostMap(const JournalHostMap &) = delete;
    JournalHostMap &operator=(const JournalHostMap &) = delete;

private:
    static bool NamesAny(std::string line, Programs programs)
    {
        for (char &c : line)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        for (const char *program : programs)
            if (line.find(std::string("\\") + program) != std::string::npos)
                return true;
        return false;
    }

    std::optional<std::string> m_old;
};
