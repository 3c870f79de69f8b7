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
#define IDM_WITHEDIT 1006 /* a control of a class the library does not have */
#define IDM_CUTSHORT 1007 /* a template cut short */
#define IDM_EXTENDED 1008 /* an extended template */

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
