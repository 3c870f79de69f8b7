/* notepad.cpp: a stand-in for Notepad. Its window holds a multi-line edit field filling the
 * client area, and its menus edit, save and search the text: File (New, Open..., Save,
 * Save As..., Exit), Edit (Undo, Cut, Copy, Paste, Delete, Select All, Time/Date, Word Wrap),
 * Search (Find..., Find Next) and Help (About Notepad...). Before changed text is lost it asks
 * whether to save it. Given a file that does not exist, it asks whether to make it: Yes is an
 * empty document of that name, No an untitled one, Cancel ends Notepad. */
#include "notepad.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

HANDLE hInst;
HWND hwndNotepad;
HWND hwndEdit;
char szFile[NAME_SIZE];
char szText[TEXT_LIMIT + 2];

static char szClassName[] = "Notepad";
static BOOL bWordWrap = FALSE;

/* The document's name as the title shows it: the file's base name in capitals, or
 * "(Untitled)" (with brackets, "[Untitled]", as the question about changes names it). */
void FileTitle(LPSTR lpszOut, BOOL bBrackets) {
    LPSTR lpName = szFile;
    LPSTR p;
    int n = 0;

    if (!szFile[0]) {
        lstrcpy(lpszOut, bBrackets ? "[Untitled]" : "(Untitled)");
        return;
    }
    for (p = szFile; *p; p++) {
        if (*p == '\\' || *p == '/' || *p == ':') lpName = p + 1;
    }
    for (p = lpName; *p && n < NAME_SIZE - 1; p++) {
        lpszOut[n++] = (*p >= 'a' && *p <= 'z') ? (char)(*p - 'a' + 'A') : *p;
    }
    lpszOut[n] = '\0';
}

void SetTitle(void) {
    char szTitle[NAME_SIZE + 16];

    lstrcpy(szTitle, "Notepad - ");
    FileTitle(szTitle + lstrlen(szTitle), FALSE);
    SetWindowText(hwndNotepad, szTitle);
}

/* A message box of Notepad's, its text made from a format and a name. */
int NotepadMessage(LPCSTR lpszFormat, LPCSTR lpszName, WORD wStyle) {
    char szMessage[MESSAGE_SIZE];

    sprintf(szMessage, lpszFormat, lpszName);
    return MessageBox(hwndNotepad, szMessage, "Notepad", wStyle);
}

/* Saves the document under its name, or under one asked for when it has none (or bAsk).
 * FALSE when it was not saved. */
static BOOL SaveDocument(BOOL bAsk) {
    char szName[NAME_SIZE];

    lstrcpy(szName, szFile);
    if (bAsk || !szName[0]) {
        if (!AskFileName(TRUE, szName)) return FALSE;
    }
    if (!SaveFile(szName)) return FALSE;
    lstrcpy(szFile, szName);
    SendMessage(hwndEdit, EM_SETMODIFY, FALSE, 0L);
    SetTitle();
    return TRUE;
}

/* Changed text is about to be lost: Yes saves it first, No lets it go. FALSE when the user
 * cancels (or the save did not happen), and what was about to happen must not. */
