// tessaly settings: every integer, string and folder setting with its value,
// built-in default and registry place. The values are the ones the settings
// accessors give, worked out without creating any key or folder, so looking
// at a device leaves it as it was.
#include <charconv>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "core/settings/SettingIds.h"
#include "core/settings/Settings.h"
#include "core/settings/SettingsTables.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"

namespace {

// Prints settings as tab-separated rows, either all of them under a header or a single one chosen
// by kind and id, and also hands the same values to other code as a vector of rows. The three
// tables supply the rows and the Config_Peek calls their values. Names, stored texts and paths go
// through one escaping step, so each setting stays on one line with seven columns. A lookup by id
// goes from PrintOne, which checks the input, to PrintRow, which picks the table.
constexpr char kHeader[] = "kind\tid\tname\tvalue\tdefault\troot\tkey\n";
constexpr char kComputed[] = "(computed)";

// Fields are separated by tabs and rows by line ends, so a control character
// in a value another program stored is shown as \xNN.
std::string Field(LPCWSTR text)
{
    // A null text gives an empty field. A tab comes out as \x09, so it cannot be taken for a
    // column break.
    std::string out;
    for (char c : Narrow(text ? std::u16string(text) : std::u16string())) {
        // The cast matters where char is signed: bytes from 0x80 up would be negative there, fail
        // the comparison and have non-ASCII text escaped.
        if (static_cast<unsigned char>(c) >= 0x20 && c != 0x7F) {
            out += c;
            continue;
        }
        char escaped[8];
        std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(c));
        out += escaped;
    }
    return out;
}

// Shows the stored bits as a signed number, so 0xFFFFFFFF prints as -1.
std::string Signed(DWORD value)
{
    return std::to_string(static_cast<int32_t>(value));
}

// Only the name is escaped here. Callers have to pass the value, default and key through Field
// themselves when they hold free text.
void PrintLine(const char *kind, int id, LPCWSTR name, const std::string &value, const std::string &defaultText,
               const char *root, const std::string &key)
{
    std::string line = std::string(kind) + '\t' + std::to_string(id) + '\t' + Field(name) + '\t' + value + '\t' +
                       defaultText + '\t' + root + '\t' + key + '\n';
    std::fputs(line.c_str(), stdout);
}

void PrintDword(const SETTING_DWORD &row)
{
    // This row shows "(computed)" in place of its root and key, while its value is still read
    // through Config_PeekDword like the others.
    bool computed = row.id == SETTING_DWORD_VOICEMAIL_REGISTERED;
    PrintLine("dword", row.id, row.valueName, Signed(Config_PeekDword(row.id)), Signed(row.defaultValue),
              computed ? kComputed : row.root.ShortName(), computed ? kComputed : Field(row.keyPath));
}

void PrintString(const SETTING_STRING &row)
{
    bool computed = row.id == SETTING_STRING_VOICEMAIL_NAME;
    CString value;
    Config_PeekString(row.id, &value, Config_StringCapacity(row.id));
    // The default column is left empty for strings but keeps its tab, so the root and key stay in
    // the same columns as for the other kinds.
    PrintLine("string", row.id, row.valueName, Field(value), std::string(), computed ? kComputed : row.root.ShortName(),
              computed ? kComputed : Field(row.keyPath));
}

void PrintFolder(const SETTING_FOLDER &row)
{
    CString value;
    Config_PeekFolder(row.id, &value);
    PrintLine("folder", row.id, row.valueName, Field(value), Field(row.defaultPath),
              SETTING_ROOT_HKLM.ShortName(), Field(Setting_FolderKeyPath(row)));
}

void PrintAll()
{
    std::fputs(kHeader, stdout);
    for (const SETTING_DWORD &row : Setting_DwordTable())
        PrintDword(row);
    for (const SETTING_STRING &row : Setting_StringTable())
        PrintString(row);
    for (const SETTING_FOLDER &row : Setting_FolderTable())
        PrintFolder(row);
}

// Accepts the text only when it is a number from end to end: "12" passes, while "12x", an empty
// text and a value too large for int are refused. A negative number passes here and is left to the
// table lookup.
bool ParseId(const std::string &text, int *id)
{
    const char *end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, *id);
    return !text.empty() && error == std::errc() && stop == end;
}

// Any kind other than dword and string is looked up as a folder, so the caller has to check the
// kind first. The returned pointer converts to bool, so an id with no row gives false.
bool PrintRow(const std::string &kind, int id)
{
    if (kind == "dword") {
        const SETTING_DWORD *row = Setting_FindDword(id);
        if (row)
            PrintDword(*row);
        return row;
    }
    if (kind == "string") {
        const SETTING_STRING *row = Setting_FindString(id);
        if (row)
            PrintString(*row);
        return row;
    }
    const SETTING_FOLDER *row = Setting_FindFolder(id);
    if (row)
        PrintFolder(*row);
    return row;
}

// One row, without the header line.
int PrintOne(const std::string &kind, const std::string &idText)
{
    if (kind != "dword" && kind != "string" && kind != "folder") {
        std::fprintf(stderr, "tessaly settings: unknown kind \"%s\" (dword, string or folder)\n", kind.c_str());
        return 1;
    }
    int id = -1;
    if (!ParseId(idText, &id)) {
        std::fprintf(stderr, "tessaly settings: \"%s\" is not a setting id\n", idText.c_str());
        return 1;
    }
    if (!PrintRow(kind, id)) {
        std::fprintf(stderr, "tessaly settings: no %s setting %d\n", kind.c_str(), id);
        return 1;
    }
    return 0;
}

}  // namespace

// Values are read and escaped as in the printed list, and in the same order: dwords, strings,
// folders. Defaults and registry places are left out.
std::vector<ToolSettingRow> Tool_SettingRows()
{
    std::vector<ToolSettingRow> rows;
    for (const SETTING_DWORD &row : Setting_DwordTable())
        rows.push_back({"dword", row.id, Field(row.valueName), Signed(Config_PeekDword(row.id))});
    for (const SETTING_STRING &row : Setting_StringTable()) {
        CString value;
        Config_PeekString(row.id, &value, Config_StringCapacity(row.id));
        rows.push_back({"string", row.id, Field(row.valueName), Field(value)});
    }
    for (const SETTING_FOLDER &row : Setting_FolderTable()) {
        CString value;
        Config_PeekFolder(row.id, &value);
        rows.push_back({"folder", row.id, Field(row.valueName), Field(value)});
    }
    return rows;
}

void AddSettingsCommand(Command &root)
{
    auto row = std::make_shared<std::pair<std::optional<std::string>, std::optional<std::string>>>();
    Command &settings = root.Add("settings",
             "lists every integer, string and folder setting with its value, default and registry place; or one row",
             {"[dword|string|folder ID]"},
             [row](const Command &self) {
                 // No KIND lists everything, while KIND without ID is refused instead of listing
                 // that kind.
                 if (!row->first) {
                     PrintAll();
                     return 0;
                 }
                 if (!row->second)
                     return self.Refuse("missing ID");
                 return PrintOne(*row->first, *row->second);
             })
        .OptionalArgument("KIND", "dword, string or folder", &row->first)
        .OptionalArgument("ID", "the setting's id", &row->second);
    // Attached to the settings command itself, not to the root.
    AddSettingsSheetCommand(settings);
}
