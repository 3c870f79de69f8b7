// The control clients that spy on the session's messages (`win spy`): the session tells each
// of them of every message sent or posted to a window and of every WinExec. With none, the
// session's only cost is asking whether there is one.
#pragma once

#include <cstdint>
#include <set>

namespace session {

class SpyList {
  public:
    bool any() const { return !clients_.empty(); }
    void add(uint32_t client) { clients_.insert(client); }
    void remove(uint32_t client) { clients_.erase(client); }
    const std::set<uint32_t> &clients() const { return clients_; }

  private:
    std::set<uint32_t> clients_;
};

}  // namespace session
