// An item of a window's menu bar named as a user reads it: its labels from the bar down,
// joined by '>' ("File>Open..."), each with or without its '&' and without the accelerator text
// after its tab, in any case. The session turns it into the choice it posts to the window
// (kChooseMenuItemMessage).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "window_facts.h"

namespace wire {

// The lParam of kChooseMenuItemMessage for the item, or nullopt and why in *error: no such
// item, an item on the way is grayed or disabled, the path ends at a popup, or it is deeper than
// kMenuPathLevels.
std::optional<uint32_t> menuPath(const MenuBarFact &bar, std::string_view path, std::string *error);

}  // namespace wire
