// The device's launch journal, and a host map that keeps the transport host
// in it only.
#pragma once

#include <cctype>
#include <cstdlib>
#include <fstream>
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

// A host map without the transport host, for tests that want the device's
// journal-only road for "\Windows\TessalyTransport.exe": a start is only
// written to the launch journal and no transport window ever comes. The
// project's map is copied without that line into the folder given, and
// TESSALY_HOSTMAP names the copy (for this process and the programs it
// starts) for as long as the holder lives.
class JournalHostMap {
public:
    explicit JournalHostMap(const std::string &folder)
    {
        if (const char *old = std::getenv("TESSALY_HOSTMAP"))
            m_old = old;
        const std::string path = folder + "/journal-hostmap.txt";
        std::ifstream in(std::string(TESSALY_SOURCE_DIR) + "/hosts/hostmap.txt");
        std::ofstream map(path);
        std::string line;
        while (std::getline(in, line))
            if (!NamesTransport(line))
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
    static bool NamesTransport(std::string line)
    {
        for (char &c : line)
            c = char(std::tolower(static_cast<unsigned char>(c)));
        return line.find("tessalytransport.exe") != std::string::npos;
    }

    std::optional<std::string> m_old;
};
