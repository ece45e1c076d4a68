// Identifiers of the resource test program's own image (TestImage.rc).
// Only #define lines: windres reads this file too.
#ifndef TEST_IMAGE_H
#define TEST_IMAGE_H

// Strings of the form "0123456789012..." of that many characters.
#define IDS_TEST_255 200
#define IDS_TEST_300 201
// Non-ASCII text, a surrogate pair included.
#define IDS_TEST_UNICODE 202
// 203 is left out: a hole in a block that holds strings.
#define IDS_TEST_AFTER_HOLE 204

#define IDR_TEST_DATA 300

// A dialog of the standard controls, for screenshots.
#define IDD_TEST_CONTROLS 400
#define IDC_TC_SINGLE 401
#define IDC_TC_MULTI 402
#define IDC_TC_CHECK 403
#define IDC_TC_RADIO_ONE 404
#define IDC_TC_RADIO_TWO 405
#define IDC_TC_LIST 406
#define IDC_TC_COMBO 407
#define IDC_TC_OWNER_VIEW 408
#define IDC_TC_HEADER_VIEW 409

// Soft-key bars: a command key and a popup key; two and three command keys.
#define IDM_TEST_SOFTKEYS 500
#define IDC_SK_SEND 501
#define IDC_SK_REPLY 502
#define IDC_SK_FORWARD 503
#define IDC_SK_DELETE 504
#define IDM_TEST_SOFTKEYS_TWO 510
#define IDC_SK_YES 511
#define IDC_SK_NO 512
#define IDM_TEST_SOFTKEYS_THREE 520
#define IDC_SK_ONE 521
#define IDC_SK_TWO 522
#define IDC_SK_THREE 523

// Styles for the script alone: C++ takes them from the platform headers.
#ifndef __cplusplus
#define WS_POPUP 0x80000000L
#define WS_VISIBLE 0x10000000L
#define WS_BORDER 0x00800000L
#define WS_VSCROLL 0x00200000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define DS_SETFONT 0x0040L
#define ES_MULTILINE 0x0004L
#define ES_AUTOVSCROLL 0x0040L
#define ES_AUTOHSCROLL 0x0080L
#define ES_NOHIDESEL 0x0100L
#define LBS_NOTIFY 0x0001L
#define CBS_DROPDOWNLIST 0x0003L
#define LVS_REPORT 0x0001L
#define LVS_SINGLESEL 0x0004L
#define LVS_SHOWSELALWAYS 0x0008L
#define LVS_OWNERDRAWFIXED 0x0400L
#define LVS_NOCOLUMNHEADER 0x4000L
#endif

#endif
