// Ids of the toolkit test program's own image.
#pragma once

// dialogs
#define IDD_TEST_SIMPLE 7001
#define IDC_TEST_SIMPLE_OWN 7002
#define IDD_TEST_PAGE_FIRST 7003
#define IDD_TEST_PAGE_SECOND 7004
#define IDD_TEST_PAGE_THIRD 7005
#define IDC_TEST_PAGE_TEXT 7006
#define IDS_TEST_SHEET 7007
#define IDS_TEST_PAGE_FIRST 7008
#define IDS_TEST_PAGE_SECOND 7009
#define IDS_TEST_PAGE_THIRD 7010
#define IDS_TEST_LONG_CAPTION 7011
#define IDM_TEST_BAR 7012
#define IDC_TEST_BAR_SEND 7013
#define IDC_TEST_BAR_SAVE 7014

// white dialog
#define IDD_TEST_WHITE 7050
#define IDC_TEST_WHITE_LIST 7051

// framework
#define IDD_FW_PORTRAIT 7100
#define IDD_FW_LANDSCAPE 7101
#define IDD_FW_UNNAMED 7102
#define IDD_FW_UNNAMED_MOVED 7103
#define IDD_FW_TRUNCATED 7104
#define IDD_FW_SCROLL_PORTRAIT 7105
#define IDD_FW_SCROLL_LANDSCAPE 7106
#define IDC_FW_ICON 7110
#define IDC_FW_LIST 7111
#define IDC_FW_COMBO 7112
#define IDC_FW_TEXT 7113
#define IDC_FW_TOP 7114
#define IDC_FW_MIDDLE 7115
#define IDC_FW_BOTTOM 7116
#define IDI_FW_FIRST 7120
#define IDI_FW_SECOND 7121
// Styles for the script alone: C++ takes them from the platform headers.
#ifndef __cplusplus
#define WS_VSCROLL 0x00200000L
#define LBS_NOTIFY 0x0001L
#define LBS_NOINTEGRALHEIGHT 0x0100L
#define CBS_DROPDOWNLIST 0x0003L
#endif
