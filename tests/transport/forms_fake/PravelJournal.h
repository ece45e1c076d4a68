// The journal of the fake forms library: one line per call of its entry
// points and of its forms, appended to the host file named by
// PRAVEL_FAKE_JOURNAL (nothing is written without it). Tests of any folder
// read it through PravelJournal_Read.
//
// A line is an event name, then its arguments, each "key=value", separated
// by tabs. A null text is its key alone, without '='. In values, a tab, a
// line end and a backslash are written "\t", "\n" and "\\"; texts are UTF-8
// and pointers "0x" and lowercase hex ("0x0" for null).
//
// Events and their arguments:
//   Pravel_Init              result
//   Pravel_Uninit            (at its start), then Pravel_Uninit.end
//   Pravel_CreateComposeForm host message type base fields to cc bcc subject
//                            bodytext flags hostwnd body form class marker
//                            result messageid baseid (fields' texts and
//                            flags are absent when fields is null; marker is
//                            1 when the reply marker was there, which the
//                            call deletes; messageid and baseid are the
//                            messages' entry ids, PravelJournal_Hex, and
//                            null for no message)
//   Pravel_CreateReadForm    host message hostwnd body form class result
//   Form.SetMessage          kind type message result
//   Form.CloseForm           kind save status (status: what FormClosing was
//                            told; absent when the form was shut down before)
//   Form.DoAction            kind action value
//   Form.Activate            kind (the compose window brought itself to the
//                            front)
//   Form.Release             kind (the form object is gone)
// kind is "compose" or "read".
//
// The fake's other switches, read at each call:
//   PRAVEL_FAKE_INIT_FAILS=1       Pravel_Init returns 0
//   PRAVEL_FAKE_CREATE_RESULT=N    both creates fail with the HRESULT N
//                                  (decimal, or hex with "0x")
//   PRAVEL_FAKE_UNINIT_MS=N        Pravel_Uninit takes N ms of real time
#pragma once

#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

constexpr char PRAVEL_FAKE_JOURNAL_ENV[] = "PRAVEL_FAKE_JOURNAL";
constexpr char PRAVEL_FAKE_INIT_FAILS_ENV[] = "PRAVEL_FAKE_INIT_FAILS";
constexpr char PRAVEL_FAKE_CREATE_RESULT_ENV[] = "PRAVEL_FAKE_CREATE_RESULT";
constexpr char PRAVEL_FAKE_UNINIT_MS_ENV[] = "PRAVEL_FAKE_UNINIT_MS";

// The forms' windows' fill, a COLORREF (0x00BBGGRR): RGB(0x2E, 0x7D, 0x32).
// The compose window writes its To and Subject fields on it in white.
constexpr uint32_t PRAVEL_FAKE_FORM_FILL = 0x00327D2E;

struct PravelJournalLine {
    std::string event;
    // Null texts map to nullopt.
    std::map<std::string, std::optional<std::string>> args;

    bool Has(const std::string &key) const { return args.count(key) != 0; }
    // The value, or "" for a missing key or a null text.
    std::string operator[](const std::string &key) const
    {
        auto it = args.find(key);
        return it != args.end() && it->second ? *it->second : std::string();
    }
};

// A pointer as the journal writes it.
inline std::string PravelJournal_Pointer(const void *pointer)
{
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%llx", static_cast<unsigned long long>(reinterpret_cast<uintptr_t>(pointer)));
    return hex;
}

// Bytes as the journal writes an entry id: lowercase hex, two digits a byte.
inline std::string PravelJournal_Hex(const unsigned char *bytes, size_t count)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (size_t i = 0; i < count; ++i) {
        hex += digits[bytes[i] >> 4];
        hex += digits[bytes[i] & 15];
    }
    return hex;
}

inline std::string PravelJournal_Escape(std::string_view value)
{
    std::string out;
    for (char c : value) {
        if (c == '\t')
            out += "\\t";
        else if (c == '\n')
            out += "\\n";
        else if (c == '\\')
            out += "\\\\";
        else
            out += c;
    }
    return out;
}

inline std::string PravelJournal_Unescape(std::string_view value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        const char next = value[++i];
        out += next == 't' ? '\t' : next == 'n' ? '\n' : next;
    }
    return out;
}

inline PravelJournalLine PravelJournal_ParseLine(std::string_view line)
{
    PravelJournalLine parsed;
    size_t start = 0;
    for (bool first = true; start <= line.size(); first = false) {
        const size_t tab = std::min(line.find('\t', start), line.size());
        const std::string_view field = line.substr(start, tab - start);
        start = tab + 1;
        if (first) {
            parsed.event = field;
            continue;
        }
        const size_t equals = field.find('=');
        if (equals == std::string_view::npos)
            parsed.args[std::string(field)] = std::nullopt;
        else
            parsed.args[std::string(field.substr(0, equals))] = PravelJournal_Unescape(field.substr(equals + 1));
    }
    return parsed;
}

// Every line of the journal file, in order; empty when there is none.
inline std::vector<PravelJournalLine> PravelJournal_Read(const std::string &file)
{
    std::vector<PravelJournalLine> lines;
    FILE *in = std::fopen(file.c_str(), "rb");
    if (!in)
        return lines;
    std::string text;
    char buffer[4096];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, in)) > 0;)
        text.append(buffer, got);
    std::fclose(in);
    for (size_t start = 0; start < text.size();) {
        const size_t end = std::min(text.find('\n', start), text.size());
        lines.push_back(PravelJournal_ParseLine(std::string_view(text).substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// The lines of one event.
inline std::vector<PravelJournalLine> PravelJournal_Events(const std::vector<PravelJournalLine> &lines,
                                                           const std::string &event)
{
    std::vector<PravelJournalLine> found;
    for (const PravelJournalLine &line : lines) {
        if (line.event == event)
            found.push_back(line);
    }
    return found;
}
