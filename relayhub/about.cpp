/* about.cpp: the About box: the program's name, tagline, version and notice beside its icon. */
#include <windows.h>

#include "relayhub.h"
#include "resource.h"

static char szTagline[TEXT_SIZE];

BOOL FAR PASCAL ABOUTDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    char szVersion[TEXT_SIZE];
    char szNotice[TEXT_SIZE];

    switch (wMsg) {
        case WM_INITDIALOG:
            // szAppName is not local to this procedure, so opening the box reloads a buffer that
            // outlives it.
            LoadString(Hub.hInstance, IDS_APPNAME, szAppName, TEXT_SIZE);
            LoadString(Hub.hInstance, IDS_TAGLINE, szTagline, TEXT_SIZE);
            LoadString(Hub.hInstance, IDS_VERSION, szVersion, TEXT_SIZE);
            LoadString(Hub.hInstance, IDS_COPYRIGHT, szNotice, TEXT_SIZE);
            SetDlgItemText(hDlg, IDC_APPNAME, szAppName);
            SetDlgItemText(hDlg, IDC_TAGLINE, szTagline);
            SetDlgItemText(hDlg, IDC_VERSION, szVersion);
            SetDlgItemText(hDlg, IDC_NOTICE, szNotice);
            // TRUE lets Windows set the focus to the first control that takes it.
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                // Escape arrives as IDCANCEL even if the box has no such button.
                case IDCANCEL:
                    EndDialog(hDlg, 0);
                    return TRUE;
            }
            return FALSE;
    }
    // FALSE leaves the message to the dialog manager's default handling.
    return FALSE;
}

void ShowAboutBox(void) {
    FARPROC lpProc;

    // The instance thunk makes the procedure run with this program's data segment. DialogBox
    // returns only after EndDialog, so the thunk can be freed right behind it.
    lpProc = MakeProcInstance((FARPROC)ABOUTDLGPROC, Hub.hInstance);
    DialogBox(Hub.hInstance, "IDL_ABOUT", Hub.hWndMain, lpProc);
    FreeProcInstance(lpProc);
}
