/* groups.cpp: Program Manager's groups, their windows and their items.
 *
 * PROGMAN.INI lists the groups: [Groups] Group1=RELAYHUB.GRP, Group2=... (numbers may have gaps),
 * and keeps the options in [Settings] (AutoArrange, MinOnRun). Each group file, a profile file of
 * the Windows directory, holds
 *     [Group]  Name=RelayHub  Items=1
 *     [Item1]  Title=RelayHub  Command=D:\WIN\RELAYHUB.EXE
 * and, for an item that has them, Dir, IconPath, IconIndex, X, Y, HotKey and Minimize. A group
 * file is written whole, under a name of its own and then renamed over the old one, each time the
 * group changes, so the groups survive a restart and no half-written file is ever read.
 *
 * The Main group (Notepad, the Clipboard Viewer, the DOS prompt) comes with Program Manager: as
 * long as the user has not changed it, it is not written anywhere, and PROGMAN.INI holds only
 * what the user and the installers made. Its first change writes it to MAIN.GRP and PROGMAN.INI
 * like any other group; once deleted, [Settings] NoMainGroup=1 keeps it from coming back.
 *
 * Each group has a window titled with its name, owned by the main window, holding a user button
 * (BS_USERBUTTON, which its parent paints: the item's icon with its title under it) per item
 * whose text is the item's title. A click selects an item; a second click on it within the
 * double-click time, or Enter, starts its command with WinExec. */
#include <stdio.h>
#include <stdlib.h>

#include "commands.h"
#include "progman.h"
#include "texts.h"

#define VALUE_SIZE 512
#define DOUBLE_CLICK_MS 500
#define MAX_ITEM_NUMBER 999 /* the highest N of an [ItemN] section that is read */
#define CELL_W 76           /* an item's cell: its icon with its title under it */
#define CELL_H 64
#define CELL_TOP 4

BOOL bAutoArrange, bMinOnRun;

static char szGroupClass[] = "PMGroup";
static std::list<Group> groups;
static Group *activeGroup;

/* The last click on an item, to tell a double-click from two clicks. */
static Group *lastClickGroup;
static int lastClickItem = -1;
static DWORD lastClickTime;

std::list<Group> &Groups(void) {
    return groups;
}

BOOL RegisterGroupClass(void) {
    WNDCLASS wc;
    wc.style = 0;
    wc.lpfnWndProc = PMGROUPWNDPROC;
    wc.cbClsExtra = 0;
    wc.cbWndExtra = 0;
    wc.hInstance = hInst;
    wc.hIcon = LoadIcon(0, IDI_APPLICATION);
    wc.hCursor = LoadCursor(0, IDC_ARROW);
    wc.hbrBackground = GetStockObject(WHITE_BRUSH);
    wc.lpszMenuName = NULL;
    wc.lpszClassName = szGroupClass;
    return RegisterClass(&wc);
}

static std::string Profile(const char *section, const char *key, const std::string &file) {
    char value[VALUE_SIZE];
    GetPrivateProfileString(section, key, "", value, sizeof value, file.c_str());
    return value;
}

static BOOL WriteProfile(const std::string &section, const std::string &key,
                         const std::string &value, const std::string &file) {
    return WritePrivateProfileString(section.c_str(), key.c_str(), value.c_str(), file.c_str());
}

static std::string GroupKey(int n) {
    return "Group" + std::to_string(n);
}

Group *FindGroup(const std::string &name) {
    for (auto &g : groups)
        if (progman::sameName(g.name, name)) return &g;
    return NULL;
}

static Group *GroupOfWindow(HWND hWnd) {
    for (auto &g : groups)
        if (g.hWnd == hWnd) return &g;
    return NULL;
}

int FindItem(const Group &g, const std::string &title) {
    for (size_t i = 0; i < g.items.size(); i++)
        if (progman::sameName(g.items[i].title, title)) return (int)i;
    return -1;
}

Group *ActiveGroup(void) {
    for (auto &g : groups)
        if (&g == activeGroup) return &g;
    return NULL;
}

/* ---- Files ---- */

/* The profile functions keep a file without a directory in the Windows directory, which is the
 * session's directory; renaming and removing go to the same place. */
static std::string HostPath(const std::string &file) {
    const char *dir = getenv("WIN_SESSION");
    return std::string(dir ? dir : ".") + "/" + file;
}

