/* cbtest.cpp: a clipboard test program for the relay tests.
 *
 *   cbtest NAME [view] [tamper=TEXT]
 *
 * Its window is titled "NAME|" followed by what it has seen, one letter an event:
 *   R  WM_DRAWCLIPBOARD with a launch reply (format 513) already on the clipboard
 *   d  WM_DRAWCLIPBOARD without one
 *   x  WM_DRAWCLIPBOARD while the clipboard could not be opened
 *   c  WM_CHANGECBCHAIN
 *   g  it opened the clipboard on a notification and keeps it open (Grab)
 *   T  it replaced the reply with the tamper text
 *   P  it put a request on the clipboard; followed by R or - for the reply found after the close
 * Copy puts a text, Copy named a text, a format registered by name and a private format.
 * "view" joins the clipboard viewer chain at start; "long=N" makes Put long put N bytes (300).
 * Every notification is passed on to the next viewer, as a well-behaved viewer does. The system menu drives the rest (see the IDM_ ids). */
#include <windows.h>
#include <stdlib.h>

#define IDM_RESET 2001
#define IDM_LEAVE 2002
#define IDM_GRAB 2003
#define IDM_HOLD 2004
#define IDM_RELEASE 2005
#define IDM_COPY 2006
#define IDM_PUTBARE 2007
#define IDM_PUTLONG 2008
#define IDM_TAMPER 2009
#define IDM_COPYNAMED 2010

#define CF_LAUNCH_REQUEST 512
#define CF_LAUNCH_REPLY 513

static char szClass[] = "CbTestClass";
static char szName[64];
static char szTamper[64];
static char szEvents[200];
static char szTitle[300];
static HWND hWndNext;
static BOOL bInChain, bGrabArmed, bTamperArmed;
static int nLongSize = 300; /* the size of the request that Put long puts */

static void Record(char c) {
    int n = lstrlen(szEvents);
    if (n < (int)sizeof szEvents - 1) {
        szEvents[n] = c;
        szEvents[n + 1] = '\0';
    }
}

static void ShowEvents(HWND hWnd) {
    lstrcpy(szTitle, szName);
    lstrcat(szTitle, "|");
    lstrcat(szTitle, szEvents);
    SetWindowText(hWnd, szTitle);
}

static HANDLE TextBlock(const char *text) {
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE, lstrlen(text) + 1);
    LPSTR p = GlobalLock(h);
    lstrcpy(p, text);
    GlobalUnlock(h);
    return h;
}

static BOOL ReplyOnClipboard(HWND hWnd) {
    BOOL bReply;
    if (!OpenClipboard(hWnd)) return FALSE;
    bReply = GetClipboardData(CF_LAUNCH_REPLY) != 0;
    CloseClipboard();
    return bReply;
}

/* A request block of 'size' bytes, none of them zero. With 'pad', the bytes after the block up to
 * the end of its heap slot (the platform rounds a block up and adds a slot of 32 bytes) are set
 * to 'Z', so that a reader that goes past the block's size picks them up. */
static HANDLE RequestBlock(const char *start, int size, BOOL pad) {
    HANDLE h = GlobalAlloc(GMEM_MOVEABLE, size);
    LPSTR p = GlobalLock(h);
    int n = lstrlen(start);
    int i;
    for (i = 0; i < size; i++) p[i] = i < n ? start[i] : (char)('a' + i % 26);
    if (pad)
        for (i = size; i < size + 32; i++) p[i] = 'Z';
    GlobalUnlock(h);
    return h;
}

static void PutRequest(HWND hWnd, HANDLE hData) {
    OpenClipboard(hWnd);
    EmptyClipboard();
    SetClipboardData(CF_LAUNCH_REQUEST, hData);
    CloseClipboard();
    Record('P');
    Record(ReplyOnClipboard(hWnd) ? 'R' : '-');
}

static void OnDrawClipboard(HWND hWnd, WPARAM wParam, LPARAM lParam) {
    if (!OpenClipboard(hWnd)) {
        Record('x');
    } else if (GetClipboardData(CF_LAUNCH_REPLY)) {
        Record('R');
        if (bTamperArmed) {
            bTamperArmed = FALSE;
            SetClipboardData(CF_LAUNCH_REPLY, TextBlock(szTamper));
            Record('T');
        }
        CloseClipboard();
    } else {
        Record('d');
        CloseClipboard();
    }
    if (bGrabArmed) {
        bGrabArmed = FALSE;
        if (OpenClipboard(hWnd)) Record('g');
    }
    ShowEvents(hWnd);
    if (hWndNext) SendMessage(hWndNext, WM_DRAWCLIPBOARD, wParam, lParam);
}

