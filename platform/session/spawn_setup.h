#pragma once
// What posix_spawn does in the child between its start and the exec: the attributes and the file
// actions, owned together and destroyed together. The first call that fails is kept (its errno
// value and what it was doing) so that a start reports it rather than running half set up.
#include <signal.h>
#include <spawn.h>

#include <string>

namespace session {

class SpawnSetup {
  public:
    SpawnSetup() {
        sigemptyset(&sigdef_);
        note(posix_spawnattr_init(&attrs_), "posix_spawnattr_init");
        note(posix_spawn_file_actions_init(&actions_), "posix_spawn_file_actions_init");
    }
    ~SpawnSetup() {
        posix_spawn_file_actions_destroy(&actions_);
        posix_spawnattr_destroy(&attrs_);
    }
    SpawnSetup(const SpawnSetup &) = delete;
    SpawnSetup &operator=(const SpawnSetup &) = delete;

    // A process group of its own (the child's pid as its id).
    void ownProcessGroup() {
        flags_ |= POSIX_SPAWN_SETPGROUP;
        note(posix_spawnattr_setpgroup(&attrs_, 0), "posix_spawnattr_setpgroup");
    }
    // This signal back to its default action, whatever the parent does with it.
    void defaultSignal(int sig) {
        flags_ |= POSIX_SPAWN_SETSIGDEF;
        sigaddset(&sigdef_, sig);
        note(posix_spawnattr_setsigdefault(&attrs_, &sigdef_), "posix_spawnattr_setsigdefault");
    }
    void dup2(int fd, int to) {
        note(posix_spawn_file_actions_adddup2(&actions_, fd, to),
             "posix_spawn_file_actions_adddup2 " + std::to_string(fd) + " to " +
                 std::to_string(to));
    }
    void chdir(const std::string &dir) {
        note(posix_spawn_file_actions_addchdir_np(&actions_, dir.c_str()),
             "posix_spawn_file_actions_addchdir_np " + dir);
    }

    // posix_spawn with this set-up; 0 or the errno value of what failed (see failed()).
    int spawn(pid_t *pid, const char *path, char *const argv[], char *const envp[]) {
        if (error_ == 0) note(posix_spawnattr_setflags(&attrs_, flags_), "posix_spawnattr_setflags");
        if (error_ != 0) return error_;
        int rc = posix_spawn(pid, path, &actions_, &attrs_, argv, envp);
        if (rc != 0) note(rc, std::string("posix_spawn ") + path);
        return rc;
    }
    const std::string &failed() const { return failed_; }

  private:
    void note(int rc, const std::string &what) {
        if (rc != 0 && error_ == 0) {
            error_ = rc;
            failed_ = what;
        }
    }

    posix_spawnattr_t attrs_{};
    posix_spawn_file_actions_t actions_{};
    sigset_t sigdef_{};
    short flags_ = 0;
    int error_ = 0;
    std::string failed_;
};

}  // namespace session
