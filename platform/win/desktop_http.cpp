#include "desktop_http.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace wincmd::http {

namespace {

const char *reason(int status) {
    switch (status) {
        case 200: return "OK";
        case 400: return "Bad Request";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 408: return "Request Timeout";
        case 411: return "Length Required";
        case 413: return "Content Too Large";
        case 431: return "Request Header Fields Too Large";
        case 501: return "Not Implemented";
        case 503: return "Service Unavailable";
        default: return "Status";
    }
}

std::string lower(std::string s) {
    for (char &ch : s)
        if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
    return s;
}

std::string trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return std::string(s);
}

int hexDigit(char ch) {
    if (ch >= '0' && ch <= '9') return ch - '0';
    if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
    if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
    return -1;
}

std::string decoded(std::string_view s) {
    std::string out;
    for (size_t i = 0; i < s.size(); ++i) {
        if (s[i] == '+') {
            out += ' ';
        } else if (s[i] == '%' && i + 2 < s.size() && hexDigit(s[i + 1]) >= 0 &&
                   hexDigit(s[i + 2]) >= 0) {
            out += static_cast<char>(hexDigit(s[i + 1]) * 16 + hexDigit(s[i + 2]));
            i += 2;
        } else {
            out += s[i];
        }
    }
    return out;
}

constexpr std::string_view kEnd = "\r\n\r\n";

}  // namespace

std::map<std::string, std::string> formFields(std::string_view text) {
    std::map<std::string, std::string> out;
    while (!text.empty()) {
        size_t amp = text.find('&');
        std::string_view pair = text.substr(0, amp);
        text = amp == std::string_view::npos ? std::string_view() : text.substr(amp + 1);
        if (pair.empty()) continue;
        size_t eq = pair.find('=');
        std::string name = decoded(pair.substr(0, eq));
        std::string value = eq == std::string_view::npos ? "" : decoded(pair.substr(eq + 1));
        out.emplace(std::move(name), std::move(value));
    }
    return out;
}

std::string Request::param(const std::string &name) const {
    if (auto it = query.find(name); it != query.end()) return it->second;
    if (auto it = form.find(name); it != form.end()) return it->second;
    return {};
}

Server::Server(int port, Limits limits, Handler handler, Clock clock)
    : limits_(limits), handler_(std::move(handler)), clock_(std::move(clock)) {
    listen_.reset(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!listen_) throw std::runtime_error(std::string("socket: ") + std::strerror(errno));
    // A port left in TIME_WAIT by an earlier server may be taken again; one that a server
    // listens on may not (no SO_REUSEPORT: two servers never share a port).
    int one = 1;
    ::setsockopt(listen_.get(), SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const std::string where = "127.0.0.1:" + std::to_string(port);
    if (::bind(listen_.get(), reinterpret_cast<sockaddr *>(&a), sizeof a) < 0) {
        if (errno == EADDRINUSE)
            throw std::runtime_error("cannot listen on " + where +
                                     ": the port is in use (another win desktop, or another "
                                     "program, serves there); give another with --port");
        throw std::runtime_error("cannot listen on " + where + ": " + std::strerror(errno));
    }
    if (::listen(listen_.get(), 128) < 0)
        throw std::runtime_error("cannot listen on " + where + ": " + std::strerror(errno));
    socklen_t len = sizeof a;
    ::getsockname(listen_.get(), reinterpret_cast<sockaddr *>(&a), &len);
    port_ = ntohs(a.sin_port);
    wake_.reset(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC));
    if (!wake_) throw std::runtime_error(std::string("eventfd: ") + std::strerror(errno));
}

Server::~Server() = default;

std::chrono::steady_clock::time_point Server::now() const {
    return clock_ ? clock_() : std::chrono::steady_clock::now();
}

void Server::post(std::function<void()> f) {
    {
        std::lock_guard lock(postMutex_);
        posted_.push_back(std::move(f));
    }
    uint64_t one = 1;
    (void)!::write(wake_.get(), &one, sizeof one);
}

void Server::stop() {
    {
        std::lock_guard lock(postMutex_);
        stopAsked_ = true;
    }
    uint64_t one = 1;
    (void)!::write(wake_.get(), &one, sizeof one);
}

void Server::run() {
    while (!stopped_) runOnce(std::chrono::milliseconds(-1));
}

