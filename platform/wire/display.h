// The display of every session: VGA's 640 by 480 pixels. GetSystemMetrics and the DOS machine's
// device capabilities say it, a window made with CW_USEDEFAULT takes it, the renderer draws it.
#pragma once

namespace wire {

inline constexpr int kScreenWidth = 640, kScreenHeight = 480;
// A caption's height on this display, with the line under it: the renderer draws it, and windows
// made with CW_USEDEFAULT are cascaded by it.
inline constexpr int kCaptionHeight = 20;

}  // namespace wire
