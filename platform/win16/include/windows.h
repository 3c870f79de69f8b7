/* windows.h: the Windows 3.0 API as this platform offers it to Windows programs.
 *
 * Only what the programs use is declared. Handles, WORD, UINT and BOOL are 16 bits wide, as
 * they are in Windows 3.0; LONG and DWORD are 32 bits. Far pointers are ordinary pointers. */
#ifndef PLATFORM_WINDOWS_H
#define PLATFORM_WINDOWS_H

#include <stddef.h>
#include <stdint.h>

#define FAR
#define NEAR
#define PASCAL
#define CALLBACK
#define WINAPI
#define far
#define near

#ifndef NULL
#define NULL 0
#endif
#define FALSE 0
#define TRUE 1
#define VOID void

typedef int16_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint16_t UINT;
typedef int32_t LONG;
typedef uint32_t DWORD;
typedef char *PSTR, *NPSTR, *LPSTR;
typedef const char *LPCSTR;
typedef BYTE *LPBYTE;
typedef int *LPINT;
typedef WORD *LPWORD;
typedef void *LPVOID;

typedef WORD HANDLE;
typedef HANDLE HWND, HINSTANCE, HMODULE, HMENU, HICON, HCURSOR, HBRUSH, HDC, HGDIOBJ, HGLOBAL,
    GLOBALHANDLE, ATOM, HPEN, HFONT, HBITMAP;
typedef WORD WPARAM;
typedef LONG LPARAM;
typedef LONG LRESULT;

/* A procedure of any kind, as MakeProcInstance and DialogBox take it. void (*)(void) is the
 * type that C++ compilers let any function pointer be cast to without a warning. */
typedef void (*FARPROC)(void);
typedef LONG (*WNDPROC)(HWND, UINT, WPARAM, LPARAM);
typedef BOOL (*DLGPROC)(HWND, UINT, WPARAM, LPARAM);
typedef void (*TIMERPROC)(HWND, UINT, UINT, DWORD);

#define MAKELONG(low, high) ((LONG)(((WORD)(low)) | (((DWORD)((WORD)(high))) << 16)))
#define LOWORD(l) ((WORD)(DWORD)(l))
#define HIWORD(l) ((WORD)(((DWORD)(l)) >> 16))
#define LOBYTE(w) ((BYTE)(w))
#define HIBYTE(w) ((BYTE)(((WORD)(w)) >> 8))
#define MAKEINTRESOURCE(i) ((LPSTR)(uintptr_t)((WORD)(i)))
#define MAKEINTATOM(i) ((LPSTR)(uintptr_t)((WORD)(i)))

typedef struct tagPOINT {
    int16_t x, y;
} POINT;
typedef struct tagRECT {
    int16_t left, top, right, bottom;
} RECT, *LPRECT;

typedef struct tagMSG {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time;
    POINT pt;
} MSG, *LPMSG;

typedef struct tagWNDCLASS {
    WORD style;
    WNDPROC lpfnWndProc;
    int cbClsExtra;
    int cbWndExtra;
    HANDLE hInstance;
    HICON hIcon;
    HCURSOR hCursor;
    HBRUSH hbrBackground;
    LPCSTR lpszMenuName;
    LPCSTR lpszClassName;
} WNDCLASS, *LPWNDCLASS;

typedef struct tagPAINTSTRUCT {
    HDC hdc;
    BOOL fErase;
    RECT rcPaint;
    BOOL fRestore;
    BOOL fIncUpdate;
    BYTE rgbReserved[16];
} PAINTSTRUCT, *LPPAINTSTRUCT;

/* The constants: messages, styles, flags, clipboard formats. */
#include "windows_constants.h"

/* Resources. */
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_MENU MAKEINTRESOURCE(4)
#define RT_STRING MAKEINTRESOURCE(6)
#define RT_ACCELERATOR MAKEINTRESOURCE(9)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)

/* The program's entry, written by every Windows program. */
int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow);

