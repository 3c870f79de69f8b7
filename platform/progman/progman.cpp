/* progman.cpp: Program Manager of the platform. It keeps program groups (PROGMAN.INI and one
 * group file each, in the Windows directory), shows a window per group with a button per item,
 * starts an item's command when it is clicked, and serves the DDE execute interface of
 * application and topic "PROGMAN" (dde.cpp, groups.cpp).
 *
 * The main window "Program Manager" holds one static control, the status line, which shows why
 * the last refused DDE command failed. */
#include "progman.h"

#define IDC_STATUS 10

HANDLE hInst;
HWND hMainWnd;

static char szClassName[] = "Progman";
static HWND hStatus;

void SetStatus(const std::string &text) {
    if (hStatus) SetWindowText(hStatus, text.c_str());
}

LONG FAR PASCAL PROGMANWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_DDE_INITIATE:
            DdeOnInitiate((HWND)wParam, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_DESTROY:
            DdeTerminateAll();
            DestroyGroupWindows();
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    MSG msg;

    /* One Program Manager at a time: a second one would answer every initiation again. */
    if (hPrevInstance) return 0;
    hInst = hInstance;

    wc.style = 0;
    wc.lpfnWndProc = PROGMANWNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, "PROGMAN");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = szClassName;
    if (!RegisterClass(&wc)) return 0;
    if (!RegisterGroupClass() || !RegisterDdeClass()) return 0;

    hMainWnd = CreateWindow(szClassName, "Program Manager", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, NULL);
    if (!hMainWnd) return 0;
    hStatus = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 4, 600, 20, hMainWnd,
                           (HMENU)IDC_STATUS, hInstance, NULL);

    ShowWindow(hMainWnd, nCmdShow);
    UpdateWindow(hMainWnd);
    LoadGroups();

    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
