// A fresh device and one command of a bin/ program run on it, with what
// the command printed kept for the test to check.
#pragma once

#include <string>

#include "support/TestDevice.h"

class ToolCommandTest : public DeviceTest {
protected:
    // command: the program and its command word, e.g. "tessaly package".
    explicit ToolCommandTest(std::string command) : m_command(std::move(command)) {}

    // Runs "<command> <args>" on the device; its exit status. out and err
    // hold only this run's output.
    int Run(const std::string &args)
    {
        out.clear();
        err.clear();
        return RunTool(device.Root(), m_command + " " + args, &out, &err);
    }

    std::string out, err;

private:
    std::string m_command;
};
