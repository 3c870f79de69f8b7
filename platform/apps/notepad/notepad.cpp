/* notepad.cpp: a stand-in for Notepad. It opens a window titled after the file it was given and
 * ends when the window is closed; it reads and edits nothing. */
#include <windows.h>

#define TITLE_SIZE 128

static char szClassName[] = "Notepad";
static char szTitle[TITLE_SIZE];

LONG FAR PASCAL NOTEPADWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

/* "Notepad - " and the upper-cased base name of the command line's first word, or
 * "(Untitled)" when there is none. */
static void MakeTitle(LPSTR lpszCmdLine) {
    LPSTR lpName;
    LPSTR p;
    int n;

    lstrcpy(szTitle, "Notepad - ");
    n = lstrlen(szTitle);

    while (lpszCmdLine && (*lpszCmdLine == ' ' || *lpszCmdLine == '\t')) lpszCmdLine++;
    if (!lpszCmdLine || !*lpszCmdLine) {
        lstrcat(szTitle, "(Untitled)");
        return;
    }

    lpName = lpszCmdLine;
    for (p = lpszCmdLine; *p && *p != ' ' && *p != '\t'; p++) {
        if (*p == '\\' || *p == '/' || *p == ':') lpName = p + 1;
    }
    for (p = lpName; *p && *p != ' ' && *p != '\t' && n < TITLE_SIZE - 1; p++) {
        szTitle[n++] = (*p >= 'a' && *p <= 'z') ? (char)(*p - 'a' + 'A') : *p;
    }
    szTitle[n] = '\0';
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    HWND hWnd;
    MSG msg;

    if (!hPrevInstance) {
        wc.style = 0;
        wc.lpfnWndProc = NOTEPADWNDPROC;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = 0;
        wc.hInstance = hInstance;
        wc.hIcon = LoadIcon(0, IDI_APPLICATION);
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszMenuName = NULL;
        wc.lpszClassName = szClassName;
        if (!RegisterClass(&wc)) return 0;
    }

    MakeTitle(lpszCmdLine);
    hWnd = CreateWindow(szClassName, szTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, NULL);
    if (!hWnd) return 0;

    ShowWindow(hWnd, nCmdShow);
    UpdateWindow(hWnd);

    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
