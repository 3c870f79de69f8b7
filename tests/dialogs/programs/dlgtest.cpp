/* dlgtest.cpp: the dialog manager's test program.
 *
 * The main window's system menu opens the test dialogs. What the dialog procedure receives, and
 * what DialogBox returns, is written as a line of words to key "events" of section [trace] in
 * DLGTEST.INI, as it happens. A second instance asks the first one's main window a question
 * while a dialog is open, and writes the answer to key "answer" of section [sender].
 *
 * The "Controls" dialog probes its controls as it opens: what each message or call answered is
 * written to a key of section [probe]. A modeless dialog runs beside the main window, and a
 * viewer window shows the file named by key "file" of section [view] in a multi-line edit
 * control. */
#include "dlgtest.h"

#include <stdio.h>
#include <string.h>
#include <windows.h>

LONG FAR PASCAL DLGTESTWNDPROC(HWND, UINT, WPARAM, LPARAM);
BOOL FAR PASCAL DLGTESTDLGPROC(HWND, UINT, WPARAM, LPARAM);
LONG FAR PASCAL DLGTESTCLASSPROC(HWND, UINT, WPARAM, LPARAM);
LONG FAR PASCAL DLGTESTVIEWPROC(HWND, UINT, WPARAM, LPARAM);
BOOL FAR PASCAL DLGTESTMODELESSPROC(HWND, UINT, WPARAM, LPARAM);

static const char szIni[] = "DLGTEST.INI";
HANDLE hInst;
// Not just for this instance: a second instance copies the value out of the first one's data with
// GetInstanceData, which relies on the variable having the same offset in both.
HWND hwndMain;
static char szTrace[2048];
// Cleared by OpenDialog before each modal dialog and set by the dialog procedure's first message,
// so one "first:" word is written per dialog that reaches the procedure.
static BOOL bFirstSeen;
// One dialog procedure serves all the modal dialogs and looks here to see which one it is
// initialising. It is 0 while none is open.
static int nOpen; /* the command of the dialog that is open */
static BOOL bProbing; /* the procedure's own calls while it probes: not traced */
// 0 while there is no modeless dialog. The message loop and the menu command both go by this, so
// it must be cleared when the dialog is destroyed.
static HWND hwndModeless;
static HWND hwndViewEdit;
// Static because of its size, which would be too much for a small stack. One byte is kept for the
// terminating zero.
static char szView[32000];

static void Trace(const char *word) {
    // The 2 stands for the space between words and the terminating zero. With 2000 characters
    // held, a word of 45 still fits and one of 46 is left out whole; the trace is not cut inside a
    // word.
    if (strlen(szTrace) + strlen(word) + 2 >= sizeof szTrace) return;
    if (szTrace[0]) strcat(szTrace, " ");
    strcat(szTrace, word);
    // The whole line is written again each time, so the file is up to date after every word that
    // is kept, even while a dialog is still open.
    WritePrivateProfileString("trace", "events", szTrace, szIni);
}

/* The id of a control of the dialog, by its window; 0 for none of the known ones. */
static int ControlId(HWND hDlg, HWND hCtl) {
    static const int ids[] = {IDC_AUTOSTART, IDC_HIDE,    IDC_INSTALL, IDOK,       IDCANCEL,
                              IDC_NAME,      IDC_TAGLINE, IDC_FIRST,   IDC_SECOND, IDC_GO,
                              IDC_EDIT,      IDC_LIST};
    int i;
    // GetDlgItem gives 0 for an id the dialog does not have. Without the test of hCtl, a null
    // window would match the first id that is missing and be taken for that control.
    for (i = 0; i < (int)(sizeof ids / sizeof ids[0]); i++)
        if (hCtl && GetDlgItem(hDlg, ids[i]) == hCtl) return ids[i];
    return 0;
}

static void Probe(const char *key, long value) {
    // Enough for any 32-bit value: "-2147483648" takes 12 bytes with its zero.
    char text[16];
    sprintf(text, "%ld", value);
    WritePrivateProfileString("probe", key, text, szIni);
}

static void ProbeText(const char *key, const char *text) {
    WritePrivateProfileString("probe", key, text, szIni);
}

/* The id of a dialog's control, or 0 for none. */
static int IdOf(HWND hCtl) {
    return hCtl ? GetDlgCtrlID(hCtl) : 0;
}

