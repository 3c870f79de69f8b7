#include "launch.h"

#include <linux/futex.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace session {

struct Launcher::Child {
    LaunchPlan plan;
    std::vector<char *> argv, envp;
    const char *path = nullptr, *cwd = nullptr;
    void *stack = nullptr;  // mapped by the launcher, which keeps a few for the next children
    // The kernel clears it, and wakes its waiters, when the child lets go of the session's
    // memory: at its exec or its end (CLONE_CHILD_CLEARTID).
    pid_t inMemory = -1;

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

// The child runs on the session's memory beside the session, so it makes its system calls
// itself: the C library's wrappers would write errno, which is the session's.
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
    const auto &c = *static_cast<const Launcher::Child *>(arg);
    constexpr long kSetSize = sizeof(cpu_set_t);
    if (c.plan.startCpus) sys(SYS_sched_setaffinity, 0, kSetSize, long(c.plan.startCpus));
    sys(SYS_setpgid, 0, 0);
    sys(SYS_rt_sigaction, SIGPIPE, long(&kDefaultAction), 0, sizeof kDefaultAction.mask);
    if (c.plan.in >= 0) sys(SYS_dup2, c.plan.in, 0);
    if (c.plan.out >= 0) {
        sys(SYS_dup2, c.plan.out, 1);
        sys(SYS_dup2, c.plan.out, 2);
    }
    // The program's own processors: widening the set does not move a running process.
    if (c.plan.cpus) sys(SYS_sched_setaffinity, 0, kSetSize, long(c.plan.cpus));
    if (sys(SYS_chdir, long(c.cwd)) == 0)
        sys(SYS_execve, long(c.path), long(c.argv.data()), long(c.envp.data()));
    sys(SYS_exit_group, 127);
    return 127;
}
#else
[[noreturn]] void vforkChild(const Launcher::Child &c) {
    setpgid(0, 0);
    if (c.plan.cpus) sched_setaffinity(0, sizeof *c.plan.cpus, c.plan.cpus);
    signal(SIGPIPE, SIG_DFL);
    if (c.plan.in >= 0) dup2(c.plan.in, 0);
    if (c.plan.out >= 0) {
        dup2(c.plan.out, 1);
        dup2(c.plan.out, 2);
    }
    if (chdir(c.cwd) == 0) execve(c.path, c.argv.data(), c.envp.data());
    _exit(127);
}
#endif

}  // namespace

Launcher::Launcher() = default;
Launcher::~Launcher() {
    settle();
}

pid_t Launcher::start(LaunchPlan plan, int *pidfd, std::string *failed) {
    *pidfd = -1;
    forgetSettled();
    auto c = std::make_unique<Child>();
    c->plan = std::move(plan);
    c->argv = pointers(c->plan.args);
    if (c->plan.sharedEnv)
        for (const auto &e : *c->plan.sharedEnv) c->envp.push_back(const_cast<char *>(e.c_str()));
    for (auto &e : c->plan.env) c->envp.push_back(e.data());
    c->envp.push_back(nullptr);
    c->path = c->plan.path.c_str();
    c->cwd = c->plan.cwd.c_str();
#if defined(__x86_64__)
    c->stack = takeStack();
    if (!c->stack) {
        *failed = std::string("no stack for the child: ") + std::strerror(errno);
        return -1;
    }
    char *top = static_cast<char *>(c->stack) + Child::kStackSize;
    // The kernel gives the process's descriptor with it (close-on-exec); without a descriptor
    // free, the child comes without one.
    constexpr int kFlags = CLONE_VM | CLONE_CHILD_CLEARTID | SIGCHLD;
    pid_t pid = clone(childMain, top, kFlags | CLONE_PIDFD, c.get(), pidfd, nullptr, &c->inMemory);
    if (pid < 0 && (errno == EMFILE || errno == ENFILE)) {
        *pidfd = -1;
        pid = clone(childMain, top, kFlags, c.get(), nullptr, nullptr, &c->inMemory);
    }
    if (pid < 0) {
        *failed = std::string("clone: ") + std::strerror(errno);
        giveStack(c->stack);
        return -1;
    }
    // The child inherits the session's processor. Moved while it waits for its first turn there,
    // it never runs on it; its own move covers a child that ran before this.
    if (c->plan.startCpus) sched_setaffinity(pid, sizeof *c->plan.startCpus, c->plan.startCpus);
    children_.push_back(std::move(c));
#else
    pid_t pid = vfork();
    if (pid == 0) vforkChild(*c);
    if (pid < 0) *failed = std::string("vfork: ") + std::strerror(errno);
    if (pid > 0) *pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
#endif
    return pid;
}

void *Launcher::takeStack() {
    if (!spareStacks_.empty()) {
        void *s = spareStacks_.back();
        spareStacks_.pop_back();
        return s;
    }
    void *s = mmap(nullptr, Child::kStackSize, PROT_READ | PROT_WRITE,
                   MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
    return s == MAP_FAILED ? nullptr : s;
}

void Launcher::giveStack(void *stack) {
    if (!stack) return;
    if (spareStacks_.size() < kSpareStacks)
        spareStacks_.push_back(stack);
    else
        munmap(stack, Child::kStackSize);
}

void Launcher::forgetSettled() {
    children_.remove_if([this](const auto &c) {
        if (readInMemory(&c->inMemory) != 0) return false;
        giveStack(c->stack);
        return true;
    });
}

void Launcher::settle() {
    for (auto &c : children_)
        for (pid_t v; (v = readInMemory(&c->inMemory)) != 0;)
            syscall(SYS_futex, &c->inMemory, FUTEX_WAIT, v, nullptr, nullptr, 0);
    forgetSettled();
}

}  // namespace session
