// The live desktop: the session's screen as a page on 127.0.0.1.
#include "desktop.h"

#include <fcntl.h>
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
#include <deque>
#include <functional>
#include <future>
#include <memory>
#include <mutex>
#include <thread>
#include <utility>

#include "adapter.h"
#include "connection.h"
#include "control.h"
#include "desk.h"
#include "desktop_http.h"
#include "desktop_page.h"
#include "draw.h"
#include "numbers.h"
#include "palette.h"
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

// A menu click's positions from their text ("0,5"; "" for none).
std::vector<uint8_t> positions(const std::string &text) {
    std::vector<uint8_t> out;
    for (size_t at = 0; at < text.size();) {
        size_t comma = text.find(',', at);
        if (comma == std::string::npos) comma = text.size();
        out.push_back(static_cast<uint8_t>(std::atoi(text.substr(at, comma - at).c_str())));
        at = comma + 1;
    }
    return out;
}

// The screen as the page shows it: read from the session, drawn with the desk's open menu,
// numbered each time it changes. Each new picture is told to onPicture.
class LiveScreen {
  public:
    explicit LiveScreen(const std::string &dir) : ctl_(dir) {}

    std::function<void(uint64_t)> onPicture;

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
    // shows the outcome; false when the session is gone.
    bool input(const std::string &kind, int x, int y, const std::string &key, uint64_t *seq,
               int x2 = 0, int y2 = 0) {
        std::vector<render::Command> commands;
        {
            std::unique_lock lock(mutex_);
            commands = kind == "key"    ? desk_.key(scene_, key)
                       : kind == "drag" ? desk_.drag(scene_, frame_, x, y, x2, y2)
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
                if (c.kind == render::Command::Activate)
                    r = conn.call(wire::Activate{c.window}, &why);
                if (c.kind == render::Command::MenuClick) {
                    const bool tracked = !c.target.empty() && c.target[0] == 'T';
                    r = conn.call(wire::MenuClick{c.window, positions(c.target.substr(tracked)),
                                                  static_cast<uint8_t>(tracked)},
                                  &why);
                }
                if (r && !r->ok) std::fprintf(stderr, "win desktop: %s\n", r->error.c_str());
            }
            wire::Wait wait;
            wait.timeoutMs = kSettleMs;
            ctl_.connection().call(wait);
        }
        bool alive = refresh();
        std::lock_guard lock(mutex_);
        *seq = seq_;
        return alive;
    }

    // Where the picture shows a DOS window's cursor, for the page to make it blink: "X Y W H
    // #RRGGBB", the colour that hides it; "" when no cursor shows.
    std::string cursor() {
        std::lock_guard lock(mutex_);
        return cursor_;
    }

    std::pair<uint64_t, std::shared_ptr<const std::vector<uint8_t>>> picture() {
        std::lock_guard lock(mutex_);
        return {seq_, png_};
    }

  private:
    void redrawLocked() {
        render::Frame f = render::draw(desk_.show(scene_));
        if (png_ && f.canvas.pixels() == frame_.canvas.pixels()) {
            frame_ = std::move(f);
            return;
        }
        frame_ = std::move(f);
        cursor_.clear();
        if (auto c = render::textCursor(desk_.show(scene_), frame_)) {
            const render::Rgb rgb = render::kVgaPalette[c->background];
            char text[64];
            std::snprintf(text, sizeof text, "%d %d %d %d #%02X%02X%02X", c->rect.x, c->rect.y,
                          c->rect.w, c->rect.h, rgb.r, rgb.g, rgb.b);
            cursor_ = text;
        }
        png_ = std::make_shared<const std::vector<uint8_t>>(render::encodePng(frame_.canvas));
        ++seq_;
        if (onPicture) onPicture(seq_);
    }

    std::mutex connMutex_;
    Control ctl_;
    std::mutex mutex_;
    render::IconSource icons_;
    render::Desk desk_;
    render::Scene scene_;
    render::Frame frame_;
    std::shared_ptr<const std::vector<uint8_t>> png_;
    std::string cursor_;
    uint64_t seq_ = 0;
};

