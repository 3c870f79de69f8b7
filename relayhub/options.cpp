/* options.cpp: the Options dialog, through which the user turns the two settings on and off and
 * which writes them back to WIN.INI and the private INI file. */
#include <windows.h>

#include "relayhub.h"
#include "resource.h"

/* What the install button puts into Program Manager: a group of its own, kept in its own group
 * file, holding one item that runs the program. */
static char szProgman[] = "PROGMAN";
static char szGroup[] = "RelayHub";
static char szGroupFile[] = "RELAYHUB.GRP";
static char szItemTitle[] = "RelayHub";

/* A setting is on only when it reads "TRUE", letter for letter. */
static BOOL IsTrue(LPSTR lpSetting) {
    return lstrcmp(lpSetting, "TRUE") == 0;
}

static void Toggle(LPSTR lpSetting) {
    if (IsTrue(lpSetting))
        lstrcpy(lpSetting, "FALSE");
    else
        lstrcpy(lpSetting, "TRUE");
}

static void SaveSettings(void) {
    /* The own path goes at the end of the line. LoadLine has room for the longest value that
     * can be read, its blank and the own path; the length test only keeps that promise
     * checked. */
    if (IsTrue(AutoStartSetting) && lstrlen(LoadLine) + lstrlen(OwnPath) < LOAD_LINE_SIZE)
        lstrcat(LoadLine, OwnPath);
    if (!LoadLineCut) WriteProfileString("windows", "load", LoadLine);
    WritePrivateProfileString(szAppName, "HideFlag", HideSetting, szIniFile);
}

BOOL FAR PASCAL OPTIONSDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    char szPath[TEXT_SIZE];

    switch (wMsg) {
        case WM_INITDIALOG:
            SendDlgItemMessage(hDlg, IDC_HIDE, BM_SETCHECK, IsTrue(HideSetting) ? 1 : 0, 0L);
            SendDlgItemMessage(hDlg, IDC_AUTOSTART, BM_SETCHECK, IsTrue(AutoStartSetting) ? 1 : 0,
                               0L);
            return TRUE;

        case WM_COMMAND:
            switch (wParam) {
                case IDOK: /* also sent by the install button */
                    EndDialog(hDlg, 0);
                    SaveSettings();
                    return TRUE;

                case IDCANCEL:
                    EndDialog(hDlg, 0);
                    return TRUE;
            }
            if (HIWORD(lParam) != BN_CLICKED) return FALSE;
            switch (wParam) {
                /* The check boxes turn their marks over themselves; the settings follow. */
                case IDC_AUTOSTART:
                    Toggle(AutoStartSetting);
                    break;

                case IDC_HIDE:
                    Toggle(HideSetting);
                    break;

                case IDC_INSTALL:
                    GetModuleFileName(Hub.hInstance, szPath, TEXT_SIZE);
                    InstallInProgramManager(szProgman, szProgman, szGroup, szGroupFile, szPath,
                                            szItemTitle);
                    SendMessage(hDlg, WM_COMMAND, IDOK, 0L);
                    break;
            }
            return FALSE;
    }
    return FALSE;
}

void ShowOptionsDialog(void) {
    FARPROC lpProc;

    LoadSettings();
    lpProc = MakeProcInstance((FARPROC)OPTIONSDLGPROC, Hub.hInstance);
    DialogBox(Hub.hInstance, "IDL_OPTIONS", Hub.hWndMain, lpProc);
    FreeProcInstance(lpProc);
}
