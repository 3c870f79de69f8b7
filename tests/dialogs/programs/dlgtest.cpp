/* dlgtest.cpp: the dialog manager's test program.
 *
 * The main window's system menu opens the test dialogs. What the dialog procedure receives, and
 * what DialogBox returns, is written as a line of words to key "events" of section [trace] in
 * DLGTEST.INI, as it happens. A second instance asks the first one's main window a question
 * while a dialog is open, and writes the answer to key "answer" of section [sender]. */
#include "dlgtest.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

LONG FAR PASCAL DLGTESTWNDPROC(HWND, UINT, WPARAM, LPARAM);
BOOL FAR PASCAL DLGTESTDLGPROC(HWND, UINT, WPARAM, LPARAM);

static const char szIni[] = "DLGTEST.INI";
HANDLE hInst;
HWND hwndMain;
static char szTrace[2048];
static BOOL bFirstSeen;
static int nOpen; /* the command of the dialog that is open */

static void Trace(const char *word) {
    if (strlen(szTrace) + strlen(word) + 2 >= sizeof szTrace) return;
    if (szTrace[0]) strcat(szTrace, " ");
    strcat(szTrace, word);
    WritePrivateProfileString("trace", "events", szTrace, szIni);
}

/* The id of a control of the dialog, by its window; 0 for none of the known ones. */
static int ControlId(HWND hDlg, HWND hCtl) {
    static const int ids[] = {IDC_AUTOSTART, IDC_HIDE,    IDC_INSTALL, IDOK,       IDCANCEL,
                              IDC_NAME,      IDC_TAGLINE, IDC_FIRST,   IDC_SECOND, IDC_GO};
    int i;
    for (i = 0; i < (int)(sizeof ids / sizeof ids[0]); i++)
        if (hCtl && GetDlgItem(hDlg, ids[i]) == hCtl) return ids[i];
    return 0;
}

BOOL FAR PASCAL DLGTESTDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    char word[128];

    if (!bFirstSeen) {
        bFirstSeen = TRUE;
        sprintf(word, "first:0x%04X", msg);
        Trace(word);
    }
    switch (msg) {
        case WM_INITDIALOG:
            sprintf(word, "init:%d", ControlId(hDlg, (HWND)wParam));
            Trace(word);
            if (nOpen == IDM_OPTIONS) {
                CheckDlgButton(hDlg, IDC_HIDE, 1);
                sprintf(word, "hide=%u", IsDlgButtonChecked(hDlg, IDC_HIDE));
                Trace(word);
            }
            if (nOpen == IDM_ABOUT) {
                char text[64];
                SetDlgItemText(hDlg, IDC_NAME, "DlgTest");
                SendDlgItemMessage(hDlg, IDC_TAGLINE, WM_NULL, 0, 0);
                GetDlgItemText(hDlg, IDC_NAME, text, sizeof text);
                sprintf(word, "name=%s", text);
                Trace(word);
            }
            if (nOpen == IDM_PLAIN) {
                SetFocus(GetDlgItem(hDlg, IDC_SECOND));
                return FALSE;
            }
            return TRUE;

        case WM_COMMAND: {
            HWND hCtl = (HWND)LOWORD(lParam);
            const char *from = hCtl == 0 ? "0" : hCtl == GetDlgItem(hDlg, wParam) ? "ctl" : "other";
            sprintf(word, "cmd:%u:%u:%s", wParam, HIWORD(lParam), from);
            if (wParam == IDC_AUTOSTART || wParam == IDC_HIDE || wParam == IDC_FIRST ||
                wParam == IDC_SECOND)
                sprintf(word + strlen(word), ":%u", IsDlgButtonChecked(hDlg, wParam));
            Trace(word);
            switch (wParam) {
                case IDOK:
                    EndDialog(hDlg, RESULT_OK);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(hDlg, RESULT_CANCEL);
                    return TRUE;
                case IDC_GO:
                    EndDialog(hDlg, IDC_GO);
                    return TRUE;
            }
            return FALSE;
        }

        case WM_SYSCOMMAND:
            sprintf(word, "sys:0x%04X", wParam);
            Trace(word);
            return FALSE;

        case WM_CLOSE:
            Trace("close");
            return FALSE;
    }
    return FALSE;
}