// The steps build on each other: the selection is replaced, the change is undone, and the line is
// read from the text that is then left. A step moved or added in between changes the later
// answers.
static void ProbeEdit(HWND hDlg) {
    char text[64];
    char line[16];
    int n;

    SetDlgItemText(hDlg, IDC_EDIT, "Hello");
    // The low word is the start and the high word the end, which is not included: 1 to 3 selects
    // "el" in "Hello". Replacing that with "EY" below makes "HEYlo", and the undo should bring
    // "Hello" back.
    SendDlgItemMessage(hDlg, IDC_EDIT, EM_SETSEL, 0, MAKELONG(1, 3));
    Probe("edit.getsel", SendDlgItemMessage(hDlg, IDC_EDIT, EM_GETSEL, 0, 0L));
    Probe("edit.modify.before", SendDlgItemMessage(hDlg, IDC_EDIT, EM_GETMODIFY, 0, 0L));
    SendDlgItemMessage(hDlg, IDC_EDIT, EM_REPLACESEL, 0, (LPSTR) "EY");
    GetDlgItemText(hDlg, IDC_EDIT, text, sizeof text);
    ProbeText("edit.replaced", text);
    Probe("edit.modify.after", SendDlgItemMessage(hDlg, IDC_EDIT, EM_GETMODIFY, 0, 0L));
    Probe("edit.canundo", SendDlgItemMessage(hDlg, IDC_EDIT, EM_CANUNDO, 0, 0L));
    SendDlgItemMessage(hDlg, IDC_EDIT, EM_UNDO, 0, 0L);
    GetDlgItemText(hDlg, IDC_EDIT, text, sizeof text);
    ProbeText("edit.undone", text);
    Probe("edit.linecount", SendDlgItemMessage(hDlg, IDC_EDIT, EM_GETLINECOUNT, 0, 0L));
    Probe("edit.linelength", SendDlgItemMessage(hDlg, IDC_EDIT, EM_LINELENGTH, 0, 0L));
    *(WORD *)line = 3;
    // EM_GETLINE takes the room in the buffer from its first word, set to 3 just above, and
    // returns the number of characters copied. It adds no terminating zero, so the next line does:
    // "Hello" gives "Hel".
    n = (int)SendDlgItemMessage(hDlg, IDC_EDIT, EM_GETLINE, 0, (LPSTR)line);
    line[n] = 0;
    ProbeText("edit.getline", line);
    Probe("edit.gettextlength", SendDlgItemMessage(hDlg, IDC_EDIT, WM_GETTEXTLENGTH, 0, 0L));
    // Set after the probes, so that it does not touch them. It limits what a user can type into
    // the field from here on.
    SendDlgItemMessage(hDlg, IDC_EDIT, EM_LIMITTEXT, 8, 0L);
    SendDlgItemMessage(hDlg, IDC_PASSWORD, WM_SETTEXT, 0, (LPSTR) "secret");
}

