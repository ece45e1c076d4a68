// Subcommands of the tessaly command-line device.
#pragma once

#include <string>
#include <vector>

#include "common/Utf8.h"
#include "platform/windows.h"

// The words of a command line.
using Args = std::vector<std::string>;

class Command;

// Each adds its commands to the tree of tessaly's command line.
void AddRegCommand(Command &root);
void AddSettingsCommand(Command &root);
void AddSettingsSheetCommand(Command &settings);
// Every row of the settings tables as `tessaly settings` reads it, without
// creating any key or folder.
struct ToolSettingRow {
    std::string kind;
    int id = 0;
    std::string name, value;
};
std::vector<ToolSettingRow> Tool_SettingRows();
// Opens the settings sheet as a user does, Main > Settings of the messaging
// program, leaving it open to a person's input; the sheet, or null with the
// reason.
HWND Tool_OpenSettingsSheet(double seconds, std::string *why);
void AddContactsCommand(Command &root);
void AddContactsMenuCommand(Command &contacts);
void AddExportCommands(Command &root);
void AddDeviceCommand(Command &root);
void AddBubblesCommand(Command &root);
void AddSmilCommand(Command &root);
void AddPackageCommand(Command &root);
void AddPackageWrapCommands(Command &package);
void AddStoreCommand(Command &root);
void AddStorePlayCommand(Command &store);
void AddImageCommand(Command &root);
void AddPduCommand(Command &root);
void AddPushCommand(Command &root);
void AddMm1Command(Command &root);
void AddTransportCommand(Command &root);
void AddSendCommand(Command &root);
void AddInboxCommand(Command &root);
void AddInboxMenuCommand(Command &inbox);
// The entry id of the message with that key in any folder of the store
// "SMS"; empty when there is none.
std::vector<BYTE> Tool_MessageIdOfKey(int key);
void AddScreenshotCommand(Command &root);
void AddMessagingCommand(Command &root);
void AddForwardCommand(Command &root);
void AddComposeCommand(Command &root);
void AddReadCommand(Command &root);
void AddCallLogCommand(Command &root);
void AddFavouritesCommand(Command &root);
void AddProvisionCommand(Command &root);
