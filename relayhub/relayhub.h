/* relayhub.h: RELAYHUB's process-wide state and the operations its files share. */
#ifndef RELAYHUB_RELAYHUB_H
#define RELAYHUB_RELAYHUB_H

#include <windows.h>

#define TEXT_SIZE 128

#define MAIN_CLASS "RelayWClass"

/* The main window handle and the instance handle, side by side and in this order: a second
 * start reads both at once out of the first instance's data, at the address of this record. */
struct HubHandles {
    HWND hWndMain;
    HANDLE hInstance;
};
static_assert(sizeof(struct HubHandles) == 4, "a second start reads 4 bytes");

extern struct HubHandles Hub;
extern char szText[TEXT_SIZE]; /* the title, then each system menu text in turn */
extern WORD wLinkFormat;       /* the clipboard format registered as "Link" */
extern BOOL bInViewerChain;    /* from joining the clipboard viewer chain until leaving it */

/* Request handler (request.cpp). */
extern HWND hWndNextViewer;
extern HANDLE hReplyBlock;
LONG HandleDrawClipboard(HWND hWnd, WPARAM wParam, LPARAM lParam);
LONG HandleChangeCbChain(HWND hWnd, WPARAM wParam, LPARAM lParam);
LONG HandleDestroyClipboard(HWND hWnd, WPARAM wParam, LPARAM lParam);

/* Main window (mainwnd.cpp). */
BOOL RegisterMainClass(HANDLE hInstance);
LONG FAR PASCAL RELAYHUBWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam);

/* System menu (sysmenu.cpp). */
void ExtendSystemMenu(HWND hWnd);

/* Settings (settings.cpp). The "load" value is read with room for far more than Windows' 255
 * characters, so that what the user has there is written back whole; the line keeps room for
 * the value, the blank that ends it and the own path (127 characters and a blank) that OK
 * appends. A value that fills the room may be longer still: it is then not written back at all
 * (LoadLineCut), since writing what was read would lose the rest. */
#define LOAD_READ_SIZE 1024
#define LOAD_LINE_SIZE (LOAD_READ_SIZE + 1 + TEXT_SIZE)
#define OWN_PATH_SIZE (TEXT_SIZE + 1) /* the path and its blank */
extern char OwnPath[OWN_PATH_SIZE];
extern int OwnPathLength;
extern char LoadLine[LOAD_LINE_SIZE];
extern int LoadLineLength;
extern BOOL LoadLineCut;
extern char AutoStartSetting[TEXT_SIZE];
extern char HideSetting[TEXT_SIZE];
extern char szAppName[TEXT_SIZE]; /* string 2: the program name, the private INI section */
extern char szIniFile[TEXT_SIZE]; /* string 3: the private INI file */
void LoadSettings(void);
void RemoveOwnPathFromLoadLine(void);

/* Program Manager installation (install.cpp). */
void InstallInProgramManager(LPSTR lpApp, LPSTR lpTopic, LPSTR lpGroup, LPSTR lpGroupFile,
                             LPSTR lpPath, LPSTR lpTitle);

/* Options dialog (options.cpp) and About box (about.cpp). */
BOOL FAR PASCAL OPTIONSDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam);
void ShowOptionsDialog(void);
BOOL FAR PASCAL ABOUTDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam);
void ShowAboutBox(void);

#endif