// The first list is probed with valid and invalid indices in turn, and the second with multiple
// selection. Both keep their items and their last selection when the dialog is shown.
static void ProbeLists(HWND hDlg) {
    char text[32];
    int sel[8];
    int i, n;

    Probe("lb.add.pear", SendDlgItemMessage(hDlg, IDC_LIST, LB_ADDSTRING, 0, (LPSTR) "Pear"));
    Probe("lb.add.apple", SendDlgItemMessage(hDlg, IDC_LIST, LB_ADDSTRING, 0, (LPSTR) "apple"));
    Probe("lb.add.banana", SendDlgItemMessage(hDlg, IDC_LIST, LB_ADDSTRING, 0, (LPSTR) "Banana"));
    // LB_INSERTSTRING puts the item at the index given even in a sorted list, so "Cherry" becomes
    // item 0 and those added before move down by one.
    Probe("lb.insert.cherry",
          SendDlgItemMessage(hDlg, IDC_LIST, LB_INSERTSTRING, 0, (LPSTR) "Cherry"));
    Probe("lb.count", SendDlgItemMessage(hDlg, IDC_LIST, LB_GETCOUNT, 0, 0L));
    SendDlgItemMessage(hDlg, IDC_LIST, LB_GETTEXT, 1, (LPSTR)text);
    ProbeText("lb.text1", text);
    Probe("lb.textlen3", SendDlgItemMessage(hDlg, IDC_LIST, LB_GETTEXTLEN, 3, 0L));
    // The list has four items, 0 to 3. Index 9 here, and in the selection and deletion probes
    // below, records how a message answers for an item that does not exist.
    Probe("lb.textlen9", SendDlgItemMessage(hDlg, IDC_LIST, LB_GETTEXTLEN, 9, 0L));
    Probe("lb.cursel.none", SendDlgItemMessage(hDlg, IDC_LIST, LB_GETCURSEL, 0, 0L));
    Probe("lb.setcursel9", SendDlgItemMessage(hDlg, IDC_LIST, LB_SETCURSEL, 9, 0L));
    // A start of -1 searches from the top. The match is on the beginning of the item and ignores
    // case, so "b" can find "Banana" and "pe" below can select "Pear".
    Probe("lb.find.b", SendDlgItemMessage(hDlg, IDC_LIST, LB_FINDSTRING, (WPARAM)-1, (LPSTR) "b"));
    Probe("lb.find.none", SendDlgItemMessage(hDlg, IDC_LIST, LB_FINDSTRING, (WPARAM)-1, (LPSTR) "z"));
    Probe("lb.select.pe",
          SendDlgItemMessage(hDlg, IDC_LIST, LB_SELECTSTRING, (WPARAM)-1, (LPSTR) "pe"));
    Probe("lb.cursel", SendDlgItemMessage(hDlg, IDC_LIST, LB_GETCURSEL, 0, 0L));
    // LB_SETSEL and LB_GETSELCOUNT are meant for lists with multiple selection; sent to a
    // single-selection list, they show what it answers instead.
    Probe("lb.setsel.single", SendDlgItemMessage(hDlg, IDC_LIST, LB_SETSEL, TRUE, 0L));
    Probe("lb.selcount.single", SendDlgItemMessage(hDlg, IDC_LIST, LB_GETSELCOUNT, 0, 0L));
    Probe("lb.delete9", SendDlgItemMessage(hDlg, IDC_LIST, LB_DELETESTRING, 9, 0L));
    SendDlgItemMessage(hDlg, IDC_LIST, LB_SETITEMDATA, 2, 77L);
    Probe("lb.itemdata", SendDlgItemMessage(hDlg, IDC_LIST, LB_GETITEMDATA, 2, 0L));

    SendDlgItemMessage(hDlg, IDC_MULTI, LB_ADDSTRING, 0, (LPSTR) "one");
    SendDlgItemMessage(hDlg, IDC_MULTI, LB_ADDSTRING, 0, (LPSTR) "two");
    SendDlgItemMessage(hDlg, IDC_MULTI, LB_ADDSTRING, 0, (LPSTR) "three");
    SendDlgItemMessage(hDlg, IDC_MULTI, LB_ADDSTRING, 0, (LPSTR) "four");
    // In LB_SETSEL wParam says on or off and lParam is the index, so this and the next line select
    // items 1 and 3.
    SendDlgItemMessage(hDlg, IDC_MULTI, LB_SETSEL, TRUE, 1L);
    SendDlgItemMessage(hDlg, IDC_MULTI, LB_SETSEL, TRUE, 3L);
    Probe("multi.selcount", SendDlgItemMessage(hDlg, IDC_MULTI, LB_GETSELCOUNT, 0, 0L));
    // Room for 8 indices is offered, and the list holds four items. The loop joins them with
    // commas, "1,3" for the selection above. If n is negative or 0 the loop does not run, and the
    // text stays empty because it was cleared first.
    n = (int)SendDlgItemMessage(hDlg, IDC_MULTI, LB_GETSELITEMS, 8, (LPINT)sel);
    text[0] = 0;
    for (i = 0; i < n; i++) sprintf(text + strlen(text), "%s%d", i ? "," : "", sel[i]);
    ProbeText("multi.selitems", text);
    Probe("multi.setcursel", SendDlgItemMessage(hDlg, IDC_MULTI, LB_SETCURSEL, 0, 0L));
    Probe("multi.getsel1", SendDlgItemMessage(hDlg, IDC_MULTI, LB_GETSEL, 1, 0L));
    // The low word is the first item and the high word the last, both included. This clears items
    // 0 to 3, and the next line selects item 0 alone as the state the dialog is shown with.
    SendDlgItemMessage(hDlg, IDC_MULTI, LB_SELITEMRANGE, FALSE, MAKELONG(0, 3));
    SendDlgItemMessage(hDlg, IDC_MULTI, LB_SELITEMRANGE, TRUE, MAKELONG(0, 0));
}

static void ProbeCombos(HWND hDlg) {
    char text[32];

    SendDlgItemMessage(hDlg, IDC_DROPLIST, CB_ADDSTRING, 0, (LPSTR) "Red");
    SendDlgItemMessage(hDlg, IDC_DROPLIST, CB_ADDSTRING, 0, (LPSTR) "Green");
    SendDlgItemMessage(hDlg, IDC_DROPLIST, CB_ADDSTRING, 0, (LPSTR) "Blue");
    Probe("droplist.setcursel", SendDlgItemMessage(hDlg, IDC_DROPLIST, CB_SETCURSEL, 1, 0L));
    GetDlgItemText(hDlg, IDC_DROPLIST, text, sizeof text);
    ProbeText("droplist.text", text);
    // A drop-down list has no edit field, so there is no selection to report, and the probe
    // records what the message gives then.
    Probe("droplist.geteditsel", SendDlgItemMessage(hDlg, IDC_DROPLIST, CB_GETEDITSEL, 0, 0L));

    SendDlgItemMessage(hDlg, IDC_SIMPLE, CB_ADDSTRING, 0, (LPSTR) "Alpha");
    SendDlgItemMessage(hDlg, IDC_SIMPLE, CB_ADDSTRING, 0, (LPSTR) "Beta");
    // "Gamma" is not in the list: the edit field of a combo box may hold other text. The selection
    // of "be" below finds "Beta" and replaces it.
    SetDlgItemText(hDlg, IDC_SIMPLE, "Gamma");
    GetDlgItemText(hDlg, IDC_SIMPLE, text, sizeof text);
    ProbeText("simple.text", text);
    Probe("simple.select.be",
          SendDlgItemMessage(hDlg, IDC_SIMPLE, CB_SELECTSTRING, (WPARAM)-1, (LPSTR) "be"));
    GetDlgItemText(hDlg, IDC_SIMPLE, text, sizeof text);
    ProbeText("simple.selected", text);

    SendDlgItemMessage(hDlg, IDC_DROPDOWN, CB_ADDSTRING, 0, (LPSTR) "North");
    SendDlgItemMessage(hDlg, IDC_DROPDOWN, CB_ADDSTRING, 0, (LPSTR) "South");
    Probe("dropdown.count", SendDlgItemMessage(hDlg, IDC_DROPDOWN, CB_GETCOUNT, 0, 0L));
    SendDlgItemMessage(hDlg, IDC_DROPDOWN, CB_GETLBTEXT, 1, (LPSTR)text);
    ProbeText("dropdown.lbtext1", text);
    Probe("dropdown.lbtextlen0", SendDlgItemMessage(hDlg, IDC_DROPDOWN, CB_GETLBTEXTLEN, 0, 0L));
    Probe("dropdown.find.so",
          SendDlgItemMessage(hDlg, IDC_DROPDOWN, CB_FINDSTRING, (WPARAM)-1, (LPSTR) "so"));
    // The list has two items, so 7 is out of range. The next probe shows which selection is left
    // after the failed request.
    Probe("dropdown.setcursel7", SendDlgItemMessage(hDlg, IDC_DROPDOWN, CB_SETCURSEL, 7, 0L));
    Probe("dropdown.cursel", SendDlgItemMessage(hDlg, IDC_DROPDOWN, CB_GETCURSEL, 0, 0L));
}

