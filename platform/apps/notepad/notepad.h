/* notepad.h: Notepad's command, dialog and control ids, and what its files share. Read by the
 * resource compiler too, up to the line that ends its part. */
#ifndef NOTEPAD_H
#define NOTEPAD_H

/* File menu */
#define IDM_NEW 10
#define IDM_OPEN 11
#define IDM_SAVE 12
#define IDM_SAVEAS 13
#define IDM_EXIT 14
/* Edit menu */
#define IDM_UNDO 20
#define IDM_CUT 21
#define IDM_COPY 22
#define IDM_PASTE 23
#define IDM_CLEAR 24
#define IDM_SELECTALL 25
#define IDM_TIMEDATE 26
#define IDM_WORDWRAP 27
/* Search menu */
#define IDM_FIND 30
#define IDM_FINDNEXT 31
/* Help menu */
#define IDM_ABOUT 40

#define IDC_EDIT 1
/* The file dialogs */
#define IDC_FILENAME 100
#define IDC_PATH 101
#define IDC_FILES 102
/* The Find dialog */
#define IDC_FINDTEXT 110
#define IDC_MATCHCASE 111
#define IDC_FORWARD 112
#define IDC_BACKWARD 113

#ifndef RC_INVOKED

#include <windows.h>

#define NAME_SIZE 128
/* The most text the edit field takes, as it takes from the user: a larger file is refused. */
#define TEXT_LIMIT 30000
#define MESSAGE_SIZE 384

extern HANDLE hInst;
extern HWND hwndNotepad;  /* the main window */
extern HWND hwndEdit;     /* its edit field */
extern char szFile[NAME_SIZE]; /* the document's file as named, "" while untitled */
extern char szText[TEXT_LIMIT + 2]; /* the text read from or written to a file */

/* notepad.cpp */
void SetTitle(void);
void FileTitle(LPSTR lpszOut, BOOL bBrackets);
int NotepadMessage(LPCSTR lpszFormat, LPCSTR lpszName, WORD wStyle);
BOOL FAR PASCAL ABOUTDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam);

/* notefile.cpp */
#define READ_OK 0
#define READ_MISSING 1
#define READ_TOO_LARGE 2
#define READ_FAILED 3
int LoadFile(LPSTR lpszName);
BOOL SaveFile(LPSTR lpszName);
BOOL AskFileName(BOOL bSave, LPSTR lpszName);
BOOL FAR PASCAL FILEDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam);

/* notefind.cpp */
void FindDialog(void);
void FindNext(void);
BOOL CanFindNext(void);
BOOL FAR PASCAL FINDDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam);

#endif /* RC_INVOKED */
#endif /* NOTEPAD_H */
