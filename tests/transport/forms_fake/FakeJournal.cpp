/*
 * Collects one journal line as tab-separated key=value fields, in the order the calls are chained,
 * and writes it out in the destructor. Nothing reaches the file before the line object dies, so a
 * line held in a local comes after those written while it was being built.
 */
#include "FakeJournal.h"

#include <cstdio>
#include <cstdlib>

#include "PravelJournal.h"
#include "tools/common/Utf8.h"

CJournalLine::~CJournalLine()
{
    // Looked up afresh for each line; with the variable unset the line is dropped.
    const char *file = std::getenv(PRAVEL_FAKE_JOURNAL_ENV);
    if (!file)
        return;
    // One write per line, so lines of the unload thread and of the UI
    // thread never mix.
    m_line += '\n';
    if (FILE *out = std::fopen(file, "ab")) {
        std::fwrite(m_line.data(), 1, m_line.size(), out);
        std::fclose(out);
    }
}

CJournalLine &CJournalLine::Word(const char *key, const char *word)
{
    m_line += '\t';
    m_line += key;
    m_line += '=';
    m_line += PravelJournal_Escape(word);
    return *this;
}

CJournalLine &CJournalLine::Text(const char *key, LPCWSTR text)
{
    m_line += '\t';
    m_line += key;
    // A null text leaves the key alone, while an empty one still gets its equals sign.
    if (text)
        m_line += '=' + PravelJournal_Escape(Narrow(text));
    return *this;
}

CJournalLine &CJournalLine::Pointer(const char *key, const void *pointer)
{
    m_line += '\t';
    m_line += key;
    m_line += '=' + PravelJournal_Pointer(pointer);
    return *this;
}

CJournalLine &CJournalLine::EntryId(const char *key, IMAPIProp *object)
{
    m_line += '\t';
    m_line += key;
    SizedSPropTagArray<1> tags{1, {PR_ENTRYID}};
    ULONG count = 0;
    LPSPropValue values = nullptr;
    // MAPI reports a missing property with a warning code, which is not S_OK.
    if (object && object->GetProps(tags.get(), 0, &count, &values) == S_OK && count == 1 &&
        values[0].ulPropTag == PR_ENTRYID)
        m_line += '=' + PravelJournal_Hex(values[0].Value.bin.lpb, values[0].Value.bin.cb);
    MAPIFreeBuffer(values);
    return *this;
}

CJournalLine &CJournalLine::Number(const char *key, long long value)
{
    m_line += '\t';
    m_line += key;
    m_line += '=' + std::to_string(value);
    return *this;
}