static void RemoveFile(const std::string &file) {
    remove(HostPath(file).c_str());
}

/* The Windows directory's DOS path, with its backslash at the end. */
static std::string WindowsDirectory(void) {
    char dir[128];
    WORD n = GetWindowsDirectory(dir, sizeof dir);
    std::string d(dir, n < sizeof dir ? n : 0);
    if (!d.empty() && d.back() != '\\') d += '\\';
    return d;
}

std::string GroupFilePath(const Group &g) {
    return WindowsDirectory() + g.file;
}

/* A group file given as a DOS path names its file of the Windows directory, where the group
 * files are kept; a path elsewhere is refused. */
static BOOL FileOfPath(const std::string &path, std::string *file, std::string *why) {
    size_t cut = path.find_last_of("\\:");
    if (cut == std::string::npos) {
        *file = path;
        return TRUE;
    }
    std::string dir = path.substr(0, cut + 1), windows = WindowsDirectory();
    if (!progman::sameName(dir, windows)) {
        *why = "the group file '" + path + "' is not in the Windows directory " + windows;
        return FALSE;
    }
    *file = path.substr(cut + 1);
    return TRUE;
}

static BOOL FileInUse(const std::string &file) {
    for (auto &g : groups)
        if (progman::sameName(g.file, file)) return TRUE;
    return FALSE;
}

/* The group's name, letters and digits only, up to 8 of them, then ".GRP"; a digit at the end
 * tells apart two groups whose names begin alike. */
static std::string FileForGroup(const std::string &name) {
    std::string base;
    for (char ch : name) {
        if (base.size() == 8) break;
        if ((ch >= 'A' && ch <= 'Z') || (ch >= '0' && ch <= '9')) base += ch;
        if (ch >= 'a' && ch <= 'z') base += (char)(ch - 'a' + 'A');
    }
    if (base.empty()) base = "GROUP";
    std::string file = base + ".GRP";
    for (int d = 1; d <= 9 && FileInUse(file); d++)
        file = base.substr(0, 7) + std::to_string(d) + ".GRP";
    return file;
}

/* A group file is a plain file name of the Windows directory. */
static BOOL CheckFileName(const std::string &file, std::string *why) {
    if (file.empty() || file.size() > 127 ||
        file.find_first_of("/\\:*?\"<>|") != std::string::npos) {
        *why = "the group file '" + file + "' is not a plain file name";
        return FALSE;
    }
    return TRUE;
}

static BOOL WriteItem(const Item &it, int n, const std::string &file) {
    std::string s = "Item" + std::to_string(n);
    BOOL ok =
        WriteProfile(s, "Title", it.title, file) && WriteProfile(s, "Command", it.command, file);
    if (ok && !it.directory.empty()) ok = WriteProfile(s, "Dir", it.directory, file);
    if (ok && !it.iconPath.empty()) ok = WriteProfile(s, "IconPath", it.iconPath, file);
    if (ok && it.iconIndex) ok = WriteProfile(s, "IconIndex", std::to_string(it.iconIndex), file);
    if (ok && it.x >= 0 && it.y >= 0)
        ok = WriteProfile(s, "X", std::to_string(it.x), file) &&
             WriteProfile(s, "Y", std::to_string(it.y), file);
    if (ok && it.hotKey) ok = WriteProfile(s, "HotKey", std::to_string(it.hotKey), file);
    if (ok && it.minimize) ok = WriteProfile(s, "Minimize", "1", file);
    return ok;
}

/* Writes the group's file whole: into a file of its own, renamed over the old one. */
static BOOL SaveGroupFile(const Group &g, std::string *why) {
    std::string tmp = g.file + ".NEW";
    RemoveFile(tmp);
    BOOL ok = WriteProfile("Group", "Name", g.name, tmp) &&
              WriteProfile("Group", "Items", std::to_string(g.items.size()), tmp);
    for (size_t i = 0; ok && i < g.items.size(); i++) ok = WriteItem(g.items[i], (int)i + 1, tmp);
    if (ok) ok = rename(HostPath(tmp).c_str(), HostPath(g.file).c_str()) == 0;
    if (!ok) {
        RemoveFile(tmp);
        *why = "the group '" + g.name + "' cannot be written to " + g.file;
    }
    return ok;
}

static int FreeGroupKey(void) {
    int key = 1;
    while (key <= 99 && !Profile("Groups", GroupKey(key).c_str(), PROGMAN_INI).empty()) key++;
    return key;
}

