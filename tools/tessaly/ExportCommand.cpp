// tessaly vcard OID / tessaly vcal OID: an item exported by the core's own
// exporters into a device file, whose bytes go to standard output; the file
// is removed again whatever the outcome.
#include <cstdio>
#include <memory>
#include <string>

#include "core/files/FileUtils.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"
#include "tools/tessaly/PimSession.h"

namespace {

// Both the folder check and the path below use this one constant, so the folder made is the one
// written to.
constexpr char16_t kExportFolder[] = u"\\Temp";

// What sets the two commands apart. One handler serves both: the extension ends the temporary
// file's name, and contacts picks which kind of item passes the check in RunExport.
struct ExportKind {
    const char *command;
    const char16_t *extension;
    bool contacts;        // vCard of a contact, else vCalendar of the others
    const char *accepts;  // for the message about an item of another kind
    const char *about;
};

const ExportKind kVcard = {"vcard", u".vcf", true, "a contact", "prints a contact as a vCard"};
const ExportKind kVcal = {"vcal", u".vcs", false, "an appointment or a task",
                          "prints an appointment or a task as a vCalendar"};

int Fail(const ExportKind &kind, const std::string &message)
{
    std::fprintf(stderr, "tessaly %s: %s\n", kind.command, message.c_str());
    return 1;
}

// Creating comes first, so a folder that already exists lands in the failing branch. The
// attributes then settle it: an existing folder is accepted, a plain file of that name is not.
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
    // The process id keeps two runs at once from sharing a file. Process 412 exporting a contact
    // writes \Temp\tessaly-export-412.vcf.
    std::u16string path = std::u16string(kExportFolder) + u"\\tessaly-export-" +
                          Widen(std::to_string(GetCurrentProcessId())) + kind.extension;
    QVR_Poom folder(info.poom);
    if (!folder.Initialize())
        return Fail(kind, std::string("the ") + info.word + " folder cannot be opened");
    BOOL exported = folder.Export(oid, path.c_str());
    std::string bytes;
    // Both outcomes are kept in flags instead of returning at once, so the deletion below runs
    // before either failure is reported. The bytes are in memory by then.
    bool read = exported && File_ReadAll(path.c_str(), &bytes);
    // A failed export may have left part of a file behind.
    DeleteFileW(path.c_str());
    if (!exported)
        return Fail(kind, "the export of " + std::to_string(oid) + " failed");
    if (!read)
        return Fail(kind, "the exported file cannot be read");
    // Output is buffered, so a write error may show only at the flush. An empty file passes, as 0
    // bytes written equals its size.
    if (std::fwrite(bytes.data(), 1, bytes.size(), stdout) != bytes.size() || std::fflush(stdout) != 0)
        return Fail(kind, "standard output cannot be written");
    return 0;
}

int RunExport(const ExportKind &kind, const std::string &oidText)
{
    LONG oid = 0;
    if (!Pim_ParseOid(oidText, &oid))
        return Fail(kind, "\"" + oidText + "\" is not an oid");
    std::string error;
    PimSession session;
    if (!session.Open(&error))
        return Fail(kind, error);
    PimKind item;
    if (!session.KindOf(oid, &item))
        return Fail(kind, "no item has oid " + oidText);
    // For vcal contacts is false: a contact compares false with true and is refused, a task
    // compares false with false and goes on.
    if (kind.contacts != (item == PimKind::Contact))
        return Fail(kind, oidText + " is " + (item == PimKind::Appointment ? "an " : "a ") + PimKind_Info(item).word +
                              ", not " + kind.accepts);
    return ExportToStdout(kind, oid, PimKind_Info(item));
}

}  // namespace

void AddExportCommands(Command &root)
{
    for (const ExportKind *kind : {&kVcard, &kVcal}) {
        // The parser gets a plain pointer to this string, and the handler's shared copy keeps it
        // alive after this function returns.
        auto oid = std::make_shared<std::string>();
        root.Add(kind->command, kind->about, {"OID"}, [kind, oid](const Command &) { return RunExport(*kind, *oid); })
            .Argument("OID", std::string("the oid of ") + kind->accepts, oid.get());
    }
}
