/* dlgtest.h: ids of the dialog test program's menu commands and dialog controls. Read by the
 * resource compiler too, so it holds #defines only. */
#ifndef DLGTEST_H
#define DLGTEST_H

/* System menu commands of the main window: each opens one dialog. */
#define IDM_OPTIONS 1001 /* "SETTINGS": group boxes, check boxes, push buttons */
#define IDM_ABOUT 1002   /* "INFO": centred texts and an icon */
#define IDM_PLAIN 1003   /* "PLAIN": no default button; the procedure sets the focus */
#define IDM_MISSING 1004 /* a template the program does not have */
#define IDM_NUMBERED 1005 /* template 77, named by number */
#define IDM_ODDCLASS 1006 /* a control of a class nobody registered */
#define IDM_CUTSHORT 1007 /* a template cut short */
#define IDM_EXTENDED 1008 /* an extended template */
#define IDM_CONTROLS 1009 /* "CONTROLS": every standard control, probed as it opens */
#define IDM_SYSFONT 1010  /* "SYSFONT": no FONT, so the system font's base units */
#define IDM_COURIER 1011  /* "COURIER": FONT 10, "Courier" */
#define IDM_CLASS 1012    /* "CLASSDLG": CLASS, the program's own dialog class */
#define IDM_MENU 1013     /* "MENUDLG": a template naming a menu (written by hand) */
#define IDM_CENTER 1014   /* "CENTERED": a later Windows' DS_CENTER */
#define IDM_MODELESS 1015 /* "MODELESS" by CreateDialogParam */
#define IDM_PARAM 1016    /* template 77 by DialogBoxParam */
#define IDM_VIEWER 1017   /* a window with a multi-line edit control showing a file */
#define IDM_NOCLASS 1018  /* "NOCLASS": CLASS of a class nobody registered */
#define IDM_NOMENU 1019   /* "NOMENU": a menu the program does not have */
#define IDM_BARE 1020   /* "BAREDLG": CLASS of a class whose procedure is DefWindowProc */
#define IDM_LAST 1020

#define IDC_EDIT 200
#define IDC_LIST 201
#define IDC_MULTI 202
#define IDC_DROPLIST 203
#define IDC_SIMPLE 204
#define IDC_DROPDOWN 205
#define IDC_SCROLL 206
#define IDC_RIGHT 207
#define IDC_HSCROLL 208
#define IDC_BLACKRECT 213
#define IDC_WHITERECT 214
#define IDC_GRAYFRAME 215
#define IDC_WHITEFRAME 216
#define IDC_RADIO1 210
#define IDC_RADIO2 211
#define IDC_RADIO3 212
#define IDC_NUMBER 220
#define IDC_PASSWORD 221
#define IDC_VIEW 230

#define PARAM_VALUE 1234
#define MODELESS_PARAM 42

#define IDC_AUTOSTART 301
#define IDC_HIDE 302
#define IDC_INSTALL 303
#define IDC_NAME 100
#define IDC_TAGLINE 101
#define IDC_FIRST 60
#define IDC_SECOND 61
#define IDC_GO 50

/* Sent by a second instance while a dialog is open: answered with wParam squared. */
#define WM_SQUARE 0x0401

/* What the procedure's OK and Cancel end the dialog with. */
#define RESULT_OK 1001
#define RESULT_CANCEL 1002

#endif
