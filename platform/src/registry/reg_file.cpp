/*
 * Reads registry export text into a list of sections, each a key to create or delete with the
 * values that follow it. The text passes from physical lines to logical lines, which join
 * continued data, and then to a handler chosen by the first character. A value goes into the
 * section read last, so the order of lines matters. The first error stops the parse and is
 * reported with its line number. Nothing here touches the database.
 */
#include "registry/reg_file.h"

#include <strings.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "internal/Utf.h"
#include "registry/rows.h"

namespace plat::reg {

namespace {

// Far above any real export; a larger file is refused rather than read.
constexpr size_t kMaxFileBytes = size_t(64) << 20;

constexpr std::string_view kUtf8Bom = "\xEF\xBB\xBF";
constexpr std::string_view kHeaders[] = {"Windows Registry Editor Version 5.00", "REGEDIT4"};

// How much of a bad piece of text an error message quotes.
constexpr size_t kQuoteChars = 16;

std::string_view Trim(std::string_view s)
{
    size_t begin = s.find_first_not_of(" \t");
    if (begin == std::string_view::npos)
        return {};
    size_t end = s.find_last_not_of(" \t");
    return s.substr(begin, end - begin + 1);
}

bool StartsWithNoCase(std::string_view s, std::string_view prefix)
{
    // The size test comes first because a view has no terminating zero to stop the comparison at
    // its end.
    return s.size() >= prefix.size() && strncasecmp(s.data(), prefix.data(), prefix.size()) == 0;
}

std::string Quote(std::string_view s)
{
    return "\"" + std::string(s.substr(0, kQuoteChars)) + (s.size() > kQuoteChars ? "...\"" : "\"");
}

// Strict UTF-8: text that does not convert back to the same bytes is refused.
bool Utf8ToWide(std::string_view utf8, std::u16string *out)
{
    *out = FromUtf8(utf8);
    return ToUtf8(*out) == utf8;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// The whole text as 1 to maxDigits hex digits.
bool ParseHexNumber(std::string_view text, size_t maxDigits, uint32_t *value)
{
    if (text.empty() || text.size() > maxDigits)
        return false;
    // With maxDigits at 8 or less the shifts stay within 32 bits, so nothing is lost. For 1f, n is
    // 1 and then 1 * 16 + 15 = 31.
    uint32_t n = 0;
    for (char c : text) {
        int digit = HexDigit(c);
        if (digit < 0)
            return false;
        n = (n << 4) | uint32_t(digit);
    }
    *value = n;
    return true;
}

void AppendUtf16(std::vector<BYTE> *out, std::u16string_view text)
{
    // Low byte first, whatever the byte order of the host: the letter A, 0x0041, becomes 41 00.
    for (char16_t c : text) {
        out->push_back(BYTE(c & 0xFF));
        out->push_back(BYTE(c >> 8));
    }
}

int FindRoot(std::string_view name)
{
    for (int root = 0; root < kRootCount; ++root) {
        std::string rootName = ToUtf8(RootName(root));
        // Equal sizes are required, so the mere beginning of a root's name does not match.
        if (name.size() == rootName.size() && strncasecmp(name.data(), rootName.data(), name.size()) == 0)
            return root;
    }
    return -1;
}

// A quote starts a named value and @ the key's default value. Parse also uses this test to decide
// which lines may continue, so a comment or key line that ends in a backslash does not swallow the
// next one.
bool IsValueLine(std::string_view line)
{
    return !line.empty() && (line.front() == '"' || line.front() == '@');
}

// Physical lines, numbered from 1, without their line ends.
class LineReader {
public:
    explicit LineReader(std::string_view text) : m_rest(text) {}

    bool Next(std::string_view *line)
    {
        // A final line end adds no empty line: "a\n" gives one line, not two.
        if (m_rest.empty())
            return false;
        size_t end = m_rest.find('\n');
        *line = m_rest.substr(0, end);
        m_rest = end == std::string_view::npos ? std::string_view() : m_rest.substr(end + 1);
        if (line->ends_with('\r'))
            line->remove_suffix(1);
        ++m_number;
        return true;
    }
    size_t Number() const { return m_number; }

private:
    std::string_view m_rest;
    size_t m_number = 0;
};

// Parses one text. The handlers return false once Fail has filled in the error, and each caller
// passes that false straight up, so the first error is the one reported.
class Parser {
public:
    Parser(RegFile *file, RegFileError *error) : m_file(file), m_error(error) {}

    bool Parse(std::string_view text);

private:
    bool Line(std::string_view line);
    bool Section(std::string_view line);
    bool Value(std::string_view line);
    bool Data(std::string_view text, RegFileValue *value);
    bool HexList(std::string_view text, std::vector<BYTE> *bytes);
    // A quoted string at the start of text, with its escapes undone; rest is
    // what follows the closing quote.
    bool Quoted(std::string_view text, std::u16string *out, std::string_view *rest);
    bool Fail(std::string reason);

    RegFile *m_file;
    RegFileError *m_error;
    // The first physical line of the logical line being parsed, so an error in continued data
    // points to where the value starts.
    size_t m_line = 0;
    // Set by the first header or key line; from then on a header line is an error.
    bool m_started = false;
};

bool Parser::Fail(std::string reason)
{
    m_error->line = m_line;
    m_error->reason = std::move(reason);
    return false;
}

bool Parser::Parse(std::string_view text)
{
    m_line = 1;
    if (text.starts_with("\xFF\xFE") || text.starts_with("\xFE\xFF"))
        return Fail("the file is UTF-16; save it as UTF-8");
    if (text.starts_with(kUtf8Bom))
        text.remove_prefix(kUtf8Bom.size());
    LineReader lines(text);
    std::string_view physical;
    while (lines.Next(&physical)) {
        m_line = lines.Number();
        std::string logical(Trim(physical));
        // Long data goes on over the following lines, each line but the
        // last ending in a backslash.
        while (IsValueLine(logical) && logical.ends_with('\\')) {
            logical.pop_back();
            // When the text ends after a backslash, the line is parsed with what it has. A hex
            // list cut off after a comma is then refused by HexList.
            if (!lines.Next(&physical))
                break;
            logical += Trim(physical);
        }
        // Section hands the path on as a zero-terminated string, so a NUL inside a key name would
        // silently shorten it and address another key.
        if (logical.find('\0') != std::string::npos)
            return Fail("the line holds a NUL character");
        if (!Line(logical))
            return false;
    }
    return true;
}

bool Parser::Line(std::string_view line)
{
    if (line.empty() || line.front() == ';')
        return true;
    if (line.front() == '[')
        return Section(line);
    if (IsValueLine(line))
        return Value(line);
    for (std::string_view header : kHeaders) {
        // Blank lines and comments may come before the header, and the header may be left out. The
        // match is exact, letter case included.
        if (!m_started && line == header) {
            m_started = true;
            return true;
        }
    }
    return Fail("expected a [key] line or a \"name\"=value line");
}

bool Parser::Section(std::string_view line)
{
    m_started = true;
    if (!line.ends_with(']'))
        return Fail("a key line must end with ']'");
    // The line starts with [ and ends with ], two different characters, so it has at least two and
    // the subtraction cannot wrap.
    std::string_view inner = line.substr(1, line.size() - 2);
    RegFileSection section;
    // A minus right after the bracket, as in [-HKEY_USERS\A], asks for the key to be deleted.
    if (inner.starts_with('-')) {
        section.remove = true;
        inner.remove_prefix(1);
    }
    size_t slash = inner.find('\\');
    // Without a backslash, slash is npos and the whole text is the root name. The path then stays
    // empty and the section means the root itself.
    std::string_view rootName = inner.substr(0, slash);
    section.root = FindRoot(rootName);
    if (section.root < 0)
        return Fail("unknown root key " + Quote(rootName));
    std::u16string path;
    if (slash != std::string_view::npos && !Utf8ToWide(inner.substr(slash + 1), &path))
        return Fail("the key name is not valid UTF-8");
    // The length limit is the one failure SplitKeyPath reports, so the message can name it.
    if (SplitKeyPath(path.c_str(), &section.path) != ERROR_SUCCESS)
        return Fail("a key name is longer than 255 characters");
    if (section.remove && section.path.empty())
        return Fail("a root key cannot be deleted");
    // Added once the whole line has passed, so a refused key line leaves no section behind.
    m_file->push_back(std::move(section));
    return true;
}

bool Parser::Value(std::string_view line)
{
    if (m_file->empty())
        return Fail("a value before any [key] line");
    // A deleted key has no place for values; to empty a key and fill it again, a file needs a
    // second section without the minus.
    if (m_file->back().remove)
        return Fail("a value under a key being deleted");
    std::u16string name;
    // For @ this is what follows the sign, and name stays empty, which stands for the default
    // value. For a quoted name, Quoted sets both name and rest.
    std::string_view rest = line.substr(1);
    if (line.front() == '"' && !Quoted(line, &name, &rest))
        return false;
    rest = Trim(rest);
    if (!rest.starts_with('='))
        return Fail("expected '=' after the value name");
    RegFileValue value;
    value.name = {name, FoldCase(name)};
    if (!Data(Trim(rest.substr(1)), &value))
        return false;
    m_file->back().values.push_back(std::move(value));
    return true;
}

bool Parser::Data(std::string_view text, RegFileValue *value)
{
    if (text == "-") {
        value->remove = true;
        return true;
    }
    if (text.starts_with('"')) {
        std::u16string s;
        std::string_view rest;
        if (!Quoted(text, &s, &rest))
            return false;
        if (!Trim(rest).empty())
            return Fail("unexpected text after the string: " + Quote(Trim(rest)));
        value->type = REG_SZ;
        AppendUtf16(&value->data, s);
        // A view of length 1 over the empty literal covers just its terminating zero. The string
        // "A" is therefore stored as 41 00 00 00.
        AppendUtf16(&value->data, std::u16string_view(u"", 1));
        return true;
    }
    if (StartsWithNoCase(text, "dword:")) {
        uint32_t n = 0;
        // The 6 skips the prefix. Spaces after the colon are not trimmed, so "dword: 1" is
        // refused.
        if (!ParseHexNumber(text.substr(6), 8, &n))
            return Fail("dword: takes 1 to 8 hex digits");
        value->type = REG_DWORD;
        // Stored low byte first: dword:00000102 gives 02 01 00 00.
        for (int i = 0; i < 4; ++i)
            value->data.push_back(BYTE(n >> (8 * i)));
        return true;
    }
    if (StartsWithNoCase(text, "hex:")) {
        value->type = REG_BINARY;
        return HexList(text.substr(4), &value->data);
    }
    if (StartsWithNoCase(text, "hex(")) {
        size_t close = text.find(')');
        uint32_t type = 0;
        // The type number is hex and sits between the 4 characters of the prefix and the bracket.
        // hex(2):41,00 gives type 2 with the bytes 41 00, stored as written with no terminator
        // added.
        if (close == std::string_view::npos || !ParseHexNumber(text.substr(4, close - 4), 8, &type))
            return Fail("hex(N): takes a type of 1 to 8 hex digits");
        // A start equal to the size is valid for substr, so text that ends at the bracket gives an
        // empty view and fails here instead of throwing.
        if (text.substr(close + 1, 1) != ":")
            return Fail("expected ':' after hex(N)");
        value->type = type;
        return HexList(text.substr(close + 2), &value->data);
    }
    return Fail("unknown value data " + Quote(text));
}

// An empty list is valid and gives data of length zero, but a gap or a comma at the end is an
// error. One digit is enough for a byte: 1,ff gives 01 ff.
bool Parser::HexList(std::string_view text, std::vector<BYTE> *bytes)
{
    text = Trim(text);
    while (!text.empty()) {
        size_t comma = text.find(',');
        std::string_view item = Trim(text.substr(0, comma));
        uint32_t byte = 0;
        if (item.empty())
            return Fail("a byte is missing in the hex list");
        if (!ParseHexNumber(item, 2, &byte))
            return Fail("bad byte " + Quote(item) + " in the hex list");
        bytes->push_back(BYTE(byte));
        if (comma == std::string_view::npos)
            break;
        text = text.substr(comma + 1);
        if (Trim(text).empty())
            return Fail("a byte is missing after the last ','");
    }
    return true;
}

bool Parser::Quoted(std::string_view text, std::u16string *out, std::string_view *rest)
{
    std::string raw;
    // The caller has checked that text begins with a quote, so the scan starts after it. Bytes are
    // gathered raw and converted once at the closing quote, which keeps a multi-byte UTF-8
    // character in one piece.
    for (size_t i = 1; i < text.size(); ++i) {
        char c = text[i];
        if (c == '"') {
            *rest = text.substr(i + 1);
            if (!Utf8ToWide(raw, out))
                return Fail("the string is not valid UTF-8");
            return true;
        }
        if (c == '\\') {
            if (i + 1 == text.size() || (text[i + 1] != '\\' && text[i + 1] != '"'))
                return Fail("unknown escape in a string; only \\\\ and \\\" are known");
            // Stepping onto the escaped character keeps an escaped quote from ending the string:
            // "a\"b" yields a"b.
            c = text[++i];
        }
        raw += c;
    }
    return Fail("a string lacks its closing quote");
}

// Closes a host file at the end of the scope.
struct FileCloser {
    void operator()(FILE *f) const { std::fclose(f); }
};

LONG ReadHostFile(const std::string &path, std::string *bytes, RegFileError *error)
{
    std::unique_ptr<FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
        // ENOTDIR counts as missing too: a part of the path that should be a directory is a plain
        // file.
        bool missing = errno == ENOENT || errno == ENOTDIR;
        error->reason = missing ? "not found" : "cannot be opened";
        return missing ? ERROR_FILE_NOT_FOUND : errno == EACCES ? ERROR_ACCESS_DENIED : ERROR_CANTOPEN;
    }
    char buffer[16384];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, file.get())) > 0) {
        // Tested before the append, so bytes never grows past the limit; a file of exactly 64 MiB
        // is still accepted.
        if (bytes->size() + n > kMaxFileBytes) {
            error->reason = "larger than 64 MiB";
            return ERROR_INVALID_DATA;
        }
        bytes->append(buffer, n);
    }
    // fread returns 0 both at the end of the file and on an error, and ferror tells them apart.
    // Without this a partly read file would be parsed as if whole.
    if (std::ferror(file.get())) {
        error->reason = "cannot be read";
        return ERROR_CANTREAD;
    }
    return ERROR_SUCCESS;
}

}  // namespace

// On failure, file still holds the sections read before the bad line, so callers must go by the
// result before using it.
bool ParseRegFile(std::string_view text, RegFile *file, RegFileError *error)
{
    file->clear();
    return Parser(file, error).Parse(text);
}

LONG LoadRegFile(const std::string &hostPath, RegFile *file, RegFileError *error)
{
    error->line = 0;
    std::string bytes;
    LONG e = ReadHostFile(hostPath, &bytes, error);
    if (e != ERROR_SUCCESS)
        return e;
    return ParseRegFile(bytes, file, error) ? ERROR_SUCCESS : ERROR_INVALID_DATA;
}

}  // namespace plat::reg
