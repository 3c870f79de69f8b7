/* progman.h: Program Manager's pieces and the state they share.
 *
 * progman.cpp  start-up, the main window and its status line
 * groups.cpp   program groups: PROGMAN.INI and the group files, the group windows and items,
 *              and the commands of the DDE execute interface
 * dde.cpp      the DDE server: one hidden conversation window per client */
#ifndef PROGMAN_PROGMAN_H
#define PROGMAN_PROGMAN_H

#include <windows.h>

#include <string>

#define PROGMAN_INI "PROGMAN.INI"
#define MAX_GROUPS 40
#define FIRST_ITEM_ID 100

extern HANDLE hInst;
extern HWND hMainWnd;

/* progman.cpp */
void SetStatus(const std::string &text);

/* groups.cpp */
BOOL RegisterGroupClass(void);
void LoadGroups(void);
void DestroyGroupWindows(void);
/* Carries out a command text; true when every command worked. ExitProgman sets *exitAfter. */
BOOL ExecuteCommands(const std::string &text, BOOL *exitAfter);
LONG FAR PASCAL PMGROUPWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam);

/* dde.cpp */
BOOL RegisterDdeClass(void);
void DdeOnInitiate(HWND hClient, ATOM aApp, ATOM aTopic);
void DdeTerminateAll(void);
LONG FAR PASCAL PMDDEWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam);

#endif
