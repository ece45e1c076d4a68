// Fixed dialling: on a device whose SIM restricts calls to its fixed-dialling
// list, a message may only go to the numbers that list allows. A test source
// of numbers in the settings (FdnEmulator) stands in for the SIM's list.
#pragma once

#include "core/text/CString.h"

// Whether a stored number, without its '-', equals number: as a whole when
// number is shorter than TelMatchLength, else by the last TelMatchLength
// characters. The stored numbers are the SIM's fixed-dialling phonebook
// (none when it reports no entries), or with FdnEmulator the configured
// test numbers (a negative Count allows everything).
BOOL Addr_IsAllowedByFdn(CString number, HSIM sim);
// TRUE when every non-empty entry of the ';'-separated list is an e-mail
// address or allowed by Addr_IsAllowedByFdn; an empty list is allowed.
BOOL Addr_IsListAllowedByFdn(CString list, HSIM sim);
// TRUE when fixed dialling is not supported, not in force (no SIM, or its
// fixed-dialling facility off) or allows every recipient of the three lists.
BOOL Addr_CheckFdnRecipients(const CString &to, const CString &cc, const CString &bcc);
