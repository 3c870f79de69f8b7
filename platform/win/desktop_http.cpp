#include "desktop_http.h"

#include <sys/socket.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <thread>

namespace wincmd::http {

namespace {

using httplib::Request;
using httplib::Response;
using Outcome = httplib::Server::HandlerResponse;

Outcome refuse(Response &res, int status, const std::string &why) {
    res.status = status;
    res.set_content(why + "\n", "text/plain");
    return Outcome::Handled;
}

// The fields the client sent: the library adds the addresses of both ends as fields of its own.
size_t clientFields(const Request &req) {
    size_t n = 0;
    for (const auto &[name, value] : req.headers)
        if (name != "REMOTE_ADDR" && name != "REMOTE_PORT" && name != "LOCAL_ADDR" &&
            name != "LOCAL_PORT")
            ++n;
    return n;
}

}  // namespace

Server::Server(int port, Limits limits, Handler handler) : limits_(limits) {
    // A port left in TIME_WAIT by an earlier server may be taken again; one that a server
    // listens on may not (the library's own options would share it).
    server_.set_socket_options([](int sock) {
        int one = 1;
        ::setsockopt(sock, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);
    });
    const size_t threads = limits_.threads;
    server_.new_task_queue = [threads] { return new httplib::ThreadPool(threads); };
    server_.set_keep_alive_timeout(limits_.keepAlive.count());
    // A page asks for a picture at each change: many requests on one connection.
    server_.set_keep_alive_max_count(1000);
    server_.set_read_timeout(limits_.readTimeout);
    server_.set_write_timeout(limits_.writeTimeout);
    server_.set_payload_max_length(limits_.body);

    // The bounds, before the body is read and before the handler.
    server_.set_pre_routing_handler([this](const Request &req, Response &res) {
        if (clientFields(req) > limits_.headerFields)
            return refuse(res, 431,
                          "the request has more than " + std::to_string(limits_.headerFields) +
                              " header fields");
        if (req.has_header("Transfer-Encoding"))
            return refuse(res, 501, "a body is taken with a Content-Length only");
        if (req.has_header("Content-Length")) {
            const std::string v = req.get_header_value("Content-Length");
            if (v.empty() || v.size() > 18 ||
                v.find_first_not_of("0123456789") != std::string::npos)
                return refuse(res, 400, "the Content-Length '" + v + "' is not a number");
            if (std::stoull(v) > limits_.body)
                return refuse(res, 413,
                              "the body is longer than " + std::to_string(limits_.body) + " bytes");
        }
        return Outcome::Unhandled;
    });
    // What the library refuses by itself, it refuses without a word: the words are added.
    server_.set_error_handler(
        httplib::Server::HandlerWithResponse([](const Request &, Response &res) {
            if (!res.body.empty()) return Outcome::Unhandled;
            if (res.status == 414)
                return refuse(res, 431,
                              "the request line is longer than " +
                                  std::to_string(CPPHTTPLIB_REQUEST_URI_MAX_LENGTH) + " bytes");
            if (res.status == 400)
                return refuse(res, 400,
                              "the request is no METHOD TARGET HTTP/1.x line and NAME: VALUE "
                              "header lines of up to " +
                                  std::to_string(CPPHTTPLIB_HEADER_MAX_LENGTH) + " bytes");
            return Outcome::Unhandled;
        }));
    // Every method reaches the handler, which says which it takes.
    server_.Get(".*", handler);
    server_.Post(".*", handler);
    server_.Put(".*", handler);
    server_.Patch(".*", handler);
    server_.Delete(".*", handler);
    server_.Options(".*", handler);

    const std::string where = "127.0.0.1:" + std::to_string(port);
    errno = 0;
    bool bound = port == 0 ? (port_ = server_.bind_to_any_port("127.0.0.1")) > 0
                           : server_.bind_to_port("127.0.0.1", port_ = port);
    if (!bound) {
        if (errno == EADDRINUSE)
            throw std::runtime_error("cannot listen on " + where +
                                     ": the port is in use (another win desktop, or another "
                                     "program, serves there); give another with --port");
        throw std::runtime_error("cannot listen on " + where + ": " +
                                 (errno ? std::strerror(errno) : "the server could not be set up"));
    }
}

Server::~Server() {
    stop();
}

void Server::run() {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        running_ = Running;
    }
    server_.listen_after_bind();
    running_ = Done;
}

void Server::stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    // The library's stop is heard only once it serves, which run() is about to do.
    while (running_ == Running && !server_.is_running()) std::this_thread::yield();
    server_.stop();
}

void Server::broadcast(std::string event) {
    {
        std::lock_guard lock(mutex_);
        event_ = std::move(event);
        ++generation_;
    }
    changed_.notify_all();
}

size_t Server::streams() const {
    std::lock_guard lock(mutex_);
    return streams_;
}

void Server::stream(Response &res) {
    size_t n;
    {
        std::lock_guard lock(mutex_);
        if (streams_ >= limits_.streams) {
            refuse(res, 503, "as many pages as can be follow this desktop already");
            return;
        }
        n = ++streams_;
    }
    if (onStreams) onStreams(n);
    res.set_header("Cache-Control", "no-store");
    // The stream's own place in the events: none told yet.
    auto told = std::make_shared<uint64_t>(0);
    auto ended = std::make_shared<std::once_flag>();
    res.set_chunked_content_provider(
        "text/event-stream",
        [this, told](size_t, httplib::DataSink &sink) {
            std::string text;
            {
                std::unique_lock lock(mutex_);
                changed_.wait_for(lock, limits_.heartbeat,
                                  [&] { return stopping_ || generation_ > *told; });
                if (stopping_) return false;
                if (generation_ > *told) {
                    text = event_;
                    *told = generation_;
                } else {
                    text = ":\n\n";  // a comment, which the page ignores
                }
            }
            return sink.write(text.data(), text.size());
        },
        [this, ended](bool) { std::call_once(*ended, [this] { streamEnded(); }); });
}

void Server::streamEnded() {
    size_t n;
    {
        std::lock_guard lock(mutex_);
        n = --streams_;
    }
    if (onStreams) onStreams(n);
}

}  // namespace wincmd::http
