// The live desktop's page server, driven round by round on the test's own thread with a manual
// clock: raw sockets on 127.0.0.1 send what a careless or hostile client would.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <string>
#include <vector>

#include "desktop_http.h"
#include "unique_fd.h"

namespace {

using namespace std::chrono_literals;
using common::UniqueFd;
using wincmd::http::Limits;
using wincmd::http::Request;
using wincmd::http::Response;
using wincmd::http::Server;

class PageServerTest : public testing::Test {
  protected:
    // Small bounds, so that each is passed with little traffic.
    static Limits limits() {
        Limits l;
        l.requestLine = 256;
        l.headerBytes = 1024;
        l.headerLines = 8;
        l.body = 512;
        l.connectionsPerClient = 8;
        l.connections = 16;
        l.streams = 4;
        return l;
    }

    PageServerTest()
        : server_(0, limits(), [this](uint64_t id, const Request &r) { handle(id, r); },
                  [this] { return now_; }) {}

    // Answers "/" with the path and the "x" field; makes "/events" a stream; leaves "/later"
    // unanswered until answerLater().
    void handle(uint64_t id, const Request &r) {
        handled_.push_back(r);
        if (r.path == "/events") {
            server_.startStream(id, "data: 0\n\n");
            return;
        }
        if (r.path == "/later") {
            later_.push_back(id);
            return;
        }
        Response res;
        res.body = r.path + " x=" + r.param("x");
        server_.respond(id, res);
    }

    // Rounds until the server has nothing more to do.
    void settle() {
        for (int n = 0; n < 10'000 && server_.runOnce(0ms); ++n) {
        }
    }

    UniqueFd connect() {
        UniqueFd s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<uint16_t>(server_.port()));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(s.get(), reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
            throw std::runtime_error("connect failed");
        return s;
    }

    // Sends what the socket takes without waiting, the server taking its share between sends;
    // how much went.
    size_t push(int fd, const std::string &text) {
        size_t sent = 0;
        for (int idle = 0; sent < text.size() && idle < 3;) {
            ssize_t n = ::send(fd, text.data() + sent, text.size() - sent, MSG_DONTWAIT | MSG_NOSIGNAL);
            if (n > 0) {
                sent += static_cast<size_t>(n);
                idle = 0;
            } else {
                ++idle;
            }
            settle();
        }
        return sent;
    }

    // What the server has sent on fd so far, and whether it has closed its end.
    struct Got {
        std::string text;
        bool closed = false;
        int status() const { return text.size() >= 12 ? std::atoi(text.c_str() + 9) : -1; }
    };
    Got take(int fd) {
        settle();
        Got g;
        char buf[4096];
        for (;;) {
            ssize_t n = ::recv(fd, buf, sizeof buf, MSG_DONTWAIT);
            if (n > 0) {
                g.text.append(buf, static_cast<size_t>(n));
                continue;
            }
            if (n == 0 || (errno != EAGAIN && errno != EWOULDBLOCK)) g.closed = true;
            return g;
        }
    }

