// A fresh device folder for one test, removed afterwards.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

class TestDevice {
public:
    TestDevice();
    ~TestDevice();
    TestDevice(const TestDevice &) = delete;
    TestDevice &operator=(const TestDevice &) = delete;

    const std::string &Root() const { return m_root; }
    // Host path of a device path ("My Documents/a.txt" -> <root>/fs/My Documents/a.txt).
    std::string Host(const std::string &devicePathUtf8) const;
    // Writes a host file under the device's fs/, making folders.
    void WriteFile(const std::string &devicePathUtf8, const std::string &bytes) const;
    std::string ReadFile(const std::string &devicePathUtf8) const;

private:
    std::string m_root;
};

// Writes bytes to a file at a host path, outside any device.
void WriteHostFile(const std::string &path, const std::string &bytes);

// Every test of a fixture derived from this one runs on a fresh device.
class DeviceTest : public ::testing::Test {
protected:
    TestDevice device;
};

// The standard output of a host shell command, run with stdin closed.
std::string HostOutput(const std::string &command);

// The lines of a program's output, without their line ends.
std::vector<std::string> OutputLines(const std::string &text);

// Runs a program of the build's bin/ folder with TESSALY_DEVICE set; returns
// its exit status and collects stdout and stderr.
int RunTool(const std::string &device, const std::string &commandLine, std::string *out = nullptr,
            std::string *err = nullptr);

// What one run of a bin/ program gave: its exit status and what it printed.
struct ToolRun {
    int status;
    std::string out;
    std::string err;
};
