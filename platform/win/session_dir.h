// Where a session lives: its directory, private to the user, and where the platform's
// programs are.
#pragma once

#include <string>

namespace wincmd {

// $XDG_RUNTIME_DIR/win-session when XDG_RUNTIME_DIR is set, else /tmp/win-session-<uid>.
std::string defaultSessionDir();

// Makes dir a directory of mode 0700 owned by the user: creates it when it is missing, refuses
// anything else in its place or a directory of another user. In a place where others can write
// (its parent is writable by others, as /tmp is) the directory is made with mkdir and never
// followed as a link: one that is there must be a real directory of the user's with mode 0700,
// and anything else is refused with the reason. On success *absolute is its absolute path.
bool prepareSessionDir(const std::string &dir, std::string *absolute, std::string *error);

// The directory of the running executable (the platform's programs are beside it).
std::string executableDir();

// Which session a verb means, and what named it (for messages).
struct SessionChoice {
    std::string dir;
    std::string namedBy;  // "--dir", "WIN_SESSION", "the default directory"
};

// --dir when given, else WIN_SESSION when set and not empty, else the default directory: the
// same for every verb, `win start` included.
SessionChoice chooseSession(const std::string &dirOption);

// "WIN_SESSION=DIR" for a shell's eval: DIR as it is when it holds only characters a shell
// takes literally, else in single quotes.
std::string sessionAssignment(const std::string &dir);

}  // namespace wincmd