bool Server::runOnce(std::chrono::milliseconds maxWait) {
    bool happened = false;
    std::vector<std::function<void()>> todo;
    {
        std::lock_guard lock(postMutex_);
        todo.swap(posted_);
        if (stopAsked_) stopped_ = true;
    }
    for (auto &f : todo) f();
    happened = !todo.empty();
    if (stopped_) return happened;

    // The next time-out bounds the wait.
    auto t = now();
    long long wait = maxWait.count();
    for (auto &[id, c] : conns_) {
        if (!c.fd) continue;
        std::chrono::milliseconds bound{-1};
        if (c.state == State::Reading) bound = limits_.requestTime;
        if (c.state == State::Writing) bound = limits_.responseTime;
        if (c.state == State::Lingering) bound = limits_.lingerTime;
        if (bound.count() < 0) continue;
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(c.since + bound - t);
        long long l = std::max<long long>(left.count() + 1, 0);
        if (wait < 0 || l < wait) wait = l;
    }
    if (!todo.empty()) wait = 0;

    std::vector<pollfd> fds;
    std::vector<uint64_t> ids;
    fds.push_back({wake_.get(), POLLIN, 0});
    fds.push_back({listen_.get(), POLLIN, 0});
    for (auto &[id, c] : conns_) {
        if (!c.fd) continue;
        short ev = 0;
        // A refused client's input is read and dropped while its refusal goes out.
        if (c.state == State::Reading || c.state == State::Stream || c.state == State::Lingering ||
            (c.state == State::Writing && c.closeAfter && !c.peerDone))
            ev |= POLLIN;
        if (c.sent < c.out.size()) ev |= POLLOUT;
        fds.push_back({c.fd.get(), ev, 0});
        ids.push_back(id);
    }
    int n = ::poll(fds.data(), fds.size(), static_cast<int>(std::min<long long>(wait, 1 << 30)));
    if (n < 0 && errno != EINTR) throw std::runtime_error(std::string("poll: ") + std::strerror(errno));
    if (n > 0) {
        happened = true;
        if (fds[0].revents) {
            uint64_t v;
            (void)!::read(wake_.get(), &v, sizeof v);
        }
        for (size_t i = 0; i < ids.size(); ++i) {
            short re = fds[i + 2].revents;
            if (!re) continue;
            auto it = conns_.find(ids[i]);
            if (it == conns_.end()) continue;
            Conn &c = it->second;
            if (re & POLLOUT) writeTo(c);
            if (re & (POLLIN | POLLHUP | POLLERR)) readFrom(c);
        }
        if (fds[1].revents) accept();
    }
    if (expire()) happened = true;
    // Connections that the round closed are forgotten after it.
    std::erase_if(conns_, [](const auto &e) { return !e.second.fd; });
    return happened;
}

void Server::close(Conn &c) {
    if (!c.fd) return;
    c.fd.reset();
    if (c.state == State::Stream) {
        --streams_;
        c.state = State::Lingering;
        streamsChanged();
    }
}

void Server::streamsChanged() {
    if (onStreams) onStreams(streams_);
}

bool Server::makeRoom(uint32_t peer) {
    size_t mine = 0, all = 0;
    for (auto &[id, c] : conns_) {
        if (!c.fd) continue;
        ++all;
        if (c.peer == peer) ++mine;
    }
    bool full = all >= limits_.connections;
    bool mineFull = mine >= limits_.connectionsPerClient;
    if (!full && !mineFull) return true;
    // The oldest connection that waits for a request gives way: one of the peer's own when the
    // peer is at its bound.
    for (auto &[id, c] : conns_) {
        if (!c.fd || (c.state != State::Reading && c.state != State::Lingering)) continue;
        if (mineFull && c.peer != peer) continue;
        close(c);
        return true;
    }
    return false;
}

void Server::accept() {
    for (;;) {
        sockaddr_in a{};
        socklen_t len = sizeof a;
        int fd = ::accept4(listen_.get(), reinterpret_cast<sockaddr *>(&a), &len,
                           SOCK_NONBLOCK | SOCK_CLOEXEC);
        if (fd < 0) return;  // none waiting, or none can be taken now
        common::UniqueFd owned(fd);
        uint32_t peer = ntohl(a.sin_addr.s_addr);
        if (!makeRoom(peer)) continue;  // closed at once: every one of its others is busy
        Conn c;
        c.id = nextId_++;
        c.fd = std::move(owned);
        c.peer = peer;
        c.since = now();
        conns_.emplace(c.id, std::move(c));
    }
}

