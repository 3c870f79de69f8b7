// The small pieces of wording that the reports of `win screen` and the others share. Private to
// the `win` command's reports.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "report.h"
#include "wire.h"

namespace wincmd {

// printf into a string of any length.
std::string format(const char *fmt, ...) __attribute__((format(printf, 1, 2)));

// Text in double quotes, with C escapes.
std::string quoted(std::string_view s);

bool isMessageBox(const wire::WindowSnap &w);
bool isDialog(const wire::WindowSnap &w);
bool isSeparator(const wire::MenuItemInfo &m);

// Walks a window tree once, parents before children.
template <class F>
void walk(const WindowTree &t, size_t i, int depth, std::vector<bool> &seen, F &&f) {
    if (seen[i]) return;
    seen[i] = true;
    f(i, depth, true);
    for (size_t c : t.children[i]) walk(t, c, depth + 1, seen, f);
    f(i, depth, false);
}

}  // namespace wincmd
