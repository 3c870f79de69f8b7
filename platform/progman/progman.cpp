/* progman.cpp: Program Manager of the platform. It keeps program groups (PROGMAN.INI and one
 * group file each, in the Windows directory), shows a window per group with an item per program,
 * starts an item's command, and serves the DDE interface of application and topic "PROGMAN"
 * (dde.cpp, execute.cpp).
 *
 * The main window "Program Manager" has the menu bar File, Options, Window and Help (progman.rc)
 * and holds one static control, the status line, which shows why the last refused DDE command
 * failed. Its keys (Enter, Delete, F7, F8, Alt+Enter, Shift+F4, Shift+F5) are the menu's
 * accelerators, whichever of Program Manager's windows has the focus. */
#include "progman.h"

#define IDC_STATUS 10
#define MENU_WINDOW 2       /* the Window menu's place on the bar */
#define WINDOW_MENU_ITEMS 3 /* Cascade, Tile, Arrange Icons: what comes before the groups */

HANDLE hInst;
HWND hMainWnd;

static char szClassName[] = "Progman";
static HWND hStatus;

void SetStatus(const std::string &text) {
    if (hStatus) SetWindowText(hStatus, text.c_str());
}

/* The Window menu ends with one entry per group, numbered, the active one checked. */
void UpdateWindowMenu(void) {
    HMENU bar = hMainWnd ? GetMenu(hMainWnd) : 0;
    HMENU menu = bar ? GetSubMenu(bar, MENU_WINDOW) : 0;
    if (!menu) return;
    while (GetMenuItemCount(menu) > WINDOW_MENU_ITEMS)
        DeleteMenu(menu, WINDOW_MENU_ITEMS, MF_BYPOSITION);
    int n = 0;
    for (auto &g : Groups()) {
        if (n == 0) AppendMenu(menu, MF_SEPARATOR, 0, NULL);
        std::string label = (n < 9 ? "&" : "") + std::to_string(n + 1) + " " + g.name;
        AppendMenu(menu, MF_STRING | (&g == ActiveGroup() ? MF_CHECKED : 0), IDM_FIRSTGROUP + n,
                   label.c_str());
        n++;
    }
}

static void InitPopup(HMENU menu, int place) {
    Group *g = ActiveGroup();
    BOOL iconic = g && g->hWnd && IsIconic(g->hWnd);
    BOOL item = g && !iconic && g->selected >= 0 && g->selected < (int)g->items.size();
    switch (place) {
        case 0:
            for (WORD id : {IDM_OPEN, IDM_MOVE, IDM_COPY})
                EnableMenuItem(menu, id, MF_BYCOMMAND | (item ? MF_ENABLED : MF_GRAYED));
            for (WORD id : {IDM_DELETE, IDM_PROPERTIES})
                EnableMenuItem(menu, id, MF_BYCOMMAND | (g ? MF_ENABLED : MF_GRAYED));
            break;
        case 1:
            CheckMenuItem(menu, IDM_AUTOARRANGE, MF_BYCOMMAND | (bAutoArrange ? MF_CHECKED : 0));
            CheckMenuItem(menu, IDM_MINONRUN, MF_BYCOMMAND | (bMinOnRun ? MF_CHECKED : 0));
            break;
        case MENU_WINDOW:
            UpdateWindowMenu();
            break;
    }
}

static void OnCommand(WORD id) {
    Group *g = ActiveGroup();
    switch (id) {
        case IDM_NEW:
            NewDialog();
            break;
        case IDM_OPEN:
            if (g && !(g->hWnd && IsIconic(g->hWnd)))
                StartItem(g, g->selected);
            else if (g)
                ActivateGroup(g, SW_RESTORE);
            break;
        case IDM_MOVE:
        case IDM_COPY:
            MoveOrCopyDialog(id == IDM_MOVE);
            break;
        case IDM_DELETE:
            DeleteWithQuestion();
            break;
        case IDM_PROPERTIES:
            PropertiesDialog();
            break;
        case IDM_RUN:
            RunDialog();
            break;
        case IDM_EXIT:
            ExitWindowsQuestion();
            break;
        case IDM_AUTOARRANGE:
        case IDM_MINONRUN:
            (id == IDM_AUTOARRANGE ? bAutoArrange : bMinOnRun) ^= TRUE;
            CheckMenuItem(
                GetMenu(hMainWnd), id,
                MF_BYCOMMAND | ((id == IDM_AUTOARRANGE ? bAutoArrange : bMinOnRun) ? MF_CHECKED
                                                                                   : MF_UNCHECKED));
            SaveOptions();
            break;
        case IDM_CASCADE:
            CascadeGroups();
            break;
        case IDM_TILE:
            TileGroups();
            break;
        case IDM_ARRANGE:
            ArrangeItems(g);
            break;
        case IDM_ABOUT:
            AboutDialog();
            break;
        default:
            if (id >= IDM_FIRSTGROUP && id < IDM_FIRSTGROUP + MAX_GROUPS) {
                int n = 0;
                for (auto &x : Groups())
                    if (n++ == id - IDM_FIRSTGROUP) ActivateGroup(&x, SW_RESTORE);
                UpdateWindowMenu();
            }
            break;
    }
}

LONG FAR PASCAL PROGMANWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_DDE_INITIATE:
            DdeOnInitiate((HWND)wParam, LOWORD(lParam), HIWORD(lParam));
            return 0;
        case WM_SYSCOMMAND:
            /* The group windows go with Program Manager's: hidden while it is an icon. */
            if ((wParam & 0xFFF0) == SC_MINIMIZE) ShowGroupWindows(FALSE);
            if ((wParam & 0xFFF0) == SC_RESTORE || (wParam & 0xFFF0) == SC_MAXIMIZE) {
                LONG r = DefWindowProc(hWnd, wMsg, wParam, lParam);
                ShowGroupWindows(TRUE);
                return r;
            }
            break;
        case WM_INITMENUPOPUP:
            if (!HIWORD(lParam)) InitPopup((HMENU)wParam, LOWORD(lParam));
            return 0;
        case WM_COMMAND:
            if (!lParam || HIWORD(lParam) == 1) OnCommand(wParam);
            return 0;
        case WM_DESTROY:
            DdeTerminateAll();
            DestroyGroupWindows();
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    MSG msg;
    HANDLE hAccel;

    /* One Program Manager at a time: a second one would answer every initiation again. */
    if (hPrevInstance) return 0;
    hInst = hInstance;

    wc.style = 0;
    wc.lpfnWndProc = PROGMANWNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInstance;
    wc.hIcon = LoadIcon(hInstance, "PROGMAN");
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszMenuName = "PROGMAN";
    wc.lpszClassName = szClassName;
    if (!RegisterClass(&wc)) return 0;
    if (!RegisterGroupClass() || !RegisterDdeClass()) return 0;

    hMainWnd = CreateWindow(szClassName, "Program Manager", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT,
                            CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, hInstance, NULL);
    if (!hMainWnd) return 0;
    hStatus = CreateWindow("STATIC", "", WS_CHILD | WS_VISIBLE | SS_LEFT, 4, 4, 600, 20, hMainWnd,
                           (HMENU)IDC_STATUS, hInstance, NULL);
    hAccel = LoadAccelerators(hInstance, "PROGMAN");

    ShowWindow(hMainWnd, nCmdShow);
    UpdateWindow(hMainWnd);
    LoadGroups();

    while (GetMessage(&msg, 0, 0, 0)) {
        if (hAccel && TranslateAccelerator(hMainWnd, hAccel, &msg)) continue;
        if (GroupKeyMessage(&msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    return msg.wParam;
}
