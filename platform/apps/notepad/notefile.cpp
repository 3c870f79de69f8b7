/* notefile.cpp: Notepad's files. A file is read whole into the edit field, a line that ends in a
 * line feed alone (a file written on another system) given the CR LF the field breaks lines at;
 * a file the field cannot hold is refused. The text is written back as the field holds it, its
 * lines ended by CR LF. The File Open and File Save As dialogs ask for a file's name. */
#include "notepad.h"

#include <string.h>

#define READ_CHUNK 512

/* The text of a file into szText. szText is left empty unless the result is READ_OK. */
int LoadFile(LPSTR lpszName) {
    OFSTRUCT of;
    char buf[READ_CHUNK];
    int hFile;
    int n = 0;
    int i;
    WORD got;
    char ch, prev = 0;
    int nResult = READ_OK;

    szText[0] = '\0';
    hFile = OpenFile(lpszName, &of, OF_READ);
    if (hFile == -1) return of.nErrCode == 2 || of.nErrCode == 3 ? READ_MISSING : READ_FAILED;
    while (nResult == READ_OK && (got = _lread(hFile, buf, sizeof buf)) != 0) {
        if (got == (WORD)-1) {
            nResult = READ_FAILED;
            break;
        }
        for (i = 0; i < (int)got; i++) {
            ch = buf[i];
            if (ch == '\n' && prev != '\r') {
                if (n >= TEXT_LIMIT) break;
                szText[n++] = '\r';
            }
            if (n >= TEXT_LIMIT) break;
            szText[n++] = ch;
            prev = ch;
        }
        if (i < (int)got) nResult = READ_TOO_LARGE;
    }
    _lclose(hFile);
    szText[nResult == READ_OK ? n : 0] = '\0';
    return nResult;
}

/* The edit field's text into a file, made anew. TRUE only once every byte is written and the
 * file is closed; FALSE after telling the user why. */
