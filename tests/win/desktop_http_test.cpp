// The live desktop's page server with small bounds, served on a thread of the test: raw sockets
// on 127.0.0.1 send what a careless or hostile client would.
#include "desktop_http.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <condition_variable>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "unique_fd.h"

namespace {

using namespace std::chrono_literals;
using common::UniqueFd;
using wincmd::http::Limits;
using wincmd::http::Server;

// Small bounds, so that each is passed with little traffic.
Limits smallLimits() {
    Limits l;
    l.headerFields = 8;
    l.body = 512;
    l.streams = 4;
    l.threads = 12;
    l.heartbeat = 20ms;
    return l;
}

UniqueFd connectTo(int port) {
    UniqueFd s(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(s.get(), reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        throw std::runtime_error("connect failed");
    return s;
}

// Reads from fd until what was read so far says it is whole, the server closes, or 20 s pass.
template <class Whole>
std::string readUntil(int fd, Whole whole) {
    std::string got;
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (!whole(got) && ::poll(&p, 1, 20'000) > 0) {
        ssize_t n = ::recv(fd, buf, sizeof buf, 0);
        if (n <= 0) break;
        got.append(buf, static_cast<size_t>(n));
    }
    return got;
}

// Whether the server closes its end within 20 s, what it sends before dropped.
bool closesItsEnd(int fd) {
    char buf[4096];
    pollfd p{fd, POLLIN, 0};
    while (::poll(&p, 1, 20'000) > 0) {
        if (::recv(fd, buf, sizeof buf, 0) <= 0) return true;
    }
    return false;
}

struct Reply {
    int status = -1;
    std::string head, body;
};

// One response with a Content-Length.
Reply readReply(int fd) {
    auto length = [](const std::string &head) {
        size_t at = head.find("Content-Length: ");
        return at == std::string::npos ? 0 : std::stoul(head.substr(at + 16));
    };
    std::string text = readUntil(fd, [&](const std::string &got) {
        size_t end = got.find("\r\n\r\n");
        return end != std::string::npos && got.size() >= end + 4 + length(got.substr(0, end));
    });
    Reply r;
    size_t end = text.find("\r\n\r\n");
    if (text.size() < 12 || end == std::string::npos) return r;
    r.status = std::atoi(text.c_str() + 9);
    r.head = text.substr(0, end);
    r.body = text.substr(end + 4, length(r.head));
    return r;
}

void send(int fd, const std::string &text) {
    ASSERT_EQ(::send(fd, text.data(), text.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(text.size()));
}

class PageServerTest : public testing::Test {
  protected:
    PageServerTest()
        : server_(0, smallLimits(), [this](const auto &req, auto &res) { handle(req, res); }) {
        server_.onStreams = [this](size_t n) {
            std::lock_guard lock(mutex_);
            streams_ = n;
            changed_.notify_all();
        };
        thread_ = std::thread([this] { server_.run(); });
    }
    ~PageServerTest() override {
        server_.stop();
        thread_.join();
    }

    // Makes "/events" a stream; answers the rest with the method, the path and the "x" field.
    void handle(const httplib::Request &req, httplib::Response &res) {
        {
            std::lock_guard lock(mutex_);
            handled_.push_back(req.method + " " + req.path);
        }
        if (req.path == "/events") return server_.stream(res);
        res.set_content(req.method + " " + req.path + " x=" + req.get_param_value("x") +
                            " body=" + std::to_string(req.body.size()),
                        "text/plain");
    }

    // Waits until the server has told that n streams are open; false when it does not.
    bool streamsBecome(size_t n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, 20s, [&] { return streams_ == n; });
    }

    std::vector<std::string> handled() {
        std::lock_guard lock(mutex_);
        return handled_;
    }

    Server server_;
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<std::string> handled_;
    size_t streams_ = 0;
};

// Past each bound the request is refused, saying why, before the handler (which checks the
// token) sees it.
TEST_F(PageServerTest, OversizedAndMalformedRequestsAreRefusedBeforeTheHandler) {
    struct Case {
        const char *what;
        std::string request;
        int status;
    };
    std::string manyLines = "GET / HTTP/1.1\r\n";
    for (int i = 0; i < 9; ++i) manyLines += "X-" + std::to_string(i) + ": 1\r\n";
    const Case cases[] = {
        {"request line", "GET /" + std::string(9000, 'a') + " HTTP/1.1\r\n\r\n", 431},
        {"header lines", manyLines + "\r\n", 431},
        {"header line", "GET / HTTP/1.1\r\nX: " + std::string(9000, 'b') + "\r\n\r\n", 400},
        {"body", "POST / HTTP/1.1\r\nContent-Length: 513\r\n\r\n", 413},
        {"huge body",
         "POST / HTTP/1.1\r\nContent-Length: 500000000\r\n\r\n" + std::string(64 * 1024, 'c'), 413},
        {"chunked body", "POST / HTTP/1.1\r\nTransfer-Encoding: chunked\r\n\r\n", 501},
        {"bad length", "POST / HTTP/1.1\r\nContent-Length: 1x\r\n\r\n", 400},
        {"no version", "GET /\r\n\r\n", 400},
    };
    for (const Case &c : cases) {
        UniqueFd s = connectTo(server_.port());
        send(s.get(), c.request);
        Reply r = readReply(s.get());
        EXPECT_EQ(r.status, c.status) << c.what << ": " << r.head;
        EXPECT_GT(r.body.size(), 1u) << c.what << ": the refusal says why";
    }
    EXPECT_TRUE(handled().empty());
    // Within the bounds, the same requests are served.
    UniqueFd s = connectTo(server_.port());
    send(s.get(), "POST /p?x=1 HTTP/1.1\r\nContent-Length: 512\r\n\r\n" + std::string(512, 'd'));
    Reply r = readReply(s.get());
    EXPECT_EQ(r.status, 200) << r.head;
    EXPECT_EQ(r.body, "POST /p x=1 body=512");
}

// Every method reaches the handler, which says which it takes; a HEAD has the headers alone;
// the query and a form body are decoded, the query's field first.
TEST_F(PageServerTest, RequestsOfEveryMethodReachTheHandlerDecoded) {
    UniqueFd s = connectTo(server_.port());
    send(s.get(), "PUT /u HTTP/1.1\r\nContent-Length: 0\r\n\r\n");
    EXPECT_EQ(readReply(s.get()).body, "PUT /u x= body=0");
    send(s.get(), "GET /g?x=a%20b+c HTTP/1.1\r\n\r\n");
    EXPECT_EQ(readReply(s.get()).body, "GET /g x=a b c body=0");
    send(s.get(),
         "POST /f HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: 9\r\n\r\nx=%41&y=2");
    EXPECT_EQ(readReply(s.get()).body, "POST /f x=A body=9");
    send(s.get(),
         "POST /f?x=q HTTP/1.1\r\nContent-Type: application/x-www-form-urlencoded\r\n"
         "Content-Length: 3\r\n\r\nx=f");
    EXPECT_EQ(readReply(s.get()).body, "POST /f x=q body=3");
    send(s.get(), "HEAD /h HTTP/1.1\r\nConnection: close\r\n\r\n");
    std::string head = readUntil(s.get(), [](const std::string &) { return false; });
    EXPECT_EQ(head.rfind("HTTP/1.1 200", 0), 0u) << head;
    EXPECT_NE(head.find("Content-Length: 17\r\n"), std::string::npos) << head;
    EXPECT_EQ(head.substr(head.size() - 4), "\r\n\r\n") << "no body after a HEAD's headers";
}

// An event stream hears the latest event at once and each one after; streams past the bound
// are refused while requests are still served; a stream whose client goes is closed.
TEST_F(PageServerTest, StreamsHearEachEventAndAreBounded) {
    server_.broadcast("data: 1\n\n");
    std::vector<UniqueFd> held;
    for (int n = 0; n < 4; ++n) {
        held.push_back(connectTo(server_.port()));
        send(held.back().get(), "GET /events HTTP/1.1\r\n\r\n");
        std::string got = readUntil(held.back().get(), [](const std::string &g) {
            return g.find("data: 1\n\n") != std::string::npos;
        });
        EXPECT_NE(got.find("Content-Type: text/event-stream"), std::string::npos) << got;
        EXPECT_NE(got.find("data: 1\n\n"), std::string::npos) << got;
    }
    EXPECT_TRUE(streamsBecome(4));
    UniqueFd fifth = connectTo(server_.port());
    send(fifth.get(), "GET /events HTTP/1.1\r\n\r\n");
    EXPECT_EQ(readReply(fifth.get()).status, 503) << "a stream past the bound is refused";
    UniqueFd page = connectTo(server_.port());
    send(page.get(), "GET /p?x=2 HTTP/1.1\r\n\r\n");
    EXPECT_EQ(readReply(page.get()).body, "GET /p x=2 body=0");

    server_.broadcast("data: 7\n\n");
    for (auto &s : held) {
        std::string got = readUntil(s.get(), [](const std::string &g) {
            return g.find("data: 7\n\n") != std::string::npos;
        });
        EXPECT_NE(got.find("data: 7\n\n"), std::string::npos) << got;
    }
    held[0].reset();
    EXPECT_TRUE(streamsBecome(3)) << "the stream of a client that has gone is still counted";
}

// stop() ends run() with streams and idle connections open.
TEST_F(PageServerTest, StopEndsTheServerWithStreamsOpen) {
    server_.broadcast("data: 1\n\n");
    UniqueFd idle = connectTo(server_.port()), stream = connectTo(server_.port());
    send(stream.get(), "GET /events HTTP/1.1\r\n\r\n");
    ASSERT_TRUE(streamsBecome(1));
    server_.stop();
    thread_.join();
    thread_ = std::thread([] {});
    EXPECT_TRUE(closesItsEnd(stream.get()));
    EXPECT_TRUE(closesItsEnd(idle.get()));
}

TEST_F(PageServerTest, APortInUseIsRefusedNotShared) {
    try {
        Server second(server_.port(), smallLimits(), [](const auto &, auto &) {});
        FAIL() << "a second server listens on port " << server_.port();
    } catch (const std::runtime_error &e) {
        EXPECT_NE(std::string(e.what()).find("the port is in use"), std::string::npos) << e.what();
    }
}

}  // namespace
