// The chaos soak: many exchanges from concurrent RELAYCMD clients while RELAYHUB is killed and
// started again, or stopped for a while, at random, and clients are killed at random moments.
// Each client relays "record N", a host program that appends N to a file, so that every start
// can be counted. At the end it prints the exchanges served, lost (the client said so, or was
// killed), falsely reported (told "OK" for a program that did not start, a reply that was not
// its own, a program started twice, nothing said of a program that started: must be 0), and
// what the heap and the atom table hold against what they held at the start.
//
//     soak_chaos [--exchanges N] [--clients K] [--seed S] [--calm 1]   (10000, 8, the time)
//
// With --calm 1 nothing is killed or stopped: the same exchanges under plain concurrency.
//
// It is not a test: it runs for long, on a real clock, and its figures are for people. The exit
// code is 1 when anything was falsely reported or left behind.
#include <signal.h>
#include <spawn.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "bench_session.h"

extern char **environ;

namespace {

using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;
using std::chrono::microseconds;

const std::string kBanner = "RELAYCMD v2.0 Copyright (c) 2026 RelayHub Developers\r\n \r\n";

struct Options {
    int exchanges = 10000;
    int clients = 8;
    unsigned seed = static_cast<unsigned>(Clock::now().time_since_epoch().count());
    bool calm = false;
};

struct Run {
    int code = -1;  // exit code, -1 when killed
    bool killed = false;
    std::string out;
};

// Runs RELAYCMD for "record N"; kills it after killAfter when that is not zero.
Run runClient(const std::string &relaycmd, const std::string &sessionEnv, int n,
              microseconds killAfter) {
    Run r;
    int fds[2];
    if (pipe(fds) < 0) return r;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, fds[1], 1);
    posix_spawn_file_actions_addclose(&fa, fds[0]);
    posix_spawn_file_actions_addclose(&fa, fds[1]);
    posix_spawn_file_actions_addopen(&fa, 0, "/dev/null", O_RDONLY, 0);
    std::vector<std::string> envStore;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "WIN_SESSION=", 12) != 0) envStore.emplace_back(*e);
    envStore.push_back(sessionEnv);
    std::vector<char *> envp;
    for (auto &e : envStore) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string a0 = "relaycmd", a1 = "record", a2 = std::to_string(n);
    char *argv[] = {a0.data(), a1.data(), a2.data(), nullptr};
    pid_t pid = -1;
    int rc = posix_spawn(&pid, relaycmd.c_str(), &fa, nullptr, argv, envp.data());
    posix_spawn_file_actions_destroy(&fa);
    close(fds[1]);
    if (rc != 0) {
        close(fds[0]);
        return r;
    }
    if (killAfter.count() > 0) {
        std::this_thread::sleep_for(killAfter);
        r.killed = kill(pid, SIGKILL) == 0;
    }
    char buf[512];
    ssize_t got;
    while ((got = read(fds[0], buf, sizeof buf)) > 0) r.out.append(buf, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status)) {
        r.code = WEXITSTATUS(status);
        r.killed = false;  // it had ended before the kill came
    }
    return r;
}

const wire::TaskSnap *hubTask(const wire::Snapshot::Reply &s) {
    for (auto &t : s.tasks)
        if (t.module == "RELAYHUB") return &t;
    return nullptr;
}

// Waits until RELAYHUB is in the chain and waiting for messages, starting it when it is not
// there.
void ensureHub(bench::Session &session) {
    auto s = session.snapshot();
    if (!hubTask(s)) session.run("relayhub");
    auto until = Clock::now() + std::chrono::seconds(30);
    for (;;) {
        s = session.snapshot();
        auto t = hubTask(s);
        if (t && t->state == "waiting" && s.clipViewer != 0) return;
        if (Clock::now() > until) throw std::runtime_error("RELAYHUB did not come back");
        std::this_thread::sleep_for(milliseconds(1));
    }
}

struct Chaos {
    int hubKills = 0, hubStops = 0;
};

// Kills RELAYHUB and starts it again, or stops it for a while, at random, until told to end.
void chaos(bench::Session &session, std::atomic<bool> &done, unsigned seed, Chaos &c) {
    std::mt19937 rng(seed);
    while (!done) {
        std::this_thread::sleep_for(milliseconds(std::uniform_int_distribution<>(20, 200)(rng)));
        if (done) break;
        auto s = session.snapshot();
        auto t = hubTask(s);
        if (!t) continue;
        pid_t pid = static_cast<pid_t>(t->pid);
        if (std::uniform_int_distribution<>(0, 9)(rng) < 6) {
            kill(pid, SIGKILL);
            ++c.hubKills;
            // Gone from the session before the new one starts: one RELAYHUB at a time.
            while (hubTask(session.snapshot())) std::this_thread::sleep_for(milliseconds(1));
            std::this_thread::sleep_for(milliseconds(std::uniform_int_distribution<>(0, 30)(rng)));
            ensureHub(session);
        } else {
            kill(pid, SIGSTOP);
            ++c.hubStops;
            std::this_thread::sleep_for(milliseconds(std::uniform_int_distribution<>(1, 400)(rng)));
            kill(pid, SIGCONT);
        }
    }
}

Options parse(int argc, char **argv) {
    Options o;
    for (int i = 1; i + 1 < argc; i += 2) {
        std::string k = argv[i];
        long v = std::strtol(argv[i + 1], nullptr, 10);
        if (k == "--exchanges") o.exchanges = static_cast<int>(v);
        else if (k == "--clients") o.clients = static_cast<int>(v);
        else if (k == "--seed") o.seed = static_cast<unsigned>(v);
        else if (k == "--calm") o.calm = v != 0;
        else throw std::runtime_error("unknown option " + k);
    }
    if (o.exchanges < 1 || o.clients < 1) throw std::runtime_error("nothing to do");
    return o;
}