/* KERNEL */
WORD FAR PASCAL GetWinFlags(void);
int FAR PASCAL GetInstanceData(HANDLE hInstance, NPSTR pData, int nCount);
int FAR PASCAL GetModuleFileName(HANDLE hModule, LPSTR lpFilename, int nSize);
DWORD FAR PASCAL GetTickCount(void);
WORD FAR PASCAL WinExec(LPCSTR lpCmdLine, WORD nCmdShow);
int FAR PASCAL GetProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                LPSTR lpReturnedString, int nSize);
BOOL FAR PASCAL WriteProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString);
int FAR PASCAL GetPrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpDefault,
                                       LPSTR lpReturnedString, int nSize, LPCSTR lpFileName);
BOOL FAR PASCAL WritePrivateProfileString(LPCSTR lpAppName, LPCSTR lpKeyName, LPCSTR lpString,
                                          LPCSTR lpFileName);
WORD FAR PASCAL GetWindowsDirectory(LPSTR lpBuffer, WORD nSize);
WORD FAR PASCAL GetSystemDirectory(LPSTR lpBuffer, WORD nSize);

/* Files, named by DOS paths. */
typedef struct tagOFSTRUCT {
    BYTE cBytes;
    BYTE fFixedDisk;
    WORD nErrCode;
    BYTE reserved[4];
    BYTE szPathName[128];
} OFSTRUCT;
typedef OFSTRUCT *POFSTRUCT, *NPOFSTRUCT, *LPOFSTRUCT;
#define OF_READ 0x0000
#define OF_WRITE 0x0001
#define OF_READWRITE 0x0002
#define OF_SHARE_COMPAT 0x0000
#define OF_SHARE_EXCLUSIVE 0x0010
#define OF_SHARE_DENY_WRITE 0x0020
#define OF_SHARE_DENY_READ 0x0030
#define OF_SHARE_DENY_NONE 0x0040
#define OF_PARSE 0x0100
#define OF_DELETE 0x0200
#define OF_VERIFY 0x0400
#define OF_CANCEL 0x0800
#define OF_CREATE 0x1000
#define OF_PROMPT 0x2000
#define OF_EXIST 0x4000
#define OF_REOPEN 0x8000
#define READ 0
#define WRITE 1
#define READ_WRITE 2
int FAR PASCAL OpenFile(LPCSTR lpFileName, LPOFSTRUCT lpReOpenBuff, WORD wStyle);
int FAR PASCAL _lopen(LPCSTR lpPathName, int iReadWrite);
int FAR PASCAL _lcreat(LPCSTR lpPathName, int iAttribute);
int FAR PASCAL _lclose(int hFile);
WORD FAR PASCAL _lread(int hFile, LPSTR lpBuffer, WORD wBytes);
WORD FAR PASCAL _lwrite(int hFile, LPCSTR lpBuffer, WORD wBytes);
LONG FAR PASCAL _llseek(int hFile, LONG lOffset, int iOrigin);
HANDLE FAR PASCAL GlobalAlloc(WORD wFlags, DWORD dwBytes);
LPSTR FAR PASCAL GlobalLock(HANDLE hMem);
BOOL FAR PASCAL GlobalUnlock(HANDLE hMem);
HANDLE FAR PASCAL GlobalFree(HANDLE hMem);
DWORD FAR PASCAL GlobalSize(HANDLE hMem);
ATOM FAR PASCAL GlobalAddAtom(LPCSTR lpString);
ATOM FAR PASCAL GlobalDeleteAtom(ATOM nAtom);
ATOM FAR PASCAL GlobalFindAtom(LPCSTR lpString);
WORD FAR PASCAL GlobalGetAtomName(ATOM nAtom, LPSTR lpBuffer, int nSize);
int FAR PASCAL lstrcmp(LPCSTR lpString1, LPCSTR lpString2);
int FAR PASCAL lstrcmpi(LPCSTR lpString1, LPCSTR lpString2);
LPSTR FAR PASCAL lstrcpy(LPSTR lpString1, LPCSTR lpString2);
LPSTR FAR PASCAL lstrcat(LPSTR lpString1, LPCSTR lpString2);
int FAR PASCAL lstrlen(LPCSTR lpString);
FARPROC FAR PASCAL MakeProcInstance(FARPROC lpProc, HANDLE hInstance);
void FAR PASCAL FreeProcInstance(FARPROC lpProc);
void FAR PASCAL OutputDebugString(LPCSTR lpOutputString);

