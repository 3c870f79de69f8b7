// The control clients that spy on the session's messages (`win spy`) and those that watch its
// screen (`win desktop`).
#pragma once

#include <cstdint>
#include <set>
#include <utility>

namespace session {

// The control clients that wait to hear that the screen changed (`win desktop`): each is told
// once, after the turn in which something a window shows changed, and then forgotten until it
// asks again. With none, a change costs the question whether there is one.
class ScreenWatchers {
  public:
    bool any() const { return !clients_.empty(); }
    void add(uint32_t client) { clients_.insert(client); }
    void changed() {
        if (any()) changed_ = true;
    }
    // The clients to tell now, forgotten as they are given; none when nothing changed.
    std::set<uint32_t> take() {
        if (!changed_) return {};
        changed_ = false;
        return std::exchange(clients_, {});
    }

  private:
    std::set<uint32_t> clients_;
    bool changed_ = false;
};

// The spies: the session tells each of them of every message sent or posted to a window and of
// every WinExec. With none, the session's only cost is asking whether there is one.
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
