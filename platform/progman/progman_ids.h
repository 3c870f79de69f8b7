/* progman_ids.h: the ids of Program Manager's menu items, dialogs and their controls, shared by
 * progman.rc and the code. */
#ifndef PROGMAN_IDS_H
#define PROGMAN_IDS_H

#define IDM_NEW 101
#define IDM_OPEN 102
#define IDM_MOVE 103
#define IDM_COPY 104
#define IDM_DELETE 105
#define IDM_PROPERTIES 106
#define IDM_RUN 107
#define IDM_EXIT 108
#define IDM_AUTOARRANGE 201
#define IDM_MINONRUN 202
#define IDM_CASCADE 301
#define IDM_TILE 302
#define IDM_ARRANGE 303
#define IDM_FIRSTGROUP 310 /* the Window menu's entry of the Nth group is IDM_FIRSTGROUP + N */
#define IDM_ABOUT 401

#define IDD_RUN 1001
#define IDD_ITEMPROPS 1002
#define IDD_GROUPPROPS 1003
#define IDD_NEW 1004
#define IDD_MOVE 1005
#define IDD_COPY 1006
#define IDD_ABOUT 1007

#define IDC_COMMANDLINE 11
#define IDC_RUNMIN 12
#define IDC_DESCRIPTION 13
#define IDC_GROUPFILE 14
#define IDC_NEWGROUP 15
#define IDC_NEWITEM 16
#define IDC_TOGROUP 17
#define IDC_WHAT 18
#define IDC_FROMGROUP 19

#endif
