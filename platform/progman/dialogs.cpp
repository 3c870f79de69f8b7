/* dialogs.cpp: what the File and Help menus open.
 *
 * File acts on what is selected: the selected item of the active group, or the group itself when
 * its window is an icon or it holds no item. Each dialog runs modally over the main window from a
 * procedure instance made for it; what it asks for is done once it has ended, so that a failure
 * is told over the main window. */
#include "commands.h"
#include "progman.h"

// The limit counts the closing zero, so ItemText returns at most 255 characters of a control, and
// MOVEDLGPROC takes a list entry only when its length is below 256.
#define TEXT_SIZE 256

/* What the open dialog works on, and what it gives back. A dialog's modal loop serves DDE
 * commands too, so what it works on is looked for again, by name, once it has ended. */
struct Target {
    std::string group, item; /* item: empty for the group itself */
    // Kept beside the title because two items of a group may share one; Refind tries this index
    // first.
    int index = -1;
};
// These variables carry data between a dialog's starter and its procedure: the starter sets them
// before RunModal, the procedure replaces the texts and choices on OK, and the starter reads them
// back. The dlgGroup pointer is read only in WM_INITDIALOG of MOVEDLGPROC; after the modal loop
// the group may be gone, so the starters go on with what Refind returns.
static Group *dlgGroup;
static int dlgItem = -1;
static BOOL dlgNewObject; /* the properties dialog makes a new group or item */
static std::string dlgText1, dlgText2;
static BOOL dlgCheck;
static int dlgChoice;

static std::string ItemText(HWND hDlg, int id) {
    char text[TEXT_SIZE];
    GetDlgItemText(hDlg, id, text, sizeof text);
    std::string s = text;
    size_t b = s.find_first_not_of(' '), e = s.find_last_not_of(' ');
    // A text of spaces alone has no first non-space, and substr from npos would throw, hence the
    // test. Otherwise "  abc " gives b = 2 and e = 4, so 3 characters are taken. Tabs are kept.
    return b == std::string::npos ? "" : s.substr(b, e - b + 1);
}

static int RunModal(int id, FARPROC proc) {
    FARPROC inst = MakeProcInstance(proc, hInst);
    // The procedure instance must live as long as the dialog, so it is freed only after DialogBox
    // returns. The result is what EndDialog was given, or -1 when the dialog could not be made;
    // callers compare it with IDOK, so a failure counts as a cancel.
    int result = DialogBox(hInst, MAKEINTRESOURCE(id), hMainWnd, inst);
    FreeProcInstance(inst);
    return result;
}

static void Complain(HWND hOwner, const std::string &text) {
    MessageBox(hOwner, text.c_str(), "Program Manager", MB_OK | MB_ICONEXCLAMATION);
}

/* The selection: the item, or -1 for the group itself. */
static Group *Selection(int *item) {
    Group *g = ActiveGroup();
    *item = -1;
    if (!g) return NULL;
    // A group without a window passes this test and can still give its selected item.
    if (g->hWnd && IsIconic(g->hWnd)) return g;
    if (g->selected >= 0 && g->selected < (int)g->items.size()) *item = g->selected;
    return g;
}

// Names are copied into the target, not pointed to, so it stays usable after the group or item has
// been deleted.
static Target TargetOf(Group *g, int item) {
    Target t;
    if (g) t.group = g->name;
    if (g && item >= 0 && item < (int)g->items.size()) t.item = g->items[item].title;
    t.index = item;
    return t;
}

/* The group (and *item, the item's index) of a target, if they are still there; else a box
 * says what went. */
static Group *Refind(const Target &t, int *item) {
    Group *g = FindGroup(t.group);
    *item = -1;
    if (g && !t.item.empty()) {
        // The old index wins while its title still matches. With two items titled "Notepad" and
        // index 1, FindItem alone would give 0, the wrong one. If an item before it was deleted
        // meanwhile, the index no longer fits and the search by title finds the new place.
        if (t.index >= 0 && t.index < (int)g->items.size() && g->items[t.index].title == t.item)
            *item = t.index;
        else
            *item = FindItem(*g, t.item);
    }
    if (!g || (!t.item.empty() && *item < 0)) {
        Complain(hMainWnd,
                 (t.item.empty() ? "The group '" + t.group : "The program item '" + t.item) +
                     "' was removed meanwhile.");
        return NULL;
    }
    return g;
}

/* ---- Run ---- */

