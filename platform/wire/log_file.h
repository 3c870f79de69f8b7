// The session's log as a file in the session directory: what the session writes and `win log`
// (and the tests) read. One entry a line: the session's time in milliseconds, the kind and the
// text, separated by single blanks, the kind and the text escaped so that neither holds a blank
// (the kind), a line break or any other control character:
//
//     1008 winexec task 1 (RELAYHUB): "" -> 2, no program named
//
// Escapes are \\, \n, \r, \t, \s (a blank, in the kind only) and \xHH. The file is bounded:
// when it passes its size the session renames it to log.1 (replacing the one before) and starts
// a new one, so the log is log.1 followed by log.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "wire.h"

namespace wire {

inline constexpr std::string_view kLogFile = "log", kOldLogFile = "log.1";
// The line of an entry, with its line feed.
std::string logLine(const LogEntry &e);
// An entry from its line (without the line feed); nullopt for a line that is not one.
std::optional<LogEntry> parseLogLine(std::string_view line);

// Every entry of the log of the session in dir, oldest first. A line that is not an entry (a
// write cut short by a full disk) is skipped. False, with the reason, when the log cannot be
// read at all.
bool readLog(const std::string &dir, std::vector<LogEntry> *entries, std::string *error);

}  // namespace wire