LONG FAR PASCAL CBTESTWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_DRAWCLIPBOARD:
            OnDrawClipboard(hWnd, wParam, lParam);
            return 0;
        case WM_CHANGECBCHAIN:
            Record('c');
            ShowEvents(hWnd);
            if ((HWND)wParam == hWndNext) hWndNext = LOWORD(lParam);
            if (hWndNext) SendMessage(hWndNext, WM_CHANGECBCHAIN, wParam, lParam);
            return 0;
        case WM_SYSCOMMAND:
            switch (wParam) {
                case IDM_RESET:
                    szEvents[0] = '\0';
                    ShowEvents(hWnd);
                    return 0;
                case IDM_LEAVE:
                    if (bInChain) ChangeClipboardChain(hWnd, hWndNext);
                    bInChain = FALSE;
                    return 0;
                case IDM_GRAB:
                    bGrabArmed = TRUE;
                    return 0;
                case IDM_HOLD:
                    OpenClipboard(hWnd);
                    return 0;
                case IDM_RELEASE:
                    CloseClipboard();
                    return 0;
                case IDM_COPY:
                    OpenClipboard(hWnd);
                    EmptyClipboard();
                    SetClipboardData(CF_TEXT, TextBlock("some copied text"));
                    CloseClipboard();
                    return 0;
                case IDM_COPYNAMED:
                    /* Text, a format registered by name and a private one, in that order. */
                    OpenClipboard(hWnd);
                    EmptyClipboard();
                    SetClipboardData(CF_TEXT, TextBlock("some copied text"));
                    SetClipboardData(RegisterClipboardFormat("Ruled Note"), TextBlock("ruled"));
                    SetClipboardData(CF_PRIVATEFIRST + 5, TextBlock("private"));
                    CloseClipboard();
                    return 0;
                case IDM_PUTBARE:
                    PutRequest(hWnd, RequestBlock("nosuchprogram_", 32, TRUE));
                    ShowEvents(hWnd);
                    return 0;
                case IDM_PUTLONG:
                    PutRequest(hWnd, RequestBlock("nosuchprogram ", nLongSize, FALSE));
                    ShowEvents(hWnd);
                    return 0;
                case IDM_TAMPER:
                    bTamperArmed = TRUE;
                    return 0;
            }
            break;
        case WM_DESTROY:
            if (bInChain) ChangeClipboardChain(hWnd, hWndNext);
            bInChain = FALSE;
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

/* Copies the next blank-separated word of *pp into out (size bytes) and moves *pp past it. */
static BOOL NextWord(LPSTR *pp, char *out, int size) {
    LPSTR p = *pp;
    int n = 0;
    while (*p == ' ' || *p == '\t') p++;
    if (!*p) return FALSE;
    while (*p && *p != ' ' && *p != '\t') {
        if (n < size - 1) out[n++] = *p;
        p++;
    }
    out[n] = '\0';
    *pp = p;
    return TRUE;
}

static void AddMenuItems(HWND hWnd) {
    HMENU hMenu = GetSystemMenu(hWnd, FALSE);
    AppendMenu(hMenu, MF_SEPARATOR, 0, NULL);
    AppendMenu(hMenu, MF_STRING, IDM_RESET, "Reset");
    AppendMenu(hMenu, MF_STRING, IDM_LEAVE, "Leave");
    AppendMenu(hMenu, MF_STRING, IDM_GRAB, "Grab");
    AppendMenu(hMenu, MF_STRING, IDM_HOLD, "Hold");
    AppendMenu(hMenu, MF_STRING, IDM_RELEASE, "Release");
    AppendMenu(hMenu, MF_STRING, IDM_COPY, "Copy");
    AppendMenu(hMenu, MF_STRING, IDM_COPYNAMED, "Copy named");
    AppendMenu(hMenu, MF_STRING, IDM_PUTBARE, "Put bare");
    AppendMenu(hMenu, MF_STRING, IDM_PUTLONG, "Put long");
    AppendMenu(hMenu, MF_STRING, IDM_TAMPER, "Tamper");
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    HWND hWnd;
    MSG msg;
    char szWord[80];
    BOOL bView = FALSE;
    LPSTR p = lpszCmdLine;

    if (!NextWord(&p, szName, sizeof szName)) lstrcpy(szName, "cbtest");
    while (NextWord(&p, szWord, sizeof szWord)) {
        if (lstrcmp(szWord, "view") == 0) bView = TRUE;
        if (szWord[0] == 't' && szWord[6] == '=') lstrcpy(szTamper, szWord + 7);
        if (szWord[0] == 'l' && szWord[4] == '=') nLongSize = atoi(szWord + 5);
    }

    if (!hPrevInstance) {
        wc.style = 0;
        wc.lpfnWndProc = CBTESTWNDPROC;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = 0;
        wc.hInstance = hInstance;
        wc.hIcon = LoadIcon(0, IDI_APPLICATION);
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszMenuName = NULL;
        wc.lpszClassName = szClass;
        if (!RegisterClass(&wc)) return 0;
    }

    lstrcpy(szTitle, szName);
    lstrcat(szTitle, "|");
    hWnd = CreateWindow(szClass, szTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, NULL);
    if (!hWnd) return 0;
    AddMenuItems(hWnd);
    ShowWindow(hWnd, SW_SHOWNOACTIVATE);

    if (bView) {
        hWndNext = SetClipboardViewer(hWnd);
        bInChain = TRUE;
    }

    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
