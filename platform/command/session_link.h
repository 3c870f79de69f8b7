// The prompt's link to the session it is attached to, held for the prompt's life. Whatever ends
// the session (`win stop`, typed at this prompt or elsewhere, a crash, a kill) breaks the link,
// so the prompt knows the moment it happens and not at the next program that asks Windows for
// something. A session started later in the same directory is another session: the link is to
// the one the prompt was attached to.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "connection.h"

namespace command {

class SessionLink {
  public:
    // Joins the session in dir as an observer that asks nothing of it. Attached to none when
    // dir is empty or no session answers there: the prompt is then on plain DOS from the start.
    explicit SessionLink(const std::string &dir);

    bool attached() const { return conn_.connected(); }
    // The session's drives, as its answer to the link's hello gave them.
    const std::vector<wire::DriveSnap> &drives() const { return drives_; }
    // The link, to wait on beside the keyboard: readable once the session ends. -1 when the
    // prompt is attached to no session (any more).
    int fd() const { return conn_.connected() ? conn_.fd() : -1; }
    // True, once, when the session has ended, and the link is let go: the link has broken,
    // or the session has taken its socket away (which it does as it stops, before it lets its
    // links go).
    bool ended();

  private:
    bool socketGone() const;

    wire::Connection conn_;
    std::vector<wire::DriveSnap> drives_;
    std::string socket_;
    dev_t socketDev_ = 0;
    ino_t socketIno_ = 0;
};

}  // namespace command
