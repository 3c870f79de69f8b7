/* endquery.cpp: a window that is asked whether the session may end.
 *
 *   endquery [refuse]
 *
 * Its window "End Query" answers WM_QUERYENDSESSION with TRUE, or FALSE when started with
 * "refuse", and records in ENDQUERY.INI, section [result], how often it was asked (Asked=N) and
 * what WM_ENDSESSION said (EndSession=0|1), each written before it answers. */
#include <string.h>
#include <windows.h>

#include <string>

static BOOL refuse;
static int asked;

static void Record(const char *key, const std::string &value) {
    WritePrivateProfileString("result", key, value.c_str(), "ENDQUERY.INI");
}

LONG FAR PASCAL ENDQUERYWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_QUERYENDSESSION:
            Record("Asked", std::to_string(++asked));
            return !refuse;
        case WM_ENDSESSION:
            Record("EndSession", wParam ? "1" : "0");
            return 0;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    MSG msg;
    refuse = lpszCmdLine && strcmp(lpszCmdLine, "refuse") == 0;
    if (!hPrevInstance) {
        memset(&wc, 0, sizeof wc);
        wc.lpfnWndProc = ENDQUERYWNDPROC;
        wc.hInstance = hInstance;
        wc.lpszClassName = "EndQuery";
        if (!RegisterClass(&wc)) return 1;
    }
    HWND hWnd = CreateWindow("EndQuery", "End Query", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                             CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, NULL);
    if (!hWnd) return 1;
    ShowWindow(hWnd, nCmdShow);
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
