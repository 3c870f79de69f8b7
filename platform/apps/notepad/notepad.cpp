/* notepad.cpp: a stand-in for Notepad. It opens a window titled after the file it was given,
 * shows the file's text in a multi-line edit control filling the window, and ends when the
 * window is closed; it saves nothing. Given a file that does not exist, it asks whether to
 * make it: Yes is an empty document of that name, No an untitled one, Cancel ends Notepad. */
#include <windows.h>

#include <stdio.h>

#define TITLE_SIZE 128
#define TEXT_SIZE 16384
#define MESSAGE_SIZE 256
#define IDC_EDIT 1

static char szClassName[] = "Notepad";
static char szTitle[TITLE_SIZE];
static char szText[TEXT_SIZE];
static char szFile[TITLE_SIZE]; /* the file the command line names, "" for none */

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

/* The text of the file the command line names, as much of it as fits; none when there is no
 * file. A line that ends in a line feed alone (a file written on another system) is given the
 * CR LF that the edit control breaks lines at. Returns FALSE when a file is named that cannot
 * be found. */
static BOOL ReadText(LPSTR lpszCmdLine) {
    OFSTRUCT of;
    char buf[512];
    int hFile;
    int n = 0;
    int got, i;
    char ch, prev = 0;

    szText[0] = '\0';
    szFile[0] = '\0';
    while (lpszCmdLine && (*lpszCmdLine == ' ' || *lpszCmdLine == '\t')) lpszCmdLine++;
    if (!lpszCmdLine || !*lpszCmdLine) return TRUE;
    while (lpszCmdLine[n] && lpszCmdLine[n] != ' ' && lpszCmdLine[n] != '\t' && n < TITLE_SIZE - 1) {
        szFile[n] = lpszCmdLine[n];
        n++;
    }
    szFile[n] = '\0';
    hFile = OpenFile(szFile, &of, OF_READ);
    if (hFile == -1) return FALSE;
    n = 0;
    while (n < TEXT_SIZE - 2 && (got = (int)_lread(hFile, buf, sizeof buf)) > 0 &&
           got != (WORD)-1) {
        for (i = 0; i < got && n < TEXT_SIZE - 2; i++) {
            ch = buf[i];
            if (ch == '\n' && prev != '\r') szText[n++] = '\r';
            szText[n++] = ch;
            prev = ch;
        }
    }
    szText[n] = '\0';
    _lclose(hFile);
    return TRUE;
}

/* The file named is not there: Notepad says so and asks whether to make it. Yes keeps the
 * name for an empty document, No makes the document untitled; returns FALSE for Cancel. */
static BOOL AskToCreate(HWND hWnd) {
    char szMessage[MESSAGE_SIZE];

    /* The file by the name the title gives it. */
    sprintf(szMessage, "Cannot find the %s file.\n\nDo you want to create a new file?",
            szTitle + sizeof "Notepad - " - 1);
    switch (MessageBox(hWnd, szMessage, "Notepad", MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
        case IDYES:
            return TRUE;
        case IDNO:
            szFile[0] = '\0';
            SetWindowText(hWnd, "Notepad - (Untitled)");
            return TRUE;
    }
    return FALSE;
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    HWND hWnd;
    MSG msg;
    RECT rc;
    BOOL bFound;

    if (!hPrevInstance) {
        wc.style = 0;
        wc.lpfnWndProc = NOTEPADWNDPROC;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = 0;
        wc.hInstance = hInstance;
        wc.hIcon = LoadIcon(hInstance, "NOTEPAD");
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
    /* The edit control fills the client area. */
    bFound = ReadText(lpszCmdLine);
    GetClientRect(hWnd, &rc);
    if (!CreateWindow("EDIT", szText,
                      WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL, 0, 0,
                      rc.right, rc.bottom, hWnd, (HMENU)IDC_EDIT, hInstance, NULL)) {
        /* A library without edit controls: the text as a static text, which breaks its lines
         * as the edit control would. */
        CreateWindow("STATIC", szText, WS_CHILD | WS_VISIBLE | SS_LEFT, 1, 1, rc.right - 2,
                     rc.bottom - 2, hWnd, (HMENU)IDC_EDIT, hInstance, NULL);
    }

    ShowWindow(hWnd, nCmdShow);
    UpdateWindow(hWnd);
    if (!bFound && !AskToCreate(hWnd)) {
        DestroyWindow(hWnd);
        return 0;
    }

    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
