/* sysmenu.cpp: the commands that RELAYHUB adds to its window's system menu. */
#include <windows.h>

#include "relayhub.h"
#include "resource.h"

// Each text is loaded into the shared szText just before the call that adds it, since the next
// load overwrites it; the chosen ids reach RELAYHUBWNDPROC as WM_SYSCOMMAND.
void ExtendSystemMenu(HWND hWnd) {
    HMENU hMenu;

    hMenu = GetSystemMenu(hWnd, FALSE);

    LoadString(Hub.hInstance, IDS_HIDE, szText, TEXT_SIZE);
    InsertMenu(hMenu, 5, MF_BYPOSITION | MF_STRING, IDM_HIDE, szText);

    AppendMenu(hMenu, MF_SEPARATOR, 0, NULL);

    LoadString(Hub.hInstance, IDS_OPTIONS, szText, TEXT_SIZE);
    AppendMenu(hMenu, MF_STRING, IDM_OPTIONS, szText);

    LoadString(Hub.hInstance, IDS_ABOUT, szText, TEXT_SIZE);
    AppendMenu(hMenu, MF_STRING, IDM_ABOUT, szText);
}