/* The Main group as shipped becomes a group of the files before its first change. */
static BOOL WriteOut(Group *g, std::string *why) {
    if (g->key) return TRUE;
    int key = FreeGroupKey();
    if (key > 99) {
        *why = "PROGMAN.INI has no free GroupN key";
        return FALSE;
    }
    if (g->file.empty()) g->file = FileForGroup(g->name);
    if (!SaveGroupFile(*g, why)) return FALSE;
    if (!WriteProfile("Groups", GroupKey(key), g->file, PROGMAN_INI)) {
        *why = "the group '" + g->name + "' cannot be listed in " PROGMAN_INI;
        return FALSE;
    }
    g->key = key;
    return TRUE;
}

/* Saves a change of the group; the group in memory is only kept when the file took it. */
static BOOL SaveGroup(Group *g, std::string *why) {
    if (!g->key) return WriteOut(g, why);
    return SaveGroupFile(*g, why);
}

static void ReadItems(Group &g) {
    g.items.clear();
    /* Item numbers are looked at up to a bound, whatever count a damaged file claims. */
    int count = atoi(Profile("Group", "Items", g.file).c_str());
    for (int i = 1; i <= count && i <= MAX_ITEM_NUMBER && (int)g.items.size() < MAX_ITEMS; i++) {
        std::string s = "Item" + std::to_string(i);
        Item it;
        it.command = Profile(s.c_str(), "Command", g.file);
        it.title = Profile(s.c_str(), "Title", g.file);
        it.directory = Profile(s.c_str(), "Dir", g.file);
        it.iconPath = Profile(s.c_str(), "IconPath", g.file);
        it.iconIndex = atoi(Profile(s.c_str(), "IconIndex", g.file).c_str());
        std::string x = Profile(s.c_str(), "X", g.file), y = Profile(s.c_str(), "Y", g.file);
        if (!x.empty() && !y.empty()) it.x = atoi(x.c_str()), it.y = atoi(y.c_str());
        it.hotKey = atoi(Profile(s.c_str(), "HotKey", g.file).c_str());
        it.minimize = Profile(s.c_str(), "Minimize", g.file) == "1";
        if (!it.command.empty()) g.items.push_back(it);
    }
}

static void MainItems(Group &g) {
    static const struct {
        const char *title, *command;
    } shipped[] = {
        {"Notepad", "notepad"},
        {"Clipboard Viewer", "clipbrd"},
        {"DOS Prompt", "command"},
    };
    g.items.clear();
    for (auto &s : shipped) {
        Item it;
        it.title = s.title;
        it.command = s.command;
        g.items.push_back(it);
    }
}

/* ---- Windows ---- */

/* The place of the item: where AddItem put it, else its cell, in rows across the window. */
/* How many cells a row of the group's window holds: as many as its client area is wide. */
static int Columns(const Group &g) {
    RECT r = {0, 0, 0, 0};
    if (g.hWnd) GetClientRect(g.hWnd, &r);
    int n = (r.right - r.left) / CELL_W;
    return n > 0 ? n : 1;
}

void ItemPosition(const Group &g, size_t i, int *x, int *y) {
    const Item &it = g.items[i];
    if (!bAutoArrange && it.x >= 0 && it.y >= 0) {
        *x = it.x;
        *y = it.y;
        return;
    }
    int columns = Columns(g);
    *x = (int)(i % columns) * CELL_W;
    *y = CELL_TOP + (int)(i / columns) * CELL_H;
}

static void DestroyButtons(Group &g) {
    for (auto &it : g.items)
        if (it.hButton) DestroyWindow(it.hButton), it.hButton = 0;
}

/* The group's items, made anew: one button each, at its place. */
static void MakeButtons(Group &g) {
    DestroyButtons(g);
    if (!g.hWnd) return;
    for (size_t i = 0; i < g.items.size(); i++) {
        int x, y;
        ItemPosition(g, i, &x, &y);
        g.items[i].hButton =
            CreateWindow("BUTTON", g.items[i].title.c_str(), WS_CHILD | WS_VISIBLE | BS_USERBUTTON,
                         x, y, CELL_W, CELL_H, g.hWnd, (HMENU)(FIRST_ITEM_ID + i), hInst, NULL);
    }
}

static int GroupIndex(const Group *g) {
    int n = 0;
    for (auto &x : groups) {
        if (&x == g) return n;
        n++;
    }
    return n;
}

