// The live page's server, given any bytes as a client's request: it answers or refuses within
// its bounds and never crashes. Each input goes on a connection of its own, the server run round
// by round on this thread until it has nothing more to do.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <memory>

#include "desktop_http.h"

namespace {

using namespace std::chrono_literals;

struct Fixture {
    std::chrono::steady_clock::time_point now{};
    std::unique_ptr<wincmd::http::Server> server;
    Fixture() {
        wincmd::http::Limits l;
        l.requestLine = 512;
        l.headerBytes = 2048;
        l.headerLines = 16;
        l.body = 1024;
        server = std::make_unique<wincmd::http::Server>(
            0, l,
            [this](uint64_t id, const wincmd::http::Request &r) {
                // A request that names the stream follows the screen; the rest are answered.
                if (r.path == "/events" && server->startStream(id, "data: 1\n\n")) return;
                wincmd::http::Response res;
                res.body = r.method + " " + r.path + " " + r.param("x") + " " + r.body;
                server->respond(id, res);
            },
            [this] { return now; });
    }
    void settle() {
        for (int n = 0; n < 1000 && server->runOnce(0ms); ++n) {
        }
    }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size) {
    static Fixture f;
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(f.server->port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0) std::abort();
    size_t sent = 0;
    while (sent < size) {
        ssize_t n = ::send(s, data + sent, size - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n <= 0) break;
        sent += static_cast<size_t>(n);
        f.settle();
    }
    ::shutdown(s, SHUT_WR);
    f.settle();
    char buf[4096];
    while (::recv(s, buf, sizeof buf, MSG_DONTWAIT) > 0) {
    }
    ::close(s);
    // Whatever is left is timed out, so that no connection outlives its input.
    f.now += 1h;
    f.settle();
    if (f.server->connections() != 0) std::abort();
    return 0;
}
