// tessaly reg: reads and writes the device's registry as a user would with a
// registry editor.
#include <strings.h>

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "core/files/RegUtils.h"
#include "tools/tessaly/Cli.h"
#include "tools/tessaly/Commands.h"

namespace {

// Pairs the two spellings of a root that a user may type with the handle to open. ParseKey looks
// roots up here, so a new root needs only a row in kRoots to be accepted, though the help text in
// kKeyHelp names the roots separately.
struct RootName {
    const char *shortName;
    const char *longName;
    HKEY root;
};

const RootName kRoots[] = {
    {"HKLM", "HKEY_LOCAL_MACHINE", HKEY_LOCAL_MACHINE},
    {"HKCU", "HKEY_CURRENT_USER", HKEY_CURRENT_USER},
    {"HKCR", "HKEY_CLASSES_ROOT", HKEY_CLASSES_ROOT},
    {"HKU", "HKEY_USERS", HKEY_USERS},
};

// Splits "HKLM\SOFTWARE\Test" into its root and the path below it.
bool ParseKey(const std::string &text, HKEY *root, std::u16string *path)
{
    // Without a backslash, find gives npos and the whole text becomes the head. "HKLM" and "HKLM\"
    // both end up with an empty path, which stands for the root itself.
    std::string head = text.substr(0, text.find('\\'));
    std::string rest = head.size() < text.size() ? text.substr(head.size() + 1) : std::string();
    for (const RootName &r : kRoots) {
        // The whole head must match, in either case: "hklm" is accepted, "HKLMX" is not. The
        // outputs are written only on a match, so callers must not use them after a false return.
        if (strcasecmp(head.c_str(), r.shortName) == 0 || strcasecmp(head.c_str(), r.longName) == 0) {
            *root = r.root;
            *path = Widen(rest);
            return true;
        }
    }
    std::fprintf(stderr, "tessaly reg: unknown root in \"%s\"\n", text.c_str());
    return false;
}

// Resolves the text through ParseKey and opens the key into the caller's ScopedRegKey. With create
// set, as Set does, a missing key is made; with it clear, a missing key is an error. Failures are
// already printed here, so callers just return 1.
bool OpenKey(const std::string &text, ScopedRegKey *key, bool create)
{
    HKEY root;
    std::u16string path;
    if (!ParseKey(text, &root, &path))
        return false;
    LONG rc = create ? key->Create(root, path.c_str()) : key->Open(root, path.c_str(), KEY_ALL_ACCESS);
    if (rc != ERROR_SUCCESS) {
        std::fprintf(stderr, "tessaly reg: key \"%s\" %s (error %d)\n", text.c_str(),
                     rc == ERROR_FILE_NOT_FOUND ? "not found" : "cannot be opened", int(rc));
        return false;
    }
    return true;
}

// Reads little-endian UTF-16 from byte offset from up to a null unit or the end of the data, so
// text without a terminator is still returned. A lone last byte is ignored.
std::u16string TextOf(const std::vector<BYTE> &data, size_t from, size_t *end)
{
    std::u16string out;
    size_t i = from;
    for (; i + 1 < data.size(); i += 2) {
        char16_t c = char16_t(data[i] | (data[i + 1] << 8));
        if (c == 0)
            break;
        out += c;
    }
    // Points past the two-byte terminator, where the next string of a REG_MULTI_SZ starts. If no
    // terminator was found this lies beyond the data, so callers must check it against the size
    // before reading on.
    if (end)
        *end = i + 2;
    return out;
}

std::string Describe(DWORD type, const std::vector<BYTE> &data)
{
    char buf[64];
    switch (type) {
    case REG_DWORD: {
        DWORD v = 0;
        // Builds the number from its lowest byte up, so bytes 10 00 00 00 print as 0x00000010
        // (16). If fewer than four bytes are stored, the missing high ones count as zero.
        for (size_t i = 0; i < 4 && i < data.size(); ++i)
            v |= DWORD(data[i]) << (8 * i);
        std::snprintf(buf, sizeof buf, "REG_DWORD 0x%08x (%u)", v, v);
        return buf;
    }
    case REG_SZ:
    case REG_EXPAND_SZ:
        return std::string(type == REG_SZ ? "REG_SZ" : "REG_EXPAND_SZ") + " \"" + Narrow(TextOf(data, 0, nullptr)) +
               "\"";
    case REG_MULTI_SZ: {
        std::string out = "REG_MULTI_SZ";
        size_t pos = 0;
        // Walks the strings by their terminators. For "a" and "b", stored as 61 00 00 00 62 00 00
        // 00 00 00, pos goes 0, 4, 8; the empty string at 8 is the end mark. The loop condition
        // also ends the walk when that mark is absent.
        while (pos + 1 < data.size()) {
            size_t end;
            std::u16string s = TextOf(data, pos, &end);
            if (s.empty())
                break;
            out += " \"" + Narrow(s) + "\"";
            pos = end;
        }
        return out;
    }
    default: {
        std::string out;
        if (type == REG_BINARY) {
            out = "REG_BINARY";
        } else {
            // A type without a case of its own is shown by its number, followed by the same hex
            // dump as REG_BINARY, so no stored value goes unprinted.
            std::snprintf(buf, sizeof buf, "REG_TYPE_%u", type);
            out = buf;
        }
        for (BYTE b : data) {
            std::snprintf(buf, sizeof buf, " %02x", b);
            out += buf;
        }
        return out;
    }
    }
}

bool ReadValue(HKEY key, const std::u16string &name, DWORD *type, std::vector<BYTE> *data)
{
    DWORD size = 0;
    // Passing no buffer asks only for the type and the size in bytes, which then sizes the buffer
    // for the real read.
    LONG rc = RegQueryValueExW(key, name.c_str(), nullptr, type, nullptr, &size);
    if (rc != ERROR_SUCCESS)
        return false;
    data->resize(size);
    rc = RegQueryValueExW(key, name.c_str(), nullptr, type, data->data(), &size);
    // The second call rewrites size with the count it actually delivered, so the vector is cut to
    // that and Describe sees no leftover bytes.
    data->resize(size);
    return rc == ERROR_SUCCESS;
}

// Appends the text as little-endian UTF-16 plus a two-byte null, the layout TextOf reads back. "A"
// becomes 41 00 00 00. It adds to what out already holds, which lets multi_sz chain its strings.
void AppendText(std::vector<BYTE> *out, const std::string &utf8)
{
    for (char16_t c : Widen(utf8)) {
        out->push_back(BYTE(c & 0xFF));
        out->push_back(BYTE(c >> 8));
    }
    out->push_back(0);
    out->push_back(0);
}

// Drops spaces and commas, then turns each pair of digits into a byte: "0a,ff" appends 0A FF. Any
// other character or an odd number of digits fails before out is touched. Text without digits
// succeeds and appends nothing.
bool ParseHex(const std::string &text, std::vector<BYTE> *out)
{
    std::string digits;
    for (char c : text) {
        // The cast matters because isxdigit is undefined for negative values, which a plain char
        // can hold for non-ASCII input.
        if (std::isxdigit(static_cast<unsigned char>(c)))
            digits += c;
        else if (c != ' ' && c != ',')
            return false;
    }
    if (digits.size() % 2)
        return false;
    for (size_t i = 0; i < digits.size(); i += 2)
        out->push_back(BYTE(std::stoul(digits.substr(i, 2), nullptr, 16)));
    return true;
}

// Turns the command's type word and its DATA items into a registry type and raw bytes. It expects
// out to be empty, since every branch appends. On false, out may hold bytes from earlier binary
// items and must be discarded, as Set does.
bool ParseData(const std::string &type, const Args &items, DWORD *regType, std::vector<BYTE> *out)
{
    if (type == "dword") {
        if (items.size() != 1)
            return false;
        char *end = nullptr;
        const std::string &t = items[0];
        // The base is chosen by hand so that a leading zero does not mean octal: "010" is 10,
        // "0x10" is 16.
        unsigned long long v = std::strtoull(t.c_str(), &end, t.rfind("0x", 0) == 0 || t.rfind("0X", 0) == 0 ? 16 : 10);
        // Leftover characters such as the "z" in "12z" are refused through end. A number too big
        // even for strtoull comes back as its maximum, so the range check catches that too.
        if (t.empty() || *end || v > 0xFFFFFFFFull)
            return false;
        *regType = REG_DWORD;
        for (int i = 0; i < 4; ++i)
            out->push_back(BYTE(v >> (8 * i)));
        return true;
    }
    if (type == "sz" || type == "expand_sz") {
        if (items.size() != 1)
            return false;
        *regType = type == "sz" ? REG_SZ : REG_EXPAND_SZ;
        AppendText(out, items[0]);
        return true;
    }
    if (type == "multi_sz") {
        *regType = REG_MULTI_SZ;
        for (const std::string &s : items)
            AppendText(out, s);
        // The extra null unit after the last string's own terminator closes the list; with no
        // items it is the whole value.
        out->push_back(0);
        out->push_back(0);
        return true;
    }
    if (type == "binary") {
        *regType = REG_BINARY;
        // Items are parsed one by one, so "0a" "ff" and "0a ff" give the same bytes, but a byte
        // cannot be split between two items.
        for (const std::string &s : items)
            if (!ParseHex(s, out))
                return false;
        return true;
    }
    return false;
}

int Get(const std::string &keyText, const std::string &name)
{
    ScopedRegKey key;
    if (!OpenKey(keyText, &key, false))
        return 1;
    DWORD type = 0;
    std::vector<BYTE> data;
    if (!ReadValue(key.Get(), Widen(name), &type, &data)) {
        std::fprintf(stderr, "tessaly reg: value \"%s\" not found in \"%s\"\n", name.c_str(), keyText.c_str());
        return 1;
    }
    std::printf("%s\n", Describe(type, data).c_str());
    return 0;
}

struct SetRequest {
    std::string key, name, type;
    Args data;
};

int Set(const Command &self, const SetRequest &r)
{
    DWORD type = 0;
    std::vector<BYTE> data;
    // The data is parsed before the key is opened, because opening creates a missing key; bad data
    // thus leaves the registry unchanged.
    if (!ParseData(r.type, r.data, &type, &data))
        return self.Refuse("bad " + r.type + " data");
    ScopedRegKey key;
    if (!OpenKey(r.key, &key, true))
        return 1;
    // The size is in bytes, not characters, and for the text types includes the terminators that
    // ParseData appended.
    LONG rc = RegSetValueExW(key.Get(), Widen(r.name).c_str(), 0, type, data.data(), DWORD(data.size()));
    if (rc != ERROR_SUCCESS) {
        std::fprintf(stderr, "tessaly reg: cannot write \"%s\" (error %d)\n", r.name.c_str(), int(rc));
        return 1;
    }
    return 0;
}

int List(const std::string &keyText)
{
    ScopedRegKey key;
    if (!OpenKey(keyText, &key, false))
        return 1;
    // Key names are at most 255 characters, value names 16383.
    std::vector<WCHAR> name(16384);
    for (DWORD i = 0;; ++i) {
        // The call takes the buffer's capacity in n and overwrites it with the name's length, so n
        // must be reset on each round. The name is then built from that length.
        DWORD n = DWORD(name.size());
        if (RegEnumKeyExW(key.Get(), i, name.data(), &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::printf("[%s]\n", Narrow(std::u16string(name.data(), n)).c_str());
    }
    // Values follow the subkeys, which are printed in brackets. The enumeration fetches only
    // names; type and data come from ReadValue, and a value that cannot be read is left out of the
    // list.
    for (DWORD i = 0;; ++i) {
        DWORD n = DWORD(name.size());
        if (RegEnumValueW(key.Get(), i, name.data(), &n, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
            break;
        std::u16string valueName(name.data(), n);
        DWORD type = 0;
        std::vector<BYTE> data;
        if (ReadValue(key.Get(), valueName, &type, &data))
            std::printf("%s = %s\n", Narrow(valueName).c_str(), Describe(type, data).c_str());
    }
    return 0;
}

int Delete(const std::string &keyText, const std::optional<std::string> &name)
{
    // The optional separates "no VALUE given" from an empty one: a name that is present but empty
    // still deletes a value, never the key.
    if (name) {
        ScopedRegKey key;
        if (!OpenKey(keyText, &key, false))
            return 1;
        if (RegDeleteValueW(key.Get(), Widen(*name).c_str()) != ERROR_SUCCESS) {
            std::fprintf(stderr, "tessaly reg: value \"%s\" not found in \"%s\"\n", name->c_str(), keyText.c_str());
            return 1;
        }
        return 0;
    }
    HKEY root;
    std::u16string path;
    if (!ParseKey(keyText, &root, &path))
        return 1;
    // The empty path is tested first, so naming a bare root such as "HKLM" is refused without a
    // delete call being made.
    if (path.empty() || RegDeleteKeyW(root, path.c_str()) != ERROR_SUCCESS) {
        std::fprintf(stderr, "tessaly reg: key \"%s\" not found\n", keyText.c_str());
        return 1;
    }
    return 0;
}

// Imports a registry export file as one transaction; a line it cannot read
// is reported as FILE:LINE and nothing is imported.
int Import(const std::string &file)
{
    DWORD line = 0;
    char reason[256];
    LONG rc = Reg_ImportFile(file.c_str(), &line, reason, sizeof reason);
    if (rc == ERROR_SUCCESS)
        return 0;
    // Picks the most precise message there is: file and line, then the file with a reason, then
    // the bare error code.
    if (line)
        std::fprintf(stderr, "%s:%u: %s\n", file.c_str(), unsigned(line), reason);
    else if (reason[0])
        std::fprintf(stderr, "%s: %s\n", file.c_str(), reason);
    else
        std::fprintf(stderr, "tessaly reg: cannot import \"%s\" (error %d)\n", file.c_str(), int(rc));
    return 1;
}

constexpr char kKeyHelp[] = "a key under its root: HKLM, HKCU, HKCR or HKU (or their long names)";

}  // namespace

void AddRegCommand(Command &root)
{
    Command &reg = root.Add("reg", "reads and writes the device's registry", {});

    // Argument receives raw pointers into this object, which the handler reads when it runs. The
    // lambda's copy of the shared_ptr keeps the object alive after this function returns; the
    // other subcommands use the same pattern.
    auto get = std::make_shared<std::pair<std::string, std::string>>();
    reg.Add("get", "prints a value with its type", {"KEY VALUE"},
            [get](const Command &) { return Get(get->first, get->second); })
        .Argument("KEY", kKeyHelp, &get->first)
        .Argument("VALUE", "the value's name", &get->second);

    auto set = std::make_shared<SetRequest>();
    reg.Add("set", "writes a value, making its key when missing",
            {"KEY VALUE dword|sz|expand_sz|multi_sz|binary DATA..."},
            [set](const Command &self) { return Set(self, *set); })
        .Argument("KEY", kKeyHelp, &set->key)
        .Argument("VALUE", "the value's name", &set->name)
        .Argument("TYPE", "dword, sz, expand_sz, multi_sz or binary", &set->type)
        .Arguments("DATA", "a number for dword; a text for sz and expand_sz; texts for multi_sz; hex bytes for binary",
                   &set->data);

    auto list = std::make_shared<std::string>();
    reg.Add("list", "lists a key's subkeys and values", {"KEY"}, [list](const Command &) { return List(*list); })
        .Argument("KEY", kKeyHelp, list.get());

    auto del = std::make_shared<std::pair<std::string, std::optional<std::string>>>();
    reg.Add("delete", "deletes a value, or a key without subkeys", {"KEY [VALUE]"},
            [del](const Command &) { return Delete(del->first, del->second); })
        .Argument("KEY", kKeyHelp, &del->first)
        .OptionalArgument("VALUE", "the value's name; without it the key goes", &del->second);

    auto import = std::make_shared<std::string>();
    reg.Add("import", "imports a registry export file as one transaction", {"FILE"},
            [import](const Command &) { return Import(*import); })
        .Argument("FILE", "the export file, a path of the host", import.get());
}
