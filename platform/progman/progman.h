/* progman.h: Program Manager's pieces and the state they share.
 *
 * progman.cpp  start-up, the main window, its menu bar and its status line
 * dialogs.cpp  the dialogs of the menu: Run, New, Properties, Move and Copy, About
 * groups.cpp   program groups: PROGMAN.INI and the group files, the group windows and their
 *              items, starting an item
 * execute.cpp  the commands of the DDE execute interface and the answers to its requests
 * dde.cpp      the DDE server: one hidden conversation window per client */
#ifndef PROGMAN_PROGMAN_H
#define PROGMAN_PROGMAN_H

#include <windows.h>

#include <list>
#include <string>
#include <vector>

#include "progman_ids.h"

#define PROGMAN_INI "PROGMAN.INI"
#define MAX_GROUPS 40
#define MAX_ITEMS 50
#define MAX_NAME 128 /* the longest group name */
#define FIRST_ITEM_ID 100
#define MAIN_GROUP "Main"

struct Item {
    std::string title;
    std::string command;
    std::string directory; /* the default directory, as AddItem gave it */
    std::string iconPath;
    int iconIndex = 0;
    int x = -1, y = -1; /* the place AddItem asked for; -1: the next free cell */
    int hotKey = 0;
    BOOL minimize = FALSE; /* run minimized */
    HWND hButton = 0;
};

struct Group {
    std::string name;
    std::string file;
    int key = 0; /* N of GroupN in PROGMAN.INI; 0 for the Main group while it is as shipped */
    HWND hWnd = 0;
    std::vector<Item> items;
    int selected = -1;           /* the selected item, or -1 */
    int replaceAt = -1;          /* where ReplaceItem made room for the next AddItem, or -1 */
    BOOL hiddenWithMain = FALSE; /* hidden while Program Manager is an icon */
};

extern HANDLE hInst;
extern HWND hMainWnd;

/* progman.cpp */
void SetStatus(const std::string &text);
void UpdateWindowMenu(void);

/* groups.cpp */
extern BOOL bAutoArrange, bMinOnRun;
BOOL RegisterGroupClass(void);
void LoadGroups(void);
void DestroyGroupWindows(void);
std::list<Group> &Groups(void);
Group *FindGroup(const std::string &name);
Group *ActiveGroup(void);
void ActivateGroup(Group *g, int showCmd);
void ShowGroupWindows(BOOL show);
int FindItem(const Group &g, const std::string &title);
BOOL CreateGroup(const std::string &name, const std::string &file, std::string *why);
BOOL DeleteGroup(Group *g, std::string *why);
BOOL RenameGroup(Group *g, const std::string &name, std::string *why);
BOOL InsertItem(Group *g, const Item &item, int at, std::string *why);
BOOL DeleteItem(Group *g, int index, std::string *why);
BOOL ChangeItem(Group *g, int index, const std::string &title, const std::string &command,
                std::string *why);
BOOL ReloadGroup(Group *g, std::string *why);
void ReloadAllGroups(void);
std::string GroupFilePath(const Group &g);
void StartItem(Group *g, int index);
BOOL RunCommandLine(HWND hOwner, const std::string &command, BOOL minimized);
void ItemPosition(const Group &g, size_t index, int *x, int *y);
void ArrangeItems(Group *g);
void CascadeGroups(void);
void TileGroups(void);
void SaveOptions(void);
BOOL GroupKeyMessage(const MSG *msg);
LONG FAR PASCAL PMGROUPWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam);

/* dialogs.cpp */
void RunDialog(void);
void NewDialog(void);
void PropertiesDialog(void);
void MoveOrCopyDialog(BOOL move);
void AboutDialog(void);
void DeleteWithQuestion(void);
void ExitWindowsQuestion(void);
BOOL FAR PASCAL RUNDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam);
BOOL FAR PASCAL PROPSDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam);
BOOL FAR PASCAL NEWDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam);
BOOL FAR PASCAL MOVEDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam);
BOOL FAR PASCAL ABOUTDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam);

/* execute.cpp */
/* Carries out a command text; true when every command worked. ExitProgman sets *exitAfter. */
BOOL ExecuteCommands(const std::string &text, BOOL *exitAfter);
/* The CF_TEXT answer to a request for an item: the list of groups ("PROGMAN" or "Groups") or a
 * group's contents (its name); false when there is no such item. */
BOOL RequestText(const std::string &item, std::string *text);

/* dde.cpp */
BOOL RegisterDdeClass(void);
void DdeOnInitiate(HWND hClient, ATOM aApp, ATOM aTopic);
void DdeTerminateAll(void);
LONG FAR PASCAL PMDDEWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam);

#endif
