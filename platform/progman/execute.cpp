/* execute.cpp: the commands of Program Manager's DDE execute interface, and the answers to its
 * requests.
 *
 * Commands (names case-insensitive; the "current group" is the one a command last created,
 * activated or showed; AddItem, DeleteItem and ReplaceItem work on it):
 *     CreateGroup(name[,groupfile])  makes the group and shows it, or activates the one of that
 *                                    name; the file is a name or a DOS path in the Windows
 *                                    directory, without one it is named after the group
 *     ShowGroup(name,showcmd)        shows the group's window with ShowWindow's command 1 to 8
 *     AddItem(command[,title[,iconpath[,iconindex[,x,y[,directory[,hotkey[,minimize]]]]]]])
 *                                    adds an item; the title defaults to the program's base
 *                                    name, the place to the next free cell (x and y of -1 too);
 *                                    after ReplaceItem the item takes the replaced one's place
 *     DeleteItem(title)              removes the item of that title
 *     ReplaceItem(title)             removes it and keeps its place for the next AddItem
 *     DeleteGroup(name)              removes the group, its window and its file
 *     Reload([name])                 reads the group (without a name, every group) again
 *     ExitProgman([savestate])       ends Program Manager after the acknowledgement
 * A command text is checked whole before anything is done; its commands then run in order and
 * the first one that fails stops the rest. The reason is shown on the main window's status
 * line.
 *
 * Requests: the item "PROGMAN" (or "Groups") gives the names of the groups, one a line; a
 * group's name gives its contents (texts.h). */
#include <stdlib.h>

#include "commands.h"
#include "progman.h"
#include "texts.h"

#define MAX_ITEM_ARGS 9

typedef std::vector<std::string> Args;

static std::string currentGroup;

static Group *Current(std::string *why) {
    Group *g = currentGroup.empty() ? NULL : FindGroup(currentGroup);
    if (!g) *why = "no current group (CreateGroup or ShowGroup first)";
    return g;
}

static Group *Named(const std::string &name, std::string *why) {
    Group *g = FindGroup(name);
    if (!g) *why = "no group '" + name + "'";
    return g;
}

/* An argument that must be a whole number, or empty for the default. */
static BOOL Number(const Args &a, size_t i, const char *what, int *out, std::string *why) {
    if (i >= a.size() || a[i].empty()) return TRUE;
    char *end;
    long v = strtol(a[i].c_str(), &end, 10);
    if (*end || v < -32768 || v > 65535) {
        *why = std::string("the ") + what + " '" + a[i] + "' is not a number";
        return FALSE;
    }
    *out = (int)v;
    return TRUE;
}

static BOOL DoCreateGroup(const Args &a, std::string *why) {
    if (Group *g = FindGroup(a[0])) {
        currentGroup = g->name;
        ActivateGroup(g, SW_SHOWNORMAL);
        return TRUE;
    }
    if (!CreateGroup(a[0], a.size() > 1 ? a[1] : "", why)) return FALSE;
    currentGroup = a[0];
    return TRUE;
}