/* USER */
BOOL FAR PASCAL RegisterClass(const WNDCLASS FAR *lpWndClass);
HWND FAR PASCAL CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                             int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                             HANDLE hInstance, LPSTR lpParam);
BOOL FAR PASCAL DestroyWindow(HWND hWnd);
BOOL FAR PASCAL ShowWindow(HWND hWnd, int nCmdShow);
BOOL FAR PASCAL MoveWindow(HWND hWnd, int X, int Y, int nWidth, int nHeight, BOOL bRepaint);
BOOL FAR PASCAL SetWindowPos(HWND hWnd, HWND hWndInsertAfter, int X, int Y, int cx, int cy,
                             UINT wFlags);
void FAR PASCAL UpdateWindow(HWND hWnd);
BOOL FAR PASCAL IsWindow(HWND hWnd);
BOOL FAR PASCAL IsWindowVisible(HWND hWnd);
BOOL FAR PASCAL IsIconic(HWND hWnd);
BOOL FAR PASCAL IsWindowEnabled(HWND hWnd);
BOOL FAR PASCAL EnableWindow(HWND hWnd, BOOL bEnable);
HWND FAR PASCAL GetParent(HWND hWnd);
void FAR PASCAL SetWindowText(HWND hWnd, LPCSTR lpString);
int FAR PASCAL GetWindowText(HWND hWnd, LPSTR lpString, int nMaxCount);
void FAR PASCAL InvalidateRect(HWND hWnd, const RECT FAR *lpRect, BOOL bErase);
HDC FAR PASCAL BeginPaint(HWND hWnd, LPPAINTSTRUCT lpPaint);
void FAR PASCAL EndPaint(HWND hWnd, const PAINTSTRUCT FAR *lpPaint);
LONG FAR PASCAL DefWindowProc(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam);
BOOL FAR PASCAL GetMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax);
BOOL FAR PASCAL PeekMessage(LPMSG lpMsg, HWND hWnd, UINT wMsgFilterMin, UINT wMsgFilterMax,
                            UINT wRemoveMsg);
BOOL FAR PASCAL TranslateMessage(const MSG FAR *lpMsg);
LONG FAR PASCAL DispatchMessage(const MSG FAR *lpMsg);
LONG FAR PASCAL SendMessage(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam);
BOOL FAR PASCAL PostMessage(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam);
void FAR PASCAL PostQuitMessage(int nExitCode);
BOOL FAR PASCAL ExitWindows(DWORD dwReserved, WORD wReturnCode);
UINT FAR PASCAL SetTimer(HWND hWnd, UINT nIDEvent, UINT wElapse, TIMERPROC lpTimerFunc);
BOOL FAR PASCAL KillTimer(HWND hWnd, UINT nIDEvent);
HWND FAR PASCAL GetFocus(void);
int FAR PASCAL GetKeyState(int nVirtKey);
HWND FAR PASCAL SetFocus(HWND hWnd);
int FAR PASCAL MessageBox(HWND hWndParent, LPCSTR lpText, LPCSTR lpCaption, WORD wType);
HMENU FAR PASCAL GetSystemMenu(HWND hWnd, BOOL bRevert);
BOOL FAR PASCAL InsertMenu(HMENU hMenu, WORD nPosition, WORD wFlags, WORD wIDNewItem,
                           LPCSTR lpNewItem);
BOOL FAR PASCAL AppendMenu(HMENU hMenu, WORD wFlags, WORD wIDNewItem, LPCSTR lpNewItem);
HMENU FAR PASCAL CreateMenu(void);
HMENU FAR PASCAL CreatePopupMenu(void);
BOOL FAR PASCAL DestroyMenu(HMENU hMenu);
BOOL FAR PASCAL ModifyMenu(HMENU hMenu, WORD nPosition, WORD wFlags, WORD wIDNewItem,
                           LPCSTR lpNewItem);
