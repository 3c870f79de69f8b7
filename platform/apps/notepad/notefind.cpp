/* notefind.cpp: Search > Find... asks for a text and finds it; Find Next finds the same text
 * again. A search goes forward from the end of the selection, or backward from its start, with
 * or without regard to case; what is found becomes the selection. */
#include "notepad.h"

#include <ctype.h>

#define FIND_SIZE 128

static char szFind[FIND_SIZE];
static BOOL bMatchCase = FALSE;
static BOOL bBackward = FALSE;

BOOL CanFindNext(void) { return szFind[0] != '\0'; }

static BOOL SameAt(LPSTR lpText, LPSTR lpFind) {
    while (*lpFind) {
        if (bMatchCase ? *lpText != *lpFind
                       : toupper((unsigned char)*lpText) != toupper((unsigned char)*lpFind))
            return FALSE;
        lpText++;
        lpFind++;
    }
    return TRUE;
}

void FindNext(void) {
    LONG lSel = SendMessage(hwndEdit, EM_GETSEL, 0, 0L);
    int nLength = GetWindowText(hwndEdit, szText, sizeof szText);
    int nFind = lstrlen(szFind);
    int nAt;

    if (!nFind) return;
    if (bBackward) {
        for (nAt = (int)LOWORD(lSel) - 1; nAt >= 0; nAt--) {
            if (nAt + nFind <= nLength && SameAt(szText + nAt, szFind)) break;
        }
    } else {
        for (nAt = (int)HIWORD(lSel); nAt + nFind <= nLength; nAt++) {
            if (SameAt(szText + nAt, szFind)) break;
        }
        if (nAt + nFind > nLength) nAt = -1;
    }
    if (nAt < 0) {
        NotepadMessage("Cannot find \"%s\"", szFind, MB_OK | MB_ICONASTERISK);
        return;
    }
    SendMessage(hwndEdit, EM_SETSEL, 0, MAKELONG(nAt, nAt + nFind));
}

BOOL FAR PASCAL FINDDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (wMsg) {
        case WM_INITDIALOG:
            SetDlgItemText(hDlg, IDC_FINDTEXT, szFind);
            SendDlgItemMessage(hDlg, IDC_FINDTEXT, EM_SETSEL, 0, MAKELONG(0, 32767));
            CheckDlgButton(hDlg, IDC_MATCHCASE, bMatchCase);
            CheckRadioButton(hDlg, IDC_FORWARD, IDC_BACKWARD,
                             bBackward ? IDC_BACKWARD : IDC_FORWARD);
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case IDOK:
                    GetDlgItemText(hDlg, IDC_FINDTEXT, szFind, sizeof szFind);
                    bMatchCase = IsDlgButtonChecked(hDlg, IDC_MATCHCASE);
                    bBackward = IsDlgButtonChecked(hDlg, IDC_BACKWARD);
                    EndDialog(hDlg, TRUE);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(hDlg, FALSE);
                    return TRUE;
            }
            break;
    }
    return FALSE;
}

void FindDialog(void) {
    FARPROC lpProc = MakeProcInstance((FARPROC)FINDDLGPROC, hInst);
    int nResult = DialogBox(hInst, "Find", hwndNotepad, lpProc);

    FreeProcInstance(lpProc);
    SetFocus(hwndEdit);
    if (nResult == TRUE) FindNext();
}
