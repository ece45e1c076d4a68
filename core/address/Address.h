// Recipient lists: one text of entries separated by ';', each a bare address
// (phone number or e-mail address) or a display entry "name"<address>.
// These functions normalise, count, split, join and compare such lists and
// make the match key that decides whether two phone numbers are the same.
#pragma once

#include "core/text/CString.h"

// Folds runs of ';' into one and drops leading ones on a non-empty list;
// with endWithSeparator the list then ends with ';'.
void Addr_NormalizeList(CString *list, BOOL endWithSeparator);
// Entries of the normalised list; the last needs no trailing ';'.
int Addr_CountList(const CString &list);
// Entries as the details pages count them: every ';' closes one, empty ones
// included, and a text after the last ';' is one more; display names do not
// matter. 0 for an empty list.
int Addr_CountRecipients(const CString &list);
// How many entries of the list equal the alpha tag. The list comes back with
// ';' at both ends; an empty tag gives 0 and leaves the list as it is.
int Addr_CountOwnNumber(CString *list);
// Takes number out of the list, which then ends with ';'. A number of up to
// six characters (phone formatting removed) takes out entries equal to it; a
// longer one every entry ending in its last six characters, which may take
// out another number sharing them. FALSE, nothing changed, when either text
// is empty.
BOOL Addr_RemoveNumberFromList(const CString &number, CString *list);
// *out receives count new zero-filled copies of the first count entries
// (free with Mem_FreePtrArray(*out, count)). FALSE, with nothing left
// allocated and *out null, when the list holds fewer entries or an argument
// is bad; an empty list or count 0 gives TRUE and a null *out.
BOOL Addr_SplitToArray(WCHAR ***out, const CString &list, int count);
// The form two addresses are compared in: a valid e-mail address as it is,
// anything else without country code (when configured) and cut to its last
// TelMatchLength characters.
void Addr_GetMatchKey(CString *address);
// Walks the entries followed by ';' and compares each one's match key with
// key, ignoring case. On a match sets *found to 1 (it is never cleared) and
// returns the number of entries before it; else the number walked.
int Addr_FindInList(const CString &key, CString list, int *found);
// Removes the international prefix "+code" of the first country code in the
// table that the number carries, and then every '+'. A number whose code is
// not in the table keeps its '+'. A list is taken entry by entry, so each
// number of it keeps or loses its '+' on its own.
void Addr_StripCountryCode(CString *number);
// Leading white space trimmed; keeps a leading '+' and the digits 0-9.
BOOL Addr_KeepDialDigits(CString *number);
// Joins the parallel lists into *addresses: each address with a name becomes
// a display entry, one without a name stays bare; addresses left over when
// the names run out are kept as they are. Empty address entries are dropped.
void Addr_CombineNamesAndAddresses(CString *addresses, CString names);

// The alpha tag: a pseudo-address shown to the user as its display text.
// *tag receives the configured tag (country code removed when configured),
// *displayText the text shown for it; either may be null, not both.
BOOL Config_GetAlphaTag(CString *tag, CString *displayText);
// Replaces every entry equal to the alpha tag by its display text; the list
// then ends with ';'. TRUE when a tag is configured.
BOOL Addr_ShowAlphaTag(CString *list);
// The reverse of Addr_ShowAlphaTag, when a display text is configured.
void Addr_RestoreAlphaTag(CString *list);
// Removes '(', ')', '-' and blanks from a phone number; e-mail addresses and
// the alpha tag or its display text stay as they are.
void Addr_StripPhoneFormatting(CString *address);
// Reduces a display entry to its address, unformatted, with the alpha tag
// restored and no trailing ';'.
void Addr_StripDisplayName(CString *entry);
// Addr_StripDisplayName on every entry; each is followed by ';'.
void Addr_StripDisplayNames(CString *list);
// Splits a display entry into its address, which must be a valid phone
// number or e-mail address, and its name without quotes. TRUE when a name
// was found; both outputs are emptied first.
BOOL Addr_SplitNameAndAddress(const CString &entry, CString *address, CString *name);
// Splits a recipient list into its addresses, its display entries and the
// names shown for them, each list with ';' after every entry. A display
// entry keeps its name; a bare address gets its contact's name (none with
// noLookup), the alpha tag its display text, and anything else is its own
// name. With validate, bare entries that are neither a phone number (dots
// allowed) nor an e-mail address are dropped. Null outputs are skipped;
// FALSE for a null or empty list or when every output is null.
BOOL Addr_SplitRecipientList(LPCWSTR list, CString *addresses, CString *display, CString *names, BOOL validate,
                             BOOL noLookup);
// *out receives what is shown for one address: the contact's name, else the
// address without country code (when configured) or the alpha tag's text.
void Addr_GetDisplayString(CString address, CString *out);
// Entries that are no valid address but become a valid phone number without
// their '.' (or else without their '-') are replaced by that number.
BOOL Addr_CleanNumbers(CString *list);
// *out receives the own number (or the configured MDN) with the country
// code in front; the number is also written to the edition's MDN headers.
void Addr_GetOwnNumberSetMdn(CString *out, BOOL withPlus);
