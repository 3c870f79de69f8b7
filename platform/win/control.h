// A verb's link to a running session, as a control client.
#pragma once

#include <string>

#include "connection.h"
#include "session_dir.h"
#include "verbs.h"
#include "wire.h"

namespace wincmd {

class Control {
  public:
    // Connects to the session chosen by --dir, WIN_SESSION or the default (chooseSession).
    // Throws Failure saying which directory was tried and why when no session answers there.
    explicit Control(const std::string &dirOption);

    // One request and its reply; Failure when the session does not answer.
    template <class T>
    typename T::Reply call(const T &req) {
        std::string why;
        auto r = conn_.call(req, &why);
        if (!r) throw Failure(why.empty() ? "no answer from the session" : why);
        return *r;
    }

    wire::Connection &connection() { return conn_; }
    const std::string &dir() const { return session_.dir; }

  private:
    SessionChoice session_;
    wire::Connection conn_;
};

// Asks the session to stop and returns once it has ended (its end of the link closed); Failure
// when it has not within timeoutMs.
void stopSession(Control &ctl, int timeoutMs);

// Throws Failure with the session's reason when it refused.
void checked(const wire::ErrorReply &r);

}  // namespace wincmd
