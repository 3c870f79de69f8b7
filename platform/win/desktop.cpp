// The live desktop: the session's screen as a page on 127.0.0.1.
#include "desktop.h"

#include <fcntl.h>
#include <httplib.h>
#include <poll.h>
#include <signal.h>
#include <sys/random.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <thread>
#include <utility>

#include "adapter.h"
#include "connection.h"
#include "control.h"
#include "desk.h"
#include "desktop_page.h"
#include "draw.h"
#include "numbers.h"
#include "png_file.h"
#include "session_dir.h"
#include "wire.h"

namespace wincmd {

namespace {

// The screen is read again when the session says it changed, at most once in this time (a busy
// session changes it faster than a page could show), and an input may take this long to settle
// in the session before the screen is read again: both well inside the 100 ms in which the page
// follows a change.
constexpr auto kMinInterval = std::chrono::milliseconds(10);
constexpr uint32_t kSettleMs = 100;

std::string randomToken() {
    unsigned char bytes[16];
    size_t got = 0;
    while (got < sizeof bytes) {
        ssize_t n = ::getrandom(bytes + got, sizeof bytes - got, 0);
        if (n < 0) {
            if (errno == EINTR) continue;
            throw Failure(std::string("getrandom: ") + std::strerror(errno));
        }
        got += static_cast<size_t>(n);
    }
    static const char hex[] = "0123456789abcdef";
    std::string t;
    for (unsigned char b : bytes) {
        t += hex[b >> 4];
        t += hex[b & 15];
    }
    return t;
}

// The screen as the page shows it: read from the session, drawn with the desk's open menu,
// numbered each time it changes.
class LiveScreen {
  public:
    explicit LiveScreen(const std::string &dir) : ctl_(dir) {}

    // Reads and draws the screen again; false when the session is gone.
    bool refresh() {
        wire::Snapshot::Reply snap;
        {
            std::lock_guard lock(connMutex_);
            std::string why;
            auto s = ctl_.connection().call(wire::Snapshot{}, &why);
            if (!s) return false;
            snap = std::move(*s);
        }
        std::unique_lock lock(mutex_);
        scene_ = render::sceneFromSnapshot(snap, icons_, executableDir());
        redrawLocked();
        return true;
    }

    // A click or a key from the page: what it asks of the session is done, the session given
    // time to carry it out, and the screen read again. Returns the number of the picture that
    // shows the outcome.
    uint64_t input(const std::string &kind, int x, int y, const std::string &key) {
        std::vector<render::Command> commands;
        {
            std::unique_lock lock(mutex_);
            commands = kind == "key" ? desk_.key(scene_, key)
                                     : desk_.click(scene_, frame_, x, y, kind == "dblclick");
            redrawLocked();
        }
        if (!commands.empty()) {
            std::lock_guard lock(connMutex_);
            for (auto &c : commands) {
                std::string why;
                std::optional<wire::ErrorReply> r;
                wire::Connection &conn = ctl_.connection();
                if (c.kind == render::Command::Menu)
                    r = conn.call(wire::Menu{c.window, c.target}, &why);
                if (c.kind == render::Command::Click)
                    r = conn.call(wire::Click{c.window, c.target}, &why);
                if (c.kind == render::Command::Key)
                    r = conn.call(wire::Key{c.window, c.target}, &why);
                if (r && !r->ok) std::fprintf(stderr, "win desktop: %s\n", r->error.c_str());
            }
            wire::Wait wait;
            wait.timeoutMs = kSettleMs;
            ctl_.connection().call(wait);
        }
        refresh();
        std::lock_guard lock(mutex_);
        return seq_;
    }

    std::pair<uint64_t, std::shared_ptr<const std::vector<uint8_t>>> picture() {
        std::lock_guard lock(mutex_);
        return {seq_, png_};
    }

    // Waits until the picture is newer than `seen`, or the time is up; returns the newest.
    uint64_t waitNewer(uint64_t seen, std::chrono::milliseconds upTo) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, upTo, [&] { return seq_ > seen || ended_; });
        return seq_;
    }

    void end() {
        std::lock_guard lock(mutex_);
        ended_ = true;
        changed_.notify_all();
    }

    // The pages that follow the screen, counted as they come and go.
    void addWatcher() {
        std::lock_guard lock(mutex_);
        ++watchers_;
        changed_.notify_all();
    }
    void removeWatcher() {
        std::lock_guard lock(mutex_);
        --watchers_;
    }
    // Waits until a page follows the screen; false when the server ends first.
    bool awaitWatchers() {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [&] { return watchers_ > 0 || ended_; });
        return !ended_;
    }
    bool ended() {
        std::lock_guard lock(mutex_);
        return ended_;
    }

  private:
    void redrawLocked() {
        render::Frame f = render::draw(desk_.show(scene_));
        if (png_ && f.canvas.pixels() == frame_.canvas.pixels()) {
            frame_ = std::move(f);
            return;
        }
        frame_ = std::move(f);
        png_ = std::make_shared<const std::vector<uint8_t>>(render::encodePng(frame_.canvas));
        ++seq_;
        changed_.notify_all();
    }

    std::mutex connMutex_;
    Control ctl_;
    std::mutex mutex_;
    std::condition_variable changed_;
    render::IconSource icons_;
    render::Desk desk_;
    render::Scene scene_;
    render::Frame frame_;
    std::shared_ptr<const std::vector<uint8_t>> png_;
    uint64_t seq_ = 0;
    int watchers_ = 0;
    bool ended_ = false;
};

