/*
 * Writes the centre's requests, answers, pushes and repeats as framed records and parses such a
 * file back. Each recording method holds the lock from its first line to its flush, so the lines
 * of one record are never mixed with another's. The reader walks the text with one cursor and
 * returns either every record or none. Open() joins the two halves: it reads what is there first,
 * so that numbering goes on from it.
 */
#include "Journal.h"

#include <cctype>
#include <charconv>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "Mmsc.h"

namespace mmsc {

namespace {

// Written by Open() and demanded by the reader; with another text here, existing journals would no
// longer parse and would be set aside.
constexpr const char *kHeaderLine = "tessaly-mmsc journal 1";

// Keeps a header line on its line whatever a client sent.
std::string OneLine(const std::string &text)
{
    // One space per character keeps the length: "a\r\nb" becomes "a", two spaces, "b".
    std::string out;
    for (char c : text)
        out += (c == '\r' || c == '\n') ? ' ' : c;
    return out;
}

// The whole text must be the number: "12x" fails on the end test, while empty text, "-1" and
// overflow fail on the error code.
bool ReadNumber(std::string_view text, uint64_t &value)
{
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

// Splits "word rest" at the first space.
std::pair<std::string_view, std::string_view> Split(std::string_view line)
{
    // "request 7 GET /mms" gives "request" and "7 GET /mms". The results are views into the
    // caller's text.
    size_t space = line.find(' ');
    if (space == std::string_view::npos)
        return {line, {}};
    return {line.substr(0, space), line.substr(space + 1)};
}

class JournalReader {
public:
    explicit JournalReader(std::string text) : m_text(std::move(text)) {}

    // A file with only the header line gives an empty list, which Open() must tell from none. One
    // bad record voids the whole journal.
    std::optional<std::vector<JournalRecord>> Read()
    {
        std::string_view line;
        if (!NextLine(line) || line != kHeaderLine)
            return std::nullopt;
        std::vector<JournalRecord> records;
        while (m_pos < m_text.size()) {
            JournalRecord record;
            if (!Record(record))
                return std::nullopt;
            records.push_back(std::move(record));
        }
        return records;
    }

private:
    bool NextLine(std::string_view &line)
    {
        // A last line without its "\n" does not count, so a record cut off in writing is noticed.
        size_t end = m_text.find('\n', m_pos);
        if (end == std::string::npos)
            return false;
        line = std::string_view(m_text).substr(m_pos, end - m_pos);
        m_pos = end + 1;
        return true;
    }

    bool Record(JournalRecord &record)
    {
        std::string_view line;
        if (!NextLine(line))
            return false;
        auto [kind, rest] = Split(line);
        auto [number, tail] = Split(rest);
        if (!ReadNumber(number, record.number) || !Start(record, kind, tail))
            return false;
        // A repeat ends with its first line; reading on would swallow the next record.
        if (record.kind == JournalRecord::Kind::Repeat)
            return true;
        return Headers(record) && Body(record);
    }

    static bool Start(JournalRecord &record, std::string_view kind, std::string_view tail)
    {
        if (kind == "request") {
            record.kind = JournalRecord::Kind::Request;
            // The target keeps any further spaces and may be empty; the method may not.
            auto [method, target] = Split(tail);
            record.method = method;
            record.target = target;
            return !method.empty();
        }
        if (kind == "answer") {
            record.kind = JournalRecord::Kind::Answer;
            // "answer 5 closed" leaves the status at 0; any other tail must be a number.
            record.closed = tail == "closed";
            uint64_t status = 0;
            if (!record.closed && !ReadNumber(tail, status))
                return false;
            record.status = int(status);
            return true;
        }
        if (kind == "push") {
            record.kind = JournalRecord::Kind::Push;
            record.address = tail;
            return true;
        }
        if (kind == "repeat") {
            record.kind = JournalRecord::Kind::Repeat;
            return ReadNumber(tail, record.repeatOf);
        }
        return false;
    }

    // Collects header lines up to the "body" line and leaves the cursor on the first octet of the
    // body.
    bool Headers(JournalRecord &record)
    {
        std::string_view line;
        while (NextLine(line)) {
            auto [word, rest] = Split(line);
            if (word == "body") {
                uint64_t length = 0;
                if (!ReadNumber(rest, length))
                    return false;
                m_bodyLength = length;
                return true;
            }
            // The first ": " divides, so a value may contain it again, and an empty value still
            // passes.
            size_t colon = rest.find(": ");
            if (word != "header" || colon == std::string_view::npos)
                return false;
            record.headers.emplace_back(rest.substr(0, colon), rest.substr(colon + 2));
        }
        return false;
    }

    bool Body(JournalRecord &record)
    {
        // The length alone bounds the octets, so they may hold line breaks. With the cursor at 100
        // and length 5, "\n" must stand at 105 and the next record starts at 106.
        if (m_text.size() - m_pos < m_bodyLength + 1 || m_text[m_pos + m_bodyLength] != '\n')
            return false;
        record.body = m_text.substr(m_pos, m_bodyLength);
        m_pos += m_bodyLength + 1;
        return true;
    }

    std::string m_text;
    size_t m_pos = 0;
    // Set by Headers() for the Body() call that follows in the same record.
    uint64_t m_bodyLength = 0;
};

}  // namespace

Journal::~Journal()
{
    Close();
}

bool Journal::Open(const std::string &path)
{
    std::lock_guard guard(m_lock);
    if (m_file)
        return true;
    // None here also means that no file exists yet; the existence test below tells the cases
    // apart.
    auto existing = ReadJournal(path);
    // A journal cut short (a crash in mid-record) is kept aside, not
    // written over.
    std::error_code ignored;
    if (!existing && std::filesystem::exists(path, ignored))
        std::filesystem::rename(path, path + ".damaged", ignored);
    m_file = fopen(path.c_str(), existing ? "ab" : "wb");
    if (!m_file)
        return false;
    m_last = 0;
    if (!existing) {
        fprintf(m_file, "%s\n", kHeaderLine);
        fflush(m_file);
        return true;
    }
    // The highest number counts, not the last one read: answers interleave, so "answer 1" may
    // follow "answer 2", and the next request must still be 3.
    for (const JournalRecord &record : *existing)
        m_last = std::max(m_last, record.number);
    return true;
}

void Journal::Close()
{
    std::lock_guard guard(m_lock);
    if (m_file)
        fclose(m_file);
    // Later writes then do nothing, and Open() can open a file again.
    m_file = nullptr;
}

uint64_t Journal::Request(const std::string &method, const std::string &target, const HeaderList &headers,
                          const std::string &body)
{
    std::lock_guard guard(m_lock);
    // Counted even when no file is open, so callers still get distinct numbers.
    uint64_t number = ++m_last;
    Line("request " + std::to_string(number) + " " + OneLine(method) + " " + OneLine(target));
    for (const auto &[name, value] : headers)
        Line("header " + OneLine(name) + ": " + OneLine(value));
    Body(body);
    return number;
}

void Journal::Answer(uint64_t number, int status, bool closed, const std::string &contentType,
                     const std::string &body)
{
    std::lock_guard guard(m_lock);
    Line("answer " + std::to_string(number) + " " + (closed ? std::string("closed") : std::to_string(status)));
    if (!contentType.empty())
        Line("header Content-Type: " + OneLine(contentType));
    Body(body);
}

void Journal::Push(uint64_t number, const std::string &address, const std::string &push)
{
    std::lock_guard guard(m_lock);
    Line("push " + std::to_string(number) + " " + OneLine(address));
    Body(push);
}

void Journal::Repeat(uint64_t number, uint64_t of)
{
    std::lock_guard guard(m_lock);
    Line("repeat " + std::to_string(number) + " " + std::to_string(of));
    // This record has no body, so it needs the flush that Body() does for the others.
    if (m_file)
        fflush(m_file);
}

// The caller holds m_lock, here and in Line(); neither takes it. The closing "\n" is not counted:
// "abc" is written as "body 3", then the three octets and "\n".
void Journal::Body(const std::string &body)
{
    Line("body " + std::to_string(body.size()));
    if (!m_file)
        return;
    fwrite(body.data(), 1, body.size(), m_file);
    fputc('\n', m_file);
    fflush(m_file);
}

void Journal::Line(const std::string &line)
{
    if (!m_file)
        return;
    fwrite(line.data(), 1, line.size(), m_file);
    fputc('\n', m_file);
}

std::optional<std::string> JournalRecord::Header(const std::string &name) const
{
    auto same = [](const std::string &a, const std::string &b) {
        if (a.size() != b.size())
            return false;
        // tolower() is undefined for negative values, hence the casts for octets above 0x7F.
        for (size_t i = 0; i < a.size(); ++i)
            if (tolower(static_cast<unsigned char>(a[i])) != tolower(static_cast<unsigned char>(b[i])))
                return false;
        return true;
    };
    for (const auto &[n, value] : headers)
        if (same(n, name))
            return value;
    return std::nullopt;
}

std::optional<std::vector<JournalRecord>> ReadJournal(const std::string &path)
{
    // Binary mode keeps the octets as counted, with no translation of line ends.
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return JournalReader(text.str()).Read();
}

}  // namespace mmsc
