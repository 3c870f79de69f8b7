/* winmain.cpp: RELAYHUB's start-up and message loop. */
#include <windows.h>

#include "dde/ddeclient.h"
#include "relayhub.h"
#include "resource.h"

// Brings up the one working instance and pumps its messages. A first start creates the window,
// reads the settings, shows or hides the icon and joins the clipboard viewer chain last;
// WM_DESTROY later posts the quit that ends the loop. A second start only brings a hidden first
// window back as an icon and exits.
struct HubHandles Hub;
char szText[TEXT_SIZE];
WORD wLinkFormat;
BOOL bInViewerChain;

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    MSG msg;

    Hub.hInstance = hInstance;
    LoadString(hInstance, IDS_APPNAME, szText, TEXT_SIZE);

    /* DOS programs reach the clipboard only in 386 enhanced mode. */
    if (!(GetWinFlags() & WF_ENHANCED)) {
        MessageBox(GetFocus(),
                   "Sorry!  Because of the way the clipboard is supported for non-Windows "
                   "applications, RelayHub only works in 386 enhanced mode",
                   NULL, MB_OK | MB_ICONHAND);
        return 0;
    }

    if (hPrevInstance) {
        // Overwrites both fields: from here Hub.hInstance is the first instance's too.
        GetInstanceData(hPrevInstance, (NPSTR)&Hub, sizeof Hub);
        if (!IsWindowVisible(Hub.hWndMain)) ShowWindow(Hub.hWndMain, SW_SHOWMINIMIZED);
        return 1;
    }

    if (!RegisterMainClass(hInstance)) return 0;
    if (!RegisterDdeClass(hInstance)) return 0;

    Hub.hWndMain = CreateWindow(MAIN_CLASS, szText, WS_SYSMENU, CW_USEDEFAULT, CW_USEDEFAULT,
                                CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, NULL);
    if (!Hub.hWndMain) return 0;

    ExtendSystemMenu(Hub.hWndMain);

    LoadSettings();

    DdeInit();

    wLinkFormat = RegisterClipboardFormat("Link");
    if (!wLinkFormat) return 0;

    /* Always an inactive icon, whatever show state we were started with. */
    ShowWindow(Hub.hWndMain, SW_SHOWMINNOACTIVE);
    // IDM_HIDE acts only on a visible window, so the icon has to be shown first.
    if (lstrcmp(HideSetting, "TRUE") == 0) {
        UpdateWindow(Hub.hWndMain);
        SendMessage(Hub.hWndMain, WM_SYSCOMMAND, IDM_HIDE, 0L);
    }

    hWndNextViewer = SetClipboardViewer(Hub.hWndMain);
    // Set only after the call returns: the WM_DRAWCLIPBOARD that joining sends must still find it
    // FALSE, or an old request would be served.
    bInViewerChain = TRUE;

    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
