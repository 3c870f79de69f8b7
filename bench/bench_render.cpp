// The screen's cost: a full-screen `win shot` (a process: its start, the snapshot, the drawing,
// the PNG file), the same work inside one process, and one update of the live page from a click
// on it to the new picture (an input posted to `win desktop`, which has the session press the
// check box, waits for it to settle, draws the screen again and answers; then the picture is
// fetched). The screen is RELAYHUB's Options dialog over the desktop, and for the drawing alone
// also Notepad full of text.
#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <stdexcept>

#include "adapter.h"
#include "bench_session.h"
#include "draw.h"
#include "png_file.h"

namespace {

std::unique_ptr<bench::Session> session;

void openOptions() {
    if (session) return;
    session = std::make_unique<bench::Session>(std::vector<std::string>{"relayhub"});
    session->waitIdle("RelayHub");
    wire::Connection c;
    std::string why;
    if (!c.connect(session->dir(), &why)) throw std::runtime_error(why);
    wire::Hello hello;
    hello.kind = wire::ClientKind::Control;
    hello.pid = static_cast<uint32_t>(getpid());
    c.call(hello);
    c.call(wire::Menu{"RelayHub", "RelayHub &Options..."});
    session->waitIdle("RelayHub Options");
}

void BM_WinShotProcess(benchmark::State &state) {
    openOptions();
    const std::string win = bench::bin("win"), file = session->dir() + "/shot.png";
    for (auto _ : state) {
        auto r = bench::spawnAndWait(win, {"shot", "--dir", session->dir(), file});
        if (r.code != 0) state.SkipWithError("win shot failed");
    }
}
BENCHMARK(BM_WinShotProcess)->Unit(benchmark::kMillisecond);

void BM_ShotInProcess(benchmark::State &state) {
    openOptions();
    const std::string sys = std::filesystem::path(bench::bin("win")).parent_path();
    render::IconSource icons;
    for (auto _ : state) {
        auto scene = render::sceneFromSnapshot(session->snapshot(), icons, sys);
        auto png = render::encodePng(render::draw(scene).canvas);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(BM_ShotInProcess)->Unit(benchmark::kMillisecond);

// The same for a screen full of text: Notepad, full-screen, showing a file of 300 long lines.
void BM_NotepadShotInProcess(benchmark::State &state) {
    static std::unique_ptr<bench::Session> notepad;
    if (!notepad) {
        notepad = std::make_unique<bench::Session>();
        std::string text;
        for (int i = 0; i < 300; ++i)
            text += "Line " + std::to_string(i) + " of the file, long enough to reach across " +
                    "most of the screen's width, as a line of prose does.\r\n";
        std::FILE *f = std::fopen((notepad->dir() + "/TEXT.TXT").c_str(), "wb");
        if (!f) throw std::runtime_error("cannot write TEXT.TXT in " + notepad->dir());
        std::fwrite(text.data(), 1, text.size(), f);
        std::fclose(f);
        notepad->run("notepad " + notepad->dir() + "/TEXT.TXT");
        notepad->waitIdle("Notepad - TEXT.TXT");
    }
    const std::string sys = std::filesystem::path(bench::bin("win")).parent_path();
    render::IconSource icons;
    for (auto _ : state) {
        auto scene = render::sceneFromSnapshot(notepad->snapshot(), icons, sys);
        auto png = render::encodePng(render::draw(scene).canvas);
        benchmark::DoNotOptimize(png.data());
    }
}
BENCHMARK(BM_NotepadShotInProcess)->Unit(benchmark::kMillisecond);

// One HTTP/1.0 request to 127.0.0.1:port; the reply's body.
std::string http(int port, const std::string &request) {
    int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (connect(s, reinterpret_cast<sockaddr *>(&a), sizeof a) != 0)
        throw std::runtime_error("connect");
    send(s, request.data(), request.size(), MSG_NOSIGNAL);
    std::string reply;
    char buf[65536];
    for (ssize_t n; (n = recv(s, buf, sizeof buf, 0)) > 0;)
        reply.append(buf, static_cast<size_t>(n));
    close(s);
    size_t body = reply.find("\r\n\r\n");
    if (reply.rfind("HTTP/1.1 200", 0) != 0 || body == std::string::npos)
        throw std::runtime_error("HTTP: " + reply.substr(0, 40));
    return reply.substr(body + 4);
}

void BM_LivePageUpdate(benchmark::State &state) {
    openOptions();
    // The server, and its address from its first line.
    int out[2];
    if (pipe(out) != 0) throw std::runtime_error("pipe");
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        std::string win = bench::bin("win");
        execl(win.c_str(), "win", "desktop", "--dir", session->dir().c_str(),
              static_cast<char *>(nullptr));
        _exit(127);
    }
    close(out[1]);
    std::string line;
    char c;
    while (read(out[0], &c, 1) == 1 && c != '\n') line += c;
    close(out[0]);
    size_t colon = line.rfind(':'), slash = line.find('/', colon);
    int port = std::atoi(line.substr(colon + 1, slash - colon - 1).c_str());
    std::string token = line.substr(line.find("token=") + 6);
    // The check box's place on the screen.
    render::IconSource icons;
    auto snap = session->snapshot();
    render::Frame f = render::draw(render::sceneFromSnapshot(
        snap, icons, std::filesystem::path(bench::bin("win")).parent_path()));
    render::Rect box;
    for (auto &w : snap.windows)
        if (w.className == "BUTTON" && static_cast<int16_t>(w.id) == 302)
            if (auto r = f.rectOf(w.hwnd, render::Hit::Control)) box = *r;
    const std::string body =
        "kind=click&x=" + std::to_string(box.x + 5) + "&y=" + std::to_string(box.y + box.h / 2);
    const std::string input = "POST /input?token=" + token +
                              " HTTP/1.0\r\nHost: 127.0.0.1\r\nContent-Type: "
                              "application/x-www-form-urlencoded\r\nContent-Length: " +
                              std::to_string(body.size()) + "\r\n\r\n" + body;
    const std::string picture =
        "GET /screen.png?token=" + token + " HTTP/1.0\r\nHost: 127.0.0.1\r\n\r\n";
    uint64_t last = 0;
    for (auto _ : state) {
        uint64_t seq = std::stoull(http(port, input));
        if (seq <= last) state.SkipWithError("the click did not change the picture");
        last = seq;
        benchmark::DoNotOptimize(http(port, picture).size());
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}
BENCHMARK(BM_LivePageUpdate)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