BOOL SaveFile(LPSTR lpszName) {
    OFSTRUCT of;
    int hFile;
    int nLength;
    BOOL bWritten;

    nLength = GetWindowText(hwndEdit, szText, sizeof szText);
    hFile = OpenFile(lpszName, &of, OF_CREATE | OF_WRITE);
    if (hFile == -1) {
        NotepadMessage("Cannot create the %s file.\n\nMake sure that the path and file name are "
                       "correct.",
                       lpszName, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    bWritten = _lwrite(hFile, szText, (WORD)nLength) == (WORD)nLength;
    if (_lclose(hFile) != 0) bWritten = FALSE;
    if (!bWritten) {
        NotepadMessage("Cannot write the %s file.\n\nThe disk may be full.", lpszName,
                       MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

/* A name without an extension is given .TXT, as Notepad's files have. */
static void AddExtension(LPSTR lpszName) {
    LPSTR p;
    LPSTR lpBase = lpszName;

    for (p = lpszName; *p; p++) {
        if (*p == '\\' || *p == '/' || *p == ':') lpBase = p + 1;
    }
    if (*lpBase && !strchr(lpBase, '.') && lstrlen(lpszName) + 4 < NAME_SIZE)
        lstrcat(lpszName, ".TXT");
}

static BOOL bSaving;        /* the dialog is File Save As, not File Open */
static LPSTR lpszAsked;     /* the name the dialog starts with and gives back */

/* Whether the name the user gave may be used: an existing file to open, or a file to save that
 * is not there or may be replaced. */
static BOOL NameAccepted(LPSTR lpszName) {
    OFSTRUCT of;

    if (OpenFile(lpszName, &of, OF_EXIST) != -1) {
        if (!bSaving) return TRUE;
        return NotepadMessage("Replace existing %s?", lpszName, MB_YESNO | MB_ICONEXCLAMATION) ==
               IDYES;
    }
    if (bSaving) return TRUE;
    NotepadMessage("Cannot find the %s file.\n\nPlease verify that the correct path and file name "
                   "are given.",
                   lpszName, MB_OK | MB_ICONEXCLAMATION);
    return FALSE;
}

#define LIST_KINDS (DDL_DIRECTORY | DDL_DRIVES)

static char szPattern[NAME_SIZE] = "*.TXT"; /* what File Open's list shows */

/* The directory or pattern a name gives is listed (File Open) or made current (File Save As);
 * FALSE when the name is a file's. */
static BOOL ListDirectory(HWND hDlg, LPSTR lpszName) {
    char szSpec[NAME_SIZE];

    lstrcpy(szSpec, lpszName);
    if (!DlgDirList(hDlg, szSpec, bSaving ? 0 : IDC_FILES, IDC_PATH, LIST_KINDS)) return FALSE;
    if (!bSaving) {
        lstrcpy(szPattern, szSpec);
        SetDlgItemText(hDlg, IDC_FILENAME, szPattern);
    } else {
        SetDlgItemText(hDlg, IDC_FILENAME, "");
    }
    /* The name is asked for again, ready to be typed over. */
    SetFocus(GetDlgItem(hDlg, IDC_FILENAME));
    SendDlgItemMessage(hDlg, IDC_FILENAME, EM_SETSEL, 0, MAKELONG(0, 32767));
    return TRUE;
}

/* A choice in File Open's list: a file becomes the name; a directory or a drive, with the
 * pattern after it, is listed. */
static void ListChoice(HWND hDlg, BOOL bOpen) {
    char szName[NAME_SIZE];

    if (DlgDirSelect(hDlg, szName, IDC_FILES)) {
        if (lstrlen(szName) + lstrlen(szPattern) < NAME_SIZE) lstrcat(szName, szPattern);
        if (bOpen) ListDirectory(hDlg, szName);
        else SetDlgItemText(hDlg, IDC_FILENAME, szName);
        return;
    }
    SetDlgItemText(hDlg, IDC_FILENAME, szName);
    if (bOpen) SendMessage(hDlg, WM_COMMAND, IDOK, 0L);
}

BOOL FAR PASCAL FILEDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    char szName[NAME_SIZE];

    switch (wMsg) {
        case WM_INITDIALOG:
            if (bSaving) {
                DlgDirList(hDlg, NULL, 0, IDC_PATH, 0);
                SetDlgItemText(hDlg, IDC_FILENAME, lpszAsked);
            } else {
                lstrcpy(szName, szPattern);
                if (!ListDirectory(hDlg, szName)) SetDlgItemText(hDlg, IDC_FILENAME, szPattern);
            }
            SendDlgItemMessage(hDlg, IDC_FILENAME, EM_SETSEL, 0, MAKELONG(0, 32767));
            return TRUE;
        case WM_COMMAND:
            switch (wParam) {
                case IDC_FILES:
                    if (HIWORD(lParam) == LBN_SELCHANGE) ListChoice(hDlg, FALSE);
                    if (HIWORD(lParam) == LBN_DBLCLK) ListChoice(hDlg, TRUE);
                    return TRUE;
                case IDOK:
                    GetDlgItemText(hDlg, IDC_FILENAME, szName, sizeof szName);
                    if (!szName[0]) return TRUE;
                    if (ListDirectory(hDlg, szName)) return TRUE;
                    AddExtension(szName);
                    if (!NameAccepted(szName)) {
                        SetFocus(GetDlgItem(hDlg, IDC_FILENAME));
                        return TRUE;
                    }
                    lstrcpy(lpszAsked, szName);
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

/* Asks for a file's name in File Open or File Save As, starting from lpszName, which gets the
 * answer. FALSE for Cancel. */
BOOL AskFileName(BOOL bSave, LPSTR lpszName) {
    FARPROC lpProc;
    int nResult;

    bSaving = bSave;
    lpszAsked = lpszName;
    lpProc = MakeProcInstance((FARPROC)FILEDLGPROC, hInst);
    nResult = DialogBox(hInst, bSave ? "FileSaveAs" : "FileOpen", hwndNotepad, lpProc);
    FreeProcInstance(lpProc);
    return nResult == TRUE;
}
