#include "launch.h"

#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace session {

struct Launcher::Child {
    LaunchPlan plan;
    std::vector<char *> argv, envp;
    const char *path = nullptr, *cwd = nullptr;
    // The kernel clears it, and wakes its waiters, when the child lets go of the session's
    // memory: at its exec or its end (CLONE_CHILD_CLEARTID).
    pid_t inMemory = -1;
    // What the child failed at, and the errno, written before it ends; read once it has.
    int failed = 0;  // a Launched::Failed
    int error = 0;

    static constexpr size_t kStackSize = 64 * 1024;
};

namespace {

std::vector<char *> pointers(std::vector<std::string> &strings) {
    std::vector<char *> out;
    for (auto &s : strings) out.push_back(s.data());
    out.push_back(nullptr);
    return out;
}

pid_t readInMemory(const pid_t *p) {
    return __atomic_load_n(p, __ATOMIC_ACQUIRE);
}

#if defined(__x86_64__)
// What the child runs is not instrumented (the sanitizers' state is the session's), in the
// spelling that both compilers read.
#define RELAY_UNCHECKED __attribute__((no_sanitize("address", "undefined")))

// The child runs on the session's memory, so it makes its system calls itself: the C
// library's wrappers would write errno, which is the session's.
[[gnu::always_inline]] RELAY_UNCHECKED inline long sys(long n, long a = 0, long b = 0, long c = 0,
                                                       long d = 0) {
    long r;
    register long r10 asm("r10") = d;
    asm volatile("syscall"
                 : "=a"(r)
                 : "a"(n), "D"(a), "S"(b), "d"(c), "r"(r10)
                 : "rcx", "r11", "memory");
    return r;
}

struct KernelSigaction {
    void (*handler)(int);
    unsigned long flags;
    void (*restorer)();
    unsigned long mask;
};
const KernelSigaction kDefaultAction{};  // SIG_DFL

// What a started program's process sets up before its exec, all computed before the clone.
RELAY_UNCHECKED int childMain(void *arg) {
    auto &c = *static_cast<Launcher::Child *>(arg);
    constexpr long kSetSize = sizeof(cpu_set_t);
    sys(SYS_setpgid, 0, 0);
    sys(SYS_rt_sigaction, SIGPIPE, long(&kDefaultAction), 0, sizeof kDefaultAction.mask);
    if (c.plan.in >= 0) sys(SYS_dup2, c.plan.in, 0);
    if (c.plan.out >= 0) {
        sys(SYS_dup2, c.plan.out, 1);
        sys(SYS_dup2, c.plan.out, 2);
    }
    // Off the session's processor first, then the program's own processors: widening the set
    // does not move a running process.
    if (c.plan.away) sys(SYS_sched_setaffinity, 0, kSetSize, long(c.plan.away));
    if (c.plan.cpus) sys(SYS_sched_setaffinity, 0, kSetSize, long(c.plan.cpus));
    auto failed = Launched::Failed::Directory;
    long r = sys(SYS_chdir, long(c.cwd));
    if (r == 0) {
        failed = Launched::Failed::Exec;
        r = sys(SYS_execve, long(c.path), long(c.argv.data()), long(c.envp.data()));
    }
    __atomic_store_n(&c.failed, int(failed), __ATOMIC_RELAXED);
    __atomic_store_n(&c.error, int(-r), __ATOMIC_RELAXED);
    sys(SYS_exit_group, 127);
    return 127;
}
#else
[[noreturn]] void vforkChild(Launcher::Child &c) {
    setpgid(0, 0);
    if (c.plan.away) sched_setaffinity(0, sizeof *c.plan.away, c.plan.away);
    if (c.plan.cpus) sched_setaffinity(0, sizeof *c.plan.cpus, c.plan.cpus);
    signal(SIGPIPE, SIG_DFL);
    if (c.plan.in >= 0) dup2(c.plan.in, 0);
    if (c.plan.out >= 0) {
        dup2(c.plan.out, 1);
        dup2(c.plan.out, 2);
    }
    auto failed = Launched::Failed::Directory;
    if (chdir(c.cwd) == 0) {
        failed = Launched::Failed::Exec;
        execve(c.path, c.argv.data(), c.envp.data());
    }
    // The parent goes on only once this child has ended: what it reads here is settled.
    c.failed = int(failed);
    c.error = errno;
    _exit(127);
}
#endif

}  // namespace

