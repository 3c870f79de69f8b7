/* clipbrd.cpp: the Clipboard Viewer. It joins the clipboard viewer chain when it starts and
 * shows what the clipboard holds each time it changes: a line that names every format on it, in
 * the order they were put, and below it what can be read as text. That is CF_TEXT, and the
 * relay's launch request and reply (formats 512 and 513), which it shows by name with their
 * texts. It keeps to the chain's rules: every WM_DRAWCLIPBOARD goes on to the next viewer, a
 * WM_CHANGECBCHAIN about its next viewer takes the new one and any other goes on, and it leaves
 * the chain when its window goes. It never changes the clipboard. */
#include <windows.h>

#include <stdio.h>

#include "launch.h"

#define FORMATS_SIZE 512
#define SHOWN_SIZE 8192
#define NAME_SIZE 80
#define IDC_FORMATS 1
#define IDC_SHOWN 2
#define FORMATS_HEIGHT 18

static char szClassName[] = "Clipboard";
static char szFormats[FORMATS_SIZE];
static char szShown[SHOWN_SIZE];
static HWND hWndNext;      /* the next viewer in the chain, 0 for none */
static HWND hWndFormats;   /* the line of format names */
static HWND hWndShown;     /* the clipboard's text */

/* Appends text to buf (size bytes), as much as fits. */
static void Append(char *buf, int size, const char *text) {
    int n = lstrlen(buf);
    while (*text && n < size - 1) buf[n++] = *text++;
    buf[n] = '\0';
}

/* The name a user knows a format by. */
static void FormatName(WORD wFormat, char *name, int size) {
    static const char *standard[] = {"",        "Text",     "Bitmap", "Picture",
                                     "SYLK",    "DIF",      "TIFF",   "OEM Text",
                                     "DIB Bitmap", "Palette"};
    if (wFormat >= CF_TEXT && wFormat <= CF_PALETTE) {
        lstrcpy(name, standard[wFormat]);
    } else if (wFormat == CF_OWNERDISPLAY) {
        lstrcpy(name, "Owner Display");
    } else if (wFormat == CF_DSPTEXT) {
        lstrcpy(name, "Display Text");
    } else if (wFormat == CF_DSPBITMAP) {
        lstrcpy(name, "Display Bitmap");
    } else if (wFormat == CF_DSPMETAFILEPICT) {
        lstrcpy(name, "Display Picture");
    } else if (wFormat == CF_LAUNCH_REQUEST) {
        lstrcpy(name, "Launch Request");
    } else if (wFormat == CF_LAUNCH_REPLY) {
        lstrcpy(name, "Launch Reply");
    } else if (wFormat < 0xC000 || !GetClipboardFormatName(wFormat, name, size)) {
        sprintf(name, "Format %04X", wFormat);
    }
}

/* Appends the format's data as text: the bytes up to the first zero, or all of the block when
 * it holds none; never past the block's end. */
static void AppendText(WORD wFormat) {
    HANDLE hData = GetClipboardData(wFormat);
    DWORD dwSize, i;
    LPSTR lpData;
    int n;

    if (!hData || (lpData = GlobalLock(hData)) == NULL) return;
    dwSize = GlobalSize(hData);
    n = lstrlen(szShown);
    for (i = 0; i < dwSize && lpData[i] && n < SHOWN_SIZE - 1; i++) szShown[n++] = lpData[i];
    szShown[n] = '\0';
    GlobalUnlock(hData);
}

/* Reads the clipboard into szFormats and szShown. */
static void ReadClipboard(HWND hWnd) {
    char szName[NAME_SIZE];
    WORD wFormat;
    BOOL bText = FALSE, bRequest = FALSE, bReply = FALSE;

    szFormats[0] = '\0';
    szShown[0] = '\0';
    if (!OpenClipboard(hWnd)) {
        /* Somebody holds it open: what it holds now is not to be known. */
        lstrcpy(szFormats, "The clipboard is in use.");
        return;
    }
    for (wFormat = EnumClipboardFormats(0); wFormat; wFormat = EnumClipboardFormats(wFormat)) {
        FormatName(wFormat, szName, sizeof szName);
        Append(szFormats, FORMATS_SIZE, szFormats[0] ? ", " : "Formats: ");
        Append(szFormats, FORMATS_SIZE, szName);
        if (wFormat == CF_TEXT) bText = TRUE;
        if (wFormat == CF_LAUNCH_REQUEST) bRequest = TRUE;
        if (wFormat == CF_LAUNCH_REPLY) bReply = TRUE;
    }
    if (!szFormats[0]) lstrcpy(szFormats, "The clipboard is empty.");

    if (bText) AppendText(CF_TEXT);
    if (bRequest) {
        if (szShown[0]) Append(szShown, SHOWN_SIZE, "\r\n");
        Append(szShown, SHOWN_SIZE, "Launch Request: ");
        AppendText(CF_LAUNCH_REQUEST);
    }
    if (bReply) {
        if (szShown[0]) Append(szShown, SHOWN_SIZE, "\r\n");
        Append(szShown, SHOWN_SIZE, "Launch Reply: ");
        AppendText(CF_LAUNCH_REPLY);
    }
    CloseClipboard();
}

static void ShowClipboard(HWND hWnd) {
    ReadClipboard(hWnd);
    if (hWndFormats) SetWindowText(hWndFormats, szFormats);
    if (hWndShown) SetWindowText(hWndShown, szShown);
}

LONG FAR PASCAL CLIPBRDWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_DRAWCLIPBOARD:
            ShowClipboard(hWnd);
            if (hWndNext) SendMessage(hWndNext, WM_DRAWCLIPBOARD, wParam, lParam);
            return 0;
        case WM_CHANGECBCHAIN:
            if ((HWND)wParam == hWndNext)
                hWndNext = (HWND)LOWORD(lParam);
            else if (hWndNext)
                SendMessage(hWndNext, WM_CHANGECBCHAIN, wParam, lParam);
            return 0;
        case WM_DESTROY:
            ChangeClipboardChain(hWnd, hWndNext);
            hWndNext = 0;
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    HWND hWnd;
    MSG msg;
    RECT rc;

    if (!hPrevInstance) {
        wc.style = 0;
        wc.lpfnWndProc = CLIPBRDWNDPROC;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = 0;
        wc.hInstance = hInstance;
        wc.hIcon = LoadIcon(hInstance, "CLIPBRD");
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszMenuName = NULL;
        wc.lpszClassName = szClassName;
        if (!RegisterClass(&wc)) return 0;
    }

    hWnd = CreateWindow(szClassName, "Clipboard", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, NULL);
    if (!hWnd) return 0;
    GetClientRect(hWnd, &rc);
    hWndFormats = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX,
                               2, 1, rc.right - 4, FORMATS_HEIGHT - 2, hWnd, (HMENU)IDC_FORMATS,
                               hInstance, NULL);
    hWndShown = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT | SS_NOPREFIX, 2,
                             FORMATS_HEIGHT + 2, rc.right - 4, rc.bottom - FORMATS_HEIGHT - 4, hWnd,
                             (HMENU)IDC_SHOWN, hInstance, NULL);
    ShowWindow(hWnd, nCmdShow);
    UpdateWindow(hWnd);

    /* Joining the chain shows the clipboard at once: SetClipboardViewer sends the first
     * WM_DRAWCLIPBOARD, which is not passed on, since the next viewer is not known until it
     * returns. */
    hWndNext = SetClipboardViewer(hWnd);

    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