static BOOL QuerySave(void) {
    char szName[NAME_SIZE];

    if (!SendMessage(hwndEdit, EM_GETMODIFY, 0, 0L)) return TRUE;
    FileTitle(szName, TRUE);
    switch (NotepadMessage("The text in the %s file has changed.\n\nDo you want to save the changes?",
                           szName, MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
        case IDYES:
            return SaveDocument(FALSE);
        case IDNO:
            return TRUE;
    }
    return FALSE;
}

/* The edit field, made anew: word wrap is a style it is made with. It keeps the text, the
 * selection and whether the text changed. */
static void MakeEdit(LPSTR lpszText) {
    RECT rc;
    DWORD dwStyle = WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL;

    if (!bWordWrap) dwStyle |= ES_AUTOHSCROLL;
    GetClientRect(hwndNotepad, &rc);
    hwndEdit = CreateWindow("EDIT", lpszText, dwStyle, 0, 0, rc.right, rc.bottom, hwndNotepad,
                            (HMENU)IDC_EDIT, hInst, NULL);
    SendMessage(hwndEdit, EM_LIMITTEXT, TEXT_LIMIT, 0L);
}

static void ToggleWordWrap(void) {
    LONG lSel = SendMessage(hwndEdit, EM_GETSEL, 0, 0L);
    LONG lModified = SendMessage(hwndEdit, EM_GETMODIFY, 0, 0L);
    HWND hwndOld = hwndEdit;

    GetWindowText(hwndEdit, szText, sizeof szText);
    bWordWrap = !bWordWrap;
    MakeEdit(szText);
    DestroyWindow(hwndOld);
    SendMessage(hwndEdit, EM_SETSEL, 0, lSel);
    SendMessage(hwndEdit, EM_SETMODIFY, (WPARAM)lModified, 0L);
    SetFocus(hwndEdit);
}

/* The document becomes the text of a file, or an empty untitled one for lpszName NULL. */
static void ShowDocument(LPSTR lpszName) {
    if (lpszName) {
        lstrcpy(szFile, lpszName);
    } else {
        szFile[0] = '\0';
        szText[0] = '\0';
    }
    SetWindowText(hwndEdit, szText);
    SendMessage(hwndEdit, EM_SETMODIFY, FALSE, 0L);
    SetTitle();
    SetFocus(hwndEdit);
}

/* Tells why a file could not be opened; TRUE when it was. */
static BOOL Opened(int nResult, LPSTR lpszName) {
    switch (nResult) {
        case READ_OK:
            return TRUE;
        case READ_MISSING:
            NotepadMessage("Cannot find the %s file.\n\nPlease verify that the correct path and "
                           "file name are given.",
                           lpszName, MB_OK | MB_ICONEXCLAMATION);
            break;
        case READ_TOO_LARGE:
            NotepadMessage("The file is too large for Notepad.\n\nUse another editor to edit the "
                           "file.",
                           lpszName, MB_OK | MB_ICONEXCLAMATION);
            break;
        default:
            NotepadMessage("Cannot open the %s file.", lpszName, MB_OK | MB_ICONEXCLAMATION);
            break;
    }
    return FALSE;
}

static void OpenDocument(void) {
    char szName[NAME_SIZE];

    if (!QuerySave()) return;
    szName[0] = '\0';
    if (!AskFileName(FALSE, szName)) return;
    if (Opened(LoadFile(szName), szName)) ShowDocument(szName);
}

/* The time and the date, as "1:05 PM 1/4/27", in place of the selection. */
static void InsertTimeDate(void) {
    char szNow[32];
    time_t now = time(NULL);
    struct tm *t = localtime(&now);
    int nHour = t->tm_hour % 12;

    sprintf(szNow, "%d:%02d %s %d/%d/%02d", nHour ? nHour : 12, t->tm_min,
            t->tm_hour < 12 ? "AM" : "PM", t->tm_mon + 1, t->tm_mday, t->tm_year % 100);
    SendMessage(hwndEdit, EM_REPLACESEL, 0, (LPSTR)szNow);
}

static void AboutNotepad(void) {
    FARPROC lpProc = MakeProcInstance((FARPROC)ABOUTDLGPROC, hInst);

    DialogBox(hInst, "AboutBox", hwndNotepad, lpProc);
    FreeProcInstance(lpProc);
}

BOOL FAR PASCAL ABOUTDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    (void)lParam;
    switch (wMsg) {
        case WM_INITDIALOG:
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK || wParam == IDCANCEL) {
                EndDialog(hDlg, TRUE);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

/* The states of the menu items that depend on the text, as last set (0xFFFF: not yet). */
#define STATE_ITEMS 6
static WORD awShownId[STATE_ITEMS] = {IDM_UNDO, IDM_CUT, IDM_COPY, IDM_CLEAR, IDM_FINDNEXT,
                                      IDM_WORDWRAP};
static WORD awShown[STATE_ITEMS] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};

/* The menu items as they can be chosen now: Undo while there is something to undo, Cut, Copy
 * and Delete while text is selected, Find Next once something was looked for, Word Wrap
 * checked while on. They are kept so as the selection and the text change, not only as a menu
 * opens, so that a menu chosen from outside finds them as a user would. Paste stays enabled:
 * with no text on the clipboard it pastes nothing. */
static void UpdateMenus(void) {
    HMENU hMenu = GetMenu(hwndNotepad);
    LONG lSel;
    WORD awState[STATE_ITEMS];
    WORD wSel;
    int i;

    if (!hMenu || !hwndEdit) return;
    lSel = SendMessage(hwndEdit, EM_GETSEL, 0, 0L);
    wSel = LOWORD(lSel) != HIWORD(lSel) ? MF_ENABLED : MF_GRAYED;
    awState[0] = SendMessage(hwndEdit, EM_CANUNDO, 0, 0L) ? MF_ENABLED : MF_GRAYED;
    awState[1] = wSel;
    awState[2] = wSel;
    awState[3] = wSel;
    awState[4] = CanFindNext() ? MF_ENABLED : MF_GRAYED;
    awState[5] = bWordWrap ? MF_CHECKED : MF_UNCHECKED;
    for (i = 0; i < STATE_ITEMS; i++) {
        if (awShown[i] == awState[i]) continue;
        awShown[i] = awState[i];
        if (awShownId[i] == IDM_WORDWRAP)
            CheckMenuItem(hMenu, awShownId[i], awState[i]);
        else
            EnableMenuItem(hMenu, awShownId[i], awState[i]);
    }
}

static void Command(HWND hWnd, WORD wId) {
    switch (wId) {
        case IDM_NEW:
            if (QuerySave()) ShowDocument(NULL);
            break;
        case IDM_OPEN:
            OpenDocument();
            break;
        case IDM_SAVE:
            SaveDocument(FALSE);
            break;
        case IDM_SAVEAS:
            SaveDocument(TRUE);
            break;
        case IDM_EXIT:
            SendMessage(hWnd, WM_CLOSE, 0, 0L);
            break;
        case IDM_UNDO:
            SendMessage(hwndEdit, WM_UNDO, 0, 0L);
            break;
        case IDM_CUT:
            SendMessage(hwndEdit, WM_CUT, 0, 0L);
            break;
        case IDM_COPY:
            SendMessage(hwndEdit, WM_COPY, 0, 0L);
            break;
        case IDM_PASTE:
            SendMessage(hwndEdit, WM_PASTE, 0, 0L);
            break;
        case IDM_CLEAR:
            SendMessage(hwndEdit, WM_CLEAR, 0, 0L);
            break;
        case IDM_SELECTALL:
            SendMessage(hwndEdit, EM_SETSEL, 0, MAKELONG(0, 32767));
            break;
        case IDM_TIMEDATE:
            InsertTimeDate();
            break;
        case IDM_WORDWRAP:
            ToggleWordWrap();
            break;
        case IDM_FIND:
            FindDialog();
            break;
        case IDM_FINDNEXT:
            FindNext();
            break;
        case IDM_ABOUT:
            AboutNotepad();
            break;
    }
    UpdateMenus();
}

LONG FAR PASCAL NOTEPADWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_COMMAND:
            if (wParam != IDC_EDIT) Command(hWnd, (WORD)wParam);
            return 0;
        case WM_INITMENUPOPUP:
            UpdateMenus();
            return 0;
        case WM_SETFOCUS:
            if (hwndEdit) SetFocus(hwndEdit);
            return 0;
        case WM_SIZE:
            /* The edit field fills the client area, whatever size it takes. */
            if (hwndEdit) MoveWindow(hwndEdit, 0, 0, LOWORD(lParam), HIWORD(lParam), TRUE);
            return 0;
        case WM_CLOSE:
            if (QuerySave()) DestroyWindow(hWnd);
            return 0;
        case WM_QUERYENDSESSION:
            /* Windows is about to end: changed text is asked about as on Exit. */
            return QuerySave();
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

/* The command line's first word, the file to open. */
static void FileOfCommandLine(LPSTR lpszCmdLine) {
    int n = 0;

    szFile[0] = '\0';
    while (lpszCmdLine && (*lpszCmdLine == ' ' || *lpszCmdLine == '\t')) lpszCmdLine++;
    if (!lpszCmdLine) return;
    while (lpszCmdLine[n] && lpszCmdLine[n] != ' ' && lpszCmdLine[n] != '\t' && n < NAME_SIZE - 1) {
        szFile[n] = lpszCmdLine[n];
        n++;
    }
    szFile[n] = '\0';
}

/* The file named is not there: Notepad says so and asks whether to make it. Yes keeps the
 * name for an empty document, No makes the document untitled; returns FALSE for Cancel. */
static BOOL AskToCreate(void) {
    char szName[NAME_SIZE];

    FileTitle(szName, FALSE);
    switch (NotepadMessage("Cannot find the %s file.\n\nDo you want to create a new file?", szName,
                           MB_YESNOCANCEL | MB_ICONEXCLAMATION)) {
        case IDYES:
            return TRUE;
        case IDNO:
            szFile[0] = '\0';
            SetTitle();
            return TRUE;
    }
    return FALSE;
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    MSG msg;
    HANDLE hAccel;
    int nRead = READ_OK;
    char szTitle[NAME_SIZE + 16];

    hInst = hInstance;
    if (!hPrevInstance) {
        wc.style = 0;
        wc.lpfnWndProc = NOTEPADWNDPROC;
        wc.cbClsExtra = 0;
        wc.cbWndExtra = 0;
        wc.hInstance = hInstance;
        wc.hIcon = LoadIcon(hInstance, "NOTEPAD");
        wc.hCursor = LoadCursor(0, IDC_ARROW);
        wc.hbrBackground = GetStockObject(WHITE_BRUSH);
        wc.lpszMenuName = "NotepadMenu";
        wc.lpszClassName = szClassName;
        if (!RegisterClass(&wc)) return 0;
    }
    hAccel = LoadAccelerators(hInstance, "NotepadKeys");

    FileOfCommandLine(lpszCmdLine);
    szText[0] = '\0';
    if (szFile[0]) nRead = LoadFile(szFile);
    lstrcpy(szTitle, "Notepad - ");
    FileTitle(szTitle + lstrlen(szTitle), FALSE);
    hwndNotepad = CreateWindow(szClassName, szTitle, WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                               CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, NULL);
    if (!hwndNotepad) return 0;
    if (nRead != READ_OK && nRead != READ_MISSING) szText[0] = '\0';
    MakeEdit(szText);

    ShowWindow(hwndNotepad, nCmdShow);
    UpdateWindow(hwndNotepad);
    SetFocus(hwndEdit);
    if (nRead == READ_MISSING && !AskToCreate()) {
        DestroyWindow(hwndNotepad);
        return 0;
    }
    if (nRead != READ_OK && nRead != READ_MISSING) {
        /* The file is refused: Notepad goes on untitled. */
        Opened(nRead, szFile);
        szFile[0] = '\0';
        SetTitle();
    }

    UpdateMenus();
    while (GetMessage(&msg, 0, 0, 0)) {
        if (!hAccel || !TranslateAccelerator(hwndNotepad, hAccel, &msg)) {
            TranslateMessage(&msg);
            DispatchMessage(&msg);
            /* A key or a click may have moved the selection or changed the text. */
            if (msg.message == WM_KEYDOWN || msg.message == WM_CHAR ||
                msg.message == WM_LBUTTONUP || msg.message == WM_LBUTTONDBLCLK)
                UpdateMenus();
        }
    }
    return msg.wParam;
}