BOOL FAR PASCAL RUNDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_INITDIALOG:
            SetFocus(GetDlgItem(hDlg, IDC_COMMANDLINE));
            // FALSE tells the dialog manager that the focus has been set here; TRUE would let it
            // move the focus to a control of its own choice.
            return FALSE;
        case WM_COMMAND:
            if (wParam == IDOK) {
                dlgText1 = ItemText(hDlg, IDC_COMMANDLINE);
                // Returning without EndDialog keeps the dialog open.
                if (dlgText1.empty()) return TRUE; /* nothing to run yet */
                // The check box is read now because its window no longer exists when RunDialog
                // uses the value.
                dlgCheck = IsDlgButtonChecked(hDlg, IDC_RUNMIN);
                EndDialog(hDlg, IDOK);
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                EndDialog(hDlg, IDCANCEL);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

void RunDialog(void) {
    if (RunModal(IDD_RUN, (FARPROC)RUNDLGPROC) == IDOK)
        RunCommandLine(hMainWnd, dlgText1, dlgCheck);
}

/* ---- Properties, and New ---- */

BOOL FAR PASCAL PROPSDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    // One procedure serves both the item and the group template and tells them apart by whether
    // IDC_COMMANDLINE exists. dlgText2 is accordingly the item's command line or the group's file.
    switch (wMsg) {
        case WM_INITDIALOG:
            SetDlgItemText(hDlg, IDC_DESCRIPTION, dlgText1.c_str());
            if (GetDlgItem(hDlg, IDC_COMMANDLINE))
                SetDlgItemText(hDlg, IDC_COMMANDLINE, dlgText2.c_str());
            /* A group's file is chosen when it is made. */
            if (GetDlgItem(hDlg, IDC_GROUPFILE)) {
                SetDlgItemText(hDlg, IDC_GROUPFILE, dlgText2.c_str());
                // A disabled field still gives its text on OK, but for an existing group
                // GroupProperties passes only the name on.
                if (!dlgNewObject) EnableWindow(GetDlgItem(hDlg, IDC_GROUPFILE), FALSE);
            }
            /* The description is selected, so that typing replaces it. */
            SetFocus(GetDlgItem(hDlg, IDC_DESCRIPTION));
            // The two halves of lParam are the start and end of the selection; 32767 reaches past
            // the end of the text.
            SendDlgItemMessage(hDlg, IDC_DESCRIPTION, EM_SETSEL, 0, MAKELONG(0, 32767));
            return FALSE;
        case WM_COMMAND:
            if (wParam == IDOK) {
                // Both fields are read anew at each OK, so a refused entry can be corrected in the
                // open dialog. An item may leave the description empty, since ItemProperties then
                // uses TitleOf.
                dlgText1 = ItemText(hDlg, IDC_DESCRIPTION);
                if (GetDlgItem(hDlg, IDC_COMMANDLINE)) {
                    dlgText2 = ItemText(hDlg, IDC_COMMANDLINE);
                    if (dlgText2.empty()) {
                        Complain(hDlg, "Type the command line of the program item.");
                        return TRUE;
                    }
                } else {
                    // The file may stay empty: CreateGroup then derives one from the group's name.
                    dlgText2 = ItemText(hDlg, IDC_GROUPFILE);
                    if (dlgText1.empty()) {
                        Complain(hDlg, "Type the description of the program group.");
                        return TRUE;
                    }
                }
                EndDialog(hDlg, IDOK);
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                EndDialog(hDlg, IDCANCEL);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

/* The title an item gets when its description is left empty: its program's name. */
static std::string TitleOf(const std::string &command) {
    // Without a space find gives npos and the whole command is the word. "C:\WIN\NOTEPAD.EXE
    // A.TXT" becomes "C:\WIN\NOTEPAD.EXE", then "NOTEPAD.EXE", then "NOTEPAD".
    std::string word = command.substr(0, command.find(' '));
    size_t slash = word.find_last_of("\\/:");
    // The directory goes before the extension is looked for; otherwise the dot in "D:\V1.0\EDIT"
    // would be taken for the start of one.
    if (slash != std::string::npos) word = word.substr(slash + 1);
    size_t dot = word.rfind('.');
    // A dot in first place is kept, as cutting there would leave an empty title.
    if (dot != std::string::npos && dot > 0) word = word.substr(0, dot);
    return word;
}

static void ItemProperties(Group *g, int item) {
    dlgGroup = g;
    dlgItem = item;
    // An index equal to the number of items asks for a new one; NewDialog passes exactly that.
    dlgNewObject = item >= (int)g->items.size();
    dlgText1 = dlgNewObject ? "" : g->items[item].title;
    dlgText2 = dlgNewObject ? "" : g->items[item].command;
    // For a new item the target names only the group, so Refind asks for no item.
    Target t = TargetOf(g, dlgNewObject ? -1 : item);
    if (RunModal(IDD_ITEMPROPS, (FARPROC)PROPSDLGPROC) != IDOK) return;
    // Both g and item are replaced here, as an index from before the dialog may have shifted.
    if (!(g = Refind(t, &item))) return;
    std::string title = dlgText1.empty() ? TitleOf(dlgText2) : dlgText1, why;
    BOOL ok;
    if (dlgNewObject) {
        Item it;
        it.title = title;
        it.command = dlgText2;
        ok = InsertItem(g, it, -1, &why);
        // Index -1 made InsertItem append, so the new item is the last one; selecting it makes it
        // what the File menu acts on next.
        if (ok) g->selected = (int)g->items.size() - 1;
    } else {
        // ChangeItem replaces title and command only; icon, place, directory and hot key stay.
        ok = ChangeItem(g, item, title, dlgText2, &why);
    }
    if (!ok) Complain(hMainWnd, "Cannot save the program item: " + why + ".");
}

static void GroupProperties(Group *g) {
    dlgGroup = g;
    dlgItem = -1;
    dlgNewObject = g == NULL;
    dlgText1 = g ? g->name : "";
    dlgText2 = g ? g->file : "";
    Target t = TargetOf(g, -1);
    if (RunModal(IDD_GROUPPROPS, (FARPROC)PROPSDLGPROC) != IDOK) return;
    int item;
    // A new group has nothing to find again: g stays NULL, which leads to the creating branches
    // below.
    if (!dlgNewObject && !(g = Refind(t, &item))) return;
    std::string why;
    BOOL ok;
    if (g) {
        ok = RenameGroup(g, dlgText1, &why);
    } else if (FindGroup(dlgText1)) {
        // CreateGroup checks the file but not whether the name is taken, so that is done here;
        // FindGroup would only ever reach the first of two groups with one name. RenameGroup makes
        // this check itself.
        ok = FALSE;
        why = "there is already a group '" + FindGroup(dlgText1)->name + "'";
    } else {
        ok = CreateGroup(dlgText1, dlgText2, &why);
    }
    if (!ok) Complain(hMainWnd, "Cannot save the program group: " + why + ".");
}

void PropertiesDialog(void) {
    int item;
    Group *g = Selection(&item);
    if (!g) return;
    if (item >= 0)
        ItemProperties(g, item);
    else
        GroupProperties(g);
}

BOOL FAR PASCAL NEWDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_INITDIALOG:
            CheckRadioButton(hDlg, IDC_NEWGROUP, IDC_NEWITEM, dlgChoice);
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDOK) {
                // Whatever is not the group button counts as an item.
                dlgChoice = IsDlgButtonChecked(hDlg, IDC_NEWGROUP) ? IDC_NEWGROUP : IDC_NEWITEM;
                EndDialog(hDlg, IDOK);
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                EndDialog(hDlg, IDCANCEL);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

void NewDialog(void) {
    Group *g = ActiveGroup();
    /* An item is what is usually made; with no group to hold it, a group. */
    dlgChoice = g ? IDC_NEWITEM : IDC_NEWGROUP;
    if (RunModal(IDD_NEW, (FARPROC)NEWDLGPROC) != IDOK) return;
    if (dlgChoice == IDC_NEWGROUP) {
        GroupProperties(NULL);
    } else if (!g) {
        Complain(hMainWnd, "There is no program group to hold the item; make one first.");
    } else {
        ItemProperties(g, (int)g->items.size());
    }
}

/* ---- Move and Copy ---- */

BOOL FAR PASCAL MOVEDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_INITDIALOG:
            // MoveOrCopyDialog has checked that the index is valid before it opens the dialog.
            SetDlgItemText(hDlg, IDC_WHAT, dlgGroup->items[dlgItem].title.c_str());
            SetDlgItemText(hDlg, IDC_FROMGROUP, dlgGroup->name.c_str());
            for (auto &g : Groups())
                SendDlgItemMessagePointer(hDlg, IDC_TOGROUP, CB_ADDSTRING, 0, g.name.c_str());
            SendDlgItemMessage(hDlg, IDC_TOGROUP, CB_SETCURSEL, 0, 0);
            SetFocus(GetDlgItem(hDlg, IDC_TOGROUP));
            return FALSE;
        case WM_COMMAND:
            if (wParam == IDOK) {
                // The name stays empty if nothing is selected, where CB_GETCURSEL gives a negative
                // value. The destination is handed back by name, since a position in the list may
                // no longer match Groups() once the dialog has ended.
                char name[TEXT_SIZE] = "";
                int n = (int)SendDlgItemMessage(hDlg, IDC_TOGROUP, CB_GETCURSEL, 0, 0);
                if (n >= 0 &&
                    SendDlgItemMessage(hDlg, IDC_TOGROUP, CB_GETLBTEXTLEN, n, 0) < TEXT_SIZE)
                    SendDlgItemMessagePointer(hDlg, IDC_TOGROUP, CB_GETLBTEXT, n, name);
                dlgText1 = name;
                EndDialog(hDlg, IDOK);
                return TRUE;
            }
            if (wParam == IDCANCEL) {
                EndDialog(hDlg, IDCANCEL);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

void MoveOrCopyDialog(BOOL move) {
    int item;
    Group *g = Selection(&item);
    if (!g || item < 0) return; /* only an item moves or is copied */
    dlgGroup = g;
    dlgItem = item;
    Target t = TargetOf(g, item);
    if (RunModal(move ? IDD_MOVE : IDD_COPY, (FARPROC)MOVEDLGPROC) != IDOK) return;
    if (!(g = Refind(t, &item))) return;
    Group *to = FindGroup(dlgText1);
    if (!to) {
        Complain(hMainWnd, "The group '" + dlgText1 + "' was removed meanwhile.");
        return;
    }
    // Moving an item to its own group changes nothing, while copying it there makes a second one.
    if (move && to == g) return;
    // A copy is needed: inserting into the same group can reallocate the vector that holds the
    // original.
    Item it = g->items[item];
    std::string why;
    // The insertion comes first, so that a move whose destination refuses the item leaves the
    // original in place. The index is still right for DeleteItem, because a move goes on only when
    // the two groups differ.
    if (!InsertItem(to, it, -1, &why) || (move && !DeleteItem(g, item, &why)))
        Complain(hMainWnd, "Cannot " + std::string(move ? "move" : "copy") +
                               " the program item: " + why + ".");
}

/* ---- Delete ---- */

void DeleteWithQuestion(void) {
    int item;
    Group *g = Selection(&item);
    if (!g) return;
    std::string question =
        item >= 0 ? "Are you sure you want to delete the item '" + g->items[item].title + "'?"
                  : "Are you sure you want to delete the group '" + g->name + "'?";
    // The message box runs a modal loop too, so the target is noted before it and looked up again
    // after a Yes.
    Target t = TargetOf(g, item);
    if (MessageBox(hMainWnd, question.c_str(), "Delete", MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
        return;
    if (!(g = Refind(t, &item))) return;
    std::string why;
    BOOL ok = item >= 0 ? DeleteItem(g, item, &why) : DeleteGroup(g, &why);
    if (!ok) Complain(hMainWnd, "Cannot delete: " + why + ".");
}

/* ---- Exit Windows, About ---- */

void ExitWindowsQuestion(void) {
    // ExitWindows first asks the running applications, and one that refuses keeps the session
    // going.
    if (MessageBox(hMainWnd, "This will end your Windows session.", "Exit Windows",
                   MB_OKCANCEL | MB_ICONEXCLAMATION) == IDOK)
        ExitWindows(0, 0);
}

BOOL FAR PASCAL ABOUTDLGPROC(HWND hDlg, UINT wMsg, WPARAM wParam, LPARAM lParam) {
    switch (wMsg) {
        case WM_INITDIALOG: {
            // The count is taken once, as the dialog opens: "1 program group", but "0 program
            // groups" and "2 program groups".
            std::string n = std::to_string(Groups().size()) + " program group" +
                            (Groups().size() == 1 ? "" : "s");
            SetDlgItemText(hDlg, IDC_WHAT, n.c_str());
            return TRUE;
        }
        case WM_COMMAND:
            if (wParam == IDOK || wParam == IDCANCEL) {
                EndDialog(hDlg, wParam);
                return TRUE;
            }
            break;
    }
    return FALSE;
}

void AboutDialog(void) {
    RunModal(IDD_ABOUT, (FARPROC)ABOUTDLGPROC);
}
