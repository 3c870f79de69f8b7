// `win dos`: the DOS prompt attached to a session. It is the platform's command interpreter,
// COMMAND (platform/command), started with the session's directory as WIN_SESSION.
#pragma once

#include <string>

namespace wincmd {

// Replaces this process by COMMAND with the raw command tail `tail` (" /C LINE" to run one
// line, empty for the prompt), so that its exit code is this process's; COMMAND gets this
// process's environment without PATH. Returns only when COMMAND cannot be started, with the
// reason.
std::string execDosPrompt(const std::string &sessionDir, const std::string &tail);

}  // namespace wincmd
