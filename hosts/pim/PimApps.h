// Identifiers of tessaly-pim's own image (PimApps.rc). Only #define lines:
// windres reads this file too.
#ifndef PIM_APPS_H
#define PIM_APPS_H

// The soft-key bar: its one key, Menu, opens the item menu.
#define IDM_PIM_SOFTKEYS 100
#define IDM_PIM_MENU 101

// The window's list of items is IDC_PIM_LIST of resources/tessaly_res.h, the
// identifier the picker's list and the automation find it by.

#endif
