/* sendtgt.cpp: the window that the SendMessage benchmark sends to. It answers WM_USER with
 * lParam + 1, so that the sender can check that every reply is the answer to its own call, and
 * ends when its window is closed. */
#include <windows.h>

static char szClassName[] = "SendTarget";

LONG FAR PASCAL SENDTGTWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_USER:
            return lParam + 1;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    HWND hWnd;
    MSG msg;

    if (!hPrevInstance) {
        wc.style = 0;
        wc.lpfnWndProc = SENDTGTWNDPROC;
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

    hWnd = CreateWindow(szClassName, "SendMessage Target", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                        CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, NULL);
    if (!hWnd) return 0;
    ShowWindow(hWnd, nCmdShow);
    UpdateWindow(hWnd);

    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
