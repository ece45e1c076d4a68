// tessaly-mmsc --data DIR [--port N] --device ADDRESS=DEVICE_ROOT ...
// Runs the local MMS centre until SIGINT or SIGTERM.
#include <csignal>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include <unistd.h>

#include "Mmsc.h"

namespace {

// The one thing the signal handler and main share: standard C++ lets a handler write this type,
// and volatile makes the loop in main read it again on each pass.
volatile std::sig_atomic_t g_stop = 0;

void OnSignal(int)
{
    g_stop = 1;
}

struct Options {
    std::string data;
    long port = 0;
    std::vector<std::pair<std::string, std::string>> devices;
};

int Usage()
{
    fprintf(stderr, "usage: tessaly-mmsc --data DIR [--port N] --device ADDRESS=DEVICE_ROOT ...\n");
    return 2;
}

bool ParsePort(const std::string &text, long &port)
{
    // The limit of five digits keeps std::stol from overflowing: "123456" is refused here, "65536"
    // is converted and then fails the range check, and "65535" passes. A sign or a space is not a
    // digit, so it is refused too.
    if (text.empty() || text.size() > 5 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    port = std::stol(text);
    return port <= 65535;
}

bool Parse(int argc, char **argv, Options &options)
{
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Each option takes a value, so a last word with nothing after it fails before its name is
        // looked at.
        if (i + 1 >= argc)
            return false;
        std::string value = argv[++i];
        if (arg == "--data") {
            options.data = value;
        } else if (arg == "--port") {
            if (!ParsePort(value, options.port))
                return false;
        } else if (arg == "--device") {
            // The first '=' splits the pair, so "a=b=c" gives address "a" and root "b=c", while
            // "=c" and "a=" are refused.
            size_t equals = value.find('=');
            if (equals == 0 || equals == std::string::npos || equals + 1 == value.size())
                return false;
            options.devices.emplace_back(value.substr(0, equals), value.substr(equals + 1));
        } else {
            return false;
        }
    }
    // Only --data is required; without the other options the port stays 0 and the device list
    // empty.
    return !options.data.empty();
}

}  // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!Parse(argc, argv, options))
        return Usage();
    mmsc::Centre centre(options.data);
    for (const auto &[address, root] : options.devices)
        centre.AddDevice(address, root);
    centre.SetLog([](const std::string &line) {
        printf("%s\n", line.c_str());
        // When stdout is a pipe or a file it is buffered, so without the flush a reader would get
        // lines late.
        fflush(stdout);
    });
    if (!centre.Start(uint16_t(options.port))) {
        fprintf(stderr, "tessaly-mmsc: cannot start on port %ld with data in %s\n", options.port,
                options.data.c_str());
        return 1;
    }
    // Written only after Start succeeded, with the port the centre reports, not the one asked for.
    std::ofstream(options.data + "/port") << centre.Port() << "\n";
    printf("tessaly-mmsc: %s\n", centre.Url().c_str());
    fflush(stdout);
    signal(SIGINT, OnSignal);
    signal(SIGTERM, OnSignal);
    // A signal that lands between the test and the sleep is seen up to 50 ms later.
    while (!g_stop)
        usleep(50 * 1000);
    centre.Stop();
    return 0;
}
