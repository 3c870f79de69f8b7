// The display of every session: VGA's 640 by 480 pixels. GetSystemMetrics and the DOS machine's
// device capabilities say it, a window made with CW_USEDEFAULT takes it, the renderer draws it.
#pragma once

namespace wire {

inline constexpr int kScreenWidth = 640, kScreenHeight = 480;
// A caption's height on this display, with the line under it: the renderer draws it, and windows
// made with CW_USEDEFAULT are cascaded by it.
inline constexpr int kCaptionHeight = 20;
// A menu bar's height (one line of items), with the line under it: GetClientRect leaves it out,
// the renderer draws it.
inline constexpr int kMenuBarHeight = 18;

}  // namespace wire
