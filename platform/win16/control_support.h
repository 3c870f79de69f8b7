// What the library's control classes share: what a control is, its facts for `win screen`, the
// notifications to the parent, and the font a control is laid out with.
#pragma once

#include <windows.h>

#include <string>

#include "font_units.h"
#include "task.h"

namespace w16 {

// What a control is (style, parent, id), asked of the session once; forgotten when it goes.
const wire::WindowInfo::Reply *controlInfo(HWND hWnd);
void forgetControl(HWND hWnd);

// The low bits of a control's style that say its kind (BS_, SS_, CBS_ kinds).
inline uint32_t kindOf(const wire::WindowInfo::Reply *i, uint32_t mask = 0x0F) {
    return i ? i->style & mask : 0;
}

// Facts about a window that the session keeps for `win screen` and the renderer (wire.h lists
// them); those left unknown in `facts` stay as the session has them.
void tellFacts(HWND hWnd, const wire::WindowFacts &facts);
// One fact: tellFact(h, &wire::WindowFacts::check, int16_t{1}).
template <class T>
void tellFact(HWND hWnd, wire::Fact<T> wire::WindowFacts::*fact, T value) {
    wire::WindowFacts facts;
    (facts.*fact).set(std::move(value));
    tellFacts(hWnd, facts);
}

// WM_COMMAND to the control's parent: its id, and in lParam the control and the code.
void notifyParent(HWND hCtl, WORD code);

// The base units of the font the control is drawn with: its dialog's, else the system font's.
BaseUnits controlFont(HWND hCtl);
BaseUnits dialogFont(HWND hDlg);  // the system font's for a window that is no dialog

// A window's size in pixels, as it is now.
struct Size {
    int cx = 0, cy = 0;
};
Size windowSize(HWND hWnd);

// Whether Shift or Ctrl was down at the message the task last took from its queue.
bool shiftDown();
bool ctrlDown();

// The procedures of the library's classes.
LONG buttonProc(HWND, UINT, WPARAM, LPARAM);
LONG staticProc(HWND, UINT, WPARAM, LPARAM);
LONG dialogProc(HWND, UINT, WPARAM, LPARAM);
LONG editProc(HWND, UINT, WPARAM, LPARAM);
LONG listBoxProc(HWND, UINT, WPARAM, LPARAM);
LONG comboBoxProc(HWND, UINT, WPARAM, LPARAM);
LONG scrollBarProc(HWND, UINT, WPARAM, LPARAM);

// The dialog manager's side of a dialog's controls.
bool isDialogBox(HWND hWnd);
// The control after (or before) hCtl in its dialog's group of auto radio buttons, for a click.
void checkRadioInGroup(HWND hCtl);

}  // namespace w16

namespace w16 {
class ListModel;
// The LB_ messages on a list's items and selection, for list boxes and combo boxes' lists.
// Handled tells whether msg was one of them.
LONG listMessage(ListModel &list, UINT msg, WPARAM wParam, LPARAM lParam, bool hasStrings,
                 bool *handled);
// Whether an LB_ message changes the items, the selection or the top item.
bool changesList(UINT msg);
// The list's items, selection and top item (and caret, of a multiple-selection list) as facts.
void listFacts(const ListModel &list, wire::WindowFacts &facts);
void tellList(HWND hWnd, const ListModel &list);
}  // namespace w16
