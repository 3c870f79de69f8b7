// `win log --follow`: the session's log as it grows, through the rotation of its file, until
// the session ends.
#pragma once

#include <functional>
#include <string>

#include "wire.h"

namespace wincmd {

// Calls `print` for every entry of the log in dir, oldest first, then for each new one as the
// session writes it, without polling (inotify on the directory). Returns when the session has
// ended (its link to this process closed, or its socket is gone), or at once when none runs
// there (no socket, or one that nothing listens on: a session that was killed). Throws Failure
// when the log cannot be watched.
void followLog(const std::string &dir, const std::function<void(const wire::LogEntry &)> &print);

}  // namespace wincmd
