/* recorder.cpp: the program the relay tests start, to count how often each start happened.
 *
 *   recorder WORDS
 *
 * Each instance shows a window of class RecorderClass titled "rec|WORDS" and stays until the
 * session ends: one window per start. */
#include <windows.h>

static char szClass[] = "RecorderClass";
static char szTitle[300];

LONG FAR PASCAL RECORDERWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    MSG msg;

    if (!hPrevInstance) {
        wc.style = 0;
        wc.lpfnWndProc = RECORDERWNDPROC;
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
    lstrcpy(szTitle, "rec|");
    lstrcat(szTitle, lpszCmdLine);
    if (!CreateWindow(szClass, szTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                      CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, NULL))
        return 0;
    while (GetMessage(&msg, 0, 0, 0)) DispatchMessage(&msg);
    return msg.wParam;
}