static void ProbeScrollAndCalls(HWND hDlg) {
    HWND hScroll = GetDlgItem(hDlg, IDC_SCROLL);
    RECT rc;
    char text[32];
    int lo, hi;
    BOOL ok;

    Probe("scroll.pos.initial", GetScrollPos(hScroll, SB_CTL));
    SetScrollRange(hScroll, SB_CTL, 0, 10, FALSE);
    // SetScrollPos returns the position before the call, so this key holds the old position and
    // the next one holds 5. The 20 lies above the range of 0 to 10 and is limited to 10, which
    // "scroll.pos" then reads.
    Probe("scroll.set5", SetScrollPos(hScroll, SB_CTL, 5, TRUE));
    Probe("scroll.set20", SetScrollPos(hScroll, SB_CTL, 20, TRUE));
    Probe("scroll.pos", GetScrollPos(hScroll, SB_CTL));
    GetScrollRange(hScroll, SB_CTL, &lo, &hi);
    sprintf(text, "%d..%d", lo, hi);
    ProbeText("scroll.range", text);
    // Leaves the bar at 3, away from both ends, as the position from which later scrolling starts.
    SetScrollPos(hScroll, SB_CTL, 3, TRUE);
    SetScrollRange(GetDlgItem(hDlg, IDC_HSCROLL), SB_CTL, 0, 100, FALSE);
    SetScrollPos(GetDlgItem(hDlg, IDC_HSCROLL), SB_CTL, 25, TRUE);

    // Checks the second button and clears the others from the first id to the last, so the three
    // ids must follow one another.
    CheckRadioButton(hDlg, IDC_RADIO1, IDC_RADIO3, IDC_RADIO2);
    Probe("radio.checked2", IsDlgButtonChecked(hDlg, IDC_RADIO2));

    // As a 16-bit word -5 is 65531, and TRUE has it written as a signed number, "-5". Read back,
    // the result is an unsigned type, so the signed probe casts it to 16 signed bits to get -5
    // again.
    SetDlgItemInt(hDlg, IDC_NUMBER, (WORD)-5, TRUE);
    GetDlgItemText(hDlg, IDC_NUMBER, text, sizeof text);
    ProbeText("int.text", text);
    Probe("int.signed", (int16_t)GetDlgItemInt(hDlg, IDC_NUMBER, &ok, TRUE));
    Probe("int.signed.ok", ok);
    // The same text read as unsigned: the minus sign is no digit, so the conversion fails, and ok
    // tells that failure from a true 0.
    Probe("int.unsigned", GetDlgItemInt(hDlg, IDC_NUMBER, &ok, FALSE));
    Probe("int.unsigned.ok", ok);

    rc.left = 4;
    rc.top = 8;
    rc.right = 40;
    rc.bottom = 16;
    // Four horizontal units make one character width and eight vertical units one height. With a
    // cell of 6 by 13 the rectangle 4,8,40,16 becomes 6,13,60,26.
    MapDialogRect(hDlg, &rc);
    sprintf(text, "%d,%d,%d,%d", rc.left, rc.top, rc.right, rc.bottom);
    ProbeText("maprect", text);

    Probe("tab.after.edit", IdOf(GetNextDlgTabItem(hDlg, GetDlgItem(hDlg, IDC_EDIT), FALSE)));
    Probe("tab.before.edit", IdOf(GetNextDlgTabItem(hDlg, GetDlgItem(hDlg, IDC_EDIT), TRUE)));
    // Asked at both ends of the radio buttons, forward from the last and backward from the first,
    // to show where the search goes when it leaves the row.
    Probe("group.after.radio3",
          IdOf(GetNextDlgGroupItem(hDlg, GetDlgItem(hDlg, IDC_RADIO3), FALSE)));
    Probe("group.before.radio1",
          IdOf(GetNextDlgGroupItem(hDlg, GetDlgItem(hDlg, IDC_RADIO1), TRUE)));
}