static void MakeWindowAt(Group &g, int x, int y, int cx, int cy, int showCmd) {
    g.hWnd = CreateWindow(szGroupClass, g.name.c_str(), WS_OVERLAPPEDWINDOW, x, y, cx, cy, hMainWnd,
                          0, hInst, NULL);
    if (!g.hWnd) return;
    MakeButtons(g);
    ShowWindow(g.hWnd, showCmd);
    UpdateWindow(g.hWnd);
}

static void MakeWindow(Group &g, int showCmd) {
    int n = GroupIndex(&g);
    MakeWindowAt(g, 40 + 24 * n, 80 + 24 * n, 340, 200, showCmd);
}

/* A group window goes to a new place: it is made anew there, with its items, as it was shown. */
static void PlaceWindow(Group &g, int x, int y, int cx, int cy) {
    if (!g.hWnd) return;
    BOOL iconic = IsIconic(g.hWnd);
    HWND old = g.hWnd;
    for (auto &it : g.items) it.hButton = 0;
    g.hWnd = 0;
    DestroyWindow(old);
    MakeWindowAt(g, x, y, cx, cy, iconic ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE);
}

/* The group the File menu works on; the Window menu checks it. */
static void SetActive(Group *g) {
    if (activeGroup == g) return;
    activeGroup = g;
    UpdateWindowMenu();
}

/* Hides the shown group windows, or shows again those it hid, each as it was. */
void ShowGroupWindows(BOOL show) {
    for (auto &g : groups) {
        if (!g.hWnd) continue;
        if (!show && IsWindowVisible(g.hWnd)) {
            g.hiddenWithMain = TRUE;
            ShowWindow(g.hWnd, SW_HIDE);
        } else if (show && g.hiddenWithMain) {
            g.hiddenWithMain = FALSE;
            ShowWindow(g.hWnd, SW_SHOWNA);
        }
    }
}

void ActivateGroup(Group *g, int showCmd) {
    if (!g) return;
    SetActive(g);
    if (g->hWnd) ShowWindow(g->hWnd, showCmd);
}

void LoadGroups(void) {
    std::string problems;
    bAutoArrange = Profile("Settings", "AutoArrange", PROGMAN_INI) == "1";
    bMinOnRun = Profile("Settings", "MinOnRun", PROGMAN_INI) == "1";
    for (int n = 1; n <= 99 && groups.size() < MAX_GROUPS; n++) {
        std::string file = Profile("Groups", GroupKey(n).c_str(), PROGMAN_INI);
        if (file.empty()) continue;
        Group g;
        g.name = Profile("Group", "Name", file);
        g.file = file;
        g.key = n;
        if (g.name.empty() || FindGroup(g.name)) {
            problems += (problems.empty() ? "" : "; ") + GroupKey(n) + "=" + file +
                        (g.name.empty() ? " is missing or has no [Group] Name"
                                        : " repeats the group " + g.name);
            continue;
        }
        ReadItems(g);
        groups.push_back(g);
    }
    if (!FindGroup(MAIN_GROUP) && Profile("Settings", "NoMainGroup", PROGMAN_INI) != "1" &&
        groups.size() < MAX_GROUPS) {
        Group g;
        g.name = MAIN_GROUP;
        g.file = FileForGroup(MAIN_GROUP); /* where its first change will write it */
        MainItems(g);
        groups.push_front(g);
    }
    for (auto &g : groups) {
        if (!g.items.empty()) g.selected = 0;
        MakeWindow(g, SW_SHOWNOACTIVATE);
    }
    activeGroup = groups.empty() ? NULL : &groups.front();
    if (!problems.empty()) SetStatus("PROGMAN.INI: " + problems);
    UpdateWindowMenu();
}

void DestroyGroupWindows(void) {
    for (auto &g : groups)
        if (g.hWnd) DestroyWindow(g.hWnd);
    groups.clear();
    activeGroup = NULL;
    lastClickGroup = NULL;
}

/* ---- Changes ---- */

/* A group's name is its window's title: not empty, and short enough for one. */
static BOOL CheckGroupName(const std::string &name, std::string *why) {
    if (name.empty()) {
        *why = "the group name is empty";
        return FALSE;
    }
    if (name.size() > MAX_NAME) {
        *why = "the group name of " + std::to_string(name.size()) + " characters is longer than " +
               std::to_string(MAX_NAME);
        return FALSE;
    }
    return TRUE;
}