// The session's word that the screen changed, on a link of its own.
class ScreenWatch {
  public:
    explicit ScreenWatch(const std::string &dir) : ctl_(dir) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) < 0)
            throw Failure(std::string("pipe: ") + std::strerror(errno));
        wakeRead_.reset(fds[0]);
        wakeWrite_.reset(fds[1]);
        // A change told while the link waits for a reply is kept for the next wait.
        ctl_.connection().setEventHandler([this](wire::Op op, std::span<const uint8_t>) {
            if (op == wire::Op::ScreenChanged) pending_ = true;
        });
    }

    // Asks to be told of the next change; false when the session is gone.
    bool arm() {
        std::string why;
        auto r = ctl_.connection().call(wire::WatchScreen{}, &why);
        return r && r->ok;
    }

    enum Outcome { Changed, Stopped, SessionGone };
    // Waits until the session says the screen changed, or stop() is called.
    Outcome wait() {
        std::vector<uint8_t> buf(wire::kMaxPacket);
        while (!std::exchange(pending_, false)) {
            pollfd fds[2] = {{ctl_.connection().fd(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return SessionGone;
            }
            if (fds[1].revents) return Stopped;
            ssize_t n = ::recv(fds[0].fd, buf.data(), buf.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return SessionGone;
            auto h = wire::header({buf.data(), static_cast<size_t>(n)});
            pending_ = h && h->op == static_cast<uint16_t>(wire::Op::ScreenChanged);
        }
        return Changed;
    }

    void stop() { (void)!::write(wakeWrite_.get(), "x", 1); }

  private:
    Control ctl_;
    common::UniqueFd wakeRead_, wakeWrite_;
    bool pending_ = false;
};

}  // namespace

int serveDesktop(const std::string &dir, int port) {
    LiveScreen screen(dir);
    if (!screen.refresh()) throw Failure("the session does not answer");
    ScreenWatch watch(dir);
    const std::string token = randomToken();

    // SIGINT and SIGTERM end the server; they are taken by a thread of their own.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);
    ::signal(SIGPIPE, SIG_IGN);

    httplib::Server server;
    server.set_pre_routing_handler([&](const httplib::Request &req, httplib::Response &res) {
        if (req.get_param_value("token") == token)
            return httplib::Server::HandlerResponse::Unhandled;
        res.status = 403;
        res.set_content("this desktop needs the token of its address\n", "text/plain");
        return httplib::Server::HandlerResponse::Handled;
    });
    server.Get("/", [&](const httplib::Request &, httplib::Response &res) {
        res.set_header("Cache-Control", "no-store");
        res.set_content(kDesktopPage, "text/html; charset=utf-8");
    });
    server.Get("/screen.png", [&](const httplib::Request &, httplib::Response &res) {
        auto [seq, png] = screen.picture();
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Frame", std::to_string(seq));
        res.set_content(reinterpret_cast<const char *>(png->data()), png->size(), "image/png");
    });
    server.Get("/events", [&](const httplib::Request &, httplib::Response &res) {
        res.set_header("Cache-Control", "no-store");
        auto sent = std::make_shared<uint64_t>(0);
        screen.addWatcher();
        res.set_chunked_content_provider(
            "text/event-stream",
            [&screen, sent](size_t, httplib::DataSink &sink) {
                uint64_t now = screen.waitNewer(*sent, std::chrono::milliseconds(1000));
                if (screen.ended()) return false;
                std::string event =
                    now > *sent ? "data: " + std::to_string(now) + "\n\n" : ": idle\n\n";
                *sent = now;
                return sink.write(event.data(), event.size());
            },
            [&screen](bool) { screen.removeWatcher(); });
    });
    server.Post("/input", [&](const httplib::Request &req, httplib::Response &res) {
        const std::string kind = req.get_param_value("kind");
        if (kind != "click" && kind != "dblclick" && kind != "key") {
            res.status = 400;
            res.set_content("kind is click, dblclick or key, not '" + kind + "'\n", "text/plain");
            return;
        }
        int x = std::atoi(req.get_param_value("x").c_str()),
            y = std::atoi(req.get_param_value("y").c_str());
        uint64_t seq = screen.input(kind, x, y, req.get_param_value("key"));
        res.set_content(std::to_string(seq), "text/plain");
    });

    int bound = port ? (server.bind_to_port("127.0.0.1", port) ? port : -1)
                     : server.bind_to_any_port("127.0.0.1");
    if (bound <= 0) throw Failure("cannot listen on 127.0.0.1:" + std::to_string(port));
    std::printf("http://127.0.0.1:%d/?token=%s\n", bound, token.c_str());
    std::fflush(stdout);

    std::atomic<bool> stopping{false};
    auto stopAll = [&] {
        screen.end();
        watch.stop();
        server.stop();
    };
    std::thread signals([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        if (stopping.exchange(true)) return;
        stopAll();
    });
    // While a page follows the screen, the screen is read again each time the session says it
    // changed; nothing is read while none does, and nothing while the session is unchanged.
    std::thread watcher([&] {
        auto last = std::chrono::steady_clock::now() - kMinInterval;
        while (screen.awaitWatchers()) {
            std::this_thread::sleep_until(last + kMinInterval);
            last = std::chrono::steady_clock::now();
            ScreenWatch::Outcome outcome = ScreenWatch::SessionGone;
            if (watch.arm() && screen.refresh()) outcome = watch.wait();
            if (outcome == ScreenWatch::Stopped) return;
            if (outcome == ScreenWatch::SessionGone) {
                std::fprintf(stderr, "win desktop: the session has ended\n");
                if (!stopping.exchange(true)) {
                    stopAll();
                    ::kill(::getpid(), SIGTERM);  // lets the signal thread end
                }
                return;
            }
        }
    });
    server.listen_after_bind();
    stopping = true;
    screen.end();
    watch.stop();
    ::kill(::getpid(), SIGTERM);
    signals.join();
    watcher.join();
    return 0;
}

}  // namespace wincmd
