// tessaly's command line as a whole: every command answers --help, a wrong
// line is refused in one wording, and the global --device goes where the
// command's options go.
#include <gtest/gtest.h>

#include <string>

#include "support/TestDevice.h"
#include "support/ToolCommandTest.h"

namespace command_line {
namespace {

class CommandLine : public ToolCommandTest {
protected:
    // The prefix is the bare program name, so each test gives the command itself, or a global
    // option before it.
    CommandLine() : ToolCommandTest("tessaly") {}
};

TEST_F(CommandLine, AnUnknownCommandIsNamedBeforeTheUsage)
{
    // The unknown option after the unknown command must not be what is reported.
    EXPECT_EQ(Run("frobnicate --now"), 2);
    EXPECT_EQ(out, "");
    // rfind with position 0 can match only at the start of the text, so this asks whether err
    // begins with these two lines. The tests below use it the same way.
    EXPECT_EQ(err.rfind("tessaly: unknown command 'frobnicate'\nusage: tessaly [--device DIR] <command> ...\n", 0), 0u)
        << err;
    EXPECT_NE(err.find("\n  send TO "), std::string::npos) << err;
}

TEST_F(CommandLine, EveryCommandAnswersHelp)
{
    // The list is kept by hand: a new command is covered only once it is added here. The empty
    // entry is the tool itself, and groups such as "reg" stand beside their subcommands.
    for (const char *command :
         {"", "reg", "reg get", "reg set", "reg list", "reg delete", "reg import", "settings", "contacts",
          "contacts add", "contacts list", "vcard", "vcal", "device", "bubbles", "bubbles press", "smil", "package",
          "package list", "package unpack", "package pack", "package wrap", "package unwrap", "store", "store show",
          "store calls", "store import", "store play", "pdu", "pdu decode", "push", "mm1", "mm1 send", "mm1 receive", "transport",
          "transport start", "transport stop", "transport status", "send", "send follow", "inbox", "inbox read",
          "inbox retrieve", "inbox delete", "screenshot", "messaging", "messaging stop", "forward", "compose",
          "compose new", "compose reply", "compose reply-all", "compose forward", "compose edit", "compose current",
          "image", "image info", "image exif", "image view", "image convert", "image scale", "calllog", "calllog add"}) {
        SCOPED_TRACE(command);
        const std::string words = std::string(command).empty() ? "tessaly" : std::string("tessaly ") + command;
        // Help that was asked for is a success and goes to stdout, while the usage after a wrong
        // line goes to stderr with status 2.
        ASSERT_EQ(Run(std::string(command) + " --help"), 0) << err;
        EXPECT_EQ(err, "");
        EXPECT_EQ(out.rfind("usage: " + words, 0), 0u) << out;
        // The character after the command's words must end the word. For "image" that is index 7 +
        // 13 = 20, just past "usage: tessaly image", so a longer word starting the same way does
        // not pass.
        EXPECT_NE(std::string(" \n").find(out[std::string("usage: ").size() + words.size()]), std::string::npos)
            << out;
        EXPECT_NE(out.find("\n  -h, --help "), std::string::npos) << out;
    }
}

TEST_F(CommandLine, WrongLinesAreRefusedInOneWording)
{
    // The reason names the command as far as it was recognised: "inbox list" is reported by
    // tessaly inbox. The usage may be that of the whole group, as "transport status" gets one that
    // starts with transport start.
    const struct {
        const char *args;
        const char *reason;
        const char *usage;
    } cases[] = {
        {"", "tessaly: missing command", "usage: tessaly [--device DIR] <command> ...\n"},
        {"--device", "tessaly: --device needs a value", "usage: tessaly [--device DIR] <command> ...\n"},
        {"package", "tessaly package: missing command", "usage: tessaly package list PACKAGE\n"},
        {"inbox list", "tessaly inbox: unknown command 'list'", "usage: tessaly inbox\n"},
        {"transport status --colour red", "tessaly transport status: unknown option '--colour'",
         "usage: tessaly transport start [--clock-rate N]\n"},
        {"forward 101 102", "tessaly forward: unexpected argument '102'", "usage: tessaly forward KEY\n"},
        {"reg get HKLM", "tessaly reg get: missing VALUE", "usage: tessaly reg get KEY VALUE\n"},
        {"mm1 send /out.dat +1 --cc", "tessaly mm1 send: --cc needs a value", "usage: tessaly mm1 send PACKAGE TO "},
        {"calllog add sideways 1", "tessaly calllog add: bad value 'sideways' for KIND", "usage: tessaly calllog\n"},
        {"store import /a --to x --to y", "tessaly store import: --to is given more than once",
         "usage: tessaly store\n"},
        {"send +1 --message a --text /t.txt", "tessaly send: --message cannot be given with --text",
         "usage: tessaly send TO "},
        {"send +1 --appid x", "tessaly send: --appid needs --package", "usage: tessaly send TO "},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.args);
        EXPECT_EQ(Run(c.args), 2);
        EXPECT_EQ(out, "");
        // Only the start of err is compared, so a usage entry may stop in the middle of a line, as
        // "usage: tessaly send TO " does.
        EXPECT_EQ(err.rfind(std::string(c.reason) + "\n" + c.usage, 0), 0u) << err;
    }
}

TEST_F(CommandLine, TheDeviceGoesBeforeTheCommandOrAmongItsOptions)
{
    // A second device beside the fixture's own, which Run uses when no --device is given.
    TestDevice other;
    // The option is given last here and before the command in the next run. Reading the value back
    // shows that both places name the same device.
    ASSERT_EQ(Run("reg set 'HKCU\\Line' Where sz other --device " + other.Root()), 0) << err;
    ASSERT_EQ(Run("--device " + other.Root() + " reg get 'HKCU\\Line' Where"), 0) << err;
    EXPECT_EQ(out, "REG_SZ \"other\"\n");
    // The fixture's own device lacks the value, so the write went to the other device alone.
    EXPECT_EQ(Run("reg get 'HKCU\\Line' Where"), 1);
}

TEST_F(CommandLine, WordsOfCommandsAreArgumentsWhereArgumentsGo)
{
    // "list" is also a subcommand of reg, "send" a command of the tool, and -1 begins like an
    // option, yet all three must be taken as plain values. The closing empty string is not among
    // the strings read back.
    ASSERT_EQ(Run("reg set 'HKCU\\Line' list multi_sz send -1 ''"), 0) << err;
    ASSERT_EQ(Run("reg get 'HKCU\\Line' list"), 0) << err;
    EXPECT_EQ(out, "REG_MULTI_SZ \"send\" \"-1\"\n");
}

}  // namespace
}  // namespace command_line
