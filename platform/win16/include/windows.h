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

/* Window messages. */
#define WM_NULL 0x0000
#define WM_CREATE 0x0001
#define WM_DESTROY 0x0002
#define WM_MOVE 0x0003
#define WM_SIZE 0x0005
#define WM_ACTIVATE 0x0006
#define WM_SETFOCUS 0x0007
#define WM_KILLFOCUS 0x0008
#define WM_ENABLE 0x000A
#define WM_SETTEXT 0x000C
#define WM_GETTEXT 0x000D
#define WM_PAINT 0x000F
#define WM_CLOSE 0x0010
#define WM_QUIT 0x0012
#define WM_ERASEBKGND 0x0014
#define WM_SHOWWINDOW 0x0018
#define WM_NCCREATE 0x0081
#define WM_NCDESTROY 0x0082
#define WM_KEYDOWN 0x0100
#define WM_KEYUP 0x0101
#define WM_CHAR 0x0102
#define WM_INITDIALOG 0x0110
#define WM_COMMAND 0x0111
#define WM_SYSCOMMAND 0x0112
#define WM_TIMER 0x0113
#define WM_LBUTTONDOWN 0x0201
#define WM_LBUTTONUP 0x0202
#define WM_DESTROYCLIPBOARD 0x0307
#define WM_DRAWCLIPBOARD 0x0308
#define WM_CHANGECBCHAIN 0x030D
#define WM_USER 0x0400

#define WM_DDE_FIRST 0x03E0
#define WM_DDE_INITIATE (WM_DDE_FIRST)
#define WM_DDE_TERMINATE (WM_DDE_FIRST + 1)
#define WM_DDE_ADVISE (WM_DDE_FIRST + 2)
#define WM_DDE_UNADVISE (WM_DDE_FIRST + 3)
#define WM_DDE_ACK (WM_DDE_FIRST + 4)
#define WM_DDE_DATA (WM_DDE_FIRST + 5)
#define WM_DDE_REQUEST (WM_DDE_FIRST + 6)
#define WM_DDE_POKE (WM_DDE_FIRST + 7)
#define WM_DDE_EXECUTE (WM_DDE_FIRST + 8)
#define WM_DDE_LAST (WM_DDE_FIRST + 8)

/* System commands. */
#define SC_SIZE 0xF000
#define SC_MOVE 0xF010
#define SC_MINIMIZE 0xF020
#define SC_MAXIMIZE 0xF030
#define SC_CLOSE 0xF060
#define SC_RESTORE 0xF120
#define SC_TASKLIST 0xF130

/* Window styles. */
#define WS_OVERLAPPED 0x00000000L
#define WS_POPUP 0x80000000L
#define WS_CHILD 0x40000000L
#define WS_MINIMIZE 0x20000000L
#define WS_VISIBLE 0x10000000L
#define WS_DISABLED 0x08000000L
#define WS_MAXIMIZE 0x01000000L
#define WS_CAPTION 0x00C00000L
#define WS_BORDER 0x00800000L
#define WS_DLGFRAME 0x00400000L
#define WS_SYSMENU 0x00080000L
#define WS_THICKFRAME 0x00040000L
#define WS_GROUP 0x00020000L
#define WS_TABSTOP 0x00010000L
#define WS_MINIMIZEBOX 0x00020000L
#define WS_MAXIMIZEBOX 0x00010000L
#define WS_OVERLAPPEDWINDOW \
    (WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX)
#define CW_USEDEFAULT ((int16_t)0x8000)

/* ShowWindow commands. */
#define SW_HIDE 0
#define SW_SHOWNORMAL 1
#define SW_NORMAL 1
#define SW_SHOWMINIMIZED 2
#define SW_SHOWMAXIMIZED 3
#define SW_MAXIMIZE 3
#define SW_SHOWNOACTIVATE 4
#define SW_SHOW 5
#define SW_MINIMIZE 6
#define SW_SHOWMINNOACTIVE 7
#define SW_SHOWNA 8
#define SW_RESTORE 9

/* PeekMessage options. */
#define PM_NOREMOVE 0x0000
#define PM_REMOVE 0x0001
#define PM_NOYIELD 0x0002