/* The scroll bar moves as its parent tells it: a line is 1, a page 5. */
static void Scrolled(HWND hDlg, WPARAM code, HWND hScroll) {
    int pos = GetScrollPos(hScroll, SB_CTL);
    int lo, hi;
    char word[32];

    GetScrollRange(hScroll, SB_CTL, &lo, &hi);
    switch (code) {
        case SB_LINEUP: pos--; break;
        case SB_LINEDOWN: pos++; break;
        case SB_PAGEUP: pos -= 5; break;
        case SB_PAGEDOWN: pos += 5; break;
        case SB_TOP: pos = lo; break;
        case SB_BOTTOM: pos = hi; break;
        // Other codes, such as the one that ends a scroll, move nothing and leave no word in the
        // trace.
        default: return;
    }
    // The new position may lie outside the range, since SetScrollPos limits it: at 3 in a range of
    // 0 to 10 a page up asks for -2 and gives 0. The trace therefore reads the position back and
    // does not print pos.
    SetScrollPos(hScroll, SB_CTL, pos, TRUE);
    sprintf(word, "vscroll:%u:%d", code, GetScrollPos(hScroll, SB_CTL));
    Trace(word);
}

BOOL FAR PASCAL DLGTESTDLGPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    char word[128];

    // Stands before the switch so that it sees any message, also one that is not handled below.
    if (!bFirstSeen) {
        bFirstSeen = TRUE;
        sprintf(word, "first:0x%04X", msg);
        Trace(word);
    }
    switch (msg) {
        case WM_INITDIALOG:
            // For WM_INITDIALOG wParam is the control that gets the focus if the procedure returns
            // TRUE. lParam is the value given to DialogBoxParam; with DialogBox it is 0 and no
            // number is added.
            sprintf(word, "init:%d", ControlId(hDlg, (HWND)wParam));
            if (lParam) sprintf(word + strlen(word), ":%ld", (long)lParam);
            Trace(word);
            if (nOpen == IDM_CONTROLS) {
                // Filling the controls can make them send WM_COMMAND to this same procedure before
                // the probe returns. The flag keeps those words out of the trace, so it has to
                // enclose all four calls.
                bProbing = TRUE;
                ProbeEdit(hDlg);
                ProbeLists(hDlg);
                ProbeCombos(hDlg);
                ProbeScrollAndCalls(hDlg);
                bProbing = FALSE;
            }
            if (nOpen == IDM_OPTIONS) {
                CheckDlgButton(hDlg, IDC_HIDE, 1);
                sprintf(word, "hide=%u", IsDlgButtonChecked(hDlg, IDC_HIDE));
                Trace(word);
            }
            if (nOpen == IDM_ABOUT) {
                char text[64];
                SetDlgItemText(hDlg, IDC_NAME, "DlgTest");
                SendDlgItemMessage(hDlg, IDC_TAGLINE, WM_NULL, 0, 0);
                GetDlgItemText(hDlg, IDC_NAME, text, sizeof text);
                sprintf(word, "name=%s", text);
                Trace(word);
            }
            if (nOpen == IDM_PLAIN) {
                // FALSE tells the dialog manager to leave the focus where the procedure put it.
                // With TRUE the first tab stop would take it from this control.
                SetFocus(GetDlgItem(hDlg, IDC_SECOND));
                return FALSE;
            }
            return TRUE;

        case WM_VSCROLL:
            Scrolled(hDlg, wParam, (HWND)HIWORD(lParam));
            return TRUE;

        case WM_COMMAND: {
            // In this message's 16-bit form the low word of lParam is the control's window and the
            // high word its notification code.
            HWND hCtl = (HWND)LOWORD(lParam);
            if (bProbing) return TRUE;
            // "0" is a command without a control, as when Enter or Escape finds no button of that
            // id, "ctl" one from the control that has the id, and "other" one from a different
            // window.
            const char *from = hCtl == 0 ? "0" : hCtl == GetDlgItem(hDlg, wParam) ? "ctl" : "other";
            sprintf(word, "cmd:%u:%u:%s", wParam, HIWORD(lParam), from);
            // For check boxes and radio buttons the state is added, read when the command arrives:
            // "cmd:301:0:ctl:1" means that the box is now checked.
            if (wParam == IDC_AUTOSTART || wParam == IDC_HIDE || wParam == IDC_FIRST ||
                wParam == IDC_SECOND || (wParam >= IDC_RADIO1 && wParam <= IDC_RADIO3))
                sprintf(word + strlen(word), ":%u", IsDlgButtonChecked(hDlg, wParam));
            Trace(word);
            switch (wParam) {
                case IDOK:
                    // EndDialog sets the result and lets the loop end; DialogBox returns to
                    // OpenDialog after this procedure has returned. The "cmd:" word is thus in the
                    // trace before "result:".
                    EndDialog(hDlg, RESULT_OK);
                    return TRUE;
                case IDCANCEL:
                    EndDialog(hDlg, RESULT_CANCEL);
                    return TRUE;
                case IDC_GO:
                    EndDialog(hDlg, IDC_GO);
                    return TRUE;
            }
            return FALSE;
        }

        case WM_SYSCOMMAND:
            sprintf(word, "sys:0x%04X", wParam);
            Trace(word);
            // FALSE leaves the message to the default handling, which the trace relies on: Close
            // in the system menu leads on to WM_CLOSE, and that, also answered FALSE, to the
            // command IDCANCEL.
            return FALSE;

        case WM_CLOSE:
            Trace("close");
            return FALSE;
    }
    return FALSE;
}

