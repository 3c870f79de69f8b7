/* menutest.h: the ids of the menu test program's menus, accelerators and system menu items. */
#ifndef MENUTEST_H
#define MENUTEST_H

#define IDM_OPEN 101
#define IDM_SAVE 102
#define IDM_EXIT 103
#define IDM_WRAP 104
#define IDM_DEEP 105
#define IDM_HIDDEN 150
#define IDM_HELP 200
#define IDM_FIRST 301
#define IDM_SECOND 302
#define IDM_ALONE 1
#define IDA_NOITEM 106

/* Items of the main window's system menu: each makes the program do one thing. */
#define IDS_F10 0x0110    /* posts itself F10's key down and up */
#define IDS_ALT 0x0120    /* posts itself Alt's key down and up */
#define IDS_ALTF 0x0130   /* posts itself WM_SYSCHAR 'f', as Alt+F gives it */
#define IDS_ALTQ 0x0140   /* WM_SYSCHAR 'q', no item's mnemonic */
#define IDS_TRACK 0x0150  /* TrackPopupMenu of a popup of its own */
#define IDS_NOBAR 0x0160  /* SetMenu(hwnd, 0) */
#define IDS_EDITF10 0x0170 /* posts F10's key down and up to its edit field */
#define IDC_EDIT 5

#endif
