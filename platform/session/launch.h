// Starting a process without waiting for its exec. The child shares the session's memory (no
// page tables are copied, as with vfork), but the session goes on at once instead of waiting
// until the child's exec has let go of that memory: what the child reads stays put until the
// kernel says it has let go. Where that cannot be had, the start is a vfork.
#pragma once

#include <sched.h>
#include <sys/types.h>

#include <list>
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
    const cpu_set_t *cpus = nullptr;  // its processors (null: the session's)
    // Where it runs from its start to its exec, when that is to be elsewhere (null: on cpus):
    // off the processor of the session, whose task that waits for the start runs next.
    const cpu_set_t *startCpus = nullptr;
};

class Launcher {
  public:
    Launcher();
    Launcher(const Launcher &) = delete;
    ~Launcher();

    // Starts the program: its pid, and in *pidfd a descriptor of the process (-1 when none
    // could be had), or -1 with what failed in *failed. The descriptors of the plan may be
    // closed as soon as it returns.
    pid_t start(LaunchPlan plan, int *pidfd, std::string *failed);
    // Waits until every child started has left the session's memory (exec'd or ended).
    void settle();

    struct Child;  // a child that may still use the session's memory

  private:
    static constexpr size_t kSpareStacks = 4;
    void *takeStack();  // nullptr when none can be mapped
    void giveStack(void *stack);
    void forgetSettled();

    std::list<std::unique_ptr<Child>> children_;
    std::vector<void *> spareStacks_;
};

}  // namespace session
