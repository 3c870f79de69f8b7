/* mainwnd.cpp: the main window class and its window procedure. The window lives as an icon or
 * hidden and draws nothing itself. */
#include <windows.h>

#include "dde/ddeclient.h"
#include "relayhub.h"
#include "resource.h"

BOOL RegisterMainClass(HANDLE hInstance) {
    WNDCLASS wc;

    wc.style = 0;
    wc.lpfnWndProc = RELAYHUBWNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    if (GetSystemMetrics(SM_DEBUG))
        wc.hIcon = LoadIcon(hInstance, "APP_DEBUG_ICON");
    else
        wc.hIcon = LoadIcon(hInstance, "APP_ICON");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = MAIN_CLASS;
    return RegisterClass(&wc);
}

LONG FAR PASCAL RELAYHUBWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_DRAWCLIPBOARD:
            return HandleDrawClipboard(hWnd, wParam, lParam);

        case WM_CHANGECBCHAIN:
            return HandleChangeCbChain(hWnd, wParam, lParam);

        case WM_DESTROYCLIPBOARD:
            return HandleDestroyClipboard(hWnd, wParam, lParam);

        case WM_SYSCOMMAND:
            switch (wParam) {
                case IDM_HIDE:
                    if (IsWindowVisible(hWnd)) ShowWindow(hWnd, SW_HIDE);
                    return 0;

                case IDM_ABOUT:
                    ShowAboutBox();
                    return 0;

                case IDM_OPTIONS:
                    ShowOptionsDialog();
                    return 0;
            }
            break;

        case WM_DESTROY:
            /* After the quit request the window is still there when WinMain returns, and is
             * destroyed then, which brings WM_DESTROY once more: by then the chain has been left
             * and the quit posted. A window that never joined the chain has nothing to undo. */
            if (bInViewerChain) {
                bInViewerChain = FALSE;
                ChangeClipboardChain(hWnd, hWndNextViewer);
                DdeTerminateAll();
                PostQuitMessage(0);
            }
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}
