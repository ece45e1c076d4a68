// Texts and addresses between the caller's encoded strings and the header
// fields of the MM1 PDUs. Texts handed back are UTF-16LE units under
// MIBenum 1000, so every character survives whatever charset the wire used.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "EncodedString.h"
#include "wsp/MmsText.h"

namespace mm1 {

// The caller's text in UTF-8 (MIBenum 1000 is UTF-16LE in memory); the
// empty text for null.
std::string ToUtf8(const EncodedString *text);
// A new MIBenum 1000 string holding the UTF-8 text; null when it cannot be
// made.
EncodedString *HandBack(std::string_view utf8);
EncodedString *HandBack(const mms::EncodedText &wire);

// A subject for the wire: a leading Quote the caller put in front (the
// writer quotes again where the text needs it) is dropped; ASCII goes plain,
// anything else as UTF-8.
mms::EncodedText SubjectOut(const EncodedString &subject);

// An address list as the caller writes it ("a;Name <b>;c") becomes one
// field value per address: empty entries dropped, a display entry reduced
// to the address inside "<>", dotted IPv4 addresses given "/TYPE=IPv4" and
// phone numbers, written with or without separators ("+1 (555) 000-2"),
// given as dialled ("+15550002") with "/TYPE=PLMN".
std::vector<mms::EncodedText> AddressesOut(const EncodedString *list);
// One address from the wire as the caller reads it: "/TYPE=..." removed
// and "Name <addr>" written as "\"Name\"<addr>".
std::string AddressIn(const mms::EncodedText &wire);
// The addresses, each followed by ';'; null for none.
EncodedString *AddressListIn(const std::vector<mms::EncodedText> &wire);

}  // namespace mm1