void Server::readFrom(Conn &c) {
    if (!c.fd) return;
    char buf[16 * 1024];
    if (c.state != State::Reading) {
        // A stream's client and a refused one have nothing to say: what they send is dropped.
        // Their end is the connection's, but for a response still going out.
        ssize_t n = ::recv(c.fd.get(), buf, sizeof buf, MSG_DONTWAIT);
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
        if (n <= 0 && c.state == State::Writing && n == 0) c.peerDone = true;
        else if (n <= 0) close(c);
        return;
    }
    // Never more than the bounds let a request be: the header section, then its body.
    size_t room = limits_.headerBytes + 1 > c.in.size() ? limits_.headerBytes + 1 - c.in.size() : 0;
    size_t end = c.in.find(kEnd);
    if (end != std::string::npos) room = sizeof buf;  // the body is bounded by parse()
    room = std::min(room, sizeof buf);
    if (room == 0) return parse(c);
    ssize_t n = ::recv(c.fd.get(), buf, room, MSG_DONTWAIT);
    if (n < 0 && (errno == EAGAIN || errno == EINTR)) return;
    if (n <= 0) return close(c);
    c.in.append(buf, static_cast<size_t>(n));
    parse(c);
}

void Server::refuse(Conn &c, int status, const std::string &why) {
    Response r;
    r.status = status;
    r.body = why + "\n";
    c.closeAfter = true;
    c.in.clear();
    queue(c, r, false);
}

void Server::parse(Conn &c) {
    if (c.state != State::Reading || c.in.empty()) return;
    size_t end = c.in.find(kEnd);
    size_t head = end == std::string::npos ? c.in.size() : end + 2;
    // The bounds first, on what has come so far.
    size_t lineEnd = c.in.find("\r\n");
    if ((lineEnd == std::string::npos ? c.in.size() : lineEnd) > limits_.requestLine)
        return refuse(c, 431, "the request line is longer than " +
                                  std::to_string(limits_.requestLine) + " bytes");
    if (head > limits_.headerBytes)
        return refuse(c, 431, "the request's headers are longer than " +
                                  std::to_string(limits_.headerBytes) + " bytes");
    size_t lines = 0;
    for (size_t p = c.in.find("\r\n"); p != std::string::npos && p < head;
         p = c.in.find("\r\n", p + 2))
        ++lines;
    if (lines > limits_.headerLines + 1)
        return refuse(c, 431, "the request has more than " + std::to_string(limits_.headerLines) +
                                  " header lines");
    if (end == std::string::npos) return;

    Request req;
    std::string_view text(c.in.data(), end);
    std::string_view line = text.substr(0, text.find("\r\n"));
    size_t s1 = line.find(' '), s2 = s1 == std::string_view::npos ? s1 : line.find(' ', s1 + 1);
    if (s2 == std::string_view::npos || line.find(' ', s2 + 1) != std::string_view::npos)
        return refuse(c, 400, "the request line is not METHOD TARGET VERSION");
    req.method = std::string(line.substr(0, s1));
    req.target = std::string(line.substr(s1 + 1, s2 - s1 - 1));
    req.version = std::string(line.substr(s2 + 1));
    if (req.version != "HTTP/1.1" && req.version != "HTTP/1.0")
        return refuse(c, 400, "the version is HTTP/1.0 or HTTP/1.1");
    size_t pos = line.size() + 2;
    while (pos < text.size()) {
        size_t e = text.find("\r\n", pos);
        std::string_view h = text.substr(pos, e == std::string_view::npos ? e : e - pos);
        pos = e == std::string_view::npos ? text.size() : e + 2;
        size_t colon = h.find(':');
        if (colon == std::string_view::npos || colon == 0)
            return refuse(c, 400, "a header line without a name and a colon");
        req.headers[lower(std::string(h.substr(0, colon)))] = trimmed(h.substr(colon + 1));
    }
    if (req.headers.count("transfer-encoding"))
        return refuse(c, 501, "a body is taken with a Content-Length only");
    size_t length = 0;
    if (auto it = req.headers.find("content-length"); it != req.headers.end()) {
        const std::string &v = it->second;
        if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
            return refuse(c, 400, "the Content-Length '" + v + "' is not a number");
        length = std::stoull(v);
        if (length > limits_.body)
            return refuse(c, 413, "the body is longer than " + std::to_string(limits_.body) +
                                      " bytes");
    }
    size_t bodyStart = end + kEnd.size();
    if (c.in.size() < bodyStart + length) return;
    req.body = c.in.substr(bodyStart, length);
    c.in.erase(0, bodyStart + length);

    size_t q = req.target.find('?');
    req.path = decoded(std::string_view(req.target).substr(0, q));
    if (q != std::string::npos) req.query = formFields(std::string_view(req.target).substr(q + 1));
    auto type = req.headers.find("content-type");
    if (req.method == "POST" && type != req.headers.end() &&
        type->second.starts_with("application/x-www-form-urlencoded"))
        req.form = formFields(req.body);
    auto conn = req.headers.find("connection");
    std::string connection = conn == req.headers.end() ? "" : lower(conn->second);
    c.closeAfter = req.version == "HTTP/1.0" ? connection != "keep-alive" : connection == "close";
    c.head = req.method == "HEAD";
    c.state = State::Handling;
    handler_(c.id, req);
}