/* A dialog of the program's own class: its window procedure sees the dialog's messages first. */
LONG FAR PASCAL DLGTESTCLASSPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    // Traced before the message is passed on, so "class:init" comes before the dialog procedure's
    // "init:" word.
    if (msg == WM_INITDIALOG) Trace("class:init");
    // DefDlgProc is what calls the dialog procedure. With DefWindowProc in its place the procedure
    // would receive nothing, as with the class "DlgTestBare".
    return DefDlgProc(hDlg, msg, wParam, lParam);
}

BOOL FAR PASCAL DLGTESTMODELESSPROC(HWND hDlg, UINT msg, WPARAM wParam, LPARAM lParam) {
    char word[96];
    char text[48];

    switch (msg) {
        case WM_INITDIALOG:
            sprintf(word, "modeless:init:%ld", (long)lParam);
            Trace(word);
            SendDlgItemMessage(hDlg, IDC_LIST, LB_ADDSTRING, 0, (LPSTR) "first");
            SendDlgItemMessage(hDlg, IDC_LIST, LB_ADDSTRING, 0, (LPSTR) "second");
            SendDlgItemMessage(hDlg, IDC_LIST, LB_ADDSTRING, 0, (LPSTR) "third");
            return TRUE;
        case WM_COMMAND:
            if (wParam == IDC_LIST && HIWORD(lParam) == LBN_SELCHANGE) {
                sprintf(word, "modeless:sel:%ld",
                        (long)SendDlgItemMessage(hDlg, IDC_LIST, LB_GETCURSEL, 0, 0L));
                Trace(word);
            }
            if (wParam == IDOK || wParam == IDCANCEL) {
                // The text must be read before DestroyWindow, which takes the edit control with
                // it.
                GetDlgItemText(hDlg, IDC_EDIT, text, sizeof text);
                sprintf(word, "modeless:%s:%s", wParam == IDOK ? "ok" : "cancel", text);
                Trace(word);
                // A modeless dialog has no DialogBox loop to end, so it is destroyed directly.
                // Clearing the handle stops the main loop from offering it messages and lets the
                // menu item create a new one.
                DestroyWindow(hDlg);
                hwndModeless = 0;
            }
            return TRUE;
    }
    return FALSE;
}

