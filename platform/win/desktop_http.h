// The live desktop's HTTP server: one thread that serves every connection from a poll loop, so
// that an idle connection or an open page costs a descriptor and a few bytes, never a thread.
//
// A request is bounded as it is read, before anything in it is looked at: its request line,
// its header section (bytes and lines) and its body each have a limit, past which the
// connection is answered 431 or 413 and closed. A request must arrive whole within a time, and
// a response be taken within another; a client (a peer address) may hold a bounded number of
// connections, the oldest waiting one giving way to a new one.
#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "unique_fd.h"

namespace wincmd::http {

struct Limits {
    size_t requestLine = 8 * 1024;
    size_t headerBytes = 16 * 1024;  // the request line and the headers together
    size_t headerLines = 64;
    size_t body = 64 * 1024;
    // From a connection's start, or from its previous response, to its request's last byte.
    std::chrono::milliseconds requestTime{10'000};
    // For a response to be taken by its client.
    std::chrono::milliseconds responseTime{30'000};
    // What a refused client still sends is read and dropped this long after the refusal, so
    // that the refusal reaches it rather than a reset.
    std::chrono::milliseconds lingerTime{2'000};
    size_t connectionsPerClient = 64;
    size_t connections = 256;
    size_t streams = 32;
    // An event stream whose client leaves this much unread is closed.
    size_t streamBacklog = 256 * 1024;
};

struct Request {
    std::string method, target, path, version;
    std::map<std::string, std::string> query;    // of the target, decoded
    std::map<std::string, std::string> form;     // of a form body, decoded
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    // A field of the query, else of the form; empty when neither has it.
    std::string param(const std::string &name) const;
};

struct Response {
    int status = 200;
    std::string type = "text/plain";
    std::string body;
    std::vector<std::pair<std::string, std::string>> headers;
};

// The fields of an application/x-www-form-urlencoded text (a query or a form body).
std::map<std::string, std::string> formFields(std::string_view text);

class Server {
  public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;
    // Called on the loop's thread for each whole request, with the connection's number: it
    // answers with respond() now or later, or makes the connection an event stream.
    using Handler = std::function<void(uint64_t connection, const Request &)>;

    // Listens on 127.0.0.1:port (a free port for 0); a port that something else listens on is
    // refused, not shared. Throws std::runtime_error saying why it cannot listen.
    Server(int port, Limits limits, Handler handler, Clock clock = nullptr);
    ~Server();
    Server(const Server &) = delete;
    Server &operator=(const Server &) = delete;

    int port() const { return port_; }

    // Serves until stop().
    void run();
    // One round: waits up to maxWait (forever for a negative one, never past the next time-out)
    // for something to do, and does it; true when something happened.
    bool runOnce(std::chrono::milliseconds maxWait);

    // From any thread: f is run on the loop's thread; stop() ends run().
    void post(std::function<void()> f);
    void stop();

    // On the loop's thread. The answer to a request; dropped when its connection has gone.
    void respond(uint64_t connection, Response r);
    // Makes the connection an event stream, to which broadcast() sends; false (and the request
    // answered 503) when there are as many streams as allowed.
    bool startStream(uint64_t connection, const std::string &first = {});
    void broadcast(const std::string &event);
    size_t streams() const { return streams_; }
    size_t connections() const { return conns_.size(); }
    // Told the number of streams each time it changes.
    std::function<void(size_t)> onStreams;

  private:
    enum class State { Reading, Handling, Writing, Stream, Lingering };
    struct Conn {
        uint64_t id = 0;
        common::UniqueFd fd;  // none once closed: the connection is erased after the round
        uint32_t peer = 0;
        State state = State::Reading;
        std::string in, out;
        size_t sent = 0;
        bool closeAfter = false;
        bool head = false;      // the request being answered is a HEAD
        bool peerDone = false;  // the client has said all it will
        std::chrono::steady_clock::time_point since;
    };

    void accept();
    void readFrom(Conn &c);
    void parse(Conn &c);
    void close(Conn &c);
    void refuse(Conn &c, int status, const std::string &why);
    void queue(Conn &c, const Response &r, bool head);
    void writeTo(Conn &c);
    void linger(Conn &c);
    bool expire();
    bool makeRoom(uint32_t peer);
    void streamsChanged();
    std::chrono::steady_clock::time_point now() const;

    Limits limits_;
    Handler handler_;
    Clock clock_;
    common::UniqueFd listen_, wake_;
    int port_ = 0;
    std::map<uint64_t, Conn> conns_;
    uint64_t nextId_ = 1;
    size_t streams_ = 0;
    bool stopped_ = false;
    std::mutex postMutex_;
    std::vector<std::function<void()>> posted_;
    bool stopAsked_ = false;
};

}  // namespace wincmd::http