BOOL FAR PASCAL DeleteMenu(HMENU hMenu, WORD nPosition, WORD wFlags);
BOOL FAR PASCAL RemoveMenu(HMENU hMenu, WORD nPosition, WORD wFlags);
BOOL FAR PASCAL ChangeMenu(HMENU hMenu, WORD wIDChangeItem, LPCSTR lpNewItem, WORD wIDNewItem,
                           WORD wFlags);
HMENU FAR PASCAL GetSubMenu(HMENU hMenu, int nPos);
WORD FAR PASCAL GetMenuItemCount(HMENU hMenu);
WORD FAR PASCAL GetMenuItemID(HMENU hMenu, int nPos);
int FAR PASCAL GetMenuString(HMENU hMenu, WORD wIDItem, LPSTR lpString, int nMaxCount,
                             WORD wFlag);
WORD FAR PASCAL GetMenuState(HMENU hMenu, WORD wId, WORD wFlags);
BOOL FAR PASCAL CheckMenuItem(HMENU hMenu, WORD wIDCheckItem, WORD wCheck);
BOOL FAR PASCAL EnableMenuItem(HMENU hMenu, WORD wIDEnableItem, WORD wEnable);
BOOL FAR PASCAL HiliteMenuItem(HWND hWnd, HMENU hMenu, WORD wIDHiliteItem, WORD wHilite);
HMENU FAR PASCAL LoadMenu(HANDLE hInstance, LPCSTR lpMenuName);
HMENU FAR PASCAL GetMenu(HWND hWnd);
BOOL FAR PASCAL SetMenu(HWND hWnd, HMENU hMenu);
void FAR PASCAL DrawMenuBar(HWND hWnd);
BOOL FAR PASCAL TrackPopupMenu(HMENU hMenu, WORD wFlags, int x, int y, int nReserved, HWND hWnd,
                               const RECT FAR *lpReserved);
HANDLE FAR PASCAL LoadAccelerators(HANDLE hInstance, LPCSTR lpTableName);
int FAR PASCAL TranslateAccelerator(HWND hWnd, HANDLE hAccTable, LPMSG lpMsg);
void FAR PASCAL GetClientRect(HWND hWnd, LPRECT lpRect);
int FAR PASCAL LoadString(HANDLE hInstance, WORD wID, LPSTR lpBuffer, int nBufferMax);
HICON FAR PASCAL LoadIcon(HANDLE hInstance, LPCSTR lpIconName);
HCURSOR FAR PASCAL LoadCursor(HANDLE hInstance, LPCSTR lpCursorName);
int FAR PASCAL GetSystemMetrics(int nIndex);
BOOL FAR PASCAL OpenClipboard(HWND hWnd);
BOOL FAR PASCAL CloseClipboard(void);
BOOL FAR PASCAL EmptyClipboard(void);
HANDLE FAR PASCAL SetClipboardData(WORD wFormat, HANDLE hMem);
HANDLE FAR PASCAL GetClipboardData(WORD wFormat);
HWND FAR PASCAL SetClipboardViewer(HWND hWnd);
BOOL FAR PASCAL ChangeClipboardChain(HWND hWnd, HWND hWndNext);
WORD FAR PASCAL RegisterClipboardFormat(LPCSTR lpFormatName);
int FAR PASCAL GetClipboardFormatName(WORD wFormat, LPSTR lpFormatName, int nMaxCount);
HWND FAR PASCAL GetClipboardOwner(void);
HWND FAR PASCAL GetClipboardViewer(void);
int FAR PASCAL CountClipboardFormats(void);
WORD FAR PASCAL EnumClipboardFormats(WORD wFormat);
BOOL FAR PASCAL IsClipboardFormatAvailable(WORD wFormat);