/* Message boxes. */
#define MB_OK 0x0000
#define MB_OKCANCEL 0x0001
#define MB_ABORTRETRYIGNORE 0x0002
#define MB_YESNOCANCEL 0x0003
#define MB_YESNO 0x0004
#define MB_RETRYCANCEL 0x0005
#define MB_ICONHAND 0x0010
#define MB_ICONSTOP MB_ICONHAND
#define MB_ICONQUESTION 0x0020
#define MB_ICONEXCLAMATION 0x0030
#define MB_ICONASTERISK 0x0040
#define MB_ICONINFORMATION MB_ICONASTERISK
#define MB_DEFBUTTON1 0x0000
#define MB_DEFBUTTON2 0x0100
#define MB_DEFBUTTON3 0x0200
#define MB_APPLMODAL 0x0000
#define MB_SYSTEMMODAL 0x1000
#define MB_TASKMODAL 0x2000

#define IDOK 1
#define IDCANCEL 2
#define IDABORT 3
#define IDRETRY 4
#define IDIGNORE 5
#define IDYES 6
#define IDNO 7

/* Global memory. */
#define GMEM_FIXED 0x0000
#define GMEM_MOVEABLE 0x0002
#define GMEM_NOCOMPACT 0x0010
#define GMEM_NODISCARD 0x0020
#define GMEM_ZEROINIT 0x0040
#define GMEM_MODIFY 0x0080
#define GMEM_DISCARDABLE 0x0100
#define GMEM_NOT_BANKED 0x1000
#define GMEM_SHARE 0x2000
#define GMEM_DDESHARE 0x2000
#define GMEM_NOTIFY 0x4000
#define GHND (GMEM_MOVEABLE | GMEM_ZEROINIT)
#define GPTR (GMEM_FIXED | GMEM_ZEROINIT)

/* GetWinFlags. */
#define WF_PMODE 0x0001
#define WF_CPU286 0x0002
#define WF_CPU386 0x0004
#define WF_CPU486 0x0008
#define WF_STANDARD 0x0010
#define WF_WIN286 0x0010
#define WF_ENHANCED 0x0020
#define WF_WIN386 0x0020

/* GetSystemMetrics. */
#define SM_CXSCREEN 0
#define SM_CYSCREEN 1
#define SM_CXICON 11
#define SM_CYICON 12
#define SM_DEBUG 22

/* Clipboard formats. */
#define CF_TEXT 1
#define CF_BITMAP 2
#define CF_METAFILEPICT 3
#define CF_SYLK 4
#define CF_DIF 5
#define CF_TIFF 6
#define CF_OEMTEXT 7
#define CF_DIB 8
#define CF_PALETTE 9
#define CF_OWNERDISPLAY 0x0080
#define CF_DSPTEXT 0x0081
#define CF_PRIVATEFIRST 0x0200
#define CF_PRIVATELAST 0x02FF
#define CF_GDIOBJFIRST 0x0300
#define CF_GDIOBJLAST 0x03FF

/* Menus. */
#define MF_INSERT 0x0000
#define MF_CHANGE 0x0080
#define MF_APPEND 0x0100
#define MF_DELETE 0x0200
#define MF_REMOVE 0x1000
#define MF_BYCOMMAND 0x0000
#define MF_BYPOSITION 0x0400
#define MF_SEPARATOR 0x0800
#define MF_ENABLED 0x0000
#define MF_GRAYED 0x0001
#define MF_DISABLED 0x0002
#define MF_UNCHECKED 0x0000
#define MF_CHECKED 0x0008
#define MF_STRING 0x0000
#define MF_POPUP 0x0010

/* Buttons. */
#define BS_PUSHBUTTON 0x00L
#define BS_DEFPUSHBUTTON 0x01L
#define BS_CHECKBOX 0x02L
#define BS_AUTOCHECKBOX 0x03L
#define BS_RADIOBUTTON 0x04L
#define BS_3STATE 0x05L
#define BS_AUTO3STATE 0x06L
#define BS_GROUPBOX 0x07L
#define BS_USERBUTTON 0x08L
#define BS_AUTORADIOBUTTON 0x09L
#define BM_GETCHECK (WM_USER + 0)
#define BM_SETCHECK (WM_USER + 1)
#define BM_GETSTATE (WM_USER + 2)
#define BM_SETSTATE (WM_USER + 3)
#define BM_SETSTYLE (WM_USER + 4)
#define BN_CLICKED 0

