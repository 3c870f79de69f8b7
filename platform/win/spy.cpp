// win spy: every message sent or posted to a window, and every WinExec, as they happen.
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "control.h"
#include "screen_verbs.h"
#include "spy_format.h"

namespace wincmd {

int spyCommand(const VerbArgs &args) {
    SpyFilter filter{args.value("--window").value_or(""), args.value("--task").value_or(""),
                     args.value("--message").value_or("")};
    if (std::string unknown = filter.unknownMessage(); !unknown.empty()) throw UsageError(unknown);
    Control ctl(args.dir);
    // A window or a task may come later; one that is not there now is said, so that a spy that
    // prints nothing is not taken for one that sees nothing happen.
    if (std::string absent = filter.absentIn(ctl.call(wire::Snapshot{})); !absent.empty())
        std::fprintf(stderr, "win spy: %s; waiting for one\n", absent.c_str());
    if (!ctl.call(wire::Spy{}).ok) throw Failure("the session does not let this client spy");
    // From here on the session speaks when something happens, which may be never; its end
    // closes the link all the same.
    ctl.listenUnbounded();
    std::printf("spying on the session in %s\n", ctl.dir().c_str());
    std::fflush(stdout);
    std::vector<uint8_t> buf(wire::kMaxPacket);
    const int fd = ctl.connection().fd();
    for (;;) {
        ssize_t n = ::recv(fd, buf.data(), buf.size(), 0);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) throw Failure(std::string("reading from the session: ") + std::strerror(errno));
        if (n == 0) {
            std::fprintf(stderr, "win spy: the session has ended\n");
            return 0;
        }
        std::span<const uint8_t> pkt(buf.data(), static_cast<size_t>(n));
        auto h = wire::header(pkt);
        if (!h || h->op != static_cast<uint16_t>(wire::Op::Spied)) continue;
        auto e = wire::decode<wire::Spied>(pkt);
        if (!e || !filter.matches(*e)) continue;
        std::printf("%s\n", spyLine(*e).c_str());
        std::fflush(stdout);
    }
}

}  // namespace wincmd
