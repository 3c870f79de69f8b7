// What the rest of the library asks of the menus (menu.cpp): a window's menu bar from its making
// to its end, the keys that work the bar in DefWindowProc, and the client area the bar leaves.
#pragma once

#include <windows.h>

#include <optional>
#include <string>

#include "display.h"

namespace w16 {

// The height of a menu bar of one line, with the line under it (SM_CYMENU).
inline constexpr int kMenuBarHeight = wire::kMenuBarHeight;

// A new top-level window's menu bar: CreateWindow's hMenu, else its class's menu (a resource
// name, "#n" for an ordinal); none for a child, whose hMenu is its id.
void attachMenu(HWND hWnd, DWORD style, HMENU hMenu, const std::string &classMenu);
// The window is gone: its menu bar goes with it.
void menuWindowGone(HWND hWnd);
bool hasMenuBar(HWND hWnd);

// The session's choice of a menu bar item (wire::kChooseMenuItemMessage), taken in
// DispatchMessage: whether the message was one.
bool dispatchMenuChoice(const MSG &m);

// The key the task took last from its queue with a key-down message (for Alt pressed alone).
void noteKeyDown(WPARAM vk);

// DefWindowProc's part in the menus: Alt or F10 pressed and released alone, and Alt with a
// letter (WM_SYSCHAR) select the bar (WM_SYSCOMMAND SC_KEYMENU), which runs the menu's loop. The result,
// when the message was the menus'.
std::optional<LONG> menuDefProc(HWND hWnd, UINT msg, WPARAM wParam, LPARAM lParam);

}  // namespace w16
