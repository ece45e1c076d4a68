#include "forms/toolkit/IniFile.h"

#include <climits>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <string_view>
#include <vector>

#include "platform/holders.h"

namespace {

// Every line, its CR LF included, fits the reader's buffer.
constexpr size_t kLineBuffer = 2048;
constexpr int kMaxPathChars = 259;
constexpr char kDefaultSection[] = "default";

struct IniKey {
    std::string name;
    std::string value;
};

struct IniSection {
    std::string name;
    std::vector<IniKey> keys;
};

bool IsBlank(char c)
{
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text)
{
    while (!text.empty() && IsBlank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && IsBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// Strips the characters of `set` from both ends.
std::string_view TrimSet(std::string_view text, std::string_view set)
{
    size_t first = text.find_first_not_of(set);
    if (first == std::string_view::npos)
        return {};
    size_t last = text.find_last_not_of(set);
    return text.substr(first, last - first + 1);
}

bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]);
        unsigned char y = static_cast<unsigned char>(b[i]);
        if ((x >= 'A' && x <= 'Z' ? x + 32 : x) != (y >= 'A' && y <= 'Z' ? y + 32 : y))
            return false;
    }
    return true;
}

// atoi within the 32-bit range, clamped outside it.
int32_t ToInt(const std::string &value)
{
    long long n = std::strtoll(value.c_str(), nullptr, 10);
    if (n > INT32_MAX)
        return INT32_MAX;
    if (n < INT32_MIN)
        return INT32_MIN;
    return int32_t(n);
}

// The whole file, or false when it cannot be read.
bool ReadAll(HANDLE file, std::string *out)
{
    char chunk[kLineBuffer];
    for (;;) {
        DWORD read = 0;
        if (!ReadFile(file, chunk, sizeof chunk, &read, nullptr))
            return false;
        if (read == 0)
            return true;
        out->append(chunk, read);
    }
}

}  // namespace

class CIniFile {
public:
    // False for a malformed file: a line too long, or a key before any section.
    bool Parse(std::string_view text);
    const IniKey *Find(std::string_view section, std::string_view key) const;

private:
    bool ParseLine(std::string_view line);

    std::vector<IniSection> m_sections;
};

bool CIniFile::Parse(std::string_view text)
{
    while (!text.empty()) {
        size_t end = text.find("\r\n");
        if (end == std::string_view::npos) {
            // The last line may lack its CR LF when the CR LF still fits.
            if (text.size() + 2 > kLineBuffer)
                return false;
            return ParseLine(text);
        }
        if (end + 2 > kLineBuffer)
            return false;
        if (!ParseLine(text.substr(0, end)))
            return false;
        text.remove_prefix(end + 2);
    }
    return true;
}

bool CIniFile::ParseLine(std::string_view line)
{
    line = TrimBlanks(line);
    if (line.empty() || line.front() == '*' || line.front() == '#' || line.front() == ';' || line.front() == '=')
        return true;
    if (line.front() == '[') {
        std::string_view inner = line.substr(1);
        // The name must be closed by a ']' with only blanks after it.
        if (inner.empty() || inner.back() != ']')
            return true;
        m_sections.push_back(IniSection{std::string(TrimSet(inner, " \t]")), {}});
        return true;
    }
    size_t equals = line.find('=');
    if (equals == std::string_view::npos)
        return true;
    if (m_sections.empty())
        return false;
    std::string_view key = TrimBlanks(line.substr(0, equals));
    std::string_view value = TrimSet(line.substr(equals + 1), " \t=");
    m_sections.back().keys.push_back(IniKey{std::string(key), std::string(value)});
    return true;
}

const IniKey *CIniFile::Find(std::string_view section, std::string_view key) const
{
    for (const IniSection &s : m_sections) {
        if (!EqualNoCase(s.name, section))
            continue;
        for (const IniKey &k : s.keys)
            if (EqualNoCase(k.name, key))
                return &k;
    }
    return nullptr;
}

CIniFile *IniFile_Open(LPCSTR path)
{
    if (!path)
        return nullptr;
    WCHAR widePath[kMaxPathChars + 1];
    // The folder was made ANSI with the same code page, so the round trip
    // gives back the very path.
    int chars = MultiByteToWideChar(CP_ACP, 0, path, -1, widePath, kMaxPathChars + 1);
    if (chars <= 0)
        return nullptr;
    std::unique_ptr<CIniFile> ini(new (std::nothrow) CIniFile);
    if (!ini)
        return nullptr;
    DWORD attributes = GetFileAttributesW(widePath);
    if (attributes == INVALID_FILE_ATTRIBUTES)
        return ini.release();
    if (attributes & FILE_ATTRIBUTE_DIRECTORY)
        return nullptr;
    FileHandle file(CreateFileW(widePath, GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr));
    std::string text;
    if (!file || !ReadAll(file.Get(), &text) || !ini->Parse(text))
        return nullptr;
    return ini.release();
}

BOOL IniFile_GetValue(CIniFile *ini, INI_QUERY *query)
{
    if (!ini || !query || !query->key || !query->buffer || query->size == 0)
        return FALSE;
    if (query->type != INI_TYPE_INT && query->type != INI_TYPE_STRING)
        return FALSE;
    std::string_view section = TrimBlanks(query->section ? query->section : kDefaultSection);
    const IniKey *found = ini->Find(section, TrimBlanks(query->key));
    if (!found)
        return FALSE;
    if (query->type == INI_TYPE_STRING) {
        if (found->value.size() >= query->size)
            return FALSE;
        std::memcpy(query->buffer, found->value.c_str(), found->value.size() + 1);
        query->size = DWORD(found->value.size());
        return TRUE;
    }
    int32_t n = ToInt(found->value);
    BYTE bytes[4] = {BYTE(n), BYTE(n >> 8), BYTE(n >> 16), BYTE(n >> 24)};
    std::memcpy(query->buffer, bytes, query->size < 4 ? query->size : 4);
    return TRUE;
}

void IniFile_Close(CIniFile *ini)
{
    delete ini;
}
