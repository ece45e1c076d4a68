// Writing the fake forms library's journal (PravelJournal.h): one line built
// argument by argument and appended when it goes out of scope.
#pragma once

#include <string>

#include "platform/mapi.h"
#include "platform/windows.h"

class CJournalLine {
public:
    explicit CJournalLine(const char *event) : m_line(event) {}
    ~CJournalLine();
    CJournalLine(const CJournalLine &) = delete;
    CJournalLine &operator=(const CJournalLine &) = delete;

    CJournalLine &Word(const char *key, const char *word);
    CJournalLine &Text(const char *key, LPCWSTR text);
    CJournalLine &Pointer(const char *key, const void *pointer);
    CJournalLine &Number(const char *key, long long value);
    // The object's entry id; the key alone for a null object or one without.
    CJournalLine &EntryId(const char *key, IMAPIProp *object);

private:
    std::string m_line;
};