BOOL CreateGroup(const std::string &name, const std::string &file, std::string *why) {
    if (!CheckGroupName(name, why)) return FALSE;
    if (groups.size() >= MAX_GROUPS) {
        *why = "there are already " + std::to_string(MAX_GROUPS) + " groups";
        return FALSE;
    }
    std::string f = FileForGroup(name);
    if (!file.empty() && !FileOfPath(file, &f, why)) return FALSE;
    if (!CheckFileName(f, why)) return FALSE;
    if (FileInUse(f)) {
        *why = "the group file '" + f + "' belongs to another group";
        return FALSE;
    }
    int key = FreeGroupKey();
    if (key > 99) {
        *why = "PROGMAN.INI has no free GroupN key";
        return FALSE;
    }
    Group g;
    g.name = name;
    g.file = f;
    /* The group file first, so that PROGMAN.INI never names a file that is not there; a file
     * left by an earlier group of that file name is replaced. */
    if (!SaveGroupFile(g, why)) return FALSE;
    if (!WriteProfile("Groups", GroupKey(key), f, PROGMAN_INI)) {
        *why = "the group '" + name + "' cannot be listed in " PROGMAN_INI;
        return FALSE;
    }
    if (progman::sameName(name, MAIN_GROUP))
        WritePrivateProfileString("Settings", "NoMainGroup", NULL, PROGMAN_INI);
    g.key = key;
    groups.push_back(g);
    activeGroup = &groups.back();
    MakeWindow(groups.back(), SW_SHOWNORMAL);
    UpdateWindowMenu();
    return TRUE;
}

BOOL DeleteGroup(Group *g, std::string *why) {
    /* A deleted Main group does not come back as shipped. */
    if (progman::sameName(g->name, MAIN_GROUP) &&
        !WriteProfile("Settings", "NoMainGroup", "1", PROGMAN_INI)) {
        *why = "the group '" + g->name + "' cannot be marked deleted in " PROGMAN_INI;
        return FALSE;
    }
    if (g->key) {
        if (!WritePrivateProfileString("Groups", GroupKey(g->key).c_str(), NULL, PROGMAN_INI)) {
            *why = "the group '" + g->name + "' cannot be removed from " PROGMAN_INI;
            return FALSE;
        }
        RemoveFile(g->file);
    }
    if (g->hWnd) DestroyWindow(g->hWnd);
    if (activeGroup == g) activeGroup = NULL;
    if (lastClickGroup == g) lastClickGroup = NULL;
    groups.remove_if([g](const Group &x) { return &x == g; });
    if (!activeGroup && !groups.empty()) activeGroup = &groups.front();
    UpdateWindowMenu();
    return TRUE;
}

BOOL RenameGroup(Group *g, const std::string &name, std::string *why) {
    if (!CheckGroupName(name, why)) return FALSE;
    Group *other = FindGroup(name);
    if (other && other != g) {
        *why = "there is already a group '" + other->name + "'";
        return FALSE;
    }
    std::string old = g->name;
    g->name = name;
    if (!SaveGroup(g, why)) {
        g->name = old;
        return FALSE;
    }
    /* The Main group renamed is a group of the user's: the shipped one does not come back. */
    if (progman::sameName(old, MAIN_GROUP) && !progman::sameName(name, MAIN_GROUP))
        WriteProfile("Settings", "NoMainGroup", "1", PROGMAN_INI);
    if (g->hWnd) SetWindowText(g->hWnd, name.c_str());
    UpdateWindowMenu();
    return TRUE;
}

/* Runs a change of a group's items; the group is written, or the change is undone. */
template <typename Change>
static BOOL ChangeItems(Group *g, std::string *why, Change change) {
    DestroyButtons(*g);
    std::vector<Item> before = g->items;
    change();
    if (!SaveGroup(g, why)) {
        g->items = before;
        MakeButtons(*g);
        return FALSE;
    }
    if (g->selected >= (int)g->items.size()) g->selected = (int)g->items.size() - 1;
    if (g->selected < 0 && !g->items.empty()) g->selected = 0;
    MakeButtons(*g);
    return TRUE;
}

/* What an item's file keeps must come back whole when the file is read: no text of an item is
 * longer than a profile value that is read, and its title is no longer than a group's name. */