/* Static controls. */
#define SS_LEFT 0x00L
#define SS_CENTER 0x01L
#define SS_RIGHT 0x02L
#define SS_ICON 0x03L

/* Resources. */
#define RT_CURSOR MAKEINTRESOURCE(1)
#define RT_ICON MAKEINTRESOURCE(3)
#define RT_STRING MAKEINTRESOURCE(6)
#define IDI_APPLICATION MAKEINTRESOURCE(32512)
#define IDI_HAND MAKEINTRESOURCE(32513)
#define IDI_QUESTION MAKEINTRESOURCE(32514)
#define IDI_EXCLAMATION MAKEINTRESOURCE(32515)
#define IDI_ASTERISK MAKEINTRESOURCE(32516)
#define IDC_ARROW MAKEINTRESOURCE(32512)
#define IDC_IBEAM MAKEINTRESOURCE(32513)
#define IDC_WAIT MAKEINTRESOURCE(32514)

/* Stock objects. */
#define WHITE_BRUSH 0
#define LTGRAY_BRUSH 1
#define GRAY_BRUSH 2
#define DKGRAY_BRUSH 3
#define BLACK_BRUSH 4
#define NULL_BRUSH 5

/* Virtual keys. */
#define VK_TAB 0x09
#define VK_RETURN 0x0D
#define VK_ESCAPE 0x1B
#define VK_SPACE 0x20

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

/* USER */
BOOL FAR PASCAL RegisterClass(const WNDCLASS FAR *lpWndClass);
HWND FAR PASCAL CreateWindow(LPCSTR lpClassName, LPCSTR lpWindowName, DWORD dwStyle, int X,
                             int Y, int nWidth, int nHeight, HWND hWndParent, HMENU hMenu,
                             HANDLE hInstance, LPSTR lpParam);
BOOL FAR PASCAL DestroyWindow(HWND hWnd);
BOOL FAR PASCAL ShowWindow(HWND hWnd, int nCmdShow);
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
UINT FAR PASCAL SetTimer(HWND hWnd, UINT nIDEvent, UINT wElapse, TIMERPROC lpTimerFunc);
BOOL FAR PASCAL KillTimer(HWND hWnd, UINT nIDEvent);
HWND FAR PASCAL GetFocus(void);
HWND FAR PASCAL SetFocus(HWND hWnd);
int FAR PASCAL MessageBox(HWND hWndParent, LPCSTR lpText, LPCSTR lpCaption, WORD wType);
HMENU FAR PASCAL GetSystemMenu(HWND hWnd, BOOL bRevert);
BOOL FAR PASCAL InsertMenu(HMENU hMenu, WORD nPosition, WORD wFlags, WORD wIDNewItem,
                           LPCSTR lpNewItem);
BOOL FAR PASCAL AppendMenu(HMENU hMenu, WORD wFlags, WORD wIDNewItem, LPCSTR lpNewItem);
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
HWND FAR PASCAL GetClipboardOwner(void);

/* Dialogs */
int FAR PASCAL DialogBox(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent,
                         FARPROC lpDialogFunc);
void FAR PASCAL EndDialog(HWND hDlg, int nResult);
HWND FAR PASCAL GetDlgItem(HWND hDlg, int nIDDlgItem);
void FAR PASCAL SetDlgItemText(HWND hDlg, int nIDDlgItem, LPCSTR lpString);
int FAR PASCAL GetDlgItemText(HWND hDlg, int nIDDlgItem, LPSTR lpString, int nMaxCount);
LONG FAR PASCAL SendDlgItemMessage(HWND hDlg, int nIDDlgItem, UINT wMsg, WPARAM wParam,
                                   LPARAM lParam);
void FAR PASCAL CheckDlgButton(HWND hDlg, int nIDButton, WORD wCheck);
WORD FAR PASCAL IsDlgButtonChecked(HWND hDlg, int nIDButton);
BOOL FAR PASCAL IsDialogMessage(HWND hDlg, LPMSG lpMsg);

/* DDE: the data block a WM_DDE_DATA message carries. */
typedef struct tagDDEDATA {
    WORD unused : 12, fResponse : 1, fRelease : 1, reserved : 1, fAckReq : 1;
    int16_t cfFormat;
    BYTE Value[1];
} DDEDATA;

/* GDI */
HANDLE FAR PASCAL GetStockObject(int nIndex);

#endif
