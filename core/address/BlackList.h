// The black list: senders whose MMS notifications the user does not want,
// kept in the black-list file (the marker byte 0xEE, then per entry a 32-bit
// count and UTF-16LE text for the address and for the name; an empty name
// is stored as "\r\n").
#pragma once

#include "core/text/CString.h"
#include "core/text/PointerList.h"
#include "platform/holders.h"

struct BLACKLIST_ENTRY {
    BLACKLIST_ENTRY() = default;
    CString address;
    CString name;
};

class QVR_BlackList {
public:
    explicit QVR_BlackList(LPCWSTR path);
    ~QVR_BlackList();
    QVR_BlackList(const QVR_BlackList &) = delete;
    QVR_BlackList &operator=(const QVR_BlackList &) = delete;

    // Appends the file's entries; 1 when the whole file was read. A missing
    // file is created empty; a damaged one keeps the entries before the
    // damage.
    int Load();
    // 1 when the sender is listed: e-mail addresses and short numbers
    // exactly, longer numbers by their last TelMatchLength characters.
    int Contains(const CString &address);
    void Clear();
    // Takes the entry unless its address is listed already (then 0, and the
    // caller keeps it).
    int AddEntry(BLACKLIST_ENTRY *entry);
    // Writes the whole list; 1 when every write succeeded. The file is
    // replaced only then, so a failed save leaves the old list.
    int Save();
    // One counted text of an entry: its 32-bit count of UTF-16 units, then
    // the units without a terminator. 0 when a write fails.
    static int WriteString(const FileHandle &file, const CString &text);

    // The entries by their place in the list, 0 first, those without an
    // address included: the settings' page keys its rows by it.
    // GetEntry and SetEntry copy address and name; 0 without an entry there.
    BOOL GetEntry(int index, BLACKLIST_ENTRY *out) const;
    BOOL SetEntry(int index, const BLACKLIST_ENTRY *in);
    // Frees the first entry with the same address and name; 0 when none.
    BOOL RemoveEntry(const BLACKLIST_ENTRY *entry);
    // Frees the entry at index; 1 also when there is none.
    BOOL RemoveAt(int index);
    int GetCount() const;

    CPointerList m_entries;
    CString m_strPath;
};
