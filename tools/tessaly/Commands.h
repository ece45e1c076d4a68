// Subcommands of the tessaly command-line device.
#pragma once

#include <string>
#include <vector>

#include "common/Utf8.h"
#include "platform/windows.h"

using Args = std::vector<std::string>;

// Each returns the process exit code.
int RunRegCommand(const Args &args);
int RunSettingsCommand(const Args &args);
int RunContactsCommand(const Args &args);
int RunVcardCommand(const Args &args);
int RunVcalCommand(const Args &args);
int RunDeviceCommand(const Args &args);
int RunBubblesCommand(const Args &args);
int RunSmilCommand(const Args &args);
int RunPackageCommand(const Args &args);
int RunPackageWrapCommand(const Args &args);
int RunPackageUnwrapCommand(const Args &args);
int RunStoreCommand(const Args &args);
int RunImageCommand(const Args &args);
int RunPduCommand(const Args &args);
int RunPushCommand(const Args &args);
int RunMm1Command(const Args &args);
int RunTransportCommand(const Args &args);
int RunSendCommand(const Args &args);
int RunInboxCommand(const Args &args);
int RunScreenshotCommand(const Args &args);
int RunMessagingCommand(const Args &args);
int RunForwardCommand(const Args &args);
int RunComposeCommand(const Args &args);
int RunCallLogCommand(const Args &args);