static BOOL DoShowGroup(const Args &a, std::string *why) {
    Group *g = Named(a[0], why);
    if (!g) return FALSE;
    char *end;
    long cmd = strtol(a[1].c_str(), &end, 10);
    if (a[1].empty() || *end || cmd < 1 || cmd > 8) {
        *why = "the show command '" + a[1] + "' is not a number from 1 to 8";
        return FALSE;
    }
    currentGroup = g->name;
    ActivateGroup(g, (int)cmd);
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
    Group *g = Current(why);
    if (!g) return FALSE;
    if (a[0].empty()) {
        *why = "the item's command is empty";
        return FALSE;
    }
    Item it;
    it.command = a[0];
    it.title = a.size() > 1 && !a[1].empty() ? a[1] : DefaultTitle(a[0]);
    if (a.size() > 2) it.iconPath = a[2];
    if (!Number(a, 3, "icon index", &it.iconIndex, why)) return FALSE;
    if (a.size() == 5) {
        *why = "the position needs both x and y";
        return FALSE;
    }
    if (!Number(a, 4, "x position", &it.x, why) || !Number(a, 5, "y position", &it.y, why))
        return FALSE;
    if (it.x < 0 || it.y < 0) it.x = it.y = -1;
    if (a.size() > 6) it.directory = a[6];
    if (!Number(a, 7, "hot key", &it.hotKey, why)) return FALSE;
    if (a.size() > 8 && !a[8].empty()) {
        if (a[8] != "0" && a[8] != "1") {
            *why = "the minimize flag '" + a[8] + "' is not 0 or 1";
            return FALSE;
        }
        it.minimize = a[8] == "1";
    }
    int at = g->replaceAt;
    if (!InsertItem(g, it, at, why)) return FALSE;
    g->replaceAt = -1;
    return TRUE;
}

static int ItemOfCurrent(const Args &a, Group **g, std::string *why) {
    *g = Current(why);
    if (!*g) return -1;
    int i = FindItem(**g, a[0]);
    if (i < 0) *why = "no item '" + a[0] + "' in the group '" + (*g)->name + "'";
    return i;
}

static BOOL DoDeleteItem(const Args &a, std::string *why) {
    Group *g;
    int i = ItemOfCurrent(a, &g, why);
    return i >= 0 && DeleteItem(g, i, why);
}

static BOOL DoReplaceItem(const Args &a, std::string *why) {
    Group *g;
    int i = ItemOfCurrent(a, &g, why);
    if (i < 0 || !DeleteItem(g, i, why)) return FALSE;
    g->replaceAt = i;
    return TRUE;
}

static BOOL DoDeleteGroup(const Args &a, std::string *why) {
    Group *g = Named(a[0], why);
    if (!g) return FALSE;
    std::string name = g->name;
    if (!DeleteGroup(g, why)) return FALSE;
    if (progman::sameName(currentGroup, name)) currentGroup.clear();
    return TRUE;
}

static BOOL DoReload(const Args &a, std::string *why) {
    if (a.empty() || a[0].empty()) {
        ReloadAllGroups();
        if (!FindGroup(currentGroup)) currentGroup.clear();
        return TRUE;
    }
    Group *g = Named(a[0], why);
    return g && ReloadGroup(g, why);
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
    {"CreateGroup", 1, 2, DoCreateGroup},
    {"ShowGroup", 2, 2, DoShowGroup},
    {"AddItem", 1, MAX_ITEM_ARGS, DoAddItem},
    {"DeleteItem", 1, 1, DoDeleteItem},
    {"ReplaceItem", 1, 1, DoReplaceItem},
    {"DeleteGroup", 1, 1, DoDeleteGroup},
    {"Reload", 0, 1, DoReload},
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

BOOL RequestText(const std::string &item, std::string *text) {
    if (progman::sameName(item, "PROGMAN") || progman::sameName(item, "Groups")) {
        std::vector<std::string> names;
        for (auto &g : Groups()) names.push_back(g.name);
        *text = progman::groupListText(names);
        return TRUE;
    }
    Group *g = FindGroup(item);
    if (!g) return FALSE;
    progman::GroupInfo info;
    info.name = g->name;
    info.path = GroupFilePath(*g);
    for (size_t i = 0; i < g->items.size(); i++) {
        const Item &it = g->items[i];
        progman::ItemInfo ii;
        ii.title = it.title;
        ii.command = it.command;
        ii.directory = it.directory;
        ii.iconPath = it.iconPath;
        ii.iconIndex = it.iconIndex;
        ii.hotKey = it.hotKey;
        ii.minimize = it.minimize;
        ItemPosition(*g, i, &ii.x, &ii.y);
        info.items.push_back(ii);
    }
    *text = progman::groupInfoText(info);
    return TRUE;
}