Launcher::Launcher() = default;
Launcher::~Launcher() {
    if (stack_) munmap(stack_, Child::kStackSize);
}

namespace {

// The child's part of a plan: its argv and environment as the exec takes them.
std::unique_ptr<Launcher::Child> childOf(LaunchPlan plan) {
    auto c = std::make_unique<Launcher::Child>();
    c->plan = std::move(plan);
    c->argv = pointers(c->plan.args);
    if (c->plan.sharedEnv)
        for (const auto &e : *c->plan.sharedEnv) c->envp.push_back(const_cast<char *>(e.c_str()));
    for (auto &e : c->plan.env) c->envp.push_back(e.data());
    c->envp.push_back(nullptr);
    c->path = c->plan.path.c_str();
    c->cwd = c->plan.cwd.c_str();
    return c;
}

// A start that failed before its exec: no process could be made, for the errno's reason.
Launched noProcess(const std::string &what) {
    Launched out;
    out.failed = Launched::Failed::Process;
    out.error = errno;
    out.what = what + ": " + std::strerror(errno);
    return out;
}

// A child whose chdir or exec failed: it has ended, or is about to, and is waited for here, so
// that nobody has to watch it.
Launched failedExec(const Launcher::Child &c, pid_t pid, int pidfd, Launched::Failed failed) {
    if (pidfd >= 0) close(pidfd);
    waitpid(pid, nullptr, 0);
    Launched out;
    out.failed = failed;
    out.error = __atomic_load_n(&c.error, __ATOMIC_RELAXED);
    out.what = std::string(failed == Launched::Failed::Directory ? "chdir to " + c.plan.cwd
                                                                 : "exec of " + c.plan.path) +
               ": " + std::strerror(out.error);
    return out;
}

}  // namespace

pid_t Launcher::spawn(Child &c, int *pidfd, std::string *what) {
#if defined(__x86_64__)
    if (!stack_) {
        void *s = mmap(nullptr, Child::kStackSize, PROT_READ | PROT_WRITE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
        if (s == MAP_FAILED) {
            *what = "no stack for the child";
            return -1;
        }
        stack_ = s;
    }
    char *top = static_cast<char *>(stack_) + Child::kStackSize;
    // The kernel gives the process's descriptor with it (close-on-exec); without a descriptor
    // free, the child comes without one.
    constexpr int kFlags = CLONE_VM | CLONE_CHILD_CLEARTID | SIGCHLD;
    pid_t pid = clone(childMain, top, kFlags | CLONE_PIDFD, &c, pidfd, nullptr, &c.inMemory);
    if (pid < 0 && (errno == EMFILE || errno == ENFILE)) {
        *pidfd = -1;
        pid = clone(childMain, top, kFlags, &c, nullptr, nullptr, &c.inMemory);
    }
    if (pid < 0) {
        *pidfd = -1;
        *what = "clone";
        return -1;
    }
    // Until its exec has succeeded or failed, as vfork waits: the outcome is the start's.
    for (pid_t v; (v = readInMemory(&c.inMemory)) != 0;)
        syscall(SYS_futex, &c.inMemory, FUTEX_WAIT, v, nullptr, nullptr, 0);
#else
    pid_t pid = vfork();
    if (pid == 0) vforkChild(c);
    if (pid < 0) {
        *what = "vfork";
        return -1;
    }
    *pidfd = -1;
#endif
    return pid;
}

Launched Launcher::start(LaunchPlan plan) {
    auto c = childOf(std::move(plan));
    int pidfd = -1;
    std::string what;
    const pid_t pid = spawn(*c, &pidfd, &what);
    if (pid < 0) return noProcess(what);
    auto failed = static_cast<Launched::Failed>(__atomic_load_n(&c->failed, __ATOMIC_ACQUIRE));
    if (failed != Launched::Failed::Nothing) return failedExec(*c, pid, pidfd, failed);
#if !defined(__x86_64__)
    pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
    Launched out;
    out.pid = pid;
    out.pidfd = pidfd;
    return out;
}

}  // namespace session
