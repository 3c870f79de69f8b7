// A verb's link to a running session, as a control client.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <string>
#include <type_traits>

#include "connection.h"
#include "session_dir.h"
#include "verbs.h"
#include "wire.h"

namespace wincmd {

// The name a control client gives the session in its hello ("win start"), which the session's
// log names it by: set once, by the verb that runs.
void setControlClientName(std::string name);

// A control client waits for the session's answer to its connect and hello at most the bound;
// for its calls after that, only in a process that asks so here. The `win` command's verbs do;
// a server that shows the session for as long as it runs does not, and waits as long as the
// session takes (its end still ends the wait, as the link then closes).
void boundControlCalls(bool bounded);

class Control {
  public:
    // Connects to the session chosen by --dir, WIN_SESSION or the default (chooseSession).
    // Throws Failure saying which directory was tried and why when no session answers there:
    // none runs, another user's refuses this one, or it does not answer within the bound
    // (WIN_ANSWER_TIMEOUT_MS, default 10 s).
    explicit Control(const std::string &dirOption);

    // One request and its reply; Failure when the session does not answer, within the bound.
    // A wait is bounded as wait() says.
    template <class T>
    typename T::Reply call(const T &req) {
        if constexpr (std::is_same_v<T, wire::Wait>) return wait(req);
        std::string why;
        auto r = conn_.call(req, &why);
        if (!r) throw Failure(explained(why.empty() ? "no answer from the session" : why));
        return *r;
    }
    // A wait whose reply comes once the session is idle or after req.timeoutMs: bounded by that
    // time and the calls' bound after it; without a time-out or a bound, unbounded (the
    // session's end still ends it, as its link then closes).
    wire::Wait::Reply wait(const wire::Wait &req);

    // For a verb that listens to the session for as long as it runs (`win spy`): its waits are
    // unbounded from now on; the session's end still ends them.
    void listenUnbounded() { conn_.boundWaits(std::chrono::milliseconds(0)); }

    wire::Connection &connection() { return conn_; }
    const std::string &dir() const { return session_.dir; }

    // A reason for a failed call, with what is known of a session that does not answer.
    std::string explained(const std::string &why) const;

  private:
    SessionChoice session_;
    std::chrono::milliseconds bound_;      // for the connect and the hello
    std::chrono::milliseconds callBound_;  // for the calls after it: bound_, or 0 for none
    wire::Connection conn_;
    pid_t pid_ = 0;  // the session's process, from the socket's peer credentials
};

// Asks the session to stop and returns once it has ended (its end of the link closed); Failure
// when it has not within timeoutMs.
void stopSession(Control &ctl, int timeoutMs);

// Throws Failure with the session's reason when it refused.
void checked(const wire::ErrorReply &r);

// The state of process pid, as /proc tells it ('R', 'S', 'T' for stopped...); 0 when unknown.
char processState(pid_t pid);

}  // namespace wincmd