int soak(const Options &o) {
    bench::Session session({"relayhub"});
    session.waitIdle("RelayHub");
    const std::string log = session.dir() + "/record.log";
    {
        std::ofstream script(session.dir() + "/record");
        script << "#!/bin/sh\necho \"$1\" >> \"" << log << "\"\n";
    }
    chmod((session.dir() + "/record").c_str(), 0755);
    auto start = session.snapshot();
    const std::string relaycmd = bench::bin("relaycmd");

    std::vector<Run> runs(static_cast<size_t>(o.exchanges) + 1);
    std::atomic<int> next{0};
    std::atomic<bool> done{false};
    Chaos c;
    auto t0 = Clock::now();
    std::thread monkey;
    if (!o.calm) monkey = std::thread(chaos, std::ref(session), std::ref(done), o.seed, std::ref(c));
    std::vector<std::thread> clients;
    for (int k = 0; k < o.clients; ++k) {
        clients.emplace_back([&, k] {
            std::mt19937 rng(o.seed + 1 + static_cast<unsigned>(k));
            for (int n; (n = next++) < o.exchanges;) {
                // One client in twenty is killed, at some moment of its exchange.
                microseconds killAfter{0};
                if (!o.calm && std::uniform_int_distribution<>(0, 19)(rng) == 0)
                    killAfter = microseconds(std::uniform_int_distribution<>(1, 5000)(rng));
                runs[static_cast<size_t>(n)] =
                    runClient(relaycmd, session.envEntry(), n, killAfter);
            }
        });
    }
    for (auto &t : clients) t.join();
    done = true;
    if (monkey.joinable()) monkey.join();
    double seconds = std::chrono::duration<double>(Clock::now() - t0).count();

    // A last exchange once the chaos is over: whatever a killed client left goes with it.
    ensureHub(session);
    runs.back() = runClient(relaycmd, session.envEntry(), o.exchanges, microseconds(0));

    // The record processes run on after their clients: wait until the file stops growing.
    std::map<int, int> started;
    for (size_t lines = SIZE_MAX, stable = 0; stable < 20;) {
        std::this_thread::sleep_for(milliseconds(50));
        std::ifstream in(log);
        std::map<int, int> count;
        size_t n = 0;
        for (std::string line; std::getline(in, line); ++n) count[std::atoi(line.c_str())]++;
        stable = n == lines ? stable + 1 : 0;
        lines = n;
        started = std::move(count);
    }
    session.waitIdle();
    auto end = session.snapshot();

    int served = 0, said = 0, killed = 0, startedAnyway = 0, falseOk = 0, notOwn = 0, twice = 0;
    int silentStart = 0;  // said nothing (no reply came) although its program started
    std::map<std::string, int> why;  // what the clients that said so printed
    for (size_t n = 0; n < runs.size(); ++n) {
        const Run &r = runs[n];
        int times = started.count(static_cast<int>(n)) ? started[static_cast<int>(n)] : 0;
        if (times > 1) ++twice;
        if (r.killed || r.code < 0) {
            ++killed;
            startedAnyway += times;
        } else if (r.code == 0 && r.out == kBanner) {
            ++served;
            if (times != 1) ++falseOk;
        } else if (r.code == 0) {
            ++notOwn;  // "record" always exists: any other reply belongs to somebody else
        } else {
            ++said;
            startedAnyway += times;
            std::string line = r.out.substr(std::min(r.out.size(), kBanner.size()));
            while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
            if (line.empty() && times > 0) ++silentStart;
            why[line.empty() ? "(nothing: no reply came)" : line]++;
        }
    }
    int unasked = 0;
    for (auto &[n, times] : started)
        if (n < 0 || n > o.exchanges) unasked += times;
    int falsely = falseOk + notOwn + twice + unasked + silentStart;

    std::printf("chaos soak: %d exchanges from %d concurrent clients in %.1f s (seed %u)\n",
                o.exchanges + 1, o.clients, seconds, o.seed);
    std::printf("  RELAYHUB killed and started again %d times, stopped for a while %d times\n",
                c.hubKills, c.hubStops);
    std::printf("  served (exit code 0, its own reply)            %6d\n", served);
    std::printf("  lost, the client said so (exit code 1)         %6d\n", said);
    for (auto &[line, count] : why) std::printf("    %6d  %s\n", count, line.c_str());
    std::printf("  lost, the client was killed                    %6d\n", killed);
    std::printf("    of the lost, programs that started all the same %d\n", startedAnyway);
    std::printf("  falsely reported                               %6d\n", falsely);
    std::printf("    told \"OK\" but not started once %d, a reply not its own %d, started twice "
                "%d, started unasked %d, told nothing but started %d\n",
                falseOk, notOwn, twice, unasked, silentStart);
    std::printf("  heap: %u bytes in %zu blocks at the end, %u in %zu at the start\n",
                end.heapUsed, end.blocks.size(), start.heapUsed, start.blocks.size());
    std::printf("  atoms: %zu at the end, %zu at the start; clipboard formats left: %zu\n",
                end.atoms.size(), start.atoms.size(), end.clipboard.size());
    bool leftBehind = end.heapUsed != start.heapUsed || end.blocks.size() != start.blocks.size() ||
                      end.atoms.size() != start.atoms.size() || !end.clipboard.empty();
    return falsely == 0 && !leftBehind ? 0 : 1;
}

}  // namespace

int main(int argc, char **argv) {
    try {
        return soak(parse(argc, argv));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "soak_chaos: %s\n", e.what());
        return 2;
    }
}
