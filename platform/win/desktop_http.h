// The live desktop's HTTP server: cpp-httplib's, bound to 127.0.0.1, with the bounds the page
// needs on what a client may send and the event streams that tell open pages of each new
// picture.
//
// A request past a bound is refused before its handler sees it: more header fields than
// allowed (431), a request line longer than the library takes (431), a body longer than allowed
// (413) or sent in chunks (501). Each connection has a thread of the server's pool while it is
// open; an idle one gives its thread back after the keep-alive time, and event streams are
// bounded so that requests always find threads.
#pragma once

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>

namespace wincmd::http {

struct Limits {
    size_t headerFields = 64;
    size_t body = 64 * 1024;
    size_t streams = 32;
    // Connections served at once; more wait for a thread. More than the streams, so that
    // requests are served while every stream is open.
    size_t threads = 48;
    // An idle connection is closed after this. Short, because stop() waits for the threads of
    // idle connections, and a page makes a new connection at no cost.
    std::chrono::seconds keepAlive{1};
    std::chrono::seconds readTimeout{5}, writeTimeout{30};
    // An event stream with nothing to tell says so this often, which is how a stream whose
    // page has gone is found and closed.
    std::chrono::milliseconds heartbeat{2'000};
};

using Handler = std::function<void(const httplib::Request &, httplib::Response &)>;

class Server {
  public:
    // Listens on 127.0.0.1:port (a free port for 0); a port that something else listens on is
    // refused, not shared. Every request within the bounds, of any method, goes to handler,
    // on a thread of the pool. Throws std::runtime_error saying why it cannot listen.
    Server(int port, Limits limits, Handler handler);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    int port() const { return port_; }

    // Serves until stop(), which may be called from any thread, before run() too; open
    // streams end.
    void run();
    void stop();

    // Makes res an event stream that tells the latest event broadcast so far at once and every
    // later one; a stream that falls behind is told only the latest. 503 when as many streams
    // are open as allowed.
    void stream(httplib::Response &res);
    void broadcast(std::string event);
    size_t streams() const;
    // Told the number of streams each time it changes, on the thread that changed it.
    std::function<void(size_t)> onStreams;

  private:
    void streamEnded();

    Limits limits_;
    httplib::Server server_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::string event_;
    uint64_t generation_ = 0;  // of event_: how many were broadcast
    size_t streams_ = 0;
    bool stopping_ = false;
    enum RunState { NotRun, Running, Done };
    std::atomic<RunState> running_{NotRun};
};

}  // namespace wincmd::http