/* The viewer: a window filled by a multi-line edit control that holds the file's text. */
LONG FAR PASCAL DLGTESTVIEWPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    switch (msg) {
        case WM_SETFOCUS:
            // The window can get the focus while it is being created, before its edit control
            // exists, hence the test.
            if (hwndViewEdit) SetFocus(hwndViewEdit);
            return 0;
        case WM_DESTROY:
            hwndViewEdit = 0;
            return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

/* The mouse on the viewer's edit control, as key "mouse" of [view] lists it: "down:X,Y",
 * "sdown:X,Y" (with Shift), "move:X,Y" (the button held), "up:X,Y" and "dbl:X,Y", in the
 * control's client coordinates, one after the other. */
static void MouseOnViewer(void) {
    char szMouse[256];
    char *p;
    char szKind[8];
    int x, y, n;
    UINT msg;
    WPARAM keys;

    GetPrivateProfileString("view", "mouse", "", szMouse, sizeof szMouse, szIni);
    // Each round reads one event, and %n gives the characters used, by which p moves on; it is not
    // counted in sscanf's result, so a full event gives 3. For "down:5,5 move:40,5 up:40,5" there
    // are three rounds, and the fourth finds nothing and ends the loop. %7 keeps the word within
    // szKind's 8 bytes.
    for (p = szMouse; sscanf(p, " %7[a-z]:%d,%d%n", szKind, &x, &y, &n) == 3; p += n) {
        keys = MK_LBUTTON;
        if (!strcmp(szKind, "down")) msg = WM_LBUTTONDOWN;
        else if (!strcmp(szKind, "sdown")) msg = WM_LBUTTONDOWN, keys |= MK_SHIFT;
        else if (!strcmp(szKind, "move")) msg = WM_MOUSEMOVE;
        else if (!strcmp(szKind, "up")) msg = WM_LBUTTONUP, keys = 0;
        else if (!strcmp(szKind, "dbl")) msg = WM_LBUTTONDBLCLK;
        else break;
        // Sent and not posted, so the control has dealt with one event before the next is read.
        SendMessage(hwndViewEdit, msg, keys, MAKELONG(x, y));
    }
}

static void OpenViewer(void) {
    char szFile[260];
    HWND hWnd;
    FILE *f;
    size_t n = 0;

    GetPrivateProfileString("view", "file", "", szFile, sizeof szFile, szIni);
    // Opened as binary, so the line ends reach the edit control as they are in the file. If it
    // cannot be opened, n stays 0 and the viewer comes up empty.
    f = fopen(szFile, "rb");
    if (f) {
        n = fread(szView, 1, sizeof szView - 1, f);
        fclose(f);
    }
    szView[n] = 0;
    hWnd = CreateWindow("DlgTestView", "Viewer", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 320,
                        200, 0, 0, hInst, NULL);
    hwndViewEdit = CreateWindow("EDIT", "", WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE |
                                ES_AUTOVSCROLL | ES_AUTOHSCROLL, 0, 0, 320, 160, hWnd,
                                (HMENU)IDC_VIEW, hInst, NULL);
    // The text and the focus are set before the mouse events, whose coordinates refer to the text
    // on display.
    SetWindowText(hwndViewEdit, szView);
    SetFocus(hwndViewEdit);
    MouseOnViewer();
}

static void OpenDialog(int cmd) {
    static const struct {
        int cmd;
        // Either a string or a number made with MAKEINTRESOURCE, so it must not be printed or
        // compared as text. "info" in lower case finds the template INFO.
        LPCSTR name;
    } dialogs[] = {{IDM_OPTIONS, "SETTINGS"},
                   {IDM_ABOUT, "info"},
                   {IDM_PLAIN, "PLAIN"},
                   {IDM_MISSING, "NOSUCH"},
                   {IDM_NUMBERED, MAKEINTRESOURCE(77)},
                   {IDM_ODDCLASS, "ODDCLASS"},
                   {IDM_CUTSHORT, "CUTSHORT"},
                   {IDM_EXTENDED, "EXTENDED"},
                   {IDM_CONTROLS, "CONTROLS"},
                   {IDM_SYSFONT, "SYSFONT"},
                   {IDM_COURIER, "COURIER"},
                   {IDM_CLASS, "CLASSDLG"},
                   {IDM_MENU, "MENUDLG"},
                   {IDM_CENTER, "CENTERED"},
                   {IDM_PARAM, MAKEINTRESOURCE(77)},
                   {IDM_NOCLASS, "NOCLASS"},
                   {IDM_NOMENU, "NOMENU"},
                   {IDM_BARE, "BAREDLG"}};
    FARPROC lpProc;
    char word[64];
    int i, result;

    if (cmd == IDM_VIEWER) {
        OpenViewer();
        return;
    }
    if (cmd == IDM_MODELESS) {
        // One modeless dialog at a time: while it is open, the item does nothing.
        if (!hwndModeless) {
            lpProc = MakeProcInstance((FARPROC)DLGTESTMODELESSPROC, hInst);
            hwndModeless = CreateDialogParam(hInst, "MODELESS", hwndMain, lpProc, MODELESS_PARAM);
        }
        return;
    }
    for (i = 0; i < (int)(sizeof dialogs / sizeof dialogs[0]); i++) {
        if (dialogs[i].cmd != cmd) continue;
        sprintf(word, "open:%d", cmd);
        Trace(word);
        // This and the next line must come before DialogBox, because WM_INITDIALOG arrives inside
        // that call and the procedure reads both.
        nOpen = cmd;
        bFirstSeen = FALSE;
        lpProc = MakeProcInstance((FARPROC)DLGTESTDLGPROC, hInst);
        if (cmd == IDM_PARAM)
            result = DialogBoxParam(hInst, dialogs[i].name, hwndMain, lpProc, PARAM_VALUE);
        else
            result = DialogBox(hInst, dialogs[i].name, hwndMain, lpProc);
        // The procedure's address is in use until DialogBox has returned, so it is freed here and
        // no sooner.
        FreeProcInstance(lpProc);
        nOpen = 0;
        // The owner's state is read at once, to show that it was enabled again by the time
        // DialogBox returned. A dialog that could not be made gives "result:-1:enabled=1".
        sprintf(word, "result:%d:enabled=%d", result, IsWindowEnabled(hwndMain));
        Trace(word);
    }
}

LONG FAR PASCAL DLGTESTWNDPROC(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam) {
    char word[64];

    switch (msg) {
        case WM_SYSCOMMAND:
            // The program's commands must lie without a gap in use between these two. The system's
            // own, such as Move and Close, lie outside and go to DefWindowProc, without which the
            // menu would not work.
            if (wParam >= IDM_OPTIONS && wParam <= IDM_LAST) {
                OpenDialog(wParam);
                return 0;
            }
            break;
        case WM_SQUARE:
            sprintf(word, "served:%u", wParam);
            Trace(word);
            // wParam is widened before the product, so the result does not overflow 16 bits: 7
            // gives 49, and 300 gives 90000.
            return (LONG)wParam * wParam;
        case WM_DESTROY:
            PostQuitMessage(0);
            return 0;
    }
    return DefWindowProc(hWnd, msg, wParam, lParam);
}

int PASCAL WinMain(HANDLE hInstance, HANDLE hPrevInstance, LPSTR lpszCmdLine, int nCmdShow) {
    WNDCLASS wc;
    MSG msg;
    HMENU hMenu;

    hInst = hInstance;
    if (hPrevInstance) {
        /* The second instance: ask the first one's main window while its dialog is open. */
        char answer[32];
        GetInstanceData(hPrevInstance, (NPSTR)&hwndMain, sizeof hwndMain);
        // SendMessage waits for the answer, so this instance stands still until the first one
        // serves the message, also while that one is inside a dialog's loop.
        sprintf(answer, "%ld", (long)SendMessage(hwndMain, WM_SQUARE, 7, 0));
        WritePrivateProfileString("sender", "answer", answer, szIni);
        return 0;
    }

    memset(&wc, 0, sizeof wc);
    wc.lpfnWndProc = DLGTESTWNDPROC;
    wc.hInstance = hInstance;
    wc.lpszClassName = "DlgTest";
    if (!RegisterClass(&wc)) return 1;
    wc.lpfnWndProc = DLGTESTCLASSPROC;
    // A class for dialogs needs this extra room for the dialog manager's own data. The value stays
    // in wc for "DlgTestBare" as well and is set back to 0 for the viewer.
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.lpszClassName = "DlgTestDialog";
    if (!RegisterClass(&wc)) return 1;
    wc.lpfnWndProc = DefWindowProc;
    wc.lpszClassName = "DlgTestBare";
    if (!RegisterClass(&wc)) return 1;
    wc.lpfnWndProc = DLGTESTVIEWPROC;
    wc.cbWndExtra = 0;
    wc.lpszClassName = "DlgTestView";
    if (!RegisterClass(&wc)) return 1;
    hwndMain = CreateWindow("DlgTest", "Dialog Test", WS_OVERLAPPEDWINDOW, 0, 0, 300, 200, 0, 0,
                            hInstance, NULL);
    if (!hwndMain) return 1;
    // FALSE gives the window its own copy of the system menu, which may be changed without
    // touching that of other windows.
    hMenu = GetSystemMenu(hwndMain, FALSE);
    AppendMenu(hMenu, MF_SEPARATOR, 0, NULL);
    // The tests choose the items by these texts, without the ampersand, and wait for the caption
    // in the template, so a changed text has to be changed there too.
    AppendMenu(hMenu, MF_STRING, IDM_OPTIONS, "&Options...");
    AppendMenu(hMenu, MF_STRING, IDM_ABOUT, "&About...");
    AppendMenu(hMenu, MF_STRING, IDM_PLAIN, "&Plain...");
    AppendMenu(hMenu, MF_STRING, IDM_MISSING, "&Missing...");
    AppendMenu(hMenu, MF_STRING, IDM_NUMBERED, "&Numbered...");
    AppendMenu(hMenu, MF_STRING, IDM_ODDCLASS, "&Odd control...");
    AppendMenu(hMenu, MF_STRING, IDM_CUTSHORT, "&Cut short...");
    AppendMenu(hMenu, MF_STRING, IDM_EXTENDED, "&Extended...");
    AppendMenu(hMenu, MF_STRING, IDM_CONTROLS, "Con&trols...");
    AppendMenu(hMenu, MF_STRING, IDM_SYSFONT, "S&ystem font...");
    AppendMenu(hMenu, MF_STRING, IDM_COURIER, "Co&urier...");
    AppendMenu(hMenu, MF_STRING, IDM_CLASS, "Own c&lass...");
    AppendMenu(hMenu, MF_STRING, IDM_MENU, "With m&enu...");
    AppendMenu(hMenu, MF_STRING, IDM_CENTER, "Cen&tered...");
    AppendMenu(hMenu, MF_STRING, IDM_MODELESS, "Mo&deless...");
    AppendMenu(hMenu, MF_STRING, IDM_PARAM, "&Param...");
    AppendMenu(hMenu, MF_STRING, IDM_VIEWER, "&Viewer...");
    AppendMenu(hMenu, MF_STRING, IDM_NOCLASS, "&Unregistered class...");
    AppendMenu(hMenu, MF_STRING, IDM_NOMENU, "No me&nu...");
    AppendMenu(hMenu, MF_STRING, IDM_BARE, "&Bare class...");
    ShowWindow(hwndMain, nCmdShow);
    UpdateWindow(hwndMain);
    while (GetMessage(&msg, 0, 0, 0)) {
        // Gives the modeless dialog its Tab, Enter and Escape keys, which DialogBox's own loop
        // does for the modal ones. A message it has handled must not be dispatched again, hence
        // the continue.
        if (hwndModeless && IsDialogMessage(hwndModeless, &msg)) continue;
        TranslateMessage(&msg);
        DispatchMessage(&msg);
    }
    // GetMessage gave 0 for WM_QUIT, whose wParam is the value passed to PostQuitMessage.
    return msg.wParam;
}
