// The tool's way into the device's contacts, calendar and tasks: the
// logged-on application and the three kinds of item.
#pragma once

#include <string>
#include <vector>

#include "core/pim/Poom.h"
#include "platform/comref.h"
#include "platform/windows.h"

enum class PimKind { Contact, Appointment, Task };

struct PimKindInfo {
    PimKind kind;
    const char *word;  // as the tool prints and reads it
    int folder;        // default folder number
    int createKind;    // CreateItem's kind
    poom_type poom;
};

// The three kinds in the order of their default folders' walk.
const PimKindInfo *PimKind_All(size_t *count);
// The kind a word names, ignoring case; null for none.
const PimKindInfo *PimKind_FromWord(const std::string &word);
const PimKindInfo &PimKind_Info(PimKind kind);

// COM initialised for the thread and the store's application logged on for
// as long as the session lives.
class PimSession {
public:
    PimSession() = default;
    ~PimSession();
    PimSession(const PimSession &) = delete;
    PimSession &operator=(const PimSession &) = delete;

    // false with a message in error when the store cannot be reached.
    bool Open(std::string *error);
    IPOutlookApp2 *App() const { return m_app.Get(); }
    // The kind of the item with that oid; false when no item has it.
    bool KindOf(LONG oid, PimKind *kind) const;

private:
    bool m_comInitialised = false;
    bool m_loggedOn = false;
    ComRef<IPOutlookApp2> m_app;
};

// The oids of the contacts folder's items, in the folder's order; empty when
// it cannot be read.
std::vector<LONG> Pim_ContactOids(IPOutlookApp2 *app);
// "YYYY-MM-DDTHH:MM:SS" of a DATE; empty for the store's no-date value or a
// value that does not convert.
std::string Pim_DateText(DATE date);
// A positive oid written in decimal digits only.
bool Pim_ParseOid(const std::string &text, LONG *oid);