    std::chrono::steady_clock::time_point now_{};
    std::vector<Request> handled_;
    std::vector<uint64_t> later_;
    Server server_;
};

// Past each bound the request is refused before it is looked at, and the connection closed;
// the handler (which checks the token) never sees it.
TEST_F(PageServerTest, OversizedRequestsAreRefusedBeforeTheHandlerAndClosed) {
    struct Case {
        const char *what;
        std::string request;
        int status;
    };
    std::string manyLines = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 9; ++i) manyLines += "X-" + std::to_string(i) + ": 1\r\n";
    const Case cases[] = {
        // A request line that never ends: refused once it passes its bound, unended.
        {"request line", "GET /" + std::string(64 * 1024, 'a'), 431},
        {"header bytes", "GET / HTTP/1.1\r\nX: " + std::string(64 * 1024, 'b'), 431},
        {"header lines", manyLines, 431},
        {"body", "POST / HTTP/1.1\r\nContent-Length: 513\r\n\r\n", 413},
        {"huge body", "POST / HTTP/1.1\r\nContent-Length: 500000000\r\n\r\n" + std::string(64 * 1024, 'c'), 413},
        {"chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"bad length", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400},
        {"no version", "GET /\r\n\r\n", 400},
        {"bad header", "GET / HTTP/1.1\r\nno colon\r\n\r\n", 400},
    };
    for (const Case &c : cases) {
        UniqueFd s = connect();
        push(s.get(), c.request);
        Got g = take(s.get());
        EXPECT_EQ(g.status(), c.status) << c.what << ": " << g.text.substr(0, 200);
        // The refused client's end is closed once it has closed its own.
        ::shutdown(s.get(), SHUT_WR);
        EXPECT_TRUE(take(s.get()).closed) << c.what;
    }
    EXPECT_TRUE(handled_.empty());
    // Within the bounds, the same requests are served.
    UniqueFd s = connect();
    push(s.get(), "POST /p?x=1 HTTP/1.1\r\nContent-Length: 512\r\n\r\n" + std::string(512, 'd'));
    Got g = take(s.get());
    EXPECT_EQ(g.status(), 200) << g.text;
    EXPECT_FALSE(g.closed);
    ASSERT_EQ(handled_.size(), 1u);
    EXPECT_EQ(handled_[0].body.size(), 512u);
}

// A request that does not arrive whole in time is answered 408 and closed; an idle connection
// is closed without a word; a connection that keeps sending slowly gains no time.
TEST_F(PageServerTest, SlowAndIdleConnectionsAreTimedOut) {
    UniqueFd slow = connect(), idle = connect();
    push(slow.get(), "GET / HTTP/1.1\r\n");
    settle();
    now_ += 9s;
    push(slow.get(), "X-More: 1\r\n");
    now_ += 1s;
    Got g = take(slow.get());
    EXPECT_EQ(g.status(), 408) << g.text;
    Got i = take(idle.get());
    EXPECT_TRUE(i.closed);
    EXPECT_EQ(i.text, "");
    // A connection that comes after has its own time.
    UniqueFd fine = connect();
    push(fine.get(), "GET /f HTTP/1.1\r\n\r\n");
    EXPECT_EQ(take(fine.get()).status(), 200);
    EXPECT_TRUE(handled_.size() == 1 && handled_[0].path == "/f");
}

// A client that holds as many connections as it may, idle or following the page, does not keep
// its next request from being served: the oldest idle connection gives way. Streams take no
// more than their bound.
TEST_F(PageServerTest, IdleConnectionsAndStreamsDoNotStopThePage) {
    std::vector<UniqueFd> held;
    for (int n = 0; n < 4; ++n) {
        held.push_back(connect());
        push(held.back().get(), "GET /events HTTP/1.1\r\n\r\n");
    }
    EXPECT_EQ(server_.streams(), 4u);
    UniqueFd fifth = connect();
    push(fifth.get(), "GET /events HTTP/1.1\r\n\r\n");
    EXPECT_EQ(take(fifth.get()).status(), 503) << "a stream past the bound is refused";
    for (int n = 0; n < 40; ++n) held.push_back(connect());
    settle();
    EXPECT_LE(server_.connections(), 8u);
    UniqueFd page = connect();
    push(page.get(), "GET /p?x=2 HTTP/1.1\r\n\r\n");
    Got g = take(page.get());
    EXPECT_EQ(g.status(), 200) << g.text;
    EXPECT_NE(g.text.find("/p x=2"), std::string::npos);
    // The streams are the ones that stayed, and they hear what is told.
    server_.broadcast("data: 7\n\n");
    for (int n = 0; n < 4; ++n) EXPECT_NE(take(held[n].get()).text.find("data: 7"), std::string::npos);
    // A page that goes is no longer followed.
    held[0].reset();
    settle();
    EXPECT_EQ(server_.streams(), 3u);
}

// Requests on one connection are answered in order, one answered later from another thread
// included; a HEAD gets the headers alone.
TEST_F(PageServerTest, RequestsOnOneConnectionAreAnsweredInOrder) {
    UniqueFd s = connect();
    push(s.get(), "GET /later HTTP/1.1\r\n\r\nHEAD /h HTTP/1.1\r\n\r\nGET /g?x=a%20b+c HTTP/1.1\r\n\r\n");
    EXPECT_EQ(take(s.get()).text, "") << "nothing before the first is answered";
    ASSERT_EQ(later_.size(), 1u);
    std::thread([&] {
        Response r;
        r.body = "late";
        server_.post([&, r] { server_.respond(later_[0], r); });
    }).join();
    std::string text = take(s.get()).text;
    size_t late = text.find("late"), head = text.find("Content-Length: 5\r\n\r\nHTTP"),
           g = text.find("/g x=a b c");
    EXPECT_TRUE(late != std::string::npos && head != std::string::npos && g != std::string::npos &&
                late < head && head < g)
        << text;
}

TEST_F(PageServerTest, APortInUseIsRefusedNotShared) {
    try {
        Server second(server_.port(), limits(), [](uint64_t, const Request &) {});
        FAIL() << "a second server listens on port " << server_.port();
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("the port is in use"), std::string::npos) << e.what();
    }
}

}  // namespace
