/* menutest.cpp: the menu test program.
 *
 * The main window "Menu Test" takes its menu bar from its class (MainMenu); a second window
 * "Second" gets menu 7 through CreateWindow, and "Bare" has none; the main window holds an
 * edit field. As it starts, the program
 * asks the menu calls about them and writes the answers to keys of section [probe] of
 * MENUTEST.INI. Its message loop translates the accelerators of table Keys.
 *
 * The main window's system menu drives it (menutest.h): the keys that open the bar, posted to
 * itself, and TrackPopupMenu. Every menu message the main window gets is written, as a word,
 * to key "events" of section [trace], as it happens. */
#include "menutest.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

// Runs three windows whose menus are first probed and then worked through a system menu, leaving
// the results in MENUTEST.INI. WinMain builds the windows and the popup, lets ProbeMenus write the
// [probe] answers, and only then enters the message loop. There each menu message reaches the main
// window's procedure, which turns it into a word that Trace appends to [trace]. The static handles
// are shared by the procedure and the probes, so they must be set before the menus are worked.
LONG FAR PASCAL MENUTESTWNDPROC(HWND, UINT, WPARAM, LPARAM);

static const char szIni[] = "MENUTEST.INI";
static HANDLE hInst;
static HWND hwndMain;
static HMENU hTrack;
static HWND hwndEdit;
static char szTrace[4096];

// Keeps the whole trace in szTrace and rewrites the key each time, because writing a profile key
// replaces its value. A word that would not fit is dropped whole: with 4085 characters held,
// "init:bar" still fits (4085 + 8 + 2 = 4095), with 4086 it does not.
static void Trace(const char *word) {
    if (strlen(szTrace) + strlen(word) + 2 >= sizeof szTrace) return;
    if (szTrace[0]) strcat(szTrace, " ");
    strcat(szTrace, word);
    WritePrivateProfileString("trace", "events", szTrace, szIni);
}

// Sixteen bytes hold any 32-bit value, as "-2147483648" takes 12 with its terminator.
static void Probe(const char *key, long value) {
    char text[16];
    sprintf(text, "%ld", value);
    WritePrivateProfileString("probe", key, text, szIni);
}

static void ProbeClient(const char *key, HWND hwnd) {
    RECT rc;
    char text[32];
    GetClientRect(hwnd, &rc);
    sprintf(text, "%d,%d,%d,%d", rc.left, rc.top, rc.right, rc.bottom);
    WritePrivateProfileString("probe", key, text, szIni);
}

/* A menu by the name the trace gives it. */
static const char *MenuName(HMENU h) {
    // The handles are looked up afresh on each call, since SetMenu can take the bar away. The null
    // test comes before the comparison with the bar, so that a null handle is "none" even when
    // there is no bar.
    HMENU bar = GetMenu(hwndMain);
    if (h == 0) return "none";
    if (h == bar) return "bar";
    if (h == GetSubMenu(bar, 0)) return "file";
    // Position 5 of File is the popup More: the separator counts as an item, so Open, Save,
    // separator, Exit and Word Wrap are 0 to 4.
    if (h == GetSubMenu(GetSubMenu(bar, 0), 5)) return "more";
    if (h == GetSubMenu(bar, 1)) return "gray";
    if (h == hTrack) return "track";
    return "other";
}

static void TraceMenuSelect(WPARAM wParam, LPARAM lParam) {
    char word[48];
    WORD flags = LOWORD(lParam);
    // A closing menu is told by flags of 0xFFFF with a null menu handle. This has to be tested
    // first, because 0xFFFF also has the MF_POPUP and MF_GRAYED bits set.
    if (flags == 0xFFFF && HIWORD(lParam) == 0) {
        Trace("select:end");
        return;
    }
    // For an item that opens a popup wParam is the popup's handle, otherwise it is the item's id.
    if (flags & MF_POPUP)
        sprintf(word, "select:%s", MenuName((HMENU)wParam));
    else
        sprintf(word, "select:%u", wParam);
    if (flags & MF_GRAYED) strcat(word, ":grayed");
    Trace(word);
}

