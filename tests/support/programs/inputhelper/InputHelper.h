// Identifiers of tessaly-inputhelper's own image (InputHelper.rc). Only
// #define lines: windres reads this file too.
#ifndef INPUT_HELPER_H
#define INPUT_HELPER_H

// The soft-key bar: a command key, and a popup key with three commands.
#define IDM_INPUT_SOFTKEYS 100
#define IDC_INPUT_SEND 101
#define IDC_INPUT_REPLY 102
#define IDC_INPUT_ASK 103
#define IDC_INPUT_CHOOSE 104
// Greys the left key.
#define IDC_INPUT_GREY 105

// The window's EDIT, report list view and toolbars.
#define IDC_INPUT_EDIT 110
#define IDC_INPUT_LIST 114
#define IDC_INPUT_TOOLBAR 115
#define IDC_INPUT_WIDEBAR 116
#define IDC_INPUT_OWNERLIST 117
// A check box beside the EDIT; a drop-down list and a tab control beside the
// toolbar.
#define IDC_INPUT_CHECK 118
#define IDC_INPUT_COMBO 119
#define IDC_INPUT_TABS 124

// The toolbar's commands: play and pause, stop (disabled) and a hidden one.
#define IDC_INPUT_PLAY 120
#define IDC_INPUT_PAUSE 121
#define IDC_INPUT_STOP 122
#define IDC_INPUT_HIDDEN 123
// The wide toolbar's commands run from this one on.
#define IDC_INPUT_WIDE_FIRST 200

// The chooser dialog and its list view.
#define IDD_INPUT_CHOOSER 130
#define IDC_INPUT_CHOICES 131

// The menu of --menu: "Reply", the cascade "More" of "Low" and "High",
// then "Forward".
#define IDC_INPUT_MENU_REPLY 141
#define IDC_INPUT_MENU_LOW 142
#define IDC_INPUT_MENU_HIGH 143
#define IDC_INPUT_MENU_FORWARD 144

// Rows of the window's list view, and of the chooser's.
#define INPUT_LIST_ROWS 30
#define INPUT_CHOICE_ROWS 3
// Buttons of the wide toolbar.
#define INPUT_WIDE_BUTTONS 70
// Rows of the owner-drawn list, more than it shows.
#define INPUT_OWNER_ROWS 12
// Entries of the drop-down list and tabs of the tab control.
#define INPUT_COMBO_ROWS 4
#define INPUT_TABS 3

#endif
