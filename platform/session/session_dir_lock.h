// The session's hold on its directory. One session at a time owns a directory: it holds a lock
// on the lock file there for its whole life. It makes, changes and removes only its own files
// there: a socket that is in the way is removed only when it is a stale one (nobody listening on
// it, and the lock free), and at the end only what this session made. A session whose
// directory goes while it runs (the directory removed or moved, or its socket or lock file
// removed or replaced) can be reached by no verb and owns nothing any more: an inotify watch on
// the directory tells the event loop, which then ends the session. The watch wakes the session
// only when an entry of the directory is removed or renamed, never on a timer.
#pragma once

#include <sys/types.h>

#include <string>

#include "socket_file.h"
#include "unique_fd.h"

namespace session {

class SessionDir {
  public:
    explicit SessionDir(std::string dir) : dir_(std::move(dir)) {}

    // Takes the directory for this session: its lock (lockFd when the caller holds it already,
    // else taken here), the place of its socket (a stale socket removed, anything else there
    // refused) and the watch. False with *error saying why when any of it cannot be had.
    bool take(int lockFd, std::string *error);

    // The socket is bound: it is this session's from now on.
    void socketMade();
    // Removes what this session made and still finds there as it made it: its socket.
    void removeOwnFiles();
    // Gives the directory up as the session ends: its own files removed, then its lock. A
    // client that waits for the session's end sees its connection close only after this, so a
    // session started next in the directory finds it free.
    void leave();

    // The descriptor the event loop waits on, readable when the directory changed.
    int watchFd() const { return watch_.get(); }
    // Reads what changed: true, with *why, when the directory is gone, or its socket or lock file
    // is not this session's any more.
    bool gone(std::string *why);

    std::string socketPath() const { return wire::socketPath(dir_); }

  private:
    bool clearSocketPlace(std::string *error);

    std::string dir_;
    common::UniqueFd lock_, watch_;
    dev_t socketDev_ = 0;
    ino_t socketIno_ = 0;  // 0: not made by this session
};

}  // namespace session