LONG FAR PASCAL MENUTESTWNDPROC(HWND hwnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    char word[48];
    switch (msg) {
        case WM_INITMENU:
            sprintf(word, "init:%s", MenuName((HMENU)wParam));
            Trace(word);
            return 0;
        case WM_INITMENUPOPUP:
            // The low word of lParam is the popup's position in its parent, so More gives
            // "popup:more:5".
            sprintf(word, "popup:%s:%u", MenuName((HMENU)wParam), LOWORD(lParam));
            Trace(word);
            return 0;
        case WM_MENUSELECT:
            TraceMenuSelect(wParam, lParam);
            return 0;
        // The answer carries the action in its high word and, for MNC_EXECUTE, an item position in
        // its low word. With File open, 'z' thus selects position 0 and sends command 101.
        case WM_MENUCHAR:
            sprintf(word, "char:%c", (char)wParam);
            Trace(word);
            /* 'z' chooses the menu's first item; 'c' closes the menu; others are ignored. */
            if (wParam == 'z') return MAKELONG(0, MNC_EXECUTE);
            if (wParam == 'c') return MAKELONG(0, MNC_CLOSE);
            return 0;
        case WM_COMMAND:
            // The high word of lParam is 1 when the command came from an accelerator and 0 when it
            // came from a menu.
            sprintf(word, "command:%u%s", wParam, HIWORD(lParam) == 1 ? ":accel" : "");
            Trace(word);
            return 0;
        case WM_SYSCOMMAND:
            switch (wParam) {
                case IDS_F10:
                    // The keys are posted, not sent, so they arrive through a message loop after
                    // this command has returned. In the key up's lParam, bits 30 and 31 say that
                    // the key was down and is being released.
                    PostMessage(hwnd, WM_KEYDOWN, VK_F10, 1);
                    PostMessage(hwnd, WM_KEYUP, VK_F10, 0xC0000001L);
                    return 0;
                case IDS_ALT:
                    PostMessage(hwnd, WM_KEYDOWN, VK_MENU, 1);
                    PostMessage(hwnd, WM_KEYUP, VK_MENU, 0xC0000001L);
                    return 0;
                case IDS_ALTF:
                    // Bit 29 of lParam says that Alt is held down, as it is for a real Alt+F.
                    PostMessage(hwnd, WM_SYSCHAR, 'f', 0x20000001L);
                    return 0;
                case IDS_ALTQ:
                    PostMessage(hwnd, WM_SYSCHAR, 'q', 0x20000001L);
                    return 0;
                case IDS_EDITF10:
                    PostMessage(hwndEdit, WM_KEYDOWN, VK_F10, 1);
                    PostMessage(hwndEdit, WM_KEYUP, VK_F10, 0xC0000001L);
                    return 0;
                case IDS_TRACK:
                    // TrackPopupMenu runs its own loop and returns when the popup has closed, so
                    // the "track" key is written only then. Meanwhile this procedure is entered
                    // again for the popup's messages.
                    Probe("track", TrackPopupMenu(hTrack, TPM_LEFTALIGN, 50, 50, 0, hwnd, NULL));
                    return 0;
                case IDS_NOBAR:
                    // Without the bar the client area gains its 18 rows, from 154 to 172.
                    Probe("nobar", SetMenu(hwnd, 0));
                    Probe("menuafter", GetMenu(hwnd));
                    ProbeClient("clientafter", hwnd);
                    return 0;
            }
            // Other system commands, such as Close, go on to DefWindowProc, which carries them
            // out.
            break;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hwnd, msg, wParam, lParam);
}

