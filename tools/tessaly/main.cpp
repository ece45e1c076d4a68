// tessaly: the command-line device. The global option --device DIR comes
// before the command's word or among its options; the tree of commands and
// their usage lives in Cli.h.
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"

#if defined(__SANITIZE_ADDRESS__)
// The leak check at exit leaves out the threads' own storage: the leak
// checker of gcc 12 misreads the dynamic thread-local ranges of the media
// libraries this program loads (libjpeg, librsvg and the like) and stops
// with a fault of its own instead of checking. The heap, the stacks and the
// globals are still its roots; what only the threads' storage holds (the
// dynamic linker's and GLib's) is named in the tests' suppressions.
extern "C" __attribute__((visibility("default"), used)) const char *__lsan_default_options()
{
    return "use_tls=0:print_suppressions=0";
}
#endif

int main(int argc, char **argv)
{
    CommandLine line;
    Command &root = line.Root();
    AddRegCommand(root);
    AddSettingsCommand(root);
    AddContactsCommand(root);
    AddExportCommands(root);
    AddDeviceCommand(root);
    AddBubblesCommand(root);
    AddSmilCommand(root);
    AddPackageCommand(root);
    AddStoreCommand(root);
    AddPduCommand(root);
    AddPushCommand(root);
    AddMm1Command(root);
    AddTransportCommand(root);
    AddSendCommand(root);
    AddInboxCommand(root);
    AddScreenshotCommand(root);
    AddMessagingCommand(root);
    AddForwardCommand(root);
    AddComposeCommand(root);
    AddReadCommand(root);
    AddImageCommand(root);
    AddCallLogCommand(root);
    AddFavouritesCommand(root);
    AddProvisionCommand(root);
    return line.Run(argc, argv);
}