static BOOL CheckText(const char *what, const std::string &text, size_t most, std::string *why) {
    if (text.size() <= most) return TRUE;
    *why = std::string("the ") + what + " of " + std::to_string(text.size()) +
           " characters is longer than " + std::to_string(most);
    return FALSE;
}

static BOOL CheckItem(const Item &it, std::string *why) {
    return CheckText("title", it.title, MAX_NAME, why) &&
           CheckText("command line", it.command, VALUE_SIZE - 1, why) &&
           CheckText("directory", it.directory, VALUE_SIZE - 1, why) &&
           CheckText("icon path", it.iconPath, VALUE_SIZE - 1, why);
}

BOOL InsertItem(Group *g, const Item &item, int at, std::string *why) {
    if (!CheckItem(item, why)) return FALSE;
    if ((int)g->items.size() >= MAX_ITEMS) {
        *why = "the group '" + g->name + "' already holds " + std::to_string(MAX_ITEMS) + " items";
        return FALSE;
    }
    if (at < 0 || at > (int)g->items.size()) at = (int)g->items.size();
    return ChangeItems(g, why, [&] {
        Item it = item;
        it.hButton = 0;
        g->items.insert(g->items.begin() + at, it);
    });
}

BOOL DeleteItem(Group *g, int index, std::string *why) {
    return ChangeItems(g, why, [&] { g->items.erase(g->items.begin() + index); });
}

BOOL ChangeItem(Group *g, int index, const std::string &title, const std::string &command,
                std::string *why) {
    Item changed = g->items[index];
    changed.title = title;
    changed.command = command;
    if (!CheckItem(changed, why)) return FALSE;
    return ChangeItems(g, why, [&] {
        g->items[index].title = title;
        g->items[index].command = command;
    });
}

/* A group is read again from its file (the Main group as shipped is made as shipped). */
BOOL ReloadGroup(Group *g, std::string *why) {
    DestroyButtons(*g);
    if (g->key) {
        std::string name = Profile("Group", "Name", g->file);
        if (name.empty()) {
            *why = "the group file " + g->file + " is missing or has no [Group] Name";
            MakeButtons(*g);
            return FALSE;
        }
        g->name = name;
        ReadItems(*g);
    } else {
        MainItems(*g);
    }
    g->selected = g->items.empty() ? -1 : 0;
    g->replaceAt = -1;
    if (g->hWnd) SetWindowText(g->hWnd, g->name.c_str());
    MakeButtons(*g);
    UpdateWindowMenu();
    return TRUE;
}

void ReloadAllGroups(void) {
    DestroyGroupWindows();
    SetStatus("");
    LoadGroups();
}

void SaveOptions(void) {
    WriteProfile("Settings", "AutoArrange", bAutoArrange ? "1" : "0", PROGMAN_INI);
    WriteProfile("Settings", "MinOnRun", bMinOnRun ? "1" : "0", PROGMAN_INI);
    for (auto &g : groups) MakeButtons(g);
}

/* Arrange Icons: every item of the group to its cell in rows, kept so. */
void ArrangeItems(Group *g) {
    if (!g) return;
    std::string why;
    BOOL placed = FALSE;
    for (auto &it : g->items) placed |= it.x >= 0 || it.y >= 0;
    if (placed) {
        ChangeItems(g, &why, [&] {
            for (auto &it : g->items) it.x = it.y = -1;
        });
        if (!why.empty()) SetStatus(why);
    } else {
        MakeButtons(*g);
    }
}

/* Cascade: the open group windows one under the other, each a caption lower and to the right. */
void CascadeGroups(void) {
    int n = 0;
    for (auto &g : groups) {
        if (!g.hWnd || IsIconic(g.hWnd)) continue;
        PlaceWindow(g, 20 + 20 * n, 60 + 20 * n, 340, 200);
        n++;
    }
    if (Group *a = ActiveGroup()) ActivateGroup(a, SW_SHOW);
}

/* Tile: the open group windows side by side, in rows, sharing the area below the menu bar. */
void TileGroups(void) {
    std::vector<Group *> open;
    for (auto &g : groups)
        if (g.hWnd && !IsIconic(g.hWnd)) open.push_back(&g);
    if (open.empty()) return;
    int n = (int)open.size(), cols = 1;
    while (cols * cols < n) cols++;
    int rows = (n + cols - 1) / cols;
    const int left = 4, top = 44, width = 632, height = 400;
    for (int i = 0; i < n; i++) {
        int r = i / cols, c = i % cols;
        int inRow = r == rows - 1 ? n - r * cols : cols;
        int w = width / inRow, h = height / rows;
        PlaceWindow(*open[i], left + c * w, top + r * h, w, h);
    }
    if (Group *a = ActiveGroup()) ActivateGroup(a, SW_SHOW);
}

