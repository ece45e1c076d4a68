/*
 * Gives a test a throwaway device folder under /tmp and reaches it from the host side. The
 * constructor makes the folder and names it to the platform through Test_SetDevice; Host maps
 * device paths into its fs/ subfolder, and WriteFile and ReadFile go through that mapping. RunTool
 * starts a built program on a device folder named in its environment.
 */
#include "support/TestDevice.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>
#include <sys/wait.h>

#include "platform/testing.h"

namespace fs = std::filesystem;

TestDevice::TestDevice()
{
    // Must be a writable array: mkdtemp replaces the X's in place and returns this same buffer.
    char tmpl[] = "/tmp/tessaly-test-XXXXXX";
    const char *dir = mkdtemp(tmpl);
    if (!dir)
        throw std::runtime_error("mkdtemp failed");
    m_root = dir;
    Test_SetDevice(m_root.c_str());
}

TestDevice::~TestDevice()
{
    Test_UseHostClock();
    // With an error code, a failed removal does not throw out of the destructor.
    std::error_code ec;
    fs::remove_all(m_root, ec);
}

std::string TestDevice::Host(const std::string &devicePath) const
{
    std::string p = devicePath;
    // Backslashes turn first, so the loop below strips leading ones too: "\a\b.txt" ends as
    // "a/b.txt".
    for (char &c : p)
        if (c == '\\')
            c = '/';
    while (!p.empty() && p.front() == '/')
        p.erase(0, 1);
    return m_root + "/fs/" + p;
}

void TestDevice::WriteFile(const std::string &devicePath, const std::string &bytes) const
{
    fs::path host = Host(devicePath);
    fs::create_directories(host.parent_path());
    std::ofstream(host, std::ios::binary) << bytes;
}

void WriteHostFile(const std::string &path, const std::string &bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

std::string TestDevice::ReadFile(const std::string &devicePath) const
{
    // A missing file reads as an empty string, just like an empty one.
    std::ifstream in(Host(devicePath), std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

static std::string Slurp(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string HostOutput(const std::string &command)
{
    std::string out;
    FILE *pipe = popen((command + " </dev/null").c_str(), "r");
    if (!pipe)
        return out;
    char buffer[4096];
    size_t n;
    while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0)
        out.append(buffer, n);
    pclose(pipe);
    return out;
}

int RunTool(const std::string &device, const std::string &commandLine, std::string *out, std::string *err)
{
    char tmpl[] = "/tmp/tessaly-run-XXXXXX";
    const char *dir = mkdtemp(tmpl);
    if (!dir)
        return -1;
    std::string d = dir;
    std::string cmd = "cd / && TESSALY_DEVICE='" + device + "' " + TESSALY_BIN_DIR + "/" + commandLine + " >" + d +
                      "/out 2>" + d + "/err";
    int status = std::system(cmd.c_str());
    if (out)
        *out = Slurp(d + "/out");
    if (err)
        *err = Slurp(d + "/err");
    std::error_code ec;
    fs::remove_all(d, ec);
    // Exit code 3 arrives as status 0x300 and returns 3; a run that did not exit normally gives
    // -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::vector<std::string> OutputLines(const std::string &text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    // "a\n\nb\n" gives "a", "" and "b": blank lines stay, and the final line end adds none.
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}
