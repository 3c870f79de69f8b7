/* groups.cpp: Program Manager's groups and the commands of its DDE execute interface.
 *
 * PROGMAN.INI lists the groups: [Groups] Group1=RELAYHUB.GRP, Group2=... (numbers may have gaps).
 * Each group file, a profile file of the Windows directory, holds
 *     [Group]  Name=RelayHub  Items=1
 *     [Item1]  Title=RelayHub  Command=D:\WIN\RELAYHUB.EXE
 * Every change is written at once, so the groups survive a restart.
 *
 * Each group has a window titled with its name, owned by the main window, holding a user button
 * (BS_USERBUTTON, which its parent paints: the item's icon with its title under it) per item
 * whose text is the item's title; clicking it starts the item's command with WinExec.
 *
 * Commands (names case-insensitive; the "current group" is the one last created or shown):
 *     CreateGroup(name[,groupfile])  makes the group and shows it, or activates the one of that
 *                                    name; without a file, one is named after the group
 *     ShowGroup(name,showcmd)        shows the group's window with ShowWindow's command 1 to 8
 *     AddItem(command[,title[,...]]) adds an item to the current group; the title defaults to
 *                                    the program's base name; up to 9 arguments, the ones after
 *                                    the title (icon, position, directory, hot key) are ignored
 *     DeleteGroup(name)              removes the group, its window and its file
 *     ExitProgman([savestate])       ends Program Manager after the acknowledgement
 * A command text is checked whole before anything is done; its commands then run in order and
 * the first one that fails stops the rest. The reason is shown on the main window's status
 * line. */
#include <stdio.h>
#include <stdlib.h>

#include <vector>

#include "commands.h"
#include "progman.h"

#define VALUE_SIZE 512
#define MAX_ITEM_ARGS 9

struct Item {
    std::string title;
    std::string command;
    HWND hButton;
};

struct Group {
    std::string name;
    std::string file;
    int key; /* N of GroupN in PROGMAN.INI */
    HWND hWnd;
    std::vector<Item> items;
};

static char szGroupClass[] = "PMGroup";
static std::vector<Group> groups;
static std::string currentGroup;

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

static Group *FindGroup(const std::string &name) {
    for (auto &g : groups)
        if (progman::sameName(g.name, name)) return &g;
    return NULL;
}

static Group *FindGroupWindow(HWND hWnd) {
    for (auto &g : groups)
        if (g.hWnd == hWnd) return &g;
    return NULL;
}

static void AddButton(Group &g, size_t i) {
    int col = (int)(i % 4), row = (int)(i / 4);
    g.items[i].hButton = CreateWindow(
        "BUTTON", g.items[i].title.c_str(), WS_CHILD | WS_VISIBLE | BS_USERBUTTON, 10 + col * 80,
        10 + row * 34, 74, 28, g.hWnd, (HMENU)(FIRST_ITEM_ID + i), hInst, NULL);
}

static void MakeWindow(Group &g, int showCmd) {
    int n = (int)(&g - &groups[0]);
    g.hWnd = CreateWindow(szGroupClass, g.name.c_str(), WS_OVERLAPPEDWINDOW, 40 + 24 * n,
                          80 + 24 * n, 340, 200, hMainWnd, 0, hInst, NULL);
    if (!g.hWnd) return;
    for (size_t i = 0; i < g.items.size(); i++) AddButton(g, i);
    ShowWindow(g.hWnd, showCmd);
    UpdateWindow(g.hWnd);
}

void LoadGroups(void) {
    std::string problems;
    for (int n = 1; n <= 99 && groups.size() < MAX_GROUPS; n++) {
        std::string file = Profile("Groups", GroupKey(n).c_str(), PROGMAN_INI);
        if (file.empty()) continue;
        Group g;
        g.name = Profile("Group", "Name", file);
        g.file = file;
        g.key = n;
        g.hWnd = 0;
        if (g.name.empty() || FindGroup(g.name)) {
            problems += (problems.empty() ? "" : "; ") + GroupKey(n) + "=" + file +
                        (g.name.empty() ? " is missing or has no [Group] Name"
                                        : " repeats the group " + g.name);
            continue;
        }
        int count = atoi(Profile("Group", "Items", file).c_str());
        for (int i = 1; i <= count; i++) {
            std::string section = "Item" + std::to_string(i);
            Item it;
            it.command = Profile(section.c_str(), "Command", file);
            it.title = Profile(section.c_str(), "Title", file);
            it.hButton = 0;
            if (!it.command.empty()) g.items.push_back(it);
        }
        groups.push_back(g);
    }
    for (auto &g : groups) MakeWindow(g, SW_SHOWNOACTIVATE);
    if (!problems.empty()) SetStatus("PROGMAN.INI: " + problems);
}