static void OpenDialog(int cmd) {
    static const struct {
        int cmd;
        LPCSTR name;
    } dialogs[] = {{IDM_OPTIONS, "SETTINGS"},
                   {IDM_ABOUT, "info"},
                   {IDM_PLAIN, "PLAIN"},
                   {IDM_MISSING, "NOSUCH"},
                   {IDM_NUMBERED, MAKEINTRESOURCE(77)},
                   {IDM_WITHEDIT, "WITHEDIT"},
                   {IDM_CUTSHORT, "CUTSHORT"},
                   {IDM_EXTENDED, "EXTENDED"}};
    FARPROC lpProc;
    char word[64];
    int i, result;

    for (i = 0; i < (int)(sizeof dialogs / sizeof dialogs[0]); i++) {
        if (dialogs[i].cmd != cmd) continue;
        sprintf(word, "open:%d", cmd);
        Trace(word);
        nOpen = cmd;
        bFirstSeen = FALSE;
        lpProc = MakeProcInstance((FARPROC)DLGTESTDLGPROC, hInst);
        result = DialogBox(hInst, dialogs[i].name, hwndMain, lpProc);
        FreeProcInstance(lpProc);
        nOpen = 0;
        sprintf(word, "result:%d:enabled=%d", result, IsWindowEnabled(hwndMain));
        Trace(word);
    }
}

LONG FAR PASCAL DLGTESTWNDPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    char word[64];

    switch (msg) {
        case WM_SYSCOMMAND:
            if (wParam >= IDM_OPTIONS && wParam <= IDM_EXTENDED) {
                OpenDialog(wParam);
                return 0;
            }
            break;
        case WM_SQUARE:
            sprintf(word, "served:%u", wParam);
            Trace(word);
            return (LONG)wParam * wParam;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    MSG msg;
    HMENU hMenu;

    hInst = hInstance;
    if (hPrevInstance) {
        /* The second instance: ask the first one's main window while its dialog is open. */
        char answer[32];
        GetInstanceData(hPrevInstance, (NPSTR)&hwndMain, sizeof hwndMain);
        sprintf(answer, "%ld", (long)SendMessage(hwndMain, WM_SQUARE, 7, 0));
        WritePrivateProfileString("sender", "answer", answer, szIni);
        return 0;
    }

    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DLGTESTWNDPROC;
    wc.hInstance = hInstance;
    wc.lpszClassName = "DlgTest";
    if (!RegisterClass(&wc)) return 1;
    hwndMain = CreateWindow("DlgTest", "Dialog Test", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0,
                            hInstance, NULL);
    if (!hwndMain) return 1;
    hMenu = GetSystemMenu(hwndMain, FALSE);
    AppendMenu(hMenu, MF_SEPARATOR, 0, NULL);
    AppendMenu(hMenu, MF_STRING, IDM_OPTIONS, "&Options...");
    AppendMenu(hMenu, MF_STRING, IDM_ABOUT, "&About...");
    AppendMenu(hMenu, MF_STRING, IDM_PLAIN, "&Plain...");
    AppendMenu(hMenu, MF_STRING, IDM_MISSING, "&Missing...");
    AppendMenu(hMenu, MF_STRING, IDM_NUMBERED, "&Numbered...");
    AppendMenu(hMenu, MF_STRING, IDM_WITHEDIT, "&With edit...");
    AppendMenu(hMenu, MF_STRING, IDM_CUTSHORT, "&Cut short...");
    AppendMenu(hMenu, MF_STRING, IDM_EXTENDED, "&Extended...");
    ShowWindow(hwndMain, nCmdShow);
    UpdateWindow(hwndMain);
    while (GetMessage(&msg, 0, 0, 0)) {
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
