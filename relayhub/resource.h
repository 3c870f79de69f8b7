/* resource.h: ids of RELAYHUB's resources, dialog controls and system menu commands. Read by the
 * resource compiler too, so it holds #defines only. The icons and dialogs are named resources:
 * "APP_ICON", "APP_DEBUG_ICON", "IDL_OPTIONS" and "IDL_ABOUT". */
#ifndef RELAYHUB_RESOURCE_H
#define RELAYHUB_RESOURCE_H

/* String table. */
#define IDS_TAGLINE 1
#define IDS_APPNAME 2
#define IDS_INIFILE 3
#define IDS_VERSION 4
#define IDS_COPYRIGHT 5
#define IDS_HIDE 301
#define IDS_ABOUT 302
#define IDS_OPTIONS 303

/* Commands added to the system menu. */
#define IDM_HIDE 1001
#define IDM_ABOUT 1002
#define IDM_OPTIONS 1003

/* Controls of the Options dialog. */
#define IDC_AUTOSTART 301
#define IDC_HIDE 302
#define IDC_INSTALL 303

/* Controls of the About box that are filled in when it opens. */
#define IDC_APPNAME 100
#define IDC_TAGLINE 101
#define IDC_VERSION 102
#define IDC_NOTICE 103

#endif