void Server::queue(Conn &c, const Response &r, bool head) {
    std::string out = "HTTP/1.1 " + std::to_string(r.status) + " " + reason(r.status) + "\r\n";
    out += "Content-Type: " + r.type + "\r\n";
    out += "Content-Length: " + std::to_string(r.body.size()) + "\r\n";
    for (auto &[k, v] : r.headers) out += k + ": " + v + "\r\n";
    if (c.closeAfter) out += "Connection: close\r\n";
    out += "\r\n";
    if (!head) out += r.body;
    c.out.erase(0, c.sent);
    c.sent = 0;
    c.out += out;
    c.state = State::Writing;
    c.since = now();
    writeTo(c);
}

void Server::respond(uint64_t id, Response r) {
    auto it = conns_.find(id);
    if (it == conns_.end() || !it->second.fd || it->second.state != State::Handling) return;
    queue(it->second, r, it->second.head);
}

bool Server::startStream(uint64_t id, const std::string &first) {
    auto it = conns_.find(id);
    if (it == conns_.end() || !it->second.fd || it->second.state != State::Handling) return false;
    Conn &c = it->second;
    if (streams_ >= limits_.streams) {
        c.closeAfter = true;
        Response r;
        r.status = 503;
        r.body = "as many pages as can be follow this desktop already\n";
        queue(c, r, c.head);
        return false;
    }
    c.out.erase(0, c.sent);
    c.sent = 0;
    c.out +=
        "HTTP/1.1 200 OK\r\nContent-Type: text/event-stream\r\nCache-Control: no-store\r\n\r\n" +
        first;
    c.state = State::Stream;
    ++streams_;
    writeTo(c);
    streamsChanged();
    return true;
}

void Server::broadcast(const std::string &event) {
    for (auto &[id, c] : conns_) {
        if (c.state != State::Stream || !c.fd) continue;
        c.out += event;
        writeTo(c);
    }
}

void Server::writeTo(Conn &c) {
    if (!c.fd) return;
    while (c.sent < c.out.size()) {
        ssize_t n = ::send(c.fd.get(), c.out.data() + c.sent, c.out.size() - c.sent,
                           MSG_DONTWAIT | MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) break;
        if (n <= 0) return close(c);
        c.sent += static_cast<size_t>(n);
    }
    if (c.sent == c.out.size()) {
        c.out.clear();
        c.sent = 0;
    }
    if (c.state == State::Stream) {
        if (c.out.size() - c.sent > limits_.streamBacklog) close(c);
        return;
    }
    if (c.state != State::Writing || !c.out.empty()) return;
    if (c.closeAfter) return linger(c);
    // The next request, which may have come already.
    c.state = State::Reading;
    c.since = now();
    parse(c);
}

void Server::linger(Conn &c) {
    ::shutdown(c.fd.get(), SHUT_WR);
    c.state = State::Lingering;
    c.since = now();
}

bool Server::expire() {
    auto t = now();
    bool any = false;
    for (auto &[id, c] : conns_) {
        if (!c.fd) continue;
        bool over = (c.state == State::Reading && t - c.since >= limits_.requestTime) ||
                    (c.state == State::Writing && t - c.since >= limits_.responseTime) ||
                    (c.state == State::Lingering && t - c.since >= limits_.lingerTime);
        if (!over) continue;
        any = true;
        if (c.state == State::Reading && !c.in.empty())
            // A request begun and not finished in time is told so.
            refuse(c, 408, "the request did not arrive whole within " +
                               std::to_string(limits_.requestTime.count() / 1000) + " s");
        else
            close(c);
    }
    return any;
}

}  // namespace wincmd::http