/* What the menu calls answer about the windows' menus, before anything works them. */
static void ProbeMenus(HWND hwndSecond, HWND hwndBare) {
    HMENU bar = GetMenu(hwndMain);
    HMENU file = GetSubMenu(bar, 0);
    char text[64];
    Probe("barcount", GetMenuItemCount(bar));
    Probe("filecount", GetMenuItemCount(file));
    GetMenuString(bar, IDM_OPEN, text, sizeof text, MF_BYCOMMAND);
    WritePrivateProfileString("probe", "open", text, szIni);
    // The limit of 4 includes the terminator, so "&Gray" becomes "&Gr".
    GetMenuString(bar, 1, text, 4, MF_BYPOSITION); /* cut to fit */
    WritePrivateProfileString("probe", "graycut", text, szIni);
    Probe("stateexit", GetMenuState(bar, IDM_EXIT, MF_BYCOMMAND));
    Probe("statefile", GetMenuState(bar, 0, MF_BYPOSITION));
    // A missing item is answered with all bits set; the cast to short makes it -1, where the
    // uncast "idpopup" below is written as 65535.
    Probe("statemissing", (short)GetMenuState(bar, 999, MF_BYCOMMAND));
    Probe("id0", GetMenuItemID(file, 0));
    Probe("idpopup", GetMenuItemID(bar, 0));
    // CheckMenuItem returns the state from before the call, and the item stays checked afterwards.
    Probe("checkwrap", CheckMenuItem(bar, IDM_WRAP, MF_BYCOMMAND | MF_CHECKED));
    Probe("secondcount", GetMenuItemCount(GetMenu(hwndSecond)));
    Probe("secondid", GetMenuItemID(GetMenu(hwndSecond), 0));
    Probe("baremenu", GetMenu(hwndBare));
    Probe("missing", LoadMenu(hInst, "NoSuchMenu"));
    Probe("cymenu", GetSystemMetrics(SM_CYMENU));
    ProbeClient("client", hwndMain);
    ProbeClient("clientsecond", hwndSecond);
    ProbeClient("clientbare", hwndBare);
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    MSG msg;
    HMENU hSys;
    HANDLE hAccel;
    HWND hwndSecond, hwndBare;

    (void)hPrevInstance;
    (void)lpszCmdLine;
    hInst = hInstance;
    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = MENUTESTWNDPROC;
    wc.hInstance = hInstance;
    wc.lpszMenuName = "MainMenu";
    wc.lpszClassName = "MenuTest";
    if (!RegisterClass(&wc)) return 1;
    // The second class reuses the structure but has no menu and no tracing, so only the main
    // window writes words and ends the program when destroyed.
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszMenuName = NULL;
    wc.lpszClassName = "MenuTestPlain";
    if (!RegisterClass(&wc)) return 1;

    // A null menu argument makes the window take its class's menu.
    hwndMain = CreateWindow("MenuTest", "Menu Test", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0,
                            hInstance, NULL);
    hwndSecond = CreateWindow("MenuTestPlain", "Second", WS_OVERLAPPEDWINDOW, 20, 20, 300, 200,
                              0, LoadMenu(hInstance, MAKEINTRESOURCE(7)), hInstance, NULL);
    hwndBare = CreateWindow("MenuTestPlain", "Bare", WS_OVERLAPPEDWINDOW, 40, 40, 300, 200, 0, 0,
                            hInstance, NULL);
    if (!hwndMain || !hwndSecond || !hwndBare) return 1;
    // For a child window the menu argument is its control id.
    hwndEdit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_BORDER, 0, 0, 100, 20,
                            hwndMain, (HMENU)IDC_EDIT, hInstance, NULL);

    hTrack = CreatePopupMenu();
    AppendMenu(hTrack, MF_STRING, IDM_FIRST, "&First");
    AppendMenu(hTrack, MF_SEPARATOR, 0, NULL);
    AppendMenu(hTrack, MF_STRING, IDM_SECOND, "&Second");

    // FALSE asks for the window's own copy of the system menu, which may be changed.
    hSys = GetSystemMenu(hwndMain, FALSE);
    AppendMenu(hSys, MF_SEPARATOR, 0, NULL);
    AppendMenu(hSys, MF_STRING, IDS_F10, "F1&0");
    AppendMenu(hSys, MF_STRING, IDS_ALT, "&Alt");
    AppendMenu(hSys, MF_STRING, IDS_ALTF, "Alt+&F");
    AppendMenu(hSys, MF_STRING, IDS_ALTQ, "Alt+&Q");
    AppendMenu(hSys, MF_STRING, IDS_TRACK, "&Track");
    AppendMenu(hSys, MF_STRING, IDS_NOBAR, "&No bar");
    AppendMenu(hSys, MF_STRING, IDS_EDITF10, "F10 in the &edit field");

    ProbeMenus(hwndSecond, hwndBare);
    hAccel = LoadAccelerators(hInstance, "Keys");
    Probe("accel", hAccel != 0);

    ShowWindow(hwndBare, nCmdShow);
    ShowWindow(hwndSecond, nCmdShow);
    ShowWindow(hwndMain, nCmdShow);
    UpdateWindow(hwndMain);
    while (GetMessage(&msg, 0, 0, 0)) {
        // A message used up as an accelerator must not be dispatched too, or its key would also be
        // handled as plain input.
        if (TranslateAccelerator(hwndMain, hAccel, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // This popup belongs to no window, so it is not destroyed along with one.
    DestroyMenu(hTrack);
    return (int)msg.wParam;
}