// What the page asks of the session (an input, a fresh picture) is done on a thread of its own,
// one request at a time, so that the page server's thread never waits for the session.
class SessionWorker {
  public:
    static constexpr size_t kMaxQueued = 64;

    SessionWorker() : thread_([this] { loop(); }) {}
    ~SessionWorker() {
        {
            std::lock_guard lock(mutex_);
            ended_ = true;
        }
        cv_.notify_all();
        thread_.join();
    }
    // False when as many are waiting as may.
    bool add(std::function<void()> job) {
        {
            std::lock_guard lock(mutex_);
            if (jobs_.size() >= kMaxQueued) return false;
            jobs_.push_back(std::move(job));
        }
        cv_.notify_all();
        return true;
    }

  private:
    void loop() {
        for (;;) {
            std::function<void()> job;
            {
                std::unique_lock lock(mutex_);
                cv_.wait(lock, [&] { return ended_ || !jobs_.empty(); });
                if (ended_) return;
                job = std::move(jobs_.front());
                jobs_.pop_front();
            }
            job();
        }
    }

    std::mutex mutex_;
    std::condition_variable cv_;
    std::deque<std::function<void()>> jobs_;
    bool ended_ = false;
    std::thread thread_;
};

// The session's word that the screen changed, on a link of its own, which also tells at once
// when the session has gone: its end closes.
class ScreenWatch {
  public:
    explicit ScreenWatch(const std::string &dir) : ctl_(dir) {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC | O_NONBLOCK) < 0)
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

    enum Outcome { Changed, Woken, SessionGone };
    // Waits until the session says the screen changed (only when armed), the session goes, or
    // wake() is called.
    Outcome wait() {
        std::vector<uint8_t> buf(wire::kMaxPacket);
        while (!std::exchange(pending_, false)) {
            pollfd fds[2] = {{ctl_.connection().fd(), POLLIN, 0}, {wakeRead_.get(), POLLIN, 0}};
            if (::poll(fds, 2, -1) < 0) {
                if (errno == EINTR) continue;
                return SessionGone;
            }
            if (fds[1].revents) {
                char drain[64];
                while (::read(wakeRead_.get(), drain, sizeof drain) > 0) {
                }
                return Woken;
            }
            ssize_t n = ::recv(fds[0].fd, buf.data(), buf.size(), MSG_DONTWAIT);
            if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
            if (n <= 0) return SessionGone;
            auto h = wire::header({buf.data(), static_cast<size_t>(n)});
            pending_ = h && h->op == static_cast<uint16_t>(wire::Op::ScreenChanged);
        }
        return Changed;
    }

    void wake() { (void)!::write(wakeWrite_.get(), "x", 1); }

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

    std::atomic<bool> stopping{false};
    std::atomic<size_t> watchers{0};
    SessionWorker worker;
    std::unique_ptr<http::Server> server;

    auto plain = [](httplib::Response &res, int status, const std::string &text) {
        res.status = status;
        res.set_content(text + "\n", "text/plain");
    };
    auto stopAll = [&](const char *why) {
        if (stopping.exchange(true)) return;
        if (why) std::fprintf(stderr, "win desktop: %s\n", why);
        watch.wake();
        server->stop();
        ::kill(::getpid(), SIGTERM);  // lets the signal thread end
    };
    auto sessionGone = [&] { stopAll("the session has ended"); };
    auto showPicture = [](httplib::Response &res, uint64_t seq, const std::vector<uint8_t> &png,
                          bool page) {
        res.set_header("Cache-Control", "no-store");
        res.set_header("X-Frame", std::to_string(seq));
        if (page)
            res.set_content(desktopPage(seq, png), "text/html; charset=utf-8");
        else
            res.set_content(reinterpret_cast<const char *>(png.data()), png.size(), "image/png");
    };
    // What the session is asked is asked on the worker's thread; the request waits for it.
    auto onWorker = [&](httplib::Response &res, std::function<void(httplib::Response &)> job) {
        std::promise<httplib::Response> done;
        auto answer = done.get_future();
        bool queued = worker.add([&, job = std::move(job)] {
            httplib::Response r;
            job(r);
            done.set_value(std::move(r));
        });
        if (!queued) return plain(res, 503, "the desktop is busy");
        res = answer.get();
    };

    auto handle = [&](const httplib::Request &req, httplib::Response &res) {
        if (req.get_param_value("token") != token)
            return plain(res, 403, "this desktop needs the token of its address");
        const bool get = req.method == "GET" || req.method == "HEAD";
        if ((req.path == "/" || req.path == "/screen.png") && get) {
            const bool page = req.path == "/";
            // While a page follows the screen the picture is kept current; else it is read now.
            if (!page && watchers > 0) {
                auto [seq, png] = screen.picture();
                return showPicture(res, seq, *png, false);
            }
            return onWorker(res, [&, page](httplib::Response &r) {
                bool alive = screen.refresh();
                auto [seq, png] = screen.picture();
                showPicture(r, seq, *png, page);
                if (!alive) sessionGone();
            });
        }
        if (req.path == "/events" && get) return server->stream(res);
        if (req.path == "/cursor" && get) {
            res.set_header("Cache-Control", "no-store");
            return res.set_content(screen.cursor(), "text/plain");
        }
        if (req.path == "/input" && req.method == "POST") {
            const std::string kind = req.get_param_value("kind");
            if (kind != "click" && kind != "dblclick" && kind != "key" && kind != "drag")
                return plain(res, 400, "kind is click, dblclick, drag or key, not '" + kind + "'");
            int x = std::atoi(req.get_param_value("x").c_str());
            int y = std::atoi(req.get_param_value("y").c_str());
            int x2 = std::atoi(req.get_param_value("x2").c_str());
            int y2 = std::atoi(req.get_param_value("y2").c_str());
            std::string key = req.get_param_value("key");
            return onWorker(res, [&, kind, x, y, key, x2, y2](httplib::Response &r) {
                uint64_t seq = 0;
                bool alive = screen.input(kind, x, y, key, &seq, x2, y2);
                r.set_content(std::to_string(seq), "text/plain");
                if (!alive) sessionGone();
            });
        }
        if (req.path == "/" || req.path == "/screen.png" || req.path == "/events" ||
            req.path == "/input" || req.path == "/cursor")
            return plain(res, 405, "not with " + req.method);
        plain(res, 404, "no " + req.path + " here");
    };
    try {
        server = std::make_unique<http::Server>(port, http::Limits{}, handle);
    } catch (const std::runtime_error &e) {
        throw Failure(e.what());
    }
    server->onStreams = [&](size_t n) {
        watchers = n;
        watch.wake();
    };
    // Each new picture is told to the pages that follow the screen; a page that opens is told
    // the latest at once.
    server->broadcast("data: " + std::to_string(screen.picture().first) + "\n\n");
    screen.onPicture = [&](uint64_t seq) {
        server->broadcast("data: " + std::to_string(seq) + "\n\n");
    };
    std::printf("http://127.0.0.1:%d/?token=%s\n", server->port(), token.c_str());
    std::fflush(stdout);

    std::thread signals([&] {
        int sig = 0;
        sigwait(&stopSignals, &sig);
        stopAll(nullptr);
    });
    // While a page follows the screen, the screen is read again each time the session says it
    // changed; nothing is read while none does, and nothing while the session is unchanged.
    // Followed or not, the link tells when the session has gone.
    std::thread watcher([&] {
        auto last = std::chrono::steady_clock::now() - kMinInterval;
        while (!stopping) {
            ScreenWatch::Outcome outcome = ScreenWatch::SessionGone;
            if (watchers == 0) {
                outcome = watch.wait();
            } else {
                std::this_thread::sleep_until(last + kMinInterval);
                last = std::chrono::steady_clock::now();
                if (watch.arm() && screen.refresh()) outcome = watch.wait();
            }
            if (outcome == ScreenWatch::SessionGone) return sessionGone();
        }
    });
    server->run();
    stopAll(nullptr);
    signals.join();
    watcher.join();
    return 0;
}

}  // namespace wincmd