/* ---- Starting ---- */

BOOL RunCommandLine(HWND hOwner, const std::string &command, BOOL minimized) {
    WORD result = WinExec(command.c_str(), minimized ? SW_SHOWMINNOACTIVE : SW_SHOWNORMAL);
    if (result < 32) {
        MessageBox(hOwner, progman::winExecErrorText(result, command).c_str(), "Program Manager",
                   MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    if (bMinOnRun) SendMessage(hMainWnd, WM_SYSCOMMAND, SC_MINIMIZE, 0);
    return TRUE;
}

void StartItem(Group *g, int index) {
    if (!g || index < 0 || index >= (int)g->items.size()) return;
    Item it = g->items[index];
    RunCommandLine(g->hWnd ? g->hWnd : hMainWnd, it.command, it.minimize);
}

static void SelectItem(Group *g, int index) {
    if (index < 0 || index >= (int)g->items.size()) return;
    g->selected = index;
    /* The selected item has the focus, which shows it lit. */
    if (g->items[index].hButton)
        SetFocus(g->items[index].hButton);
    else if (g->hWnd)
        SetFocus(g->hWnd);
}

/* A click on an item selects it; the second click of a double-click starts it. */
static void ItemClicked(Group *g, int index) {
    DWORD now = GetTickCount();
    SetActive(g);
    if (lastClickGroup == g && lastClickItem == index && now - lastClickTime <= DOUBLE_CLICK_MS) {
        lastClickGroup = NULL;
        StartItem(g, index);
        return;
    }
    lastClickGroup = g;
    lastClickItem = index;
    lastClickTime = now;
    SelectItem(g, index);
}

/* The arrow keys move the selection from cell to cell. */
static void MoveSelection(Group *g, WPARAM key) {
    int n = (int)g->items.size(), s = g->selected < 0 ? 0 : g->selected;
    if (!n) return;
    if (key == VK_LEFT && s > 0) s--;
    if (key == VK_RIGHT && s + 1 < n) s++;
    int columns = Columns(*g);
    if (key == VK_UP && s >= columns) s -= columns;
    if (key == VK_DOWN && s + columns < n) s += columns;
    if (key == VK_HOME) s = 0;
    if (key == VK_END) s = n - 1;
    SelectItem(g, s);
}

/* The arrow keys that reach an item are the group's: they move its selection. */
BOOL GroupKeyMessage(const MSG *msg) {
    if (msg->message != WM_KEYDOWN) return FALSE;
    WPARAM k = msg->wParam;
    if (k != VK_LEFT && k != VK_RIGHT && k != VK_UP && k != VK_DOWN && k != VK_HOME && k != VK_END)
        return FALSE;
    for (auto &g : groups)
        for (auto &it : g.items)
            if (it.hButton && it.hButton == msg->hwnd) {
                SetActive(&g);
                MoveSelection(&g, k);
                return TRUE;
            }
    return FALSE;
}

LONG FAR PASCAL PMGROUPWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    Group *g;
    switch (wMsg) {
        case WM_COMMAND:
            g = GroupOfWindow(hWnd);
            if (g && wParam >= FIRST_ITEM_ID &&
                (size_t)(wParam - FIRST_ITEM_ID) < g->items.size()) {
                if (HIWORD(lParam) == BN_CLICKED) ItemClicked(g, wParam - FIRST_ITEM_ID);
                if (HIWORD(lParam) == BN_DOUBLECLICKED) StartItem(g, wParam - FIRST_ITEM_ID);
            }
            return 0;
        case WM_KEYDOWN:
            g = GroupOfWindow(hWnd);
            if (g) {
                SetActive(g);
                MoveSelection(g, wParam);
            }
            return 0;
        case WM_SETFOCUS:
            g = GroupOfWindow(hWnd);
            if (g) SetActive(g);
            break;
        case WM_CLOSE:
            /* A group is closed to an icon; File > Delete is what removes it. */
            ShowWindow(hWnd, SW_MINIMIZE);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}
