// The platform's contact chooser for the forms' four jobs: a recipient for a
// header field, a contact item to insert, a file as a contact's picture or
// ring tone, a number or e-mail address into an existing contact. Each call
// is modal while the chooser is open and fails, storing nothing, when the
// form window went away meanwhile.
#pragma once

#include "core/text/CString.h"
#include "platform/windows.h"

class QVR_Poom;

// One usable address of the chosen contact and its name; *multiple is always
// 0, phoneKind is not used. stripNames drops display names and formatting.
// 1 when chosen; 0 when cancelled or the address fails its rule (the user is
// told).
BOOL Contact_ChooseRecipient(HWND parent, CString *address, CString *name, BOOL *multiple, BOOL *phoneKind,
                             BOOL stripNames);
// The chosen contact's object id, or for a value without one the value and a
// name. 1 on success.
BOOL Contact_ChooseItem(HWND parent, LONG *oid, CString *value, CString *name);
// kind 0 picture, 1 ring tone. 0 done, 1 failed, 2 cancelled.
int Contact_AssignMediaToChosen(HWND parent, CString path, int kind);
// Stores the number or e-mail address into the chosen property of a chosen
// contact after asking; 1 when stored.
BOOL Contact_SaveNumberToExisting(HWND parent, const CString &text);
// Cancels the contact chooser open over parent, when there is one: a window
// closing under its chooser takes it down first.
void Contact_CancelChooser(HWND parent);
BOOL Contact_IsPhoneProperty(ULONG id);
BOOL Contact_IsEmailProperty(ULONG id);
// The contact's file-as text; 1 when not empty.
BOOL Contact_GetFileAsName(QVR_Poom *contacts, LONG *oid, CString *name);
