// The open dialogs of this task, as the dialog manager's pieces share them.
#pragma once

#include <windows.h>

#include <map>
#include <vector>

#include "font_units.h"

namespace w16 {

struct Control {
    HWND hwnd = 0;
    uint16_t id = 0;
    uint32_t style = 0;
    bool button = false;  // of the BUTTON class
};

struct Dialog {
    DLGPROC proc = nullptr;         // none for a dialog whose class's procedure does the work
    std::vector<Control> controls;  // in template order, which is the tab order
    uint16_t defId = IDOK;          // Enter's command when the focus is on no push button
    BaseUnits units;                // of the dialog's font
    bool modal = true;
    bool ended = false;
    int result = 0;
    // Set up before the dialog is shown.
    HWND firstTab = 0, prevFocus = 0;
    BOOL takeFirst = TRUE;
    bool visible = true;
};

// By the dialog's window; a std::map, so that a reference stays good while dialogs nest.
std::map<HWND, Dialog> &dialogs();
Dialog *dialogOf(HWND h);

int pixelsX(int du, BaseUnits u);
int pixelsY(int du, BaseUnits u);

// Makes the dialog and its controls and sends WM_INITDIALOG; 0 (and the fault logged) when
// it cannot be made. caller names the call for the log ("DialogBox", "CreateDialog").
HWND createDialog(HANDLE hInstance, LPCSTR lpTemplateName, HWND hWndParent, FARPROC lpDialogFunc,
                  LONG initParam, bool modal, const char *caller);
void showDialog(HWND hDlg, Dialog &d);
int modalLoop(HWND hDlg, HWND hWndParent);

// A command as a button's click gives it: WM_COMMAND with the id, and in lParam the control and
// BN_CLICKED.
void command(HWND hDlg, uint16_t id);
// Whether h is hDlg or lies inside it.
bool isInside(HWND hDlg, HWND h);

}  // namespace w16
