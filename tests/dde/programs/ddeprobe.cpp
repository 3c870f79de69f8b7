/* ddeprobe.cpp: RELAYHUB's DDE client (relayhub/dde/, compiled in unchanged) in a program of its
 * own, so that a test can make the transactions that RELAYHUB itself only makes through the
 * installation: several on one client window, and no terminate after an execute.
 *
 *   ddeprobe [APP [TOPIC]]     (default PROGMAN PROGMAN)
 *
 * The main window "DDE Probe" stands for RELAYHUB's main window (it owns the client windows and
 * the DDE client's message boxes) and has a button per operation, each on the client window of
 * the last Open and its first server:
 *   Open        DdeOpen(APP, TOPIC); the client window is then titled with the application
 *               name that the table recorded for its first conversation
 *   Execute     DdeExecute with the command text "[Probe]"
 *   Request     DdeRequest of the item "ITEM"
 *   Terminate   DdeTerminate
 * Closing the window runs DdeTerminateAll, as RELAYHUB's end does. */
#include <string.h>
#include <windows.h>

#include "dde/conversation.h"
#include "dde/ddeclient.h"
#include "relayhub.h"

#define IDC_OPEN 1
#define IDC_EXECUTE 2
#define IDC_REQUEST 3
#define IDC_TERMINATE 4

struct HubHandles Hub;

static char szApp[128] = "PROGMAN";
static char szTopic[128] = "PROGMAN";
static HWND hWndClient;

LONG FAR PASCAL PROBEWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_COMMAND:
            switch (wParam) {
                case IDC_OPEN:
                    /* The client window is titled with the application name of its first
                     * conversation as the table recorded it, for the test to read. */
                    hWndClient = DdeOpen(szApp, szTopic);
                    if (ConvFind(hWndClient))
                        SetWindowText(hWndClient, ConvFind(hWndClient)->applicationName);
                    return 0;
                case IDC_EXECUTE:
                    DdeExecute(hWndClient, ConvGetServer(hWndClient), "[Probe]");
                    return 0;
                case IDC_REQUEST:
                    DdeRequest(hWndClient, ConvGetServer(hWndClient), "ITEM");
                    return 0;
                case IDC_TERMINATE:
                    DdeTerminate(hWndClient, ConvGetServer(hWndClient));
                    return 0;
            }
            break;
        case WM_DESTROY:
            DdeTerminateAll();
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

/* The words of the command line: at most two, each cut to its buffer. */
static void ReadNames(LPSTR lpCmdLine) {
    char *names[2] = {szApp, szTopic};
    int i, n;

    for (i = 0; i < 2 && lpCmdLine && *lpCmdLine; i++) {
        while (*lpCmdLine == ' ') lpCmdLine++;
        if (!*lpCmdLine) break;
        for (n = 0; *lpCmdLine && *lpCmdLine != ' '; lpCmdLine++)
            if (n < 127) names[i][n++] = *lpCmdLine;
        names[i][n] = '\0';
    }
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    static const char *const buttons[] = {"Open", "Execute", "Request", "Terminate"};
    WNDCLASS wc;
    MSG msg;
    int i;

    Hub.hInstance = hInstance;
    ReadNames(lpszCmdLine);
    if (!hPrevInstance) {
        wc.style = 0;
        wc.lpfnWndProc = PROBEWNDPROC;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = 0;
        wc.hInstance = hInstance;
        wc.hIcon = 0;
        wc.hCursor = 0;
        wc.hbrBackground = 0;
        wc.lpszMenuName = NULL;
        wc.lpszClassName = "DdeProbe";
        if (!RegisterClass(&wc) || !RegisterDdeClass(hInstance)) return 1;
    }
    Hub.hWndMain = CreateWindow("DdeProbe", "DDE Probe", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                                CW_USEDEFAULT, 400, 100, 0, 0, hInstance, NULL);
    if (!Hub.hWndMain) return 1;
    for (i = 0; i < 4; i++)
        CreateWindow("BUTTON", buttons[i], WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 8 + 90 * i, 8, 80,
                     24, Hub.hWndMain, (HMENU)(i + 1), hInstance, NULL);
    DdeInit();
    ShowWindow(Hub.hWndMain, SW_SHOWNOACTIVATE);

    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
