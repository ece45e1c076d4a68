// The device's own phone number and the alpha tag built on it.
#pragma once

#include "core/text/CString.h"

// *out receives the own number the SMS layer reports; it stays unchanged
// when the number is not known.
void Sms_GetOwnNumber(CString *out);
// The configured alpha tag; with the Pexton edition the own number, when
// known, goes in front of a non-empty tag. Returns out.
CString *Config_GetOwnAlphaTag(CString *out);

// The string settings that carry the own number (the MDN) to the MMS centre
// in the edition's carrier header: in the header set every phone sends, and
// in the second one that a phone serving two networks uses.
struct MDN_HEADER_SETTINGS {
    int first;
    int second;
};
MDN_HEADER_SETTINGS Config_GetMdnHeaderSettings();