/* Dialogs */
int FAR PASCAL DialogBox(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                         FARPROC lpDialogFunc);
int FAR PASCAL DialogBoxParam(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                              FARPROC lpDialogFunc, LONG dwInitParam);
HWND FAR PASCAL CreateDialog(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                             FARPROC lpDialogFunc);
HWND FAR PASCAL CreateDialogParam(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                                  FARPROC lpDialogFunc, LONG dwInitParam);
LONG FAR PASCAL DefDlgProc(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam);
void FAR PASCAL CheckRadioButton(HWND hDlg, int nIDFirstButton, int nIDLastButton,
                                 int nIDCheckButton);
WORD FAR PASCAL GetDlgItemInt(HWND hDlg, int nIDDlgItem, BOOL FAR *lpTranslated, BOOL bSigned);
void FAR PASCAL SetDlgItemInt(HWND hDlg, int nIDDlgItem, WORD wValue, BOOL bSigned);
HWND FAR PASCAL GetNextDlgTabItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
HWND FAR PASCAL GetNextDlgGroupItem(HWND hDlg, HWND hCtl, BOOL bPrevious);
void FAR PASCAL MapDialogRect(HWND hDlg, LPRECT lpRect);
LONG FAR PASCAL GetDialogBaseUnits(void);
int FAR PASCAL GetDlgCtrlID(HWND hWnd);
void FAR PASCAL EndDialog(HWND hDlg, int nResult);
HWND FAR PASCAL GetDlgItem(HWND hDlg, int nIDDlgItem);
void FAR PASCAL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
int FAR PASCAL GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount);
LONG FAR PASCAL SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT wMsg, WPARAM wParam,
                                   LPARAM lParam);
void FAR PASCAL CheckDlgButton(HWND hDlg, int nIDButton, WORD wCheck);
WORD FAR PASCAL IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL FAR PASCAL IsDialogMessage(HWND hDlg, LPMSG lpMsg);
int FAR PASCAL DlgDirList(HWND hDlg, LPSTR lpPath, int nIDListBox, int nIDStaticPath,
                          WORD wFiletype);
BOOL FAR PASCAL DlgDirSelect(HWND hDlg, LPSTR lpString, int nIDListBox);

/* DDE: the data block a WM_DDE_DATA message carries. */
typedef struct tagDDEDATA {
    WORD unused : 12, fResponse : 1, fRelease : 1, reserved : 1, fAckReq : 1;
    int16_t cfFormat;
    BYTE Value[1];
} DDEDATA;

/* GDI */
HANDLE FAR PASCAL GetStockObject(int nIndex);

/* Scroll bars of windows (SB_HORZ, SB_VERT) and scroll bar controls (SB_CTL). */
int FAR PASCAL SetScrollPos(HWND hWnd, int nBar, int nPos, BOOL bRedraw);
int FAR PASCAL GetScrollPos(HWND hWnd, int nBar);
void FAR PASCAL SetScrollRange(HWND hWnd, int nBar, int nMinPos, int nMaxPos, BOOL bRedraw);
void FAR PASCAL GetScrollRange(HWND hWnd, int nBar, LPINT lpMinPos, LPINT lpMaxPos);

/* A far pointer in lParam. In Windows 3.0 a far pointer is 32 bits and a program casts it to
 * LONG; here pointers are wider than a LONG, so a program passes the pointer itself and these
 * forms carry it to the window procedure (as the library's controls read it). */
LONG FAR PASCAL SendMessagePointer(HWND hWnd, UINT wMsg, WPARAM wParam, const void FAR *lParam);
LONG FAR PASCAL SendDlgItemMessagePointer(HWND hDlg, int nIDDlgItem, UINT wMsg, WPARAM wParam,
                                          const void FAR *lParam);
#ifdef __cplusplus
template <class T>
inline LONG SendMessage(HWND hWnd, UINT wMsg, WPARAM wParam, T FAR *lParam) {
    return SendMessagePointer(hWnd, wMsg, wParam, lParam);
}
template <class T>
inline LONG SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT wMsg, WPARAM wParam,
                               T FAR *lParam) {
    return SendDlgItemMessagePointer(hDlg, nIDDlgItem, wMsg, wParam, lParam);
}
#endif

#endif
