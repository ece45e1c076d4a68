// Identifiers of tessaly-inputhelper's own image (InputHelper.rc). Only
// #define lines: windres reads this file too.
#ifndef INPUT_HELPER_H
#define INPUT_HELPER_H

// The soft-key bar: a command key, and a popup key with two commands.
#define IDM_INPUT_SOFTKEYS 100
#define IDC_INPUT_SEND 101
#define IDC_INPUT_REPLY 102
#define IDC_INPUT_ASK 103

// The window's EDIT.
#define IDC_INPUT_EDIT 110

#endif