void DestroyGroupWindows(void) {
    for (auto &g : groups)
        if (g.hWnd) DestroyWindow(g.hWnd);
    groups.clear();
}

/* ---- The commands ---- */

typedef std::vector<std::string> Args;

/* A group file is a plain file name of the Windows directory. */
static BOOL CheckFileName(const std::string &file, std::string *why) {
    if (file.empty() || file.size() > 127 ||
        file.find_first_of("/\\:*?\"<>|") != std::string::npos) {
        *why = "the group file '" + file + "' is not a plain file name";
        return FALSE;
    }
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

/* The profile functions keep a file without a directory in the Windows directory, which is the
 * session's directory. */
static void RemoveFile(const std::string &file) {
    const char *dir = getenv("WIN_SESSION");
    if (!dir) return;
    std::string path = std::string(dir) + "/" + file;
    remove(path.c_str());
}

static BOOL DoCreateGroup(const Args &a, std::string *why) {
    if (Group *g = FindGroup(a[0])) {
        currentGroup = g->name;
        if (g->hWnd) ShowWindow(g->hWnd, SW_SHOWNORMAL);
        return TRUE;
    }
    if (a[0].empty()) {
        *why = "the group name is empty";
        return FALSE;
    }
    if (groups.size() >= MAX_GROUPS) {
        *why = "there are already " + std::to_string(MAX_GROUPS) + " groups";
        return FALSE;
    }
    std::string file = a.size() > 1 && !a[1].empty() ? a[1] : FileForGroup(a[0]);
    if (!CheckFileName(file, why)) return FALSE;
    if (FileInUse(file)) {
        *why = "the group file '" + file + "' belongs to another group";
        return FALSE;
    }
    int key = 1;
    while (key <= 99 && !Profile("Groups", GroupKey(key).c_str(), PROGMAN_INI).empty()) key++;
    if (key > 99) {
        *why = "PROGMAN.INI has no free GroupN key";
        return FALSE;
    }
    /* The group file first, so that PROGMAN.INI never names a file that is not there; a file
     * left by an earlier group of that file name starts afresh. */
    RemoveFile(file);
    if (!WriteProfile("Group", "Name", a[0], file) || !WriteProfile("Group", "Items", "0", file) ||
        !WriteProfile("Groups", GroupKey(key), file, PROGMAN_INI)) {
        *why = "the group '" + a[0] + "' cannot be written to " + file + " and " PROGMAN_INI;
        return FALSE;
    }
    groups.push_back({a[0], file, key, 0, {}});
    currentGroup = a[0];
    MakeWindow(groups.back(), SW_SHOWNORMAL);
    return TRUE;
}

static BOOL DoShowGroup(const Args &a, std::string *why) {
    Group *g = FindGroup(a[0]);
    if (!g) {
        *why = "no group '" + a[0] + "'";
        return FALSE;
    }
    char *end;
    long cmd = strtol(a[1].c_str(), &end, 10);
    if (a[1].empty() || *end || cmd < 1 || cmd > 8) {
        *why = "the show command '" + a[1] + "' is not a number from 1 to 8";
        return FALSE;
    }
    currentGroup = g->name;
    if (g->hWnd) ShowWindow(g->hWnd, (int)cmd);
    return TRUE;
}

/* The program's base name: the first word without its directory and extension. */
static std::string DefaultTitle(const std::string &command) {
    std::string word = command.substr(0, command.find(' '));
    size_t slash = word.find_last_of("\\/:");
    if (slash != std::string::npos) word = word.substr(slash + 1);
    size_t dot = word.rfind('.');
    if (dot != std::string::npos && dot > 0) word = word.substr(0, dot);
    return word;
}

static BOOL DoAddItem(const Args &a, std::string *why) {
    Group *g = currentGroup.empty() ? NULL : FindGroup(currentGroup);
    if (!g) {
        *why = "no current group to add the item to (CreateGroup or ShowGroup first)";
        return FALSE;
    }
    if (a[0].empty()) {
        *why = "the item's command is empty";
        return FALSE;
    }
    Item it;
    it.command = a[0];
    it.title = a.size() > 1 && !a[1].empty() ? a[1] : DefaultTitle(a[0]);
    it.hButton = 0;
    std::string section = "Item" + std::to_string(g->items.size() + 1);
    if (!WriteProfile(section, "Title", it.title, g->file) ||
        !WriteProfile(section, "Command", it.command, g->file) ||
        !WriteProfile("Group", "Items", std::to_string(g->items.size() + 1), g->file)) {
        *why = "the item '" + it.title + "' cannot be written to " + g->file;
        return FALSE;
    }
    g->items.push_back(it);
    if (g->hWnd) AddButton(*g, g->items.size() - 1);
    return TRUE;
}

static BOOL DoDeleteGroup(const Args &a, std::string *why) {
    Group *g = FindGroup(a[0]);
    if (!g) {
        *why = "no group '" + a[0] + "'";
        return FALSE;
    }
    if (!WritePrivateProfileString("Groups", GroupKey(g->key).c_str(), NULL, PROGMAN_INI)) {
        *why = "the group '" + g->name + "' cannot be removed from " PROGMAN_INI;
        return FALSE;
    }
    RemoveFile(g->file);
    if (g->hWnd) DestroyWindow(g->hWnd);
    if (progman::sameName(currentGroup, g->name)) currentGroup.clear();
    groups.erase(groups.begin() + (g - &groups[0]));
    return TRUE;
}

static BOOL DoExitProgman(const Args &a, std::string *why) {
    if (!a.empty() && a[0] != "0" && a[0] != "1") {
        *why = "the save state '" + a[0] + "' is not 0 or 1";
        return FALSE;
    }
    return TRUE; /* the groups are saved as they change */
}

struct CommandDef {
    const char *name;
    size_t minArgs, maxArgs;
    BOOL (*run)(const Args &, std::string *);
};

static const CommandDef commandDefs[] = {
    {"CreateGroup", 1, 2, DoCreateGroup},     {"ShowGroup", 2, 2, DoShowGroup},
    {"AddItem", 1, MAX_ITEM_ARGS, DoAddItem}, {"DeleteGroup", 1, 1, DoDeleteGroup},
    {"ExitProgman", 0, 1, DoExitProgman},
};

static const CommandDef *FindCommand(const std::string &name) {
    for (auto &d : commandDefs)
        if (progman::sameName(d.name, name)) return &d;
    return NULL;
}

BOOL ExecuteCommands(const std::string &text, BOOL *exitAfter) {
    std::vector<progman::Command> cmds;
    std::string why;
    *exitAfter = FALSE;
    if (!progman::parseCommands(text, &cmds, &why)) {
        SetStatus("DDE execute: " + why + " in '" + text + "'");
        return FALSE;
    }
    for (auto &c : cmds) {
        const CommandDef *d = FindCommand(c.name);
        if (!d)
            why = "unknown command";
        else if (c.args.size() < d->minArgs || c.args.size() > d->maxArgs)
            why = "takes " + std::to_string(d->minArgs) + " to " + std::to_string(d->maxArgs) +
                  " arguments, not " + std::to_string(c.args.size());
        if (!d || !why.empty() || !d->run(c.args, &why)) {
            SetStatus("DDE execute: " + c.name + ": " + why);
            return FALSE;
        }
        if (d->run == DoExitProgman) *exitAfter = TRUE;
    }
    SetStatus("");
    return TRUE;
}

/* ---- The group windows ---- */

static void RunItem(HWND hWnd, const std::string command) {
    WORD result = WinExec(command.c_str(), SW_SHOWNORMAL);
    if (result < 32) {
        std::string text = "Cannot run '" + command + "' (error " + std::to_string(result) + ").";
        MessageBox(hWnd, text.c_str(), "Program Manager", MB_OK | MB_ICONEXCLAMATION);
    }
}

LONG FAR PASCAL PMGROUPWNDPROC(HWND hWnd, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    Group *g;
    switch (wMsg) {
        case WM_COMMAND:
            g = FindGroupWindow(hWnd);
            if (g && wParam >= FIRST_ITEM_ID && (size_t)(wParam - FIRST_ITEM_ID) < g->items.size())
                RunItem(hWnd, g->items[wParam - FIRST_ITEM_ID].command);
            return 0;
        case WM_CLOSE:
            /* A group is closed to an icon; DeleteGroup is what removes it. */
            ShowWindow(hWnd, SW_MINIMIZE);
            return 0;
    }
    return DefWindowProc(hWnd, wMsg, wParam, lParam);
}
