// tessaly vcard OID / tessaly vcal OID: an item exported by the core's own
// exporters into a device file, whose bytes go to standard output; the file
// is removed again whatever the outcome.
#include <cstdio>
#include <string>

#include "core/files/FileUtils.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/PimSession.h"

namespace {

constexpr char16_t kExportFolder[] = u"\\Temp";

struct ExportKind {
    const char *command;
    const char16_t *extension;
    bool contacts;        // vCard of a contact, else vCalendar of the others
    const char *accepts;  // for the message about an item of another kind
};

const ExportKind kVcard = {"vcard", u".vcf", true, "a contact"};
const ExportKind kVcal = {"vcal", u".vcs", false, "an appointment or a task"};

int Fail(const ExportKind &kind, const std::string &message)
{
    std::fprintf(stderr, "tessaly %s: %s\n", kind.command, message.c_str());
    return 1;
}

bool EnsureFolder(const char16_t *folder)
{
    if (CreateDirectoryW(folder, nullptr))
        return true;
    DWORD attributes = GetFileAttributesW(folder);
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY);
}

int ExportToStdout(const ExportKind &kind, LONG oid, const PimKindInfo &info)
{
    if (!EnsureFolder(kExportFolder))
        return Fail(kind, "the folder \\Temp cannot be made");
    std::u16string path = std::u16string(kExportFolder) + u"\\tessaly-export-" +
                          Widen(std::to_string(GetCurrentProcessId())) + kind.extension;
    QVR_Poom folder(info.poom);
    if (!folder.Initialize())
        return Fail(kind, std::string("the ") + info.word + " folder cannot be opened");
    BOOL exported = folder.Export(oid, path.c_str());
    std::string bytes;
    bool read = exported && File_ReadAll(path.c_str(), &bytes);
    // A failed export may have left part of a file behind.
    DeleteFileW(path.c_str());
    if (!exported)
        return Fail(kind, "the export of " + std::to_string(oid) + " failed");
    if (!read)
        return Fail(kind, "the exported file cannot be read");
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        return Fail(kind, "standard output cannot be written");
    return 0;
}

int RunExport(const ExportKind &kind, const Args &args)
{
    if (args.size() != 1) {
        std::fprintf(stderr, "usage: tessaly %s OID\n", kind.command);
        return 2;
    }
    LONG oid = 0;
    if (!Pim_ParseOid(args[0], &oid))
        return Fail(kind, "\"" + args[0] + "\" is not an oid");
    std::string error;
    PimSession session;
    if (!session.Open(&error))
        return Fail(kind, error);
    PimKind item;
    if (!session.KindOf(oid, &item))
        return Fail(kind, "no item has oid " + args[0]);
    if (kind.contacts != (item == PimKind::Contact))
        return Fail(kind, args[0] + " is " + (item == PimKind::Appointment ? "an " : "a ") + PimKind_Info(item).word +
                              ", not " + kind.accepts);
    return ExportToStdout(kind, oid, PimKind_Info(item));
}

}  // namespace

int RunVcardCommand(const Args &args)
{
    return RunExport(kVcard, args);
}

int RunVcalCommand(const Args &args)
{
    return RunExport(kVcal, args);
}
