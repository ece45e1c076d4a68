// Identifiers of the resource images, shared by the resource scripts and the
// C++ sources. Only #define lines: windres reads this file too.
//
// The style constants are for the scripts alone: C++ takes them from the
// platform headers, and defining them twice would clash there.
#ifndef TESSALY_RES_H
#define TESSALY_RES_H

#ifndef __cplusplus

#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_SYSMENU 0x00080000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L

#define DS_SETFONT 0x0040L
#define DS_MODALFRAME 0x0080L
#define DS_CENTER 0x0800L

#define SS_LEFT 0x0000L
#define SS_CENTER 0x0001L
#define SS_RIGHT 0x0002L
#define SS_LEFTNOWORDWRAP 0x000CL
#define SS_NOPREFIX 0x0080L

#define BS_PUSHBUTTON 0x0000L
#define BS_DEFPUSHBUTTON 0x0001L

#define IDOK 1
#define IDCANCEL 2
#define IDYES 6
#define IDNO 7

#endif

// UI strings.
#define IDS_APP_NAME 40269
#define IDS_VOICEMAIL_NAME 40253
// After a contact name in an address list: found by phone number, by e-mail address.
#define IDS_NAME_SUFFIX_PHONE 40876
#define IDS_NAME_SUFFIX_EMAIL 40877
// Message folders, help and canned texts: the store's new-message box and
// report box, the help topic and the quick-text file name, both formatted
// with the language code.
#define IDS_NEW_BOX_NAME 40792
#define IDS_REPORT_BOX_NAME 40793
#define IDS_HELP_TOPIC_FORMAT 40323
#define IDS_CANNED_TEXT_FORMAT 40919
#define IDS_LANGUAGE_CODE 40920
#define IDS_CHOICE_EXPIRED 40824
#define IDS_CHOICE_TOO_LARGE 40823
#define IDS_CHOICE_TOO_LARGE_SWEEP 40705

// Dialog templates of the framework dialogs.
#define IDD_MESSAGE_OK 41173
#define IDD_MESSAGE_YESNO 41172
#define IDD_QUESTION_YESNO 362
#define IDD_CHOICE 40696

// Controls of those templates.
#define IDC_MESSAGE_TEXT 1406
#define IDC_CHOICE_PROMPT 40697
#define IDC_CHOICE_RETRIEVE 40698
#define IDC_CHOICE_KEEP 40699
#define IDC_CHOICE_DELETE 40700
#define IDC_CHOICE_LATER 40701
#define IDC_CHOICE_SKIP 1297

// Art carried by every image so that the loaders can be checked by pixels,
// and a menu of the string module with every item kind.
#define IDI_TEST 100
#define IDB_TEST 101
#define IDM_TEST 102

// Commands of the test menu.
#define IDM_TEST_OPEN 1001
#define IDM_TEST_SAVE 1002
#define IDM_TEST_CLOSE 1003
#define IDM_TEST_ZOOM_IN 1011
#define IDM_TEST_ZOOM_OUT 1012
#define IDM_TEST_ABOUT 1020

#endif
