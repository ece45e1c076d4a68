// tessaly: the command-line device. Global options come first; the first
// other word names the subcommand.
#include <cstdio>
#include <cstring>

#include "platform/testing.h"
#include "tools/tessaly/Commands.h"

namespace {

void Usage()
{
    std::fprintf(stderr,
                 "usage: tessaly [--device DIR] <command> ...\n"
                 "  reg get KEY VALUE\n"
                 "  reg set KEY VALUE dword|sz|expand_sz|multi_sz|binary DATA...\n"
                 "  reg list KEY\n"
                 "  reg delete KEY [VALUE]\n"
                 "  reg import FILE\n"
                 "  settings [dword|string|folder ID]\n"
                 "  contacts add [contact|appointment|task] Field=Value ...\n"
                 "  contacts list [contact|appointment|task]\n"
                 "  vcard OID\n"
                 "  vcal OID\n"
                 "  device\n"
                 "  bubbles\n"
                 "  bubbles press ID COMMAND\n"
                 "  smil FILE\n"
                 "  package list PACKAGE\n"
                 "  package unpack PACKAGE FOLDER\n"
                 "  package pack FOLDER PACKAGE [--appid ID] [--reply-appid ID]\n"
                 "  package wrap PACKAGE (--slide INDEX[@MS] FILE...)... [--attach FILE]... [--appid ID] [--reply-appid ID]\n"
                 "  package unwrap PACKAGE FOLDER\n"
                 "  store [show KEY | calls]\n"
                 "  store import PACKAGE [--from A] [--to LIST] [--cc LIST] [--subject S] [--message-id ID] [--date SECONDS]\n"
                 "  pdu decode [--json] FILE\n"
                 "  push FILE\n"
                 "  mm1 send PACKAGE TO [--cc L] [--bcc L] [--subject S] [--delivery-report] [--read-report]\n"
                 "  mm1 receive FOLDER [--defer]\n"
                 "  transport start [--clock-rate N]\n"
                 "  transport stop\n"
                 "  transport status\n"
                 "  send TO [--subject S] [--message TEXT | --text FILE] [--picture FILE] [--sound FILE] [--video FILE]"
                 " [--attach FILE]... [--wait SECONDS]\n"
                 "  send TO --package PACKAGE [--appid ID] [--subject S] [--wait SECONDS]\n"
                 "  send follow KEY [--wait SECONDS]\n"
                 "  inbox [read KEY | retrieve KEY | delete KEY]\n"
                 "  screenshot [--class CLASS] [--title TITLE] FILE\n"
                 "  messaging stop\n"
                 "  forward KEY\n"
                 "  compose [new] [--to LIST] [--cc LIST] [--bcc LIST] [--subject TEXT] [--text TEXT] [--attach FILE]\n"
                 "          [--template NAME] [--slide-text TEXT] [--insert FILE] [--layout 1|3|4|5]\n"
                 "          [--send | --save | --discard | --leave-open] [--screenshots DIR] [--wait SECONDS]\n"
                 "  compose reply|reply-all|forward KEY [--text TEXT] [header, slide, leave and screenshot options]\n"
                 "  compose edit KEY | current [header, slide, leave and screenshot options]\n"
                 "  image info FILE\n"
                 "  image convert SOURCE TARGET [QUALITY]\n"
                 "  image scale SOURCE TARGET WIDTHxHEIGHT [QUALITY]\n"
                 "  calllog\n"
                 "  calllog add in|out|missed NUMBER [--name NAME] [--at UTC]\n");
}

}  // namespace

int main(int argc, char **argv)
{
    Args args(argv + 1, argv + argc);
    while (!args.empty() && args[0].rfind("--", 0) == 0) {
        if (args[0] == "--device" && args.size() >= 2) {
            Test_SetDevice(args[1].c_str());
            args.erase(args.begin(), args.begin() + 2);
            continue;
        }
        Usage();
        return 2;
    }
    if (args.empty()) {
        Usage();
        return 2;
    }
    std::string command = args[0];
    args.erase(args.begin());
    if (command == "reg")
        return RunRegCommand(args);
    if (command == "settings")
        return RunSettingsCommand(args);
    if (command == "contacts")
        return RunContactsCommand(args);
    if (command == "vcard")
        return RunVcardCommand(args);
    if (command == "vcal")
        return RunVcalCommand(args);
    if (command == "device")
        return RunDeviceCommand(args);
    if (command == "bubbles")
        return RunBubblesCommand(args);
    if (command == "smil")
        return RunSmilCommand(args);
    if (command == "package")
        return RunPackageCommand(args);
    if (command == "pdu")
        return RunPduCommand(args);
    if (command == "push")
        return RunPushCommand(args);
    if (command == "mm1")
        return RunMm1Command(args);
    if (command == "store")
        return RunStoreCommand(args);
    if (command == "image")
        return RunImageCommand(args);
    if (command == "transport")
        return RunTransportCommand(args);
    if (command == "send")
        return RunSendCommand(args);
    if (command == "inbox")
        return RunInboxCommand(args);
    if (command == "screenshot")
        return RunScreenshotCommand(args);
    if (command == "messaging")
        return RunMessagingCommand(args);
    if (command == "forward")
        return RunForwardCommand(args);
    if (command == "compose")
        return RunComposeCommand(args);
    if (command == "calllog")
        return RunCallLogCommand(args);
    Usage();
    return 2;
}
