// tessaly: the command-line device. The global option --device DIR comes
// before the command's word or among its options; the tree of commands and
// their usage lives in Cli.h.
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"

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
    AddImageCommand(root);
    AddCallLogCommand(root);
    AddFavouritesCommand(root);
    return line.Run(argc, argv);
}
