// Starting a process and knowing what became of its exec before the start returns. The child
// shares the session's memory until its exec (no page tables are copied, as with vfork), so a
// start costs the same however large the session grows; the session waits until the child has
// let go of that memory, at its exec or its end, and then knows from what the child left
// there whether the exec failed and why.
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <memory>
#include <string>
#include <vector>

namespace session {

struct LaunchPlan {
    std::string path;
    // The environment is the strings of sharedEnv (which must outlive the child's exec, and
    // not change), then those of env.
    std::vector<std::string> args, env;
    const std::vector<std::string> *sharedEnv = nullptr;
    std::string cwd;
    int in = -1, out = -1;            // standard input; output and error (-1: the session's)
    // Its processors (null: the session's), which it gets just before the exec. It starts on
    // the session's and is moved first to `away` (null: not moved), so that the program does not
    // run on the processor of the session and its tasks, which go on with the exchange meanwhile;
    // widening the set again after the move leaves it where it is.
    const cpu_set_t *cpus = nullptr;
    const cpu_set_t *away = nullptr;
};

// What became of a start.
struct Launched {
    enum class Failed { Nothing, Process, Directory, Exec };
    pid_t pid = -1;  // the process that runs the program; -1 when none does
    int pidfd = -1;  // a descriptor of it (-1 when none could be had); the caller's to close
    Failed failed = Failed::Nothing;
    int error = 0;     // the errno of what failed
    std::string what;  // what failed, with its reason, for the log
};

class Launcher {
  public:
    Launcher();
    Launcher(const Launcher &) = delete;
    ~Launcher();

    // Starts the program and returns once its exec has succeeded or failed. A child whose
    // exec failed has been waited for. The descriptors of the plan may be closed at once.
    Launched start(LaunchPlan plan);

    struct Child;  // a child that uses the session's memory until its exec

  private:
    // Starts the child and waits for its exec's outcome: its pid, or -1 with errno and `what`
    // saying what could not be done.
    pid_t spawn(Child &c, int *pidfd, std::string *what);

    void *stack_ = nullptr;  // the one child's stack: every start waits for its child's exec
};

}  // namespace session
