// Where a session lives: its directory, private to the user, and where the platform's
// programs are.
#pragma once

#include <string>

namespace wincmd {

// $XDG_RUNTIME_DIR/win-session when XDG_RUNTIME_DIR is set, else /tmp/win-session-<uid>.
std::string defaultSessionDir();

// Makes dir a directory of mode 0700 owned by the user: creates it when it is missing, refuses
// anything else in its place or a directory of another user. On success *absolute is its
// absolute path.
bool prepareSessionDir(const std::string &dir, std::string *absolute, std::string *error);

// The directory of the running executable (the platform's programs are beside it).
std::string executableDir();

// The session named by --dir (when not empty) or else by WIN_SESSION; empty when neither.
std::string chosenSessionDir(const std::string &dirOption);

}  // namespace wincmd
